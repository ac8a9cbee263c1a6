// The effect-script engine on an offscreen device through the real draw manager: a scene drawn
// directly, inverted, through a chain of three effects and a loop; clears, the render-target
// stack, targets sized every way, procedural textures and bound semantics read back as pixels.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/CSurfaceWrapper.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/IGFXEffect.h"
#include "engine/render/IGFXTexture.h"
#include "engine/scene/CDXSASRenderTargetSet.h"
#include "engine/scene/CDXSASScript.h"
#include "engine/scene/CDXSASTexture.h"
#include "tests/engine/scene/DXSASFixture.h"

namespace bxtest {
namespace {

// Colours are written as 0xRRGGBB, the form in which Pixel returns them. The half node covers the
// left of the screen, so one pixel on each side tells whether both the clear and the node arrived.
constexpr uint32_t kSceneRight = 0x336699u;   // the scene's clear colour
constexpr uint32_t kSceneLeft = 0xFF8000u;    // the half node's colour

// The complement also sets the top byte, which the mask removes: 0x336699 becomes 0xCC9966.
uint32_t Invert(uint32_t c) { return ~c & 0xFFFFFFu; }

// The texture the effect made for its parameter (a reference added).
CDXSASTexture* TextureOf(CDXSASEffect* effect, const char* parameter)
{
    // The effect is used without being released, whereas the parameter and the texture each come
    // with a reference. The parameter's is dropped below, the texture's passes to the caller, who
    // must release it.
    IGFXEffect* fx = effect->GetEffectWrapper()->GetEffect(false);
    IGFXEffectParameter* p = fx->GetParameterByName(parameter);
    CDXSASTexture* t = effect->GetDXSASTexture(p);
    if (p) p->Release();
    return t;
}

TEST_F(DXSASTest, WithoutAnEnabledEffectTheSceneIsDrawnDirectly)
{
    // The last argument adds the effect disabled, so it is present but must not take part in the
    // frame.
    Add("invert.fx", "Invert", 0);
    EXPECT_EQ(engine_->GetEnabledEffectCount(), 0);
    DrawFrame();
    EXPECT_EQ(Pixel(8, 24), kSceneLeft);
    EXPECT_EQ(Pixel(56, 24), kSceneRight);
    // Exactly one draw of the node: the direct way must not come on top of a scripted one.
    EXPECT_EQ(half_->renders, 1);
}

TEST_F(DXSASTest, TheInvertingPostProcessGivesEveryPixelsInverse)
{
    Add("invert.fx", "Invert");
    DrawFrame();
    // Read once before the pixels, so the messages of this frame can be printed with a failure.
    const std::string log = log_.Read();
    EXPECT_EQ(DXSASErrors(log), 0u) << log;
    // Columns 28 and 36 lie close to the seam at 32, the others near the edges. A picture that was
    // shifted or scaled on its way through the texture would show the wrong colour in one of them.
    for (int y : {2, 24, 45}) {
        EXPECT_TRUE(Near(Pixel(4, y), Invert(kSceneLeft))) << std::hex << Pixel(4, y);
        EXPECT_TRUE(Near(Pixel(28, y), Invert(kSceneLeft))) << std::hex << Pixel(28, y);
        EXPECT_TRUE(Near(Pixel(36, y), Invert(kSceneRight))) << std::hex << Pixel(36, y);
        EXPECT_TRUE(Near(Pixel(60, y), Invert(kSceneRight))) << std::hex << Pixel(60, y);
    }
    EXPECT_EQ(engine_->GetRenderTargetSetDepth(), 1u);   // every push popped
}

TEST_F(DXSASTest, AChainRunsTheLastNameFirstAndEachHandsOverToTheOneBelow)
{
    // Added out of order: the map's byte order decides, C runs first and A draws the scene.
    Add("chain_c.fx", "C");
    // Neither the order of adding nor its reverse matches the order of running, so the result
    // cannot come out right by accident.
    Add("chain_a.fx", "A");
    Add("chain_b.fx", "B");
    DrawFrame();
    EXPECT_EQ(DXSASErrors(log_.Read()), 0u) << log_.Read();
    // C(B(A(s))) = 1 - (s / 2 + 1/4) per channel.
    auto expected = [](uint32_t s) {
        uint32_t out = 0;
        // Goes through blue, green and red in turn. The top byte is left at 0, as in the colours
        // read back.
        for (int shift = 0; shift < 24; shift += 8) {
            const float c = static_cast<float>((s >> shift) & 0xFF) / 255.0f;
            // A full channel gives 1 - 0.75 = 0.25, or 64 as a byte; an empty one gives 0.75, or
            // 191. Running the effects in another order would give other values.
            const float v = 1.0f - (c * 0.5f + 0.25f);
            out |= static_cast<uint32_t>(v * 255.0f + 0.5f) << shift;
        }
        return out;
    };
    // The tolerance of 3 leaves room for rounding in the passes between.
    EXPECT_TRUE(Near(Pixel(8, 24), expected(kSceneLeft), 3)) << std::hex << Pixel(8, 24);
    EXPECT_TRUE(Near(Pixel(56, 24), expected(kSceneRight), 3)) << std::hex << Pixel(56, 24);
}

TEST_F(DXSASTest, ALoopDrawsItsBodyCountTimesWithTheIndexCountingDown)
{
    Add("loop.fx", "Loop");
    // A count of 3 draws with the indices 3, 2 and 1: red is 3 * 32 = 0x60 and green (3 + 2 + 1) *
    // 16 = 0x60. A count of 1 gives 0x20 and 0x10. A count of 0 draws nothing, while -2 still
    // draws the body once, which gives the single 0x20 of red.
    struct Case {
        int32_t count;
        uint32_t pixel;   // red: 32 per pass; green: index / 16 summed (negative adds nothing)
    } cases[] = {{3, 0x606000u}, {0, 0x000000u}, {-2, 0x200000u}, {1, 0x201000u}};
    for (const Case& c : cases) {
        // The count is a UI parameter of the effect, so each case runs the same loaded script with
        // a new value.
        ASSERT_EQ(engine_->SetEffectUIParameterValue("Loop", "Count", c.count), 1) << c.count;
        DrawFrame();
        EXPECT_TRUE(Near(Pixel(32, 24), c.pixel, 3)) << c.count << " " << std::hex << Pixel(32, 24);
    }
    EXPECT_EQ(DXSASErrors(log_.Read()), 0u) << log_.Read();
}

TEST_F(DXSASTest, ClearColoursAreTruncatedBytes)
{
    ASSERT_EQ(engine_->ResetTargets(), 1);
    const float red[4] = {1, 0, 0, 1};
    EXPECT_EQ(engine_->ScriptCommandClearColor(red), 1);
    EXPECT_EQ(Pixel(10, 10), 0xFF0000u);
    // 382 - 256 = 126, which is 0x7E. A clear that limited the value to 1 first would give
    // 0x00FF00 instead.
    const float over[4] = {0, 1.5f, 0, 1};   // 382.5 truncated to 382: 126 in its byte
    EXPECT_EQ(engine_->ScriptCommandClearColor(over), 1);
    EXPECT_EQ(Pixel(10, 10), 0x007E00u);
}

TEST_F(DXSASTest, PoppingASetBindsTheLowerSetsTargetsAgain)
{
    Add("targets.fx", "Targets");
    CDXSASEffect* effect = engine_->FindEffect("Targets");
    ASSERT_NE(effect, nullptr);
    CDXSASTexture* sized = TextureOf(effect, "Sized");
    CDXSASTexture* plain = TextureOf(effect, "Plain");
    ASSERT_TRUE(sized && plain);
    // Starts from the engine's own targets, so that slot 1 is empty before the first push.
    ASSERT_EQ(engine_->ResetTargets(), 1);
    // Gives back the reference straight away, as the pointer is only compared and never used. It
    // stays null when nothing is bound.
    auto boundSlot1 = [&] {
        IDirect3DSurface9* s = nullptr;
        device_->GetRenderTarget(1, &s);
        if (s) s->Release();
        return s;
    };
    // Slot 1 empty below: after a push, a bind and a pop, the device's slot 1 is empty again.
    engine_->PushRenderTargetSet();
    // This target belongs to the pushed set only. If the pop merely dropped the set without
    // binding again, the device would keep it in slot 1.
    ASSERT_EQ(engine_->ScriptCommandSetColorTarget(1, sized), 1);
    EXPECT_NE(boundSlot1(), nullptr);
    engine_->PopRenderTargetSet();
    EXPECT_EQ(boundSlot1(), nullptr);
    // With the lower set's own target in slot 1 the pop brings that one back.
    ASSERT_EQ(engine_->ScriptCommandSetColorTarget(1, plain), 1);
    // Remembers which surface the lower set has bound, so the pop can be checked for this very
    // surface and not just for any.
    IDirect3DSurface9* lower = boundSlot1();
    engine_->PushRenderTargetSet();
    ASSERT_EQ(engine_->ScriptCommandSetColorTarget(1, sized), 1);
    EXPECT_NE(boundSlot1(), lower);
    engine_->PopRenderTargetSet();
    EXPECT_EQ(boundSlot1(), lower);
    EXPECT_EQ(engine_->GetRenderTargetSetDepth(), 1u);
    // Popping at a depth of 1 changes nothing except for the message in the log.
    engine_->PopRenderTargetSet();   // the bottom set stays
    EXPECT_EQ(engine_->GetRenderTargetSetDepth(), 1u);
    // The message is matched letter by letter, its spelling included, so the engine's text and
    // this one have to change together.
    EXPECT_EQ(CountOf(log_.Read(), "PopRenderTargetSet failed becuase there are no targets to pop"), 1u);
    // Slots run from 0 to 3, so 4 is the first index refused.
    EXPECT_EQ(engine_->ScriptCommandSetColorTarget(4, sized), 0);   // the device has four slots
    EXPECT_EQ(CountOf(log_.Read(), "Invalid color render target index: 4"), 1u);
    // FindEffect and TextureOf each added a reference, so all three are released here.
    sized->Release();
    plain->Release();
    effect->Release();
}

TEST_F(DXSASTest, TargetsTakeTheirSizesAndSlotZeroSetsTheViewport)
{
    Add("targets.fx", "Targets");
    CDXSASEffect* effect = engine_->FindEffect("Targets");
    ASSERT_NE(effect, nullptr);
    // On the 64 by 48 screen Half is half of it each way, Sized has measures of its own, and Plain
    // takes the full screen size.
    struct Case {
        const char* name;
        float width, height;
    } cases[] = {{"Half", 32, 24}, {"Sized", 32, 16}, {"Plain", 64, 48}};
    for (const Case& c : cases) {
        CDXSASTexture* t = TextureOf(effect, c.name);
        ASSERT_NE(t, nullptr) << c.name;
        EXPECT_EQ(t->GetWidth(), c.width) << c.name;
        EXPECT_EQ(t->GetHeight(), c.height) << c.name;
        t->Release();
    }
    CDXSASTexture* half = TextureOf(effect, "Half");
    float w = 0, h = 0;
    // Binding slot 0 must also change the viewport, or the effect would draw into a 32 by 24
    // target with the measures of the screen.
    ASSERT_EQ(engine_->ScriptCommandSetColorTarget(0, half), 1);
    engine_->GetViewportSize(&w, &h);
    EXPECT_EQ(w, 32.0f);
    EXPECT_EQ(h, 24.0f);
    // Null in slot 0 goes back to the engine's own target, and the viewport returns to 64 by 48
    // with it.
    ASSERT_EQ(engine_->ScriptCommandSetColorTarget(0, nullptr), 1);
    engine_->GetViewportSize(&w, &h);
    EXPECT_EQ(w, 64.0f);
    EXPECT_EQ(h, 48.0f);
    half->Release();

    CDXSASTexture* depth = TextureOf(effect, "DepthAsked");
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->GetFormat(), 75u);   // asked in A8R8G8B8, made D24S8
    // The getter adds a reference, so the surface is released after the check.
    CSurfaceWrapper* surface = depth->GetDepthStencilSurface();
    EXPECT_NE(surface, nullptr);
    if (surface) surface->Release();
    depth->Release();

