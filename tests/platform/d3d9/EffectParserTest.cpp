// The effect-syntax parser and preprocessor: what reflection reads of parameters, annotations,
// techniques and passes, and how bad input fails.
#include "platform/d3d9/EffectParser.h"
#include "platform/d3d9/EffectPreprocessor.h"

#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace bxfx;

namespace {

// Checks the effect-text front end without a Direct3D device. Tests that need a full effect load a
// fixture through one helper, which resolves and reads the file, preprocesses it with its own
// folder as the include location, and parses the result into an EffectSource. The helper's checks
// are non-fatal, so a failed stage is reported but the later ones still run. Other tests hand
// literal text straight to parseEffect, then inspect the error text or evaluate expressions
// against the parsed source.
EffectSource parseFixture(const char* name)
{
    std::string path = bxtest::fixture((std::string("platform/d3d9/fixtures/") + name).c_str()).string();
    std::string text, pre, errors;
    EXPECT_TRUE(readFileResolved(path, text));
    // The folder keeps its trailing slash. For a path without a slash, npos + 1 wraps to 0 and the
    // folder is empty.
    EXPECT_TRUE(preprocessEffect(text, path, nullptr, nullptr, path.substr(0, path.rfind('/') + 1), pre, errors))
        << errors;
    EffectSource src;
    EXPECT_TRUE(parseEffect(pre, path, src, errors)) << errors;
    return src;
}

// The index counts 4-byte slots from the start of this parameter's own value, not array elements,
// and must lie inside that value. Index 1 of a float2 reads bytes 4 to 7. Copying the bytes avoids
// any alignment or aliasing assumption about the storage.
float floatAt(const EffectParameter& p, size_t i)
{
    float f;
    std::memcpy(&f, p.valuePtr() + i * 4, 4);
    return f;
}

// Also serves bool parameters, which are stored as 32-bit integers: bUseTex reads back as 1.
int32_t intAt(const EffectParameter& p, size_t i)
{
    int32_t v;
    std::memcpy(&v, p.valuePtr() + i * 4, 4);
    return v;
}

} // namespace

TEST(EffectParser, ReadsParametersOfEveryClassAndType)
{
    EffectSource src = parseFixture("reflect.fx");
    // Rows and columns describe one element, and elements is 0 for anything that is not an array.
    // vPalette is therefore 1 by 4 with 3 elements, while strings, structs, textures and samplers
    // have 0 for all three.
    struct Row {
        const char* name;
        D3DXPARAMETER_CLASS cls;
        D3DXPARAMETER_TYPE type;
        uint32_t rows, columns, elements;
        const char* semantic;
    };
    // Rows are matched to parameters by index, so this table must keep the order in which the
    // preprocessed fixture declares them.
    const Row rows[] = {
        {"TintColor", D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 4, 0, "DIFFUSE"},
        {"Script", D3DXPC_SCALAR, D3DXPT_FLOAT, 1, 1, 0, "STANDARDSGLOBAL"},
        {"bUseTex", D3DXPC_SCALAR, D3DXPT_BOOL, 1, 1, 0, ""},
        {"iMode", D3DXPC_SCALAR, D3DXPT_INT, 1, 1, 0, ""},
        {"fScale", D3DXPC_SCALAR, D3DXPT_FLOAT, 1, 1, 0, ""},
        {"vOffset", D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 2, 0, ""},
        {"vLight", D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 3, 0, "DIRECTION"},
        {"mWVP", D3DXPC_MATRIX_COLUMNS, D3DXPT_FLOAT, 4, 4, 0, "WORLDVIEWPROJECTION"},
        {"mRows", D3DXPC_MATRIX_ROWS, D3DXPT_FLOAT, 4, 3, 0, ""},
        {"vPalette", D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 4, 3, ""},
        {"fWeights", D3DXPC_SCALAR, D3DXPT_FLOAT, 1, 1, 2, ""},
        {"sName", D3DXPC_OBJECT, D3DXPT_STRING, 0, 0, 0, ""},
        {"light0", D3DXPC_STRUCT, D3DXPT_VOID, 0, 0, 0, ""},
        {"texDiffuse", D3DXPC_OBJECT, D3DXPT_TEXTURE, 0, 0, 0, ""},
        {"sampDiffuse", D3DXPC_OBJECT, D3DXPT_SAMPLER2D, 0, 0, 0, ""},
    };
    // Must stop the test on a mismatch, because the loop below indexes the parsed list by table
    // position.
    ASSERT_EQ(src.parameters.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const EffectParameter& p = *src.parameters[i];
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(p.name, rows[i].name);
        EXPECT_EQ(p.cls, rows[i].cls);
        EXPECT_EQ(p.type, rows[i].type);
        EXPECT_EQ(p.rows, rows[i].rows);
        EXPECT_EQ(p.columns, rows[i].columns);
        EXPECT_EQ(p.elements, rows[i].elements);
        EXPECT_EQ(p.semantic, rows[i].semantic);
    }
}

