// The texture painter on an offscreen device: tiles built once the state image has loaded, one
// create-tiles task while it loads, moves gathered into one update task a frame, a resize
// rebuilding without a stale move, colours and states, IsOpaqueAt; the tile declaration.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>

#include "engine/render/CIndexBufferWrapper.h"
#include "engine/render/CInputLayoutWrapper.h"
#include "engine/render/IGFXBuffer.h"
#include "engine/ui/CTexturePainter.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/CVertexBufferWrapper.h"
#include "engine/render/TextureTileVertex.h"
#include "engine/ui/CKVObjectDef.h"
#include "engine/ui/CMWinNode.h"
#include "engine/ui/KVObjectDefLoader.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "tests/engine/render/ResourceFixture.h"

namespace {

// A window node as a window holds it: one reference, released at the end.
struct NodeHandle {
    // The reference taken here is the one the destructor gives back. A handle stays where it was
    // made: a copy would take the pointer without an AddRef and still release it.
    NodeHandle() : node(new CMWinNode) { node->AddRef(); }
    ~NodeHandle() { node->Release(); }
    operator CMWinNode*() const { return node; }
    CMWinNode* operator->() const { return node; }
    CMWinNode* node;
};

// The painter is made after the base fixture has set up and released before the base tears down,
// so its whole life falls within that of the manager the tests drive through manager_.
class TexturePainterTest : public bxtest::ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        painter_ = new CTexturePainter;
        painter_->AddRef();   // the window's
        painter_->SetName("button");
    }
    void TearDown() override
    {
        // The painter goes first, while what the base fixture set up still stands; the other order
        // would release it after the base has torn down.
        painter_->Release();
        ResourceTest::TearDown();
    }
    // The first vertex of the tiles as the device holds it.
    TextureTileVertex FirstVertex()
    {
        // A failed map is not reported here: the vertex then comes back as it was constructed, and
        // the caller's comparison has to catch it.
        TextureTileVertex v{};
        // The Release at the end pairs with this call and runs on the failed path too, while Unmap
        // runs only after a map that succeeded.
        IGFXBuffer* b = painter_->GetTileVertices()->GetBuffer(true);
        void* data = nullptr;
        if (SUCCEEDED(b->Map(GFXMAP_READ, &data, true)) && data) {
            std::memcpy(&v, data, sizeof v);
            b->Unmap();
        }
        b->Release();
        return v;
    }

    CTexturePainter* painter_ = nullptr;
};

TEST(TextureTileVertex, LayoutAndHelpers)
{
    TextureTileVertex v;
    EXPECT_EQ(v.w, 1.0f);
    EXPECT_EQ(v.alpha, 1.0f);
    // The arguments run position, colour, texture coordinates, so the last one, 0.6, is what v.v
    // must hold.
    SetTileVertex(&v, 1, 2, 3, 4, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f);
    EXPECT_EQ(v.v, 0.6f);
    SetTileVertexUV(&v, 0.7f, 0.8f);
    SetTileVertexColour(&v, 1, 1, 1, 0);
    EXPECT_EQ(v.u, 0.7f);
    EXPECT_EQ(v.alpha, 0.0f);
    ResetTileVertex(&v);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.red, 1.0f);
    // Position and colour are four floats each, 16 bytes, which puts the second element at offset
    // 16 and the third at 32. The entry with usage -1 ends the list, so three real elements
    // remain, the count that the declaration test expects.
    const GFXInputElement* e = GetTextureTileElements();
    EXPECT_EQ(e[0].format, GFXEF_FLOAT4);
    EXPECT_EQ(e[1].offset, 16);
    EXPECT_EQ(e[1].usage, GFXDU_COLOR);
    EXPECT_EQ(e[2].offset, 32);
    EXPECT_EQ(e[3].usage, -1);
    TilePoint p{1, 1};
    OffsetPoint(&p, 2, -3);
    EXPECT_EQ(p.y, -2.0f);
}

TEST_F(TexturePainterTest, TileDeclarationHeldForTheRun)
{
    HoldTextureTileInputLayout();
    CInputLayoutWrapper* a = GetTextureTileInputLayout();
    CInputLayoutWrapper* b = GetTextureTileInputLayout();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->GetPath(), "TextureTileVertexInputLayout");
    EXPECT_EQ(a->GetElementCount(), 3);
    // Three references taken above are in this count: one from the hold and one from each getter
    // call. The two releases and the drop give them back, hence before - 3. The object is still
    // read after that, so the count must not have reached zero yet.
    const LONG before = a->GetRefCount();
    a->Release();
    b->Release();
    DropTextureTileInputLayout();
    EXPECT_EQ(a->GetRefCount(), before - 3);
    ReleaseTextureTileInputLayout();
}