    // A volume texture cannot be a colour target; a cube texture is kept in the set unbound.
    CDXSASTexture* volume = TextureOf(effect, "Vol");
    CDXSASTexture* cube = TextureOf(effect, "Cube");
    ASSERT_TRUE(volume && cube);
    // 9 is the type of a volume texture and 10 that of a cube texture.
    EXPECT_EQ(volume->GetTextureType(), 9);
    EXPECT_EQ(cube->GetTextureType(), 10);
    // Refused with 0 and a message, whereas the cube texture below is accepted without being a
    // usable colour target.
    EXPECT_EQ(engine_->ScriptCommandSetColorTarget(1, volume), 0);
    EXPECT_EQ(CountOf(log_.Read(), "target texture is an unknown type"), 1u);
    EXPECT_EQ(engine_->ScriptCommandSetColorTarget(1, cube), 1);
    CDXSASRenderTargetSet* set = engine_->GetCurrentRenderTargetSet();
    // The set returns its texture with a reference added. Both this one and the set's own are
    // given back before the texture itself.
    CDXSASTexture* kept = set->GetTextureTarget(1);
    EXPECT_EQ(kept, cube);
    if (kept) kept->Release();
    set->Release();
    volume->Release();
    cube->Release();
    effect->Release();
}

TEST_F(DXSASTest, AProceduralTextureIsFilledByItsFunctionAndShown)
{
    Add("procedural.fx", "Procedural");
    CDXSASEffect* effect = engine_->FindEffect("Procedural");
    CDXSASTexture* proc = TextureOf(effect, "Proc");
    ASSERT_NE(proc, nullptr) << log_.Read();
    // Not the screen's size either, as that is only 48 high.
    EXPECT_EQ(proc->GetWidth(), 64.0f);   // no size given
    EXPECT_EQ(proc->GetHeight(), 64.0f);
    proc->Release();
    effect->Release();
    DrawFrame();
    EXPECT_EQ(DXSASErrors(log_.Read()), 0u) << log_.Read();
    // Red follows u, green follows v, blue is a half.
    const uint32_t left = Pixel(4, 4), right = Pixel(60, 44);
    EXPECT_LT((left >> 16) & 0xFF, 40u) << std::hex << left;
    EXPECT_GT((right >> 16) & 0xFF, 215u) << std::hex << right;
    EXPECT_LT((left >> 8) & 0xFF, 40u);
    EXPECT_GT((right >> 8) & 0xFF, 215u);
    // Only the blue byte is passed on, so red and green cannot disturb the comparison.
    EXPECT_TRUE(Near(left & 0xFF, 0x80, 2));
}

TEST_F(DXSASTest, SemanticsAreBoundBeforeTheScriptRuns)
{
    // Four values that all differ, so a swapped or missing component shows when Owner is read back
    // below.
    auto* owner = new CDXSASUserDefinedSemantic("OwnerValue", CDXSASUserDefinedSemantic::kFloat4, 1, 2, 3, 4);
    engine_->AddUserDefinedSemantic(owner);
    CBoundBox box;
    // The extents are 2, 5 and 3. They differ per axis, so the radius check can tell the largest
    // from the others.
    box.SetMinMax(D3DXVECTOR3(-1, -2.5f, 0), D3DXVECTOR3(1, 2.5f, 3));
    half_->SetLocalBounds(&box);
    // A quarter of the 64 columns, and 12 is a quarter of the 48 rows. The mouse is therefore
    // expected as 0.25 in both directions.
    host_.mouseX = 16;
    host_.mouseY = 12;
    Add("semantics.fx", "Semantics");   // version 0.9 loads
    DrawFrame();
    EXPECT_EQ(DXSASErrors(log_.Read()), 0u) << log_.Read();
    // The pulse shows in the blue byte, which is 0xFF in the frame where it is on and 0 in the
    // next one.
    EXPECT_TRUE(Near(Pixel(32, 24), 0x4080FFu, 1)) << std::hex << Pixel(32, 24);   // 64 wide, pulse on
    DrawFrame();
    EXPECT_TRUE(Near(Pixel(32, 24), 0x408000u, 1)) << std::hex << Pixel(32, 24);   // pulse off
    // Announces a change of size although the size is the same, which is enough to raise the pulse
    // for one more frame.
    engine_->UpdateScreenSize();
    DrawFrame();
    EXPECT_TRUE(Near(Pixel(32, 24), 0x4080FFu, 1));   // on again once after the size changed

    CDXSASEffect* semantics = engine_->FindEffect("Semantics");
    // Borrowed from the effect. It stays valid after the release below only because the engine
    // still holds the effect.
    IGFXEffect* fx = semantics->GetEffectWrapper()->GetEffect(false);
    semantics->Release();   // the engine keeps it
    // Reads n floats of a parameter and gives its reference back. The vector has to have its full
    // length before the call writes into it.
    auto floats = [&](const char* name, uint32_t n) {
        std::vector<float> v(n);
        IGFXEffectParameter* p = fx->GetParameterByName(name);
        p->GetFloatArray(v.data(), n);
        p->Release();
        return v;
    };
    EXPECT_EQ(floats("Radius", 1)[0], 5.0f);   // the largest extent of 2, 5, 3
    EXPECT_EQ(floats("Extent", 3), (std::vector<float>{2, 5, 3}));
    EXPECT_EQ(floats("Mouse", 3), (std::vector<float>{0.25f, 0.25f, 0}));
    EXPECT_EQ(floats("Owner", 4), (std::vector<float>{1, 2, 3, 4}));
    // Random values can only be checked for their range.
    for (float r : floats("Rand", 3)) {
        EXPECT_GE(r, 0.0f);
        EXPECT_LE(r, 1.0f);
    }
}

TEST_F(DXSASTest, EffectsRunByNameOrderAndTheCountFollowsEnabling)
{
    // By bytes the capital B (0x42) comes before the small a (0x61). An order that ignored case
    // would put a first.
    Add("loop.fx", "a");
    Add("invert.fx", "B", 0);
    ASSERT_EQ(engine_->GetEffectCount(), 2u);
    CDXSASEffect* first = engine_->GetEffectByIndex(0);
    EXPECT_EQ(first, engine_->FindEffect("B"));
    // Released twice: once for GetEffectByIndex and once for the FindEffect call inside the check
    // above.
    first->Release();
    first->Release();
    // The last index is 1, so 2 is just past the end and gives null, not an error.
    EXPECT_EQ(engine_->GetEffectByIndex(2), nullptr);
    EXPECT_EQ(engine_->GetEnabledEffectCount(), 1);
    EXPECT_EQ(engine_->EnableEffect("a", 1), S_OK);   // already enabled: no change
    EXPECT_EQ(engine_->GetEnabledEffectCount(), 1);
    // Disabled twice on purpose. If the second call counted down as well, the count would end at
    // -1.
    EXPECT_EQ(engine_->EnableEffect("a", 0), S_OK);
    EXPECT_EQ(engine_->EnableEffect("a", 0), S_OK);
    EXPECT_EQ(engine_->GetEnabledEffectCount(), 0);
    EXPECT_EQ(engine_->EnableEffect("missing", 1), E_FAIL);
    EXPECT_EQ(engine_->EnableEffect(nullptr, 1), E_INVALIDARG);
    // Replacing an enabled effect takes its share out of the count.
    Add("invert.fx", "B", 1);
    // The name is taken by now, so this replaces the effect and two effects remain. The old one
    // was enabled and has to be subtracted before the new one counts, or the engine would report 2
    // with a still disabled.
    Add("invert.fx", "B", 1);
    EXPECT_EQ(engine_->GetEffectCount(), 2u);
    EXPECT_EQ(engine_->GetEnabledEffectCount(), 1);
    // Removing has to bring the enabled count down to 0 along with the effects.
    EXPECT_EQ(engine_->RemoveAllEffects(), S_OK);
    EXPECT_EQ(engine_->GetEnabledEffectCount(), 0);
    EXPECT_EQ(CountOf(log_.Read(), "EnableEffect failed to find effect missing"), 1u);
}

TEST_F(DXSASTest, EffectsThatCannotLoadFailWithTheirTexts)
{
    // The first file fails for lack of a script entry point, the second on the type of a
    // parameter, so two different stages of Init are covered.
    struct Case {
        const char* file;
        const char* text;
    } cases[] = {{"noglobal.fx", "Failed to find STANDARDSGLOBAL entry point in LoadScript"},
                 {"badsemantic.fx", "Failed to load parameters because parameter Tint failed type-checking"}};
    for (const Case& c : cases) {
        CEffectWrapper* wrapper = Effect(c.file);
        ASSERT_NE(wrapper, nullptr);
        CDXSASEffect* effect = CreateDXSASEffect(wrapper);
        // Init is called directly, without the engine's list, so its own result can be checked.
        // After a failure the script class stays at 0.
        EXPECT_EQ(effect->Init(engine_), E_FAIL) << c.file;
        EXPECT_EQ(effect->GetScriptClass(), 0);
        EXPECT_EQ(CountOf(log_.Read(), c.text), 1u) << log_.Read();
        effect->Release();
        wrapper->Release();
    }
    // The log holds the messages of both cases by now, and only one of the two failures ends with
    // this text.
    EXPECT_EQ(CountOf(log_.Read(), "Init failed while loading script information"), 1u);
    // Execute before Init: the engine's text and nothing drawn.
    CDXSASEngine* bare = CreateDXSASEngine();
    EXPECT_EQ(bare->Execute(Node(), scene_), 0);
    EXPECT_EQ(CountOf(log_.Read(), "Debug Message:  CDXSASEngine ERROR: Execute failed because script interpreter was not initialized"), 1u);
    bare->Release();
}

TEST_F(DXSASTest, AScriptNamingItsOwnTechniqueStopsAtTheNestingLimit)
{
    // The script would call itself without end, so only the nesting limit lets DrawFrame return.
    Add("recursive.fx", "Recursive");
    DrawFrame();
    // One message for the whole frame: the script is given up at the limit and not tried again on
    // the way back out.
    EXPECT_EQ(CountOf(log_.Read(), "Scripts nested deeper than 16"), 1u) << log_.Read();
    DrawFrame();   // nothing was left begun or pushed: the next frame runs the same way
    // The log keeps growing, so the second frame brings the total to 2. Any other count would mean
    // that the first frame had left something behind.
    EXPECT_EQ(CountOf(log_.Read(), "Scripts nested deeper than 16"), 2u);
}

TEST_F(DXSASTest, UIParametersPassesPerTechniqueAndUserCommands)
{
    Add("targets.fx", "Targets");
    CDXSASEffect* effect = engine_->FindEffect("Targets");
    EXPECT_EQ(effect->GetScriptClass(), 3);   // sceneorobject
    CDXSASScript* global = effect->GetGlobalScript();
    ASSERT_NE(global, nullptr);
    // Two flags combined. The comparison is exact, so a further flag would fail as well.
    EXPECT_EQ(global->GetSaveStateFlags(), 32u | 128u);
    // A peeked command is used without a release, while the script that owns it comes with a
    // reference.
    EXPECT_EQ(global->PeekCommand(0)->GetType(), 21);
    global->Release();

    EXPECT_EQ(effect->SetUIParameterValue("gain", -1), 0);
    EXPECT_EQ(effect->SetUIParameterValue("Gain", 11), 0);
    // The maximum itself is allowed: 10 is accepted after 11 was refused.
    EXPECT_EQ(effect->SetUIParameterValue("Gain", 10), 1);
    const std::string log = log_.Read();
    EXPECT_EQ(CountOf(log, "could not set parameter gain to -1 because gain has a minimum allowed value of 0"), 1u) << log;
    EXPECT_EQ(CountOf(log, "could not set parameter Gain to 11 because Gain has a maximum allowed value of 10"), 1u);
    // Called through the engine, which finds the effect by name first. The parameter then fails by
    // its UI name, with a message of its own.
    EXPECT_EQ(engine_->SetEffectUIParameterValue("Targets", "Quiet", 1), 0);   // "None" alone: no UI parameter
    EXPECT_EQ(CountOf(log_.Read(), "could not find parameter with UI Name Quiet"), 1u);

    // Each technique keeps its own pass p0.
    IGFXEffect* fx = effect->GetEffectWrapper()->GetEffect(false);
    // Both techniques name their pass p0, so the script has to be looked up by technique and pass
    // together. By the pass name alone, one of them would get the other's script.
    for (uint32_t t = 0; t < 2; ++t) {
        IGFXEffectTechnique* technique = fx->GetTechnique(t);
        IGFXEffectPass* pass = technique->GetPass(0, true);
        CDXSASScript* script = effect->GetPassScript(technique, pass);
        ASSERT_NE(script, nullptr);
        CDXSASScriptCommand* draw = script->PeekCommand(0);
        // A command works out its value in Update, so this has to succeed before GetValue is read.
        ASSERT_EQ(draw->Update(), 1);
        EXPECT_EQ(draw->GetValue(), t == 0 ? 3 : 1);   // Draw=Buffer; Draw=Scene
        script->Release();
        pass->Release();
        technique->Release();
    }

    DrawFrame();
    // The user command leaves its argument and node in static members, so they can be read after
    // the frame. The node must be the one that was drawn.
    EXPECT_EQ(RenderModeCommand::mode, "render_scene");
    EXPECT_EQ(RenderModeCommand::lastNode, Node());
    // "Slider" alone makes a UI parameter (without a UI name: found by the empty one).
    EXPECT_EQ(effect->SetUIParameterValue("", 3), 1);
    effect->Release();
}

TEST_F(DXSASTest, QueuedFormsApplyOnTheDeviceThreadInOrder)
{
    // Added disabled, so the queued call has something to change.
    Add("loop.fx", "Loop", 0);
    manager_->SetThreaded(1);   // tasks wait for the render thread's pass
    ASSERT_EQ(engine_->QueueEnableEffect("Loop", 1), S_OK);
    ASSERT_EQ(engine_->QueueSetEffectUIParameterValue("Loop", "Count", 2), S_OK);
    // Queueing reports success even without an effect wrapper, because the arguments are only
    // judged when the task runs.
    ASSERT_EQ(engine_->QueueAddEffect(nullptr, "Broken", 1), S_OK);   // fails on the device thread, once
    // None of the three calls has taken effect yet; they are only pending.
    EXPECT_EQ(engine_->GetEnabledEffectCount(), 0);
    EXPECT_EQ(manager_->GetPendingTaskCount(), 3u);
    // One pass runs all three tasks. The failed one must not stay active to be tried again, and
    // must not add Broken to the effects.
    manager_->ExecuteTaskPass();
    EXPECT_EQ(manager_->GetActiveTaskCount(), 0u);
    EXPECT_EQ(engine_->GetEnabledEffectCount(), 1);
    EXPECT_EQ(engine_->GetEffectCount(), 1u);
    manager_->SetThreaded(0);
    DrawFrame();
    // Enabled and with a count of 2: red is 2 * 32 = 0x40, and green is (2 + 1) * 16 = 0x30.
    EXPECT_TRUE(Near(Pixel(32, 24), 0x403000u, 3)) << std::hex << Pixel(32, 24);   // two passes: 3/16 green

    // Without a draw manager nothing is queued.
    SetDrawManager(nullptr);
    EXPECT_EQ(engine_->QueueAddEffect(nullptr, "x", 1), E_FAIL);
    EXPECT_EQ(engine_->QueueEnableEffect("Loop", 0), E_FAIL);
    SetDrawManager(manager_);
    EXPECT_EQ(manager_->GetPendingTaskCount(), 0u);
}

TEST_F(DXSASTest, AnEffectWhoseFileStillLoadsIsInitialisedByItsTask)
{
    manager_->SetThreaded(1);   // the file loads on a later pass
    CEffectWrapper* wrapper = GetResourceManager()->GetEffect("gfx/fx/invert.fx", true, true);
    ASSERT_NE(wrapper, nullptr);
    // Guards the premise of the test: with a file already loaded, the way through the later task
    // would not be covered.
    ASSERT_FALSE(wrapper->IsLoaded());
    ASSERT_EQ(engine_->AddEffect(wrapper, "Invert", 1), S_OK);
    wrapper->Release();
    CDXSASEffect* effect = engine_->FindEffect("Invert");
    // The class stays 0 until Init has run, which makes it the sign to wait for below.
    EXPECT_EQ(effect->GetScriptClass(), 0);
    EXPECT_EQ(engine_->GetEnabledEffectCount(), 1);   // added and counted all the same
    // At most four passes, so a file that never loads fails the check below instead of hanging the
    // test.
    for (int pass = 0; pass < 4 && effect->GetScriptClass() == 0; ++pass) manager_->ExecuteTaskPass();
    EXPECT_EQ(effect->GetScriptClass(), 2);
    // The waiting task has to end once the effect is initialised, or it would be run again on each
    // pass.
    EXPECT_EQ(manager_->GetActiveTaskCount(), 0u);
    effect->Release();
    manager_->SetThreaded(0);
    DrawFrame();
    EXPECT_TRUE(Near(Pixel(56, 24), Invert(kSceneRight))) << std::hex << Pixel(56, 24);
}

TEST_F(DXSASTest, AfterADeviceResetTheTargetsFollowTheNewScreenSize)
{
    Add("invert.fx", "Invert");
    Add("targets.fx", "Targets", 0);
    DrawFrame();
    // Direct3D 9 cannot reset a device while resources in the default pool exist, so they are let
    // go first and made again after the new settings are applied.
    GetResourceManager()->Invalidate();
    int32_t windowed = 1;
    ASSERT_EQ(manager_->ApplyRendererSettings(128, 96, &windowed, nullptr), S_OK);
    // The new size has to be known before the engine is told of the reset, since the targets take
    // their measures from it.
    manager_->SetScreenSize(128, 96);
    GetResourceManager()->Restore();
    CDXSASOnDeviceReset();
    CDXSASEffect* effect = engine_->FindEffect("Targets");
    CDXSASTexture* half = TextureOf(effect, "Half");
    // Half of 128 by 96. Before the reset the same texture was 32 by 24.
    EXPECT_EQ(half->GetWidth(), 64.0f);
    EXPECT_EQ(half->GetHeight(), 48.0f);
    half->Release();
    effect->Release();
    DrawFrame();
    EXPECT_EQ(DXSASErrors(log_.Read()), 0u) << log_.Read();
    // Columns 8 and 120 lie on either side of the new middle at 64. The second one did not exist
    // on the old screen.
    EXPECT_TRUE(Near(Pixel(8, 48), Invert(kSceneLeft))) << std::hex << Pixel(8, 48);
    EXPECT_TRUE(Near(Pixel(120, 48), Invert(kSceneRight))) << std::hex << Pixel(120, 48);
}

TEST_F(DXSASTest, EffectsWrittenElsewhereLoadAndRunAFrame)
{
    namespace fs = std::filesystem;
    for (const char* file : {"quad.fxh", "post_tint.fx", "scene_grid.fx"})
        fs::copy_file(fixture((std::string("engine/scene/fixtures/dxsas-thirdparty/") + file).c_str()),
                      gfx_ / "fx" / file);
    // The effects ask for a noise.png, and any picture will do for that, so the tile is copied
    // under this name.
    fs::copy_file(gfx_ / "tile.png", gfx_ / "noise.png");
    // The copied files have to be registered before Add can find them by name, once for each
    // pattern.
    ASSERT_EQ(AddResourceFolder(gfx_.string().c_str(), "*.fx"), S_OK);
    ASSERT_EQ(AddResourceFolder(gfx_.string().c_str(), "*.png"), S_OK);
    Add("scene_grid.fx", "Grid");
    Add("post_tint.fx", "Post");   // runs first, hands over to Grid, which draws the scene
    DrawFrame();
    EXPECT_EQ(DXSASErrors(log_.Read()), 0u) << log_.Read();
    // From 0x336699: red 51 stays 0x33, green 102 * 0.9 is about 92 or 0x5C, and blue 153 * 0.8 is
    // about 122 or 0x7A.
    EXPECT_TRUE(Near(Pixel(56, 24), 0x335C7Au, 2)) << std::hex << Pixel(56, 24);   // tinted by (1, 0.9, 0.8)
    ASSERT_EQ(engine_->SetEffectUIParameterValue("Post", "Tinted?", 0), 1);       // the bool selector
    DrawFrame();
    // Compared exactly: with the tint off, the scene must come through both effects unchanged.
    EXPECT_EQ(Pixel(56, 24), kSceneRight);
    EXPECT_EQ(DXSASErrors(log_.Read()), 0u) << log_.Read();
}

// The same fixture with a larger screen, set by overriding the two size functions.
class DXSASLargeTest : public DXSASTest {
protected:
    int32_t Width() const override { return 1024; }
    int32_t Height() const override { return 768; }
};

TEST_F(DXSASLargeTest, AViewportRatioOfAHalfGivesHalfTheViewport)
{
    Add("targets.fx", "Targets");
    CDXSASEffect* effect = engine_->FindEffect("Targets");
    CDXSASTexture* half = TextureOf(effect, "Half");
    ASSERT_NE(half, nullptr);
    // The ratio applies to each side: 1024 gives 512 and 768 gives 384, where the small screen
    // gave 32 and 24.
    EXPECT_EQ(half->GetWidth(), 512.0f);
    EXPECT_EQ(half->GetHeight(), 384.0f);
    half->Release();
    effect->Release();
}

// The same fixture with four samples asked for. The device may grant fewer, so a test has to check
// what it got. Pixels are read through a resolved copy.
class DXSASMultisampleTest : public DXSASTest {
protected:
    int32_t Multisample() const override { return 4; }
    // A pixel of the multisampled back buffer, resolved into a plain target first.
    uint32_t ResolvedPixel(int x, int y)
    {
        IDirect3DSurface9* back = nullptr;
        IDirect3DSurface9* plain = nullptr;
        // Stays 0 if any step below fails, which matches neither of the expected colours.
        uint32_t pixel = 0;
        // The steps depend on each other and stop at the first failure. StretchRect from a
        // multisampled surface into a plain one of the same size does the resolving.
        if (device_->GetRenderTarget(0, &back) == D3D_OK &&
            device_->CreateRenderTarget(64, 48, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &plain, nullptr) == D3D_OK &&
            device_->StretchRect(back, nullptr, plain, nullptr, D3DTEXF_POINT) == D3D_OK) {
            // The plain target takes slot 0 only while the pixel is read. The back buffer goes
            // back in afterwards, so later calls find the device as it was.
            device_->SetRenderTarget(0, plain);
            pixel = Pixel(x, y);
            device_->SetRenderTarget(0, back);
        }
        // Each pointer is still null if the call that fills it failed or was never reached.
        if (plain) plain->Release();
        if (back) back->Release();
        return pixel;
    }
};

TEST_F(DXSASMultisampleTest, AMultisampledTargetIsResolvedIntoItsTexture)
{
    IRenderer* renderer = manager_->GetRenderer();
    const int32_t samples = renderer->GetMultisampleType();
    renderer->Release();
    // Skipped and not failed, since the number of samples depends on the machine.
    if (samples <= 1) GTEST_SKIP() << "the device took no multisampling";
    Add("invert.fx", "Invert");
    CDXSASEffect* effect = engine_->FindEffect("Invert");
    CDXSASTexture* scene = TextureOf(effect, "SceneMap");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->UsesRenderSurface(), 1);   // drawn into a multisampled surface, resolved for sampling
    // The surface comes with a reference, like the texture and the effect, and is released before
    // them.
    CSurfaceWrapper* surface = scene->GetRenderTargetSurface();
    EXPECT_NE(surface, nullptr);
    if (surface) surface->Release();
    scene->Release();
    effect->Release();
    DrawFrame();
    EXPECT_EQ(DXSASErrors(log_.Read()), 0u) << log_.Read();
    // Both halves have to come out inverted, which needs the resolved scene in the texture:
    // without the resolve the effect would have nothing of this frame to sample.
    EXPECT_TRUE(Near(ResolvedPixel(8, 24), Invert(kSceneLeft))) << std::hex << ResolvedPixel(8, 24);
    EXPECT_TRUE(Near(ResolvedPixel(56, 24), Invert(kSceneRight))) << std::hex << ResolvedPixel(56, 24);
}

} // namespace
} // namespace bxtest
