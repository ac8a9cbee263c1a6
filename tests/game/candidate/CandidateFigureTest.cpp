// The candidate figure: its geometry worked out by hand on small fixture models (local transform,
// tilt, tree, bounds, anchors, parent-scale inverses), the head turn and spring, batches and their
// channel table, picking, hostile placement values, and pixels drawn with and without the render
// thread (a PNG per case in "candidate-figure-pictures" under the build folder).
#include "tests/game/candidate/CandidateFigureSupport.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

#include "engine/scene/CModelBatch.h"
#include "engine/foundation/CGenericXMLWalker.h"
#include "game/candidate/CCandidateBatch.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateElement.h"
#include "game/candidate/CCandidateManager.h"
#include "game/content/ContentFactories.h"
#include "game/candidate/CandidateGraphics.h"
#include "tests/engine/foundation/FoundationTestLog.h"

namespace bxtest {
namespace {

constexpr float kPi = 3.14159265f;

D3DXVECTOR3 Apply(const D3DXMATRIX& m, const D3DXVECTOR3& p)
{
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &p, &m);
    return out;
}

void ExpectNear(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

struct Held {
    CCandidateGraphic* g = new CCandidateGraphic;
    Held() { g->AddRef(); }
    ~Held() { g->Release(); }
};

TEST(CandidateFigureMaths, LocalTransformAppliesScaleRotationOffsetsThenTheMatrixTranslation)
{
    Held h;
    CCandidateGraphic* g = h.g;
    g->SetPartLeftRight(1, 1);
    g->SetPartUpDown(1, 2);
    g->SetPartInOut(1, 3);
    g->SetPartSize(1, 2);
    g->SetPartHeight(1, 1.5f);
    g->SetPartFlipped(1, 1);
    D3DXMATRIX rotation;
    D3DXMatrixRotationY(&rotation, kPi / 2);
    g->SetPartRotation(1, &rotation);
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, 10, 20, 30);
    // (1,0,0): flipped girth x size -> (-2,0,0); a quarter turn about y -> (0,0,2); offsets -> (1,2,5); + t.
    ExpectNear(Apply(g->GetPartLocalTransform(1, m, true, true), D3DXVECTOR3(1, 0, 0)), D3DXVECTOR3(11, 22, 35));
    // (0,1,0): height x size 3 -> (0,3,0), unturned; offsets -> (1,5,3); + t.
    ExpectNear(Apply(g->GetPartLocalTransform(1, m, true, true), D3DXVECTOR3(0, 1, 0)), D3DXVECTOR3(11, 25, 33));
    // Without the scale: (1,0,0) -> (0,0,-1) -> (1,2,2) + t.
    ExpectNear(Apply(g->GetPartLocalTransform(1, m, false, true), D3DXVECTOR3(1, 0, 0)), D3DXVECTOR3(11, 22, 32));
    // M's rotation applies after the offsets, its translation last.
    D3DXMATRIX turned;
    D3DXMatrixRotationZ(&turned, kPi / 2);
    turned._41 = 10;
    D3DXMATRIX identityRotation;
    D3DXMatrixIdentity(&identityRotation);
    g->SetPartRotation(1, &identityRotation);
    // (0,0,0) -> offsets (1,2,3) -> M's quarter turn about z: (-2,1,3) -> + (10,0,0).
    ExpectNear(Apply(g->GetPartLocalTransform(1, turned, false, true), D3DXVECTOR3(0, 0, 0)), D3DXVECTOR3(8, 1, 3));
}

TEST(CandidateFigureMaths, HeadTiltFollowsTheBobPositionOverItsRange)
{
    Held h;
    CCandidateGraphic* g = h.g;
    g->SetBobRange(D3DXVECTOR3(1, 0, 1));
    g->SetBobPosition(D3DXVECTOR3(0.5f, 0, 0.5f));
    D3DXMATRIX x, z;
    D3DXMatrixRotationX(&x, kPi / 8);
    D3DXMatrixRotationZ(&z, -kPi / 8);
    const D3DXMATRIX expected = x * z;
    SetCandidateBobbling(1);
    const D3DXMATRIX tilt = g->GetHeadTiltMatrix();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(tilt.m[r][c], expected.m[r][c], 1e-5f);
    SetCandidateBobbling(0);
    EXPECT_FLOAT_EQ(g->GetHeadTiltMatrix()._11, 1.0f);
    EXPECT_FLOAT_EQ(g->GetHeadTiltMatrix()._32, 0.0f);
    SetCandidateBobbling(1);
}

TEST(CandidateFigureMaths, HeadTurnEndsWithAPushAndTheDefaultSpringStaysStill)
{
    Held h;
    CCandidateGraphic* g = h.g;
    g->SetLimitHeadTurn(0);
    const D3DXVECTOR3 target(-10 * std::sin(0.1f), 0, -10 * std::cos(0.1f));   // yaw 0.1 from straight ahead
    g->LookAt(&target, 0);
    EXPECT_NEAR(g->GetTargetYaw(), 0.1f, 1e-4f);
    g->Update(0.5f);   // acts as 0.02
    EXPECT_NEAR(g->GetCurrentYaw(), 1.0995574f * 0.02f, 1e-5f);
    for (int i = 0; i < 3; ++i) g->Update(0.02f);
    EXPECT_TRUE(g->IsYawTurning());
    g->Update(0.02f);
    EXPECT_FALSE(g->IsYawTurning());
    EXPECT_FLOAT_EQ(g->GetCurrentYaw(), g->GetTargetYaw());
    D3DXVECTOR3 acceleration, velocity, position;
    g->GetBobVelocity(&velocity);
    EXPECT_FLOAT_EQ(velocity.x, 0.3f * 0.02f);   // the push, taken by the spring in the same update
    EXPECT_TRUE(g->IsBobMoving());
    for (int i = 0; i < 50; ++i) {
        g->Update(0.02f);
        g->GetBobPosition(&position);
        ASSERT_EQ(position, D3DXVECTOR3(0, 0, 0));   // range (0,0,0)
    }

    // The limit: a target outside nine degrees is refused with a push away from it.
    g->SetLimitHeadTurn(1);
    const D3DXVECTOR3 side(10, 0, 0);
    g->SetBobAcceleration(D3DXVECTOR3(0, 0, 0));
    g->LookAt(&side, 0);
    EXPECT_FLOAT_EQ(g->GetTargetYaw(), 0.0f);
    g->GetBobAcceleration(&acceleration);
    EXPECT_NEAR(acceleration.x, -0.5f, 1e-5f);

    // The 2π shortening: from 0 toward a target just below 2π turns backward from 2π.
    Held other;
    other.g->SetLimitHeadTurn(0);
    const D3DXVECTOR3 slightlyRight(10 * std::sin(0.1f), 0, -10 * std::cos(0.1f));
    other.g->LookAt(&slightlyRight, 0);
    EXPECT_NEAR(other.g->GetTargetYaw(), 2 * kPi - 0.1f, 1e-4f);
    EXPECT_NEAR(other.g->GetCurrentYaw(), 2 * kPi, 1e-5f);
    other.g->Update(0.02f);
    EXPECT_LT(other.g->GetCurrentYaw(), 2 * kPi);
    other.g->LookAt(nullptr, 0);
    EXPECT_FLOAT_EQ(other.g->GetTargetYaw(), 0.0f);
}

TEST(CandidateFigureSwitches, OutlinesAndBobbingAreLoggedAsSet)
{
    LogCapture log;
    SetCandidateOutlines(0);
    SetCandidateBobbling(0);
    EXPECT_FALSE(IsCandidateOutlinesOn());
    EXPECT_FALSE(IsCandidateBobblingOn());
    SetCandidateOutlines(1);
    SetCandidateBobbling(1);
    const std::string text = log.Read();
    for (const char* line : {"Candidate Outlines: OFF", "Candidate Animated Bobbling: OFF", "Candidate Outlines: ON",
                             "Candidate Animated Bobbling: ON"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST(CandidateFigureMaths, TheTwentySevenAnchorCodes)
{
    CBoundBox box;
    box.SetMinMax(D3DXVECTOR3(-1, 2, -3), D3DXVECTOR3(5, 8, 7));   // centre (2, 5, 2)
    struct Row {
        const char* code;
        D3DXVECTOR3 at;
    };
    const Row rows[] = {
        {"BF", {2, 0, -3}},   {"MF", {2, 5, -3}},   {"TF", {2, 8, -3}},   {"BFR", {-1, 0, -3}}, {"MFR", {-1, 5, -3}},
        {"TFR", {-1, 8, -3}}, {"BFL", {5, 0, -3}},  {"MFL", {5, 5, -3}},  {"TFL", {5, 8, -3}},  {"BR", {-1, 0, 0}},
        {"MR", {-1, 5, 0}},   {"TR", {-1, 8, 0}},   {"BL", {5, 0, 0}},    {"ML", {5, 5, 0}},    {"TL", {5, 8, 0}},
        {"BBR", {-1, 0, 7}},  {"MBR", {-1, 5, 7}},  {"TBR", {-1, 8, 7}},  {"BB", {2, 0, 7}},    {"MB", {2, 5, 7}},
        {"TB", {2, 8, 7}},    {"BBL", {5, 0, 7}},   {"MBL", {5, 5, 7}},   {"TBL", {5, 8, 7}},   {"BC", {0, 0, 0}},
        {"MC", {0, 5, 0}},    {"TC", {0, 8, 0}}};
    for (const Row& row : rows) {
        D3DXVECTOR3 at;
        ASSERT_TRUE(CandidateAnchorPoint(row.code, box, &at)) << row.code;
        EXPECT_EQ(at, row.at) << row.code;
    }
    D3DXVECTOR3 unused;
    for (const char* other : {"bf", "", "B", "XF", "BFRX", "Head"}) EXPECT_FALSE(CandidateAnchorPoint(other, box, &unused)) << other;
}

TEST(CandidateBatchChannels, ColourTextureAndPassPerChannel)
{
    const D3DXVECTOR4 colours[8] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1},
                                    {1, 0, 1, 1}, {0, 1, 1, 1}, {.5f, .5f, .5f, 1}, {.2f, .2f, .2f, 1}};
    const D3DXVECTOR4* pointers[8];
    for (int i = 0; i < 8; ++i) pointers[i] = &colours[i];
    CTextureWrapper* none[8] = {};
    const D3DXVECTOR2 one(1, 1), zero(0, 0);
    CCandidateBatch* batch = CreateCandidateBatch("m.x", "gfx/fx/Candidate.fx", pointers, none, nullptr, nullptr,
                                                  nullptr, one, one, D3DXVECTOR2(2, 1), true, false, false, zero, zero,
                                                  D3DXVECTOR2(0.25f, 0), false);
    ASSERT_NE(batch, nullptr);
    for (int32_t channel = 0; channel < 8; ++channel) {
        const CCandidateBatch::SubsetMaterial m = batch->ChooseSubsetMaterial(channel, true);
        EXPECT_EQ(m.pass, 0);
        EXPECT_EQ(m.colour, colours[channel]);
        EXPECT_FALSE(m.useTexture);
    }
    EXPECT_EQ(batch->ChooseSubsetMaterial(8, true).pass, 1);
    EXPECT_EQ(batch->ChooseSubsetMaterial(8, true).colour, D3DXVECTOR4(1, 1, 1, 1));
    EXPECT_EQ(batch->ChooseSubsetMaterial(8, false).pass, 0);
    EXPECT_EQ(batch->ChooseSubsetMaterial(8, false).colour, D3DXVECTOR4(0, 0, 0, 1));
    for (int32_t channel : {9, 10, 11, 12, 13, -1}) EXPECT_EQ(batch->ChooseSubsetMaterial(channel, true).pass, -1) << channel;
    batch->SetBearded(1);
    EXPECT_EQ(batch->ChooseSubsetMaterial(12, true).pass, 0);
    EXPECT_EQ(batch->ChooseSubsetMaterial(12, true).colour, colours[1]);   // the facial-hair material
    batch->Release();
}

// ---- on a device --------------------------------------------------------------------------------

TEST_P(FigureTest, TreeBoundsAnchorsAndScaleInverses)
{
    CCandidateGraphic* g = MakeFigure();
    g->SetPartModel(CCandidateGraphic::kGlasses, "fig_prop.x");   // a model without attachment point
    ASSERT_TRUE(UntilReady(g));
    EXPECT_EQ(g->GetTreeParent(CCandidateGraphic::kHead), 0);
    EXPECT_EQ(g->GetTreeParent(CCandidateGraphic::kNose), 1);
    EXPECT_EQ(g->GetTreeParent(CCandidateGraphic::kEarLeft), 1);
    EXPECT_EQ(g->GetTreeParent(CCandidateGraphic::kHairStyle), 1);
    EXPECT_FLOAT_EQ(g->GetAttachment(CCandidateGraphic::kEarLeft)._41, 0.5f);    // "Ear_Left"
    EXPECT_FLOAT_EQ(g->GetAttachment(CCandidateGraphic::kEarRight)._41, -0.5f);  // "Ear_Right"
    EXPECT_FLOAT_EQ(g->GetAttachment(CCandidateGraphic::kHead)._42, 4.0f);
    EXPECT_FALSE(g->HasTreeNode(CCandidateGraphic::kGlasses));
    // The prop's anchor has no bone: it hangs from the body, at the front bottom right of the bounds.
    EXPECT_EQ(g->GetTreeParent(CCandidateGraphic::kProp), 0);
    // Laid out again (any placement change): the prop does not move further out.
    g->SetPartLeftRight(CCandidateGraphic::kBody, 0);
    ASSERT_TRUE(UntilReady(g));
    // The figure's body and head, without its anchored prop and what hangs from the head, span
    // x -1..1 and z -0.515 (the head's front; the nose reaches -0.6): the prop's corner goes to
    // (-1, 0, -0.515), and stays there however often the layout runs again.
    const D3DXMATRIX& prop = g->GetAttachment(CCandidateGraphic::kProp);
    ExpectNear(D3DXVECTOR3(prop._41, prop._42, prop._43), D3DXVECTOR3(-1, 0, -0.515f));
    CBoundBox bounds;
    g->GetBounds(&bounds);
    ExpectNear(bounds.GetMin(), D3DXVECTOR3(-1.25f, 0, -0.765f));   // the node's bounds hold the prop too
    ExpectNear(bounds.GetMax(), D3DXVECTOR3(1, 5.2f, 0.55f));

    // A bone found in no model: the part hangs from the body with its attachment unchanged.
    g->SetPartAttachmentPoint(CCandidateGraphic::kGlasses, "Nowhere");
    ASSERT_TRUE(UntilReady(g));
    EXPECT_EQ(g->GetTreeParent(CCandidateGraphic::kGlasses), 0);
    EXPECT_FLOAT_EQ(g->GetAttachment(CCandidateGraphic::kGlasses)._41, 0.0f);

    // A doubled head: the nose moves with the head's face but keeps its own size.
    g->SetPartSize(CCandidateGraphic::kHead, 2);
    ASSERT_TRUE(UntilReady(g));
    EXPECT_FLOAT_EQ(g->GetParentScaleInverse(CCandidateGraphic::kNose)._11, 0.5f);
    D3DXMATRIX identity, worlds[CCandidateGraphic::kPartCount];
    D3DXMatrixIdentity(&identity);
    bool drawn[CCandidateGraphic::kPartCount];
    g->GetPartWorlds(identity, worlds, drawn);
    ASSERT_TRUE(drawn[CCandidateGraphic::kNose]);
    ExpectNear(Apply(worlds[CCandidateGraphic::kNose], D3DXVECTOR3(0, 0, 0)), D3DXVECTOR3(0, 5, -1));
    EXPECT_NEAR(worlds[CCandidateGraphic::kNose]._11, 1.0f, 1e-5f);
    EXPECT_NEAR(worlds[CCandidateGraphic::kHead]._11, 2.0f, 1e-5f);
    D3DXVECTOR3 face;
    g->GetFacePosition(&face);
    ExpectNear(face, D3DXVECTOR3(0, 4.5f, -0.5f));
}

TEST_P(FigureTest, LooksAtAPointTenUnitsBelowTheCamera)
{
    CCandidateGraphic* g = MakeFigure();
    ASSERT_TRUE(UntilReady(g));
    g->SetLookAtCamera(1);
    FramesUntil([] { return true; });
    // The face sits at (0, 4.5, -0.5); the camera at (0, 2.75, -14), lowered by 10: straight ahead
    // in yaw, looking down by asin(11.75 / |(0, -11.75, -13.5)|), taken into 0..2π.
    const float pitch = std::asin(-11.75f / std::sqrt(11.75f * 11.75f + 13.5f * 13.5f)) + 2 * kPi;
    EXPECT_LT(std::min(g->GetTargetYaw(), 2 * kPi - g->GetTargetYaw()), 1e-4f);
    EXPECT_NEAR(g->GetTargetPitch(), pitch, 1e-4f);
    g->SetLookAtCamera(0);
    EXPECT_FLOAT_EQ(g->GetTargetPitch(), 0.0f);
}

TEST_P(FigureTest, BatchesAreSharedSwappedWhenLoadedAndPicked)
{
    CCandidateGraphic* a = MakeFigure();
    CCandidateGraphic* b = MakeFigure();
    ASSERT_TRUE(UntilReady(a));
    ASSERT_TRUE(UntilReady(b));
    CModelBatch* jacketA = a->GetBatch(0);
    CModelBatch* jacketB = b->GetBatch(0);
    EXPECT_EQ(jacketA, jacketB);   // equal looks share one batch
    auto* outline = static_cast<CCandidateBatch*>(a->GetOutlineBatch(0));
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->GetEffectFile(), CCandidateGraphic::kOutlineEffect);
    EXPECT_EQ(outline->GetMaterialColor(4), D3DXVECTOR4(0, 0, 0, 1));
    EXPECT_EQ(outline->GetMaterialTexture(4), nullptr);
    outline->Release();

    b->SetMaterialColor(4, 0, 1, 0, 1);
    b->Update(0);
    CModelBatch* old = b->GetBatch(0);
    // Set up on the render thread, the new batch waits as pending while the old one draws; set up at
    // once (rendering on this thread), it is swapped in by the same update.
    if (b->HasPendingBatch(0)) EXPECT_EQ(old, jacketA);
    else EXPECT_NE(old, jacketA);
    ASSERT_TRUE(UntilReady(b));
    CModelBatch* fresh = b->GetBatch(0);
    EXPECT_NE(fresh, jacketA);
    EXPECT_EQ(static_cast<CCandidateBatch*>(fresh)->GetMaterialColor(4), D3DXVECTOR4(0, 1, 0, 1));
    for (CModelBatch* batch : {jacketA, jacketB, old, fresh}) batch->Release();

    b->SetInGame(1);
    b->SetMaterialColor(4, 1, 0, 0, 1);
    ASSERT_TRUE(UntilReady(b));
    CModelBatch* inGame = b->GetBatch(0);
    EXPECT_EQ(inGame->GetEffectFile(), CCandidateGraphic::kInGameEffect);
    inGame->Release();

    // Picking: a miss, the head, and the left eye patch in front of the head surface.
    EXPECT_EQ(a->PickPart(D3DXVECTOR3(30, 30, -20), D3DXVECTOR3(0, 0, 1)), CCandidateGraphic::kNoPart);
    EXPECT_EQ(a->PickPart(D3DXVECTOR3(0, 3, -20), D3DXVECTOR3(0, 0, 1)), CCandidateGraphic::kBody);
    EXPECT_EQ(a->PickPart(D3DXVECTOR3(0.3f, 4.9f, -20), D3DXVECTOR3(0, 0, 1)), CCandidateGraphic::kHead);
    EXPECT_EQ(a->PickPart(D3DXVECTOR3(0.25f, 4.67f, -20), D3DXVECTOR3(0, 0, 1)), CCandidateGraphic::kEyeLeft);
    EXPECT_EQ(a->PickPart(D3DXVECTOR3(0, 4.25f, -20), D3DXVECTOR3(0, 0, 1)), CCandidateGraphic::kMouth);
}

TEST_P(FigureTest, HostilePlacementsDrawWithoutNaN)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        const char* what;
        float size, girth, height, offset;
    };
    const Row rows[] = {{"zero", 0, 0, 0, 0},       {"huge", 1e30f, 1e30f, 1e30f, 1e30f}, {"infinite", inf, -inf, inf, inf},
                        {"nan", nan, nan, nan, nan}, {"negative", -3, -1, -2, -1e9f}};
    for (const Row& row : rows) {
        CCandidateGraphic* g = MakeFigure();
        for (int32_t part : {0, 1, 2, 9, 14}) {
            g->SetPartSize(part, row.size);
            g->SetPartGirth(part, row.girth);
            g->SetPartHeight(part, row.height);
            g->SetPartLeftRight(part, row.offset);
            g->SetPartUpDown(part, row.offset);
            g->SetPartInOut(part, row.offset);
        }
        D3DXMATRIX bad;
        std::memset(&bad, 0xFF, sizeof bad);   // NaN everywhere
        g->SetPartRotation(1, &bad);
        g->SetPartModel(CCandidateGraphic::kHat, "no_such_model.x");   // an element name without a model
        g->SetPartAttachmentPoint(CCandidateGraphic::kHat, "Hat");
        ASSERT_TRUE(FramesUntil([g] {
            D3DXMATRIX identity, worlds[CCandidateGraphic::kPartCount];
            D3DXMatrixIdentity(&identity);
            bool drawn[CCandidateGraphic::kPartCount];
            g->GetPartWorlds(identity, worlds, drawn);
            return drawn[CCandidateGraphic::kBody] && drawn[CCandidateGraphic::kHead];
        })) << row.what;
        D3DXMATRIX identity, worlds[CCandidateGraphic::kPartCount];
        D3DXMatrixIdentity(&identity);
        bool drawn[CCandidateGraphic::kPartCount];
        g->GetPartWorlds(identity, worlds, drawn);
        for (int32_t p = 0; p < CCandidateGraphic::kPartCount; ++p) {
            if (!drawn[p]) continue;
            for (int i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite((&worlds[p]._11)[i])) << row.what << " part " << p;
        }
        CBoundBox bounds;
        g->GetBounds(&bounds);
        EXPECT_TRUE(std::isfinite(bounds.GetMin().x) && std::isfinite(bounds.GetMax().y)) << row.what;
        ReleaseFigures();
    }
}