TEST_F(TexturePainterTest, OneCreateTilesTaskWhileTheImageLoads)
{
    // With threading on, work waits in the manager's queue until ExecuteTaskPass runs it, which
    // lets the test look at the painter between the request and the finished tiles.
    manager_->SetThreaded(1);
    painter_->SetDrawRect(RECT{10, 20, 110, 70});
    ASSERT_EQ(painter_->CreateStateTexture("Gfx/UI/Button.png", 1, 0), S_OK);
    EXPECT_TRUE(painter_->IsTileCreationPending());
    // Taken after the first request, so that the same request made again must find its work
    // already queued and add nothing.
    const size_t pending = manager_->GetPendingTaskCount();
    painter_->CreateStateTexture("Gfx/UI/Button.png", 1, 0);
    EXPECT_EQ(manager_->GetPendingTaskCount(), pending);   // the texture load and one tile task
    NodeHandle node;
    EXPECT_EQ(painter_->UpdateNode(node), E_FAIL);
    EXPECT_EQ(painter_->SetDrawRect(RECT{0, 0, 5, 5}), E_FAIL);   // not before the tiles exist
    // The tile task can depend on the image load, so more than one pass may be needed. The bound
    // turns a task that never finishes into a failed expectation below and not an endless loop.
    for (int i = 0; i < 3 && painter_->IsTileCreationPending(); ++i) manager_->ExecuteTaskPass();
    EXPECT_FALSE(painter_->IsTileCreationPending());
    EXPECT_GT(painter_->GetTileCount(), 0);
    manager_->ExecuteTaskPass();   // the buffers are filled by render tasks
    EXPECT_EQ(painter_->UpdateNode(node), S_OK);
    EXPECT_EQ(node->GetPrimitiveCount(), painter_->GetTileCount());
    // The left edge 10 less half a pixel gives 9.5. It also shows that the refused rectangle left
    // no trace, since its left edge 0 would have given -0.5.
    EXPECT_FLOAT_EQ(FirstVertex().x, 9.5f);
}

TEST_F(TexturePainterTest, MovesGatherIntoOneUpdateAndAResizeRebuilds)
{
    painter_->SetDrawRect(RECT{0, 0, 100, 50});
    manager_->ExecuteTaskPass();
    ASSERT_EQ(painter_->CreateStateTexture("Gfx/UI/Button.png", 1, 0), S_OK);
    for (int i = 0; i < 3 && painter_->GetTileCount() == 0; ++i) manager_->ExecuteTaskPass();
    ASSERT_GT(painter_->GetTileCount(), 0);
    NodeHandle node;
    ASSERT_EQ(painter_->UpdateNode(node), S_OK);

    // Threading is switched on only now, once the tiles exist, so that the pending count from here
    // on shows what the moves alone put in the queue.
    manager_->SetThreaded(1);
    painter_->SetDrawRect(RECT{5, 3, 105, 53});
    painter_->SetDrawRect(RECT{10, 6, 110, 56});
    // Both rectangles keep the size 100 x 50, so they count as moves and add up: 5 + 5 across and
    // 3 + 3 down.
    EXPECT_EQ(painter_->GetAccumulatedMove().x, 10);
    EXPECT_EQ(painter_->GetAccumulatedMove().y, 6);
    const size_t before = manager_->GetPendingTaskCount();
    EXPECT_EQ(painter_->UpdateNode(node), S_OK);
    // Two moves cost one task, because UpdateNode sends their sum and clears it; the second
    // UpdateNode therefore has nothing left to queue.
    EXPECT_EQ(manager_->GetPendingTaskCount(), before + 1);
    EXPECT_FALSE(painter_->IsMoved());
    EXPECT_EQ(painter_->UpdateNode(node), S_OK);
    EXPECT_EQ(manager_->GetPendingTaskCount(), before + 1);   // nothing new to send
    manager_->ExecuteTaskPass();
    // The tiles were built at left and top 0, so the first vertex began at -0.5 on both axes; the
    // gathered move of 10 and 6 brings it to 9.5 and 5.5.
    EXPECT_FLOAT_EQ(FirstVertex().x, 9.5f);
    EXPECT_FLOAT_EQ(FirstVertex().y, 5.5f);

    // A move then a resize: the fresh tiles lie at the new rectangle and keep no stale move.
    painter_->SetDrawRect(RECT{20, 6, 120, 56});
    // The width goes from 100 to 101, which makes this a resize. The move of 10 gathered just
    // before must be dropped: the new tiles already lie at 20, so the vertex belongs at 19.5, and
    // applying the old move as well would give 29.5.
    painter_->SetDrawRect(RECT{20, 6, 121, 56});
    EXPECT_FALSE(painter_->IsMoved());
    EXPECT_EQ(painter_->GetAccumulatedMove().x, 0);
    painter_->UpdateNode(node);
    manager_->ExecuteTaskPass();
    EXPECT_FLOAT_EQ(FirstVertex().x, 19.5f);
}