TEST(EffectParser, ReadsInitialValues)
{
    EffectSource src = parseFixture("reflect.fx");
    EXPECT_FLOAT_EQ(floatAt(*src.findParameter("Script"), 0), 0.8f);
    EXPECT_EQ(intAt(*src.findParameter("bUseTex"), 0), 1);
    EXPECT_EQ(intAt(*src.findParameter("iMode"), 0), 2);
    EXPECT_FLOAT_EQ(floatAt(*src.findParameter("vOffset"), 1), -0.5f);
    EXPECT_FLOAT_EQ(floatAt(*src.findParameter("vLight"), 1), 1.0f);
    // Each array element is a parameter of its own whose value starts at its own data, so slot
    // numbers restart at 0. Slot 2 of element 2 is float 2 * 4 + 2 = 10 of the whole palette.
    const EffectParameter& pal = *src.findParameter("vPalette");
    ASSERT_EQ(pal.elementList.size(), 3u);
    EXPECT_FLOAT_EQ(floatAt(*pal.elementList[2], 2), 1.0f);
    EXPECT_FLOAT_EQ(floatAt(*pal.elementList[1], 1), 1.0f);
    // Struct members work like array elements: each has its own value pointer, in declaration
    // order.
    const EffectParameter& light = *src.findParameter("light0");
    ASSERT_EQ(light.members.size(), 2u);
    EXPECT_FLOAT_EQ(floatAt(*light.members[0], 2), 3.0f);
    EXPECT_FLOAT_EQ(floatAt(*light.members[1], 3), 1.0f);
    // String values are kept in the string list of the root parameter, not in the bytes that
    // valuePtr returns.
    EXPECT_EQ(src.findParameter("sName")->root->strings[0], "reflect");
}

TEST(EffectParser, ReadsAnnotationsTechniquesPassesAndStates)
{
    EffectSource src = parseFixture("reflect.fx");
    const EffectParameter& script = *src.findParameter("Script");
    // The count is asserted before the fixed indexes below are used; annotations keep their source
    // order.
    ASSERT_EQ(script.annotations.size(), 5u);
    EXPECT_EQ(script.annotations[3]->name, "Script");
    EXPECT_EQ(script.annotations[3]->root->strings[0], "Technique=Main;");
    EXPECT_EQ(script.annotations[4]->columns, 3u);
    EXPECT_FLOAT_EQ(floatAt(*script.annotations[4], 2), 1.0f);
    const EffectParameter& scale = *src.findParameter("fScale");
    ASSERT_EQ(scale.annotations.size(), 4u);
    EXPECT_FLOAT_EQ(floatAt(*scale.annotations[2], 0), 0.5f);

    ASSERT_EQ(src.techniques.size(), 2u);
    const EffectTechnique& main = *src.techniques[0];
    EXPECT_EQ(main.name, "Main");
    ASSERT_EQ(main.annotations.size(), 2u);
    EXPECT_EQ(main.annotations[1]->type, D3DXPT_INT);
    ASSERT_EQ(main.passes.size(), 2u);
    EXPECT_EQ(main.passes[0]->name, "P0");
    EXPECT_EQ(main.passes[0]->annotations[1]->type, D3DXPT_BOOL);
    // States keep source order and are only classified here. A name such as None stays an
    // identifier, and turning it into a number is left to a later step.
    const auto& states = main.passes[0]->states;
    ASSERT_EQ(states.size(), 6u);
    EXPECT_EQ(states[0].value.kind, StateValue::Kind::Number);
    EXPECT_EQ(states[1].value.kind, StateValue::Kind::Identifier);
    EXPECT_EQ(states[1].value.identifier, "None");
    EXPECT_EQ(states[5].value.kind, StateValue::Kind::Compile);
    EXPECT_EQ(states[5].value.profile, "ps_2_0");
    EXPECT_EQ(states[5].value.entry, "MainPS");
    // Compile arguments are kept as source text, so the literal false arrives as a string and not
    // as a bool or a number.
    EXPECT_EQ(states[5].value.args, std::vector<std::string>{"false"});

    const EffectParameter& samp = *src.findParameter("sampDiffuse");
    ASSERT_EQ(samp.samplerStates.size(), 5u);
    // The sampler refers to its texture by parameter name.
    EXPECT_EQ(samp.samplerStates[0].value.kind, StateValue::Kind::ParameterRef);
    EXPECT_EQ(samp.samplerStates[0].value.identifier, "texDiffuse");
    EXPECT_EQ(samp.samplerRegister, 0);
}