TEST_P(FigureTest, PixelsShowEachPartsColourFacePicturesBeardOutlinesAndShownParts)
{
    scene_->SetClearColor(0.5f, 0.5f, 0.5f, 1);
    CCandidateGraphic* g = MakeFigure();
    g->SetOutlineWidthRange(0.4f, 0.4f);
    ASSERT_TRUE(UntilReady(g));
    FramesUntil([] { return true; });
    SavePicture("figure");
    EXPECT_EQ(Hue(PixelAt(0, 3, -0.5f)), 'r');          // jacket
    EXPECT_EQ(Hue(PixelAt(0, 1, -0.5f)), 'b');          // pants
    EXPECT_EQ(Hue(PixelAt(0, 4.45f, -0.5f)), 'g');      // skin between eyes and mouth
    EXPECT_EQ(Hue(PixelAt(0, 5.1f, -0.55f)), 'y');      // hair
    EXPECT_EQ(Hue(PixelAt(-1, 0.5f, -0.85f)), 'm');     // the prop at "BFR"
    EXPECT_EQ(Hue(PixelAt(0.25f, 4.67f, -0.51f)), 'g'); // no eye picture: the patch is not drawn
    EXPECT_EQ(Hue(PixelAt(0, 4.06f, -0.52f)), 'g');     // unbearded jaw: skin
    EXPECT_EQ(PixelAt(1.25f, 3, -0.5f), 0u);            // the outline ring outside the body's edge

    // A jacket change alters only jacket pixels once the new batch is in.
    g->SetMaterialColor(4, 0, 0, 1, 1);
    ASSERT_TRUE(UntilReady(g));
    FramesUntil([] { return true; });
    EXPECT_EQ(Hue(PixelAt(0, 3, -0.5f)), 'b');
    EXPECT_EQ(Hue(PixelAt(0, 4.45f, -0.5f)), 'g');
    EXPECT_EQ(Hue(PixelAt(0, 5.1f, -0.55f)), 'y');

    // Eye and mouth pictures (red left half, blue right half; yellow mouth), the flipped eye mirrored, a beard.
    g->SetEyeLeftTexture(Texture("gfx\\CandidateElements\\fig_eye.png"));
    g->SetEyeRightTexture(Texture("gfx\\CandidateElements\\fig_eye.png"));
    g->SetMouthTexture(Texture("gfx\\CandidateElements\\fig_mouth.png"));
    g->SetPartFlipped(CCandidateGraphic::kEyeRight, 1);
    g->SetBearded(1);
    ASSERT_TRUE(UntilReady(g));
    FramesUntil([] { return true; });
    SavePicture("figure_face");
    EXPECT_EQ(Hue(PixelAt(0.17f, 4.67f, -0.51f)), 'r');
    EXPECT_EQ(Hue(PixelAt(0.33f, 4.67f, -0.51f)), 'b');
    EXPECT_EQ(Hue(PixelAt(-0.33f, 4.67f, -0.51f)), 'b');   // flipped: mirrored
    EXPECT_EQ(Hue(PixelAt(-0.17f, 4.67f, -0.51f)), 'r');
    EXPECT_EQ(Hue(PixelAt(0, 4.25f, -0.51f)), 'y');
    EXPECT_EQ(Hue(PixelAt(0, 4.06f, -0.52f)), 'c');         // the facial-hair colour on the jaw

    // A thinner outline leaves the same pixel grey; outlines off leave none.
    g->SetOutlineWidthRange(0.1f, 0.1f);
    FramesUntil([] { return true; });
    EXPECT_NE(PixelAt(1.25f, 3, -0.5f), 0u);
    EXPECT_EQ(PixelAt(1.06f, 3, -0.5f), 0u);
    SetCandidateOutlines(0);
    FramesUntil([] { return true; });
    EXPECT_NE(PixelAt(1.06f, 3, -0.5f), 0u);
    SetCandidateOutlines(1);

    // Show-body off leaves only the head parts.
    g->SetShowBody(0);
    FramesUntil([] { return true; });
    SavePicture("figure_head_only");
    EXPECT_EQ(Hue(PixelAt(0, 3, -0.5f)), 0);
    EXPECT_EQ(Hue(PixelAt(0, 4.45f, -0.5f)), 'g');
}