TEST_F(TexturePainterTest, ColoursStatesAndHitTest)
{
    EXPECT_EQ(painter_->IsOpaqueAt(POINT{0, 0}), 1);   // no states
    painter_->SetDrawRect(RECT{0, 0, 300, 200});
    ASSERT_EQ(painter_->CreateStateTexture("Gfx/UI/Button.png", 1, 0x80FF0000u), S_OK);
    ASSERT_EQ(painter_->CreateStateTexture("Gfx/UI/Button.png", 2, 0xFF00FF00u), S_OK);
    for (int i = 0; i < 3; ++i) manager_->ExecuteTaskPass();
    painter_->SetState(1);
    EXPECT_EQ(painter_->GetColour(), 0x80FF0000u);
    NodeHandle node;
    painter_->UpdateNode(node);
    // The UpdateNode above has already taken in the first change of state, so choosing the same
    // state again must leave the next UpdateNode with no task to queue.
    painter_->SetState(1);   // the same colour: nothing changes
    const size_t before = manager_->GetPendingTaskCount();
    manager_->SetThreaded(1);
    painter_->UpdateNode(node);
    EXPECT_EQ(manager_->GetPendingTaskCount(), before);
    painter_->SetState(2);
    EXPECT_EQ(painter_->GetColour(), 0xFF00FF00u);
    // Colours are packed with alpha in the top byte, then red, green and blue, so the arguments 1,
    // 2, 3, 4 become 0x04010203.
    painter_->SetColourRGBA(1, 2, 3, 4);
    EXPECT_EQ(painter_->GetColour(), 0x04010203u);
    // The true flag makes the colour opaque: the alpha 0x11 is replaced by 0xFF and the other
    // three bytes stay.
    painter_->SetColour(0x11223344u, true);
    EXPECT_EQ(painter_->GetColour(), 0xFF223344u);
    painter_->SetCurrentStateAlpha(0x80);
    CTextureWrapper* t = painter_->GetStateTexture(2);
    ASSERT_NE(t, nullptr);
    // GetStateTexture hands out a reference, so each texture it returns has to be released; for an
    // unknown state it returns null.
    t->Release();
    EXPECT_EQ(painter_->GetStateTexture(9), nullptr);

    // Button.png is transparent left of its middle.
    painter_->SetState(1);
    EXPECT_EQ(painter_->IsOpaqueAt(POINT{10, 10}), 0);
    EXPECT_EQ(painter_->IsOpaqueAt(POINT{250, 10}), 1);
    painter_->SetAlphaHitTest(0);
    EXPECT_EQ(painter_->IsOpaqueAt(POINT{10, 10}), 1);
    painter_->SetAlphaHitTest(1);
    painter_->SetState(7);
    EXPECT_EQ(painter_->IsOpaqueAt(POINT{10, 10}), 1);   // a state without data
    EXPECT_EQ(painter_->UpdateNode(node), S_OK);
    // A state without data is no error for UpdateNode: it succeeds and leaves the node with
    // nothing to draw.
    EXPECT_EQ(node->GetPrimitiveCount(), 0);
}