TEST(EffectParser, RejectsBrokenSyntaxWithLineNumbers)
{
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"float4 a = {1, 2;\n", "(1): error"},
        {"float a;\ntechnique T { pass P { ZEnable = true; }\n", "'}' expected to close technique T"},
        {"float a\nfloat b;", "(2): error"},
        {"unknowntype x;", "unknown type"},
        {"float a = \"text;", "(1): error: unterminated string"},
        {"float a[0];", "array size"},
        {"float a; float a;", "redefined"},
        {"technique T { pass P { ZEnable = ; } }", "(1): error"},
    };
    for (const auto& c : cases) {
        EffectSource src;
        std::string errors;
        EXPECT_FALSE(parseEffect(c.text, "bad.fx", src, errors)) << c.text;
        EXPECT_NE(errors.find(c.message), std::string::npos) << c.text << " gave " << errors;
        // The log must open with the file name given to parseEffect.
        EXPECT_EQ(errors.compare(0, 6, "bad.fx"), 0) << errors;
    }
}

TEST(EffectParser, NestingIsBounded)
{
    // The brackets balance, so it is the depth that must be refused. Recursing once per bracket
    // without a limit could exhaust the stack.
    std::string deep = "float4 a = " + std::string(100000, '(') + "1" + std::string(100000, ')') + ";";
    EffectSource src;
    std::string errors;
    EXPECT_FALSE(parseEffect(deep, "deep.fx", src, errors));
    std::string braces = "technique T { pass P { ZEnable = " + std::string(50000, '{') + ";";
    EXPECT_FALSE(parseEffect(braces, "deep.fx", src, errors));
    // Sizes multiply through structs and arrays; the total is bounded before anything is built.
    errors.clear();
    // 60000 * 60000 is 3.6 billion floats, or 14.4 billion bytes, which would also wrap in a
    // 32-bit byte count.
    EXPECT_FALSE(parseEffect("struct S { float a[60000]; }; S s[60000];", "big.fx", src, errors));
    EXPECT_NE(errors.find("too large"), std::string::npos) << errors;
}

TEST(EffectParser, ExpressionsOfConstantsParametersAndNames)
{
    EffectSource src;
    std::string errors;
    ASSERT_TRUE(parseEffect("static const int N = 3; float Level = 0.5; bool On = true; float2 V = {1, 2};",
                            "t.fx", src, errors))
        << errors;
    // Supplies values for names that are not parameters of the source; false means the name is
    // unknown here too.
    auto names = [](const std::string& n, double& v) {
        if (n != "CCW")
            return false;
        v = 3;
        return true;
    };
    struct Row {
        const char* text;
        std::vector<double> expected;
        std::vector<std::string> reads;
    };
    // The last column lists the parameters an expression depends on. N is static const, so it
    // yields its value without being listed, and neither is CCW, which comes from the callback. In
    // the cast row, 0.5 * 4 is 2, and 2 | 8 gives 10. A scalar is applied to each component of a
    // vector.
    const Row rows[] = {
        {"0x80 + 1", {129}, {}},
        {"N * 2 - 1", {5}, {}},
        {"Level * 255", {127.5}, {"Level"}},
        {"On ? 1 : CCW", {1}, {"On"}},
        {"!On ? 1 : CCW", {3}, {"On"}},
        {"(int)(Level * 4) | 8", {10}, {"Level"}},
        {"N >= 3 && N < 4", {1}, {}},
        {"V * 2", {2, 4}, {"V"}},
        {"float3(1, 2, 3) + 1", {2, 3, 4}, {}},
        {"~0 & 0xF", {15}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        std::vector<double> out;
        std::vector<std::string> reads;
        ASSERT_TRUE(evaluateExpression(r.text, src, out, &reads, names));
        // Exact comparison works because all these results, 127.5 included, are representable in
        // binary.
        EXPECT_EQ(out, r.expected);
        EXPECT_EQ(reads, r.reads);
    }
    std::vector<double> out;
    EXPECT_FALSE(evaluateExpression("Unknown + 1", src, out));
    EXPECT_FALSE(evaluateExpression("1 +", src, out));
    // The evaluator takes text directly, so it has to refuse deep nesting itself.
    EXPECT_FALSE(evaluateExpression(std::string(5000, '('), src, out));
}

TEST(EffectParser, EmptyConstructorsInArithmeticAreErrors)
{
    EffectSource src;
    std::string errors;
    // A constructor without arguments supplies no component to pair with the scalar. It stands on
    // the left here and on the right in the expression below, so both operand orders are covered.
    EXPECT_FALSE(parseEffect("float4 a = float4() + 1;", "t.fx", src, errors));
    EXPECT_NE(errors.find("t.fx(1): error:"), std::string::npos) << errors;
    std::vector<double> out;
    EXPECT_FALSE(evaluateExpression("1 * float2()", src, out));
}