INSTANTIATE_TEST_SUITE_P(Rendering, FigureTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Threaded" : "Direct"; });

// Shipped configurations through the appearance builder, with the shipped models and effects:
// each material's colour (made distinct) shows within the projected bounds of a part that wears it.
class ShippedFigureTest : public FigureTest {
protected:
    void SetUp() override
    {
        FigureTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(AddResourceFolder((contentDir() / "Gfx").string().c_str(), "*.x"), S_OK);
        ASSERT_EQ(AddResourceFolder((contentDir() / "Gfx").string().c_str(), "*.png"), S_OK);
        InstallContentFactories();
        ResetCandidateManager();
        for (const char* file : {"Data/English/CandidateElements.xml", "Data/English/CandidateMaterialPalettes.xml"})
            ASSERT_EQ(LoadGenericXMLFile((contentDir() / file).string().c_str(), nullptr, 0, nullptr), 0) << file;
        ASSERT_GT(AddCandidateConfigFolder((contentDir() / "Data" / "Configs").string().c_str()), 0);
    }
    void TearDown() override
    {
        ReleaseFigures();
        ResetCandidateManager();   // the appearances hold textures of the device
        FigureTest::TearDown();
    }

    // The share of the part's projected bounds (a rectangle of the back buffer) that has the hue.
    int PixelsOfHue(CCandidateGraphic* g, int32_t part, char hue)
    {
        D3DXMATRIX world;
        g->GetWorldTransform(&world);
        CBoundBox box;
        if (!g->GetPartBounds(part, world, &box)) return -1;
        D3DXVECTOR3 corners[8];
        box.GetCorners(corners);
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const D3DXVECTOR3& c : corners) {
            D3DXVECTOR2 p;
            scene_->GetCamera()->ProjectToScreen(&p, c);
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
        int count = 0;
        OnRenderThread([&] {
            for (int y = std::max(0, static_cast<int>(y0)); y <= std::min<int>(kHeight - 1, static_cast<int>(y1)); y += 2)
                for (int x = std::max(0, static_cast<int>(x0)); x <= std::min<int>(kWidth - 1, static_cast<int>(x1)); x += 2)
                    count += Hue(ScenePixelAt(Device(), x, y)) == hue;
        });
        return count;
    }
};

TEST_P(ShippedFigureTest, EachMaterialShowsOnThePartsThatWearIt)
{
    CCamera* camera = scene_->GetCamera();
    for (const char* name : {"GenericMale", "GenericFemale"}) {
        CCandidateConfig* config = GetCandidateConfigFromFile(name);
        ASSERT_NE(config, nullptr) << name;
        ISceneNode* node = CreateCandidateGraphicFromConfig(scene_, config, false);
        config->Release();
        ASSERT_NE(node, nullptr);
        auto* g = static_cast<CCandidateGraphic*>(static_cast<CSceneNode*>(node));
        figures_.push_back(g);
        scene_->AddNode(g);
        // Hues a pixel tells apart: shirt red, jacket green, skin blue, hair yellow, shoes magenta.
        const float colours[8][3] = {{1, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}, {0, 1, 1}, {1, 0, 1}};
        for (int32_t slot = 0; slot < 8; ++slot) g->SetMaterialColor(slot, colours[slot][0], colours[slot][1], colours[slot][2], 1);
        g->SetLightPos0(0, 100, -300);
        g->SetLightPos1(0, 100, -300);
        g->SetAmbientColor(0.6f, 0.6f, 0.6f, 1);
        ASSERT_TRUE(UntilReady(g)) << name;
        CBoundBox bounds;
        g->GetBounds(&bounds);
        D3DXVECTOR3 centre;
        bounds.GetCenter(&centre);
        const float height = bounds.GetExtent(1);
        camera->SetPathPose(D3DXVECTOR3(centre.x, centre.y, bounds.GetMin().z - height * 1.4f), D3DXVECTOR3(0, 0, 1));
        camera->Update(0.0f);
        FramesUntil([] { return true; });
        FramesUntil([] { return true; });
        SavePicture(std::string("shipped_") + name);
        EXPECT_GT(PixelsOfHue(g, CCandidateGraphic::kBody, 'g'), 0) << name << " jacket";
        EXPECT_GT(PixelsOfHue(g, CCandidateGraphic::kBody, 'r'), 0) << name << " shirt";
        EXPECT_GT(PixelsOfHue(g, CCandidateGraphic::kBody, 'm'), 0) << name << " shoes";
        EXPECT_GT(PixelsOfHue(g, CCandidateGraphic::kHead, 'b'), 0) << name << " skin";
        EXPECT_GT(PixelsOfHue(g, CCandidateGraphic::kHairStyle, 'y'), 0) << name << " hair";
        scene_->GetRootNode()->RemoveChild(g);
    }
}

// A shipped figure in a wide-brimmed top hat behind a podium, seen from its side as the editor's
// profile buttons show it: the podium stands against the figure's front, not apart from it
// where the brim ends, and not into the body either.
TEST_P(ShippedFigureTest, SideViewStandsThePodiumAtTheFiguresFront)
{
    CCandidateConfig* shipped = GetCandidateConfigFromFile("GenericMale");
    ASSERT_NE(shipped, nullptr);
    auto* config = new CCandidateConfig(*shipped);
    config->AddRef();
    shipped->Release();
    for (const auto& [slot, name] : {std::pair<int32_t, const char*>{CCandidateConfig::kHat, "HatTop"},
                                     {CCandidateConfig::kProp, "PropPodium"}}) {
        CCandidateElement* element = GetCandidateElementByName(name);
        ASSERT_NE(element, nullptr) << name;
        config->SetPartElement(slot, element);
        element->Release();
    }
    ISceneNode* node = CreateCandidateGraphicFromConfig(scene_, config, false);
    config->Release();
    ASSERT_NE(node, nullptr);
    auto* g = static_cast<CCandidateGraphic*>(static_cast<CSceneNode*>(node));
    figures_.push_back(g);
    scene_->AddNode(g);
    ASSERT_TRUE(UntilReady(g));
    D3DXMATRIX world;
    g->GetWorldTransform(&world);
    CBoundBox body, hat, podium;
    ASSERT_TRUE(g->GetPartBounds(CCandidateGraphic::kBody, world, &body));
    ASSERT_TRUE(g->GetPartBounds(CCandidateGraphic::kHat, world, &hat));
    ASSERT_TRUE(g->GetPartBounds(CCandidateGraphic::kProp, world, &podium));
    ASSERT_LT(hat.GetMin().z, body.GetMin().z - 1.0f) << "the hat's brim does not reach past the chest";
    // The figure faces -z: the podium's back faces the body's front across a hand's gap.
    const float gap = body.GetMin().z - podium.GetMax().z;
    EXPECT_GE(gap, -0.25f) << "the podium stands into the body";
    EXPECT_LE(gap, 1.5f) << "the podium stands " << gap << " units apart from the figure";
    EXPECT_LT(podium.GetMin().y, 0.1f) << "the podium does not stand on the floor";
    CBoundBox bounds;
    g->GetBounds(&bounds);
    D3DXVECTOR3 centre;
    bounds.GetCenter(&centre);
    scene_->GetCamera()->SetPathPose(D3DXVECTOR3(bounds.GetMax().x + bounds.GetExtent(1) * 1.6f, centre.y, centre.z),
                                     D3DXVECTOR3(-1, 0, 0));
    scene_->GetCamera()->Update(0.0f);
    FramesUntil([] { return true; });
    FramesUntil([] { return true; });
    SavePicture("side_top_hat_podium");
    scene_->GetRootNode()->RemoveChild(g);
}

INSTANTIATE_TEST_SUITE_P(Rendering, ShippedFigureTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Threaded" : "Direct"; });

} // namespace
} // namespace bxtest