TEST_F(TexturePainterTest, SetUpFromTheDefinitionsStatesAndTiling)
{
    // Normal at 40 %, pressed without opacity of its own (100 %), hover at the marker 50, no
    // disabled event (the normal picture with the normal opacity), two pictured custom events.
    std::istringstream text(
        "OBJECT\nOBJID B\nEXPANDEDW 64\nEXPANDEDH 32\n"
        "EVENT Mouse away\nIMAGEFILE Gfx/UI/Button.png\nALPHAVALUE1 40\nTILESTARTX 2\nTILEENDX 9\nTILEY\n!EVENT\n"
        "EVENT Mouse down\nIMAGEFILE Gfx/UI/Button.png\n!EVENT\n"
        "EVENT Mouse over\nIMAGEFILE Gfx/UI/Button.png\nALPHAVALUE1 50\n!EVENT\n"
        "EVENT Image01\nIMAGEFILE Gfx/UI/Button.png\nALPHAVALUE1 0\n!EVENT\n"
        "EVENT Image02\nIMAGEFILE Gfx/UI/Button.png\n!EVENT\n"
        "EVENT Image03\n!EVENT\n!OBJECT\n");
    std::unique_ptr<CKVObjectDef> def(ParseObjectDefs(text));
    ASSERT_NE(def, nullptr);
    // Percentages are scaled to 255: 40 % gives 102, which is 0x66 in the colours below, and a
    // missing value counts as 100 %, or 255. State 4 has no event and repeats the 102 of state 1.
    EXPECT_EQ(def->GetStateAlpha(1), 102u);
    EXPECT_EQ(def->GetStateAlpha(2), 255u);
    EXPECT_EQ(def->GetStateAlpha(3), 0u);
    EXPECT_EQ(def->GetStateAlpha(4), 102u);
    // Image03 has no picture and is not counted, which leaves Image01 and Image02.
    EXPECT_EQ(def->GetExtraStateCount(), 2u);

    // The layout record carries the pictures with their opacities and the slicing.
    UiObjectRecordList records;
    BuildLayoutRecords(def.get(), "Layout.ini", records);
    ASSERT_EQ(records.size(), 1u);
    const UiObjectRecord& record = records[0];
    EXPECT_EQ(record.tileStartX, 2);
    EXPECT_EQ(record.tileEndX, 9);
    EXPECT_EQ(record.sliceX, 1);
    EXPECT_EQ(record.tileY, 1);

    painter_->SetDrawRect(RECT{0, 0, 64, 32});
    uint32_t mask = 0x100;   // the caller's own bit stays
    painter_->CreateStateTextures(&record, &mask);
    // States 1, 2 and 4 set 0x1, 0x2 and 0x8, while 0x4 stays clear because the hover marker
    // suppresses state 3. The two custom pictures show up as 0x10 and add no bits at 0x20 or 0x40.
    EXPECT_EQ(mask, 0x100u | 0x1u | 0x2u | 0x8u | 0x10u);
    EXPECT_EQ(painter_->GetStateMask(), mask);
    for (int i = 0; i < 3; ++i) manager_->ExecuteTaskPass();
    // The custom pictures land at states 6 and 7. An opacity of 0 does not mean the same
    // everywhere: state 6 keeps its texture and is drawn with alpha 0, while state 3 gets no
    // texture at all.
    struct Case {
        uint32_t state;
        bool textured;
        uint32_t colour;
    } cases[] = {{1, true, 0x66FFFFFFu}, {2, true, 0xFFFFFFFFu}, {3, false, 0}, {4, true, 0x66FFFFFFu},
                 {6, true, 0x00FFFFFFu}, {7, true, 0xFFFFFFFFu}, {8, false, 0}};
    for (const Case& c : cases) {
        CTextureWrapper* t = painter_->GetStateTexture(c.state);
        EXPECT_EQ(t != nullptr, c.textured) << c.state;
        // Released before the untextured cases are skipped, so that a texture which should not be
        // there is still given back.
        if (t) t->Release();
        if (!c.textured) continue;
        painter_->SetState(c.state);
        EXPECT_EQ(painter_->GetColour(), c.colour) << c.state;
    }
    painter_->CreateStateTextures(nullptr, &mask);   // nothing to take
    EXPECT_EQ(painter_->GetStateMask(), mask);
}

TEST_F(TexturePainterTest, StateTilesForAnotherRectangle)
{
    painter_->SetDrawRect(RECT{100, 50, 200, 100});
    ASSERT_EQ(painter_->CreateStateTexture("Gfx/UI/Button.png", 1, 0), S_OK);
    for (int i = 0; i < 3; ++i) manager_->ExecuteTaskPass();
    CVertexBufferWrapper* vb = nullptr;
    CIndexBufferWrapper* ib = nullptr;
    NodeHandle node;
    // State 4 was never created, so there is nothing to build and the answer is 0 tiles.
    EXPECT_EQ(painter_->BuildStateTiles(RECT{0, 0, 10, 10}, &vb, &ib, false, 4, false, node), 0);
    // State 1 is built for a rectangle other than the painter's own; the tile count is returned
    // and also set on the node as its primitive count.
    const int32_t count = painter_->BuildStateTiles(RECT{0, 0, 10, 10}, &vb, &ib, false, 1, true, node);
    EXPECT_GT(count, 0);
    EXPECT_EQ(node->GetPrimitiveCount(), count);
    // The node lets go of its quad before the test gives back its own references to the two
    // buffers.
    node->ReleaseQuad();
    if (vb) vb->Release();
    if (ib) ib->Release();
}

} // namespace
