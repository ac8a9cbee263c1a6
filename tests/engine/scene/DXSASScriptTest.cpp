// The effect-script language and the DXSAS helpers: the parser's statements, selector choices of
// each parameter type, the converting readers, annotation look-ups, the log line, the format
// names and render-target sets.
#include <gtest/gtest.h>

#include <memory>

#include "engine/render/IGFXEffect.h"
#include "engine/scene/CDXSASRenderTargetSet.h"
#include "engine/scene/CDXSASScript.h"
#include "engine/scene/CDXSASScriptInterpreter.h"
#include "engine/scene/CDXSASTexture.h"
#include "engine/scene/DXSASUtility.h"
#include "tests/engine/scene/DXSASFixture.h"

namespace bxtest {
namespace {

// Parses with the fixture's engine (its user command included) for the wrapper.
class DXSASScriptTest : public DXSASTest {
protected:
    // Hands back a script the caller must Release, or null when the text does not parse. Without a
    // wrapper the statements can only be inspected, as in the first test; the tests that resolve
    // names pass a wrapper and technique 0.
    CDXSASScript* Parse(const char* text, CEffectWrapper* wrapper = nullptr, int32_t technique = -1)
    {
        return engine_->ParseScript(text, wrapper, technique);
    }
    IGFXEffectParameter* Param(IGFXEffect* effect, const char* name) { return effect->GetParameterByName(name); }
};

// Checks parsing alone: no wrapper is given and Update is not called, so the names in the scripts
// need not exist in an effect.
TEST_F(DXSASScriptTest, StatementsNamesIndicesAndOptions)
{
    struct Command {
        int32_t type;
        int32_t index;
        std::string selector;
        std::vector<std::string> options;
    };
    // Only text before a question mark becomes the selector, and it must not be empty for the
    // options to split: UseBloom?BloomMap:SceneMap gives two options, while ?a:b stays the single
    // option a:b. Empty pieces between separators are dropped, so x?a::b?c yields a, b and c.
    // Digits after a command name become its index, as in RenderColorTarget2x, which gives 2.
    struct Case {
        const char* text;
        std::vector<Command> commands;   // empty: the parse fails
    } cases[] = {
        {"Pass=p0;\r\nDraw=Buffer;", {{10, 0, "", {"p0"}}, {11, 0, "", {"Buffer"}}}},
        {"RenderColorTarget1=;", {{6, 1, "", {""}}}},
        {";;=Pass;;", {{10, 0, "", {""}}}},
        {"Clear=Color0;", {{14, 0, "", {"Color0"}}}},
        {"RenderColorTarget0=UseBloom?BloomMap:SceneMap;", {{6, 0, "UseBloom", {"BloomMap", "SceneMap"}}}},
        {"Technique=?a:b;", {{9, 0, "", {"a:b"}}}},
        {"A=B=Pass;", {}},
        {"Pass=A=B=C", {{10, 0, "", {"C"}}}},
        {"RenderColorTarget2x=T", {{6, 2, "", {"T"}}}},
        {"Hint=x?a::b?c", {{19, 0, "x", {"a", "b", "c"}}}},
        {"setrendermode=render_mapglow;", {{21, 0, "", {"render_mapglow"}}}},
        {"Clear = Color;", {}},
        {"Technique=Sel?:;", {}},
        {"Unknown=1;", {}},
        {"Pass=x?;", {}},
    };
    for (const Case& c : cases) {
        CDXSASScript* script = Parse(c.text);
        // An empty command list in the table stands for a null script, so both sides of the
        // comparison must agree before the commands are read.
        ASSERT_EQ(script != nullptr, !c.commands.empty()) << c.text;
        if (!script) continue;
        ASSERT_EQ(script->GetCommandCount(), c.commands.size()) << c.text;
        for (size_t i = 0; i < c.commands.size(); ++i) {
            CDXSASScriptCommand* command = script->PeekCommand(static_cast<uint32_t>(i));
            EXPECT_EQ(command->GetType(), c.commands[i].type) << c.text;
            EXPECT_EQ(command->GetIndex(), c.commands[i].index) << c.text;
            EXPECT_EQ(command->GetSelector(), c.commands[i].selector) << c.text;
            EXPECT_EQ(command->GetOptions(), c.commands[i].options) << c.text;
            EXPECT_EQ(command->NeedsUpdate(), 1);
        }
        script->Release();
    }
    const std::string log = log_.Read();
    // The three are A=B=Pass, Clear with a space before the equals sign, and Unknown=1. Spaces are
    // not trimmed from command names. The other two failing rows have a selector but no options,
    // and log their own message.
    EXPECT_EQ(CountOf(log, "CDXSASScriptInterpreter ERROR: Failed to allocate new command handler"), 3u) << log;
    EXPECT_EQ(CountOf(log, "No options specified in the following command: Technique=Sel?:"), 1u);
    EXPECT_EQ(CountOf(log, "No options specified in the following command: Pass=x?"), 1u);
    // Empty text is refused as an invalid parameter; it does not give a script with zero commands.
    EXPECT_EQ(Parse(""), nullptr);
    EXPECT_EQ(CountOf(log_.Read(), "ParseScript received invalid parameters"), 1u);
}

TEST_F(DXSASScriptTest, CommandsResolveWhatTheyName)
{
    Add("targets.fx", "Targets");
    // This reference is released at the end of the test. The wrapper comes from the effect and is
    // not released here, so the effect has to outlive the scripts parsed against it.
    CDXSASEffect* effect = engine_->FindEffect("Targets");
    CEffectWrapper* wrapper = effect->GetEffectWrapper();
    // The words after Draw and Clear match without regard to case. An unknown word need not fail
    // Update: Draw=other gives 4, Clear=Colour gives 0 and logs an error, and Pass=missing gives
    // -1. A missing technique or render target does make Update return 0.
    struct Case {
        const char* text;
        int32_t update;
        int32_t value;
    } cases[] = {{"Draw=Scene;", 1, 1},      {"Draw=geometry;", 1, 2}, {"Draw=BUFFER;", 1, 3},
                 {"Draw=other;", 1, 4},      {"Clear=Color0;", 1, 1},  {"Clear=depth;", 1, 2},
                 {"Clear=Stencil;", 1, 3},   {"Clear=Colour;", 1, 0},  {"LoopByCount=Gain;", 1, 5},
                 {"Pass=P0;", 1, 0},         {"Pass=missing;", 1, -1}, {"Technique=second;", 1, 0},
                 {"Technique=Third;", 0, 0}, {"RenderColorTarget0=Nothing;", 0, 0}};
    for (const Case& c : cases) {
        CDXSASScript* script = Parse(c.text, wrapper, 0);
        ASSERT_NE(script, nullptr) << c.text;
        CDXSASScriptCommand* command = script->PeekCommand(0);
        EXPECT_EQ(command->Update(), c.update) << c.text;
        // Type 9 is Technique, whose value is not compared, and neither is that of a command whose
        // Update failed. The value column is filler in those rows.
        if (command->GetType() != 9 && c.update) EXPECT_EQ(command->GetValue(), c.value) << c.text;
        script->Release();
    }
    // An empty target name is valid, unlike an unknown one: Update returns 1 and the command has
    // no parameter, whereas RenderColorTarget0=Nothing returned 0 above.
    CDXSASScript* script = Parse("RenderColorTarget0=Half;RenderDepthStencilTarget=DepthAsked;RenderDepthStencilTarget=;", wrapper, 0);
    for (uint32_t i = 0; i < 3; ++i) ASSERT_EQ(script->PeekCommand(i)->Update(), 1);
    EXPECT_STREQ(script->PeekCommand(0)->GetParameter()->GetName(), "Half");
    EXPECT_EQ(script->PeekCommand(2)->GetParameter(), nullptr);   // nothing kept before it
    script->Release();
    const std::string log = log_.Read();
    EXPECT_EQ(CountOf(log, "CDXSASScriptClear ERROR: Unrecognized clear type Colour in Update"), 1u) << log;
    EXPECT_EQ(CountOf(log, "CDXSASScriptTechnique ERROR: Could not find technique with name Third in Update"), 1u);
    EXPECT_EQ(CountOf(log, "Could not get the handle of parameter Nothing in Update"), 1u);
    effect->Release();
}

TEST_F(DXSASScriptTest, SelectorsChooseByBoolIntAndFloat)
{
    Add("targets.fx", "Targets");
    CDXSASEffect* effect = engine_->FindEffect("Targets");
    CEffectWrapper* wrapper = effect->GetEffectWrapper();
    // A true bool takes the first of exactly two options. A number is a zero-based position, so
    // Pick takes b from a:b:c but is too large when a is the only option. A selector that names no
    // parameter falls back to the first option, while one of an unsupported type fails.
    struct Case {
        const char* text;
        int32_t result;
        const char* choice;
        const char* failure;
    } cases[] = {
        {"Hint=UseFirst?yes:no;", 1, "yes", nullptr},
        {"Hint=UseFirst?a:b:c;", 0, "", "Bool selector for parameter UseFirst must have 2 arguments"},
        {"Hint=Pick?a:b:c;", 1, "b", nullptr},
        {"Hint=Pick?a;", 0, "", "Integer selector for parameter Pick is too large. Not enough arguments."},
        {"Hint=PickF?a:b;", 1, "b", nullptr},
        {"Hint=Negative?a:b;", 0, "", "Selector for parameter Negative is negative"},
        {"Hint=Nobody?first:second;", 1, "first", nullptr},
        {"Hint=Half?a:b;", 0, "", "Parameter Half has unknown type in EvaluateChoice"},
    };
    for (const Case& c : cases) {
        CDXSASScript* script = Parse(c.text, wrapper, 0);
        ASSERT_NE(script, nullptr) << c.text;
        // Seeded with text that no row expects, so the failing rows prove that GetChoice empties
        // the string instead of leaving it alone.
        std::string choice = "stale";
        EXPECT_EQ(script->PeekCommand(0)->GetChoice(&choice), c.result) << c.text;
        EXPECT_EQ(choice, c.choice) << c.text;
        if (c.failure) EXPECT_EQ(CountOf(log_.Read(), c.failure), 1u) << c.failure;
        script->Release();
    }
    // Splitting a trailing number: Color0 chooses Color and index 0.
    CDXSASScript* clear = Parse("Clear=Color12;", wrapper, 0);
    int32_t index = 0;
    std::string choice;
    // All trailing digits go to the index: Color12 splits into Color and 12, not Color1 and 2.
    ASSERT_EQ(clear->PeekCommand(0)->EvaluateChoice(&index, &choice), 1);
    EXPECT_EQ(choice, "Color");
    EXPECT_EQ(index, 12);
    clear->Release();
    effect->Release();
}

TEST_F(DXSASScriptTest, ConvertersReadEveryTypeAsTheTableSays)
{
    Add("values.fx", "Values");
    CDXSASEffect* dxsas = engine_->FindEffect("Values");
    IGFXEffect* fx = dxsas->GetEffectWrapper()->GetEffect(false);
    // Looks the parameter up, runs the reader while the reference is held, then releases it. The
    // result type follows the reader, so one helper serves strings, integers, floats and vectors.
    auto with = [&](const char* name, auto read) {
        IGFXEffectParameter* p = Param(fx, name);
        EXPECT_NE(p, nullptr) << name;
        auto value = read(p);
        if (p) p->Release();
        return value;
    };
    auto asString = [&](const char* n) { return with(n, [&](IGFXEffectParameter* p) { return GetStringFromParam(fx, p); }); };
    auto asBool = [&](const char* n) { return with(n, [&](IGFXEffectParameter* p) { return GetBoolFromParam(fx, p); }); };
    auto asInt = [&](const char* n) { return with(n, [&](IGFXEffectParameter* p) { return GetIntegerFromParam(fx, p); }); };
    auto asFloat = [&](const char* n) { return with(n, [&](IGFXEffectParameter* p) { return GetFloatFromParam(fx, p); }); };
    // GetVector4FromParam fills a caller's buffer, which needs room for four floats whatever the
    // parameter's own size.
    auto asVector = [&](const char* n) {
        return with(n, [&](IGFXEffectParameter* p) {
            std::vector<float> v(4);
            GetVector4FromParam(fx, p, v.data());
            return v;
        });
    };
    EXPECT_EQ(asString("On"), "true");
    EXPECT_EQ(asString("Seven"), "7");
    EXPECT_EQ(asString("Half"), "0.500000");
    EXPECT_EQ(asString("Text"), "words");
    EXPECT_EQ(asBool("Two"), 0);   // an int counts as true only when it is 1
    EXPECT_EQ(asBool("On"), 1);
    // 0.5 becomes 0, so the conversion does not round up.
    EXPECT_EQ(asInt("Half"), 0);
    EXPECT_EQ(asInt("On"), 1);
    EXPECT_EQ(asFloat("Seven"), 7.0f);
    EXPECT_EQ(asFloat("Text"), 0.0f);
    EXPECT_EQ(asVector("On"), (std::vector<float>{1, 1, 1, 1}));
    // An int reaches only x, y and z and w stays 0, whereas a bool or a float fills all four
    // components.
    EXPECT_EQ(asVector("Seven"), (std::vector<float>{7, 7, 7, 0}));
    EXPECT_EQ(asVector("Half"), (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(asVector("Pair"), (std::vector<float>{3, 4, 0, 0}));
    EXPECT_EQ(asVector("Triple"), (std::vector<float>{1, 2, 3, 0}));
    EXPECT_EQ(asVector("Quad"), (std::vector<float>{1, 2, 3, 4}));

    IGFXEffectParameter* a = Param(fx, "Annotated");
    // The fallback differs from both the zeroed buffer and the annotation's 3, 4, 0, 0, so the
    // result shows which source was written.
    const float nines[4] = {9, 9, 9, 9};
    float v[4] = {};
    EXPECT_EQ(FindAnnotationValue(fx, a, "pair", v, nines), 1);
    EXPECT_EQ(std::vector<float>(v, v + 4), (std::vector<float>{3, 4, 0, 0}));
    // A miss returns 0 but still writes the fallback to the output.
    EXPECT_EQ(FindAnnotationValue(fx, a, "missing", v, nines), 0);
    EXPECT_EQ(std::vector<float>(v, v + 4), (std::vector<float>{9, 9, 9, 9}));
    EXPECT_EQ(FindAnnotationValue(fx, a, "Count", v, nines), 0);   // an int is no vector
    EXPECT_EQ(CountOf(log_.Read(), "Unknown vector format found for annotation in FindAnnotationValue: Count"), 1u)
        << log_.Read();
    float f = 0;
    // The scalar form accepts the int Count that the vector form refused. For None, f still holds
    // 1.25 from the row before, so reading -3 proves that the fallback was written.
    struct Scalar {
        const char* name;
        int32_t found;
        float value;
    } scalars[] = {{"One", 1, 2.5f}, {"Count", 1, 6}, {"Flag", 1, 1}, {"Number", 1, 1.25f}, {"None", 0, -3}};
    for (const Scalar& s : scalars) {
        EXPECT_EQ(FindAnnotationValue(fx, a, s.name, &f, -3.0f), s.found) << s.name;
        EXPECT_EQ(f, s.value) << s.name;
    }
    std::string text;
    EXPECT_EQ(FindAnnotationString(fx, a, "NAME", &text), 1);
    EXPECT_EQ(text, "first");   // the first match counts
    EXPECT_EQ(FindAnnotationString(fx, a, "One", &text), 0);   // only string annotations
    a->Release();
    dxsas->Release();
}

TEST_F(DXSASScriptTest, LogLineFormatNamesAndTargetSets)
{
    // The function adds the prefix and the line break itself. The L suffix matters because %ld
    // reads a long.
    EXPECT_EQ(WriteDebugLogMessage("x=%ld", 5L), 0);
    EXPECT_EQ(WriteDebugLogMessage(nullptr), 0);
    EXPECT_EQ(CountOf(log_.Read(), "Debug Message:  x=5\n"), 1u);

    // Case is ignored but spelling is not: D16LOCKABLE is known, while D16_LOCKABLE gives 0, as do
    // empty and null names. DXT1 is a four-character code stored low byte first, so 0x44, the
    // letter D, is the lowest byte.
    struct Format {
        const char* name;
        uint32_t value;
    } formats[] = {{"A8R8G8B8", 21}, {"a8r8g8b8", 21}, {"D16LOCKABLE", 70}, {"D16_LOCKABLE", 0}, {"DXT1", 0x31545844u},
                   {"MULTI2ARGB8", 0x3154454Du}, {"CxV8U8", 117}, {"cxv8u8", 117}, {"", 0}, {nullptr, 0}};
    for (const Format& f : formats) EXPECT_EQ(GetDXSASTextureFormatFromString(f.name), f.value) << (f.name ? f.name : "null");

    Add("targets.fx", "Targets");
    CDXSASEffect* effect = engine_->FindEffect("Targets");
    IGFXEffect* fx = effect->GetEffectWrapper()->GetEffect(false);
    IGFXEffectParameter* p = fx->GetParameterByName("Sized");
    CDXSASTexture* sized = effect->GetDXSASTexture(p);
    p->Release();
    CDXSASRenderTargetSet* set = new CDXSASRenderTargetSet;
    set->AddRef();
    EXPECT_EQ(set->GetSlotCount(), manager_->GetDeviceCaps().NumSimultaneousRTs);
    // Counts are compared with this starting value because the effect may hold references of its
    // own.
    const LONG before = sized->GetRefCount();
    // The slot count is one past the last valid index. The refused call must not take a reference,
    // or the count after the next call would be before + 2.
    EXPECT_EQ(set->SetTextureTarget(set->GetSlotCount(), sized), 0);
    EXPECT_EQ(CountOf(log_.Read(), "Invalid target index passed to SetTextureTarget"), 1u);
    EXPECT_EQ(set->SetTextureTarget(1, sized), 1);
    EXPECT_EQ(sized->GetRefCount(), before + 1);
    // Copying from null empties the set and gives back the reference that slot 1 held.
    set->CopyFrom(nullptr);
    EXPECT_EQ(sized->GetRefCount(), before);
    EXPECT_EQ(set->GetTextureTarget(1), nullptr);
    set->Release();
    sized->Release();
    effect->Release();
}

TEST_F(DXSASScriptTest, UserCommandsAndRegistriesByIndex)
{
    EXPECT_EQ(engine_->GetUserDefinedCommandCount(), 1u);
    // The name keeps its registered spelling, although the parser test above finds the same
    // command as setrendermode.
    EXPECT_STREQ(engine_->GetUserDefinedCommandNameByIndex(0), "SetRenderMode");
    // With one command registered, index 1 is the first out of range; the look-ups return null and
    // the name look-up logs it.
    EXPECT_EQ(engine_->GetUserDefinedCommandNameByIndex(1), nullptr);
    EXPECT_EQ(engine_->GetUserDefinedCommandExecuteFunctionByIndex(1), nullptr);
    EXPECT_EQ(engine_->GetUserDefinedSemanticByIndex(0), nullptr);
    const std::string log = log_.Read();
    EXPECT_EQ(CountOf(log, "GetUserDefinedCommandNameByIndex could not find command 1. Index out of bounds."), 1u);
    EXPECT_EQ(CountOf(log, "GetUserDefinedSemanticByIndex failed because index was out of bounds"), 1u);
    EXPECT_EQ(engine_->SetEffectUIParameterValue("Nobody", "Gain", 1), 0);
    EXPECT_EQ(CountOf(log_.Read(), "SetEffectUIParameterValue failed to find effect Nobody"), 1u);
}

} // namespace
} // namespace bxtest
