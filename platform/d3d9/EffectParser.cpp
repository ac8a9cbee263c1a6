// Recursive-descent parser of the effect-file syntax over the tokens of EffectLexer.
#include "platform/d3d9/EffectParser.h"

#include "platform/d3d9/EffectLexer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>

namespace bxfx {

namespace {

using Kind = EffectToken::Kind;

// Turns the tokens of an effect file into an EffectSource and evaluates the constant expressions
// in it. Parser moves one cursor through the tokens, recording parameters, techniques, shader
// variables and functions, and copying the HLSL pieces into code chunks in file order. Evaluator
// works on a token range, for array sizes, state indices, initial values and state values, and
// sees just the names recorded so far, so declaration order matters. Errors travel as ParseError,
// which Evaluator::run turns into false and parseEffect into a message. Sampler registers are
// given out last, once the explicit ones are known.
struct ParseError : std::runtime_error {
    int line;
    int file;
    ParseError(int l, const std::string& what, int f = -1) : std::runtime_error(what), line(l), file(f) {}
};

// What parseType learned about a type. The defaults describe a float scalar, so branches set only
// what differs. Array sizes are absent because they belong to the name: "float a, b[2]" uses one
// TypeInfo for both.
struct TypeInfo {
    D3DXPARAMETER_CLASS cls = D3DXPC_SCALAR;
    D3DXPARAMETER_TYPE type = D3DXPT_FLOAT;
    uint32_t rows = 1;
    uint32_t columns = 1;
    std::string structName;
    std::string text;
    bool isVoid = false;
};

// Keys are lower case and parseType lowers the name before the lookup, so "Texture2D" and
// "texture2D" find the same entry.
const std::map<std::string, D3DXPARAMETER_TYPE>& objectTypes()
{
    static const std::map<std::string, D3DXPARAMETER_TYPE> m = {
        {"string", D3DXPT_STRING},        {"texture", D3DXPT_TEXTURE},       {"texture1d", D3DXPT_TEXTURE1D},
        {"texture2d", D3DXPT_TEXTURE2D},  {"texture3d", D3DXPT_TEXTURE3D},   {"texturecube", D3DXPT_TEXTURECUBE},
        {"sampler", D3DXPT_SAMPLER},      {"sampler1d", D3DXPT_SAMPLER1D},   {"sampler2d", D3DXPT_SAMPLER2D},
        {"sampler3d", D3DXPT_SAMPLER3D},  {"samplercube", D3DXPT_SAMPLERCUBE},
        {"vertexshader", D3DXPT_VERTEXSHADER}, {"pixelshader", D3DXPT_PIXELSHADER},
    };
    return m;
}

std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Callers skip these words and act on a few: static, row_major and column_major on globals,
// uniform, out and inout on function parameters.
bool isModifier(const std::string& t)
{
    static const char* const mods[] = {"static", "uniform", "extern", "const", "shared", "volatile", "row_major",
                                       "column_major", "inline", "precise", "nointerpolation", "linear", "centroid",
                                       "noperspective", "snorm", "unorm", "in", "out", "inout", "groupshared"};
    for (const char* m : mods)
        if (t == m)
            return true;
    return false;
}

// A small evaluator of constant initialisers and state expressions: numbers, true/false,
// constructors, braces, ?:, || &&, comparisons, | & ^, + - * /, unary - + ! ~, and names of
// numeric parameters (their current values; the names read are reported). Other names go to
// the optional resolver (a state's value names such as "CCW").
class Evaluator {
public:
    using Resolver = std::function<bool(const std::string&, double&)>;
    // The token list needs an element at index e, because peek returns it once the range is used
    // up. Tokens and source are held by reference and must outlive the evaluator.
    Evaluator(const std::vector<EffectToken>& t, size_t b, size_t e, const EffectSource& src,
              std::vector<std::string>* reads = nullptr, Resolver resolver = nullptr)
        : toks_(t), pos_(b), end_(e), src_(src), reads_(reads), resolver_(std::move(resolver)) {}

    // Succeeds only when the whole range was consumed, so "1 2" fails after reading the 1. On
    // failure the output may already hold some values.
    bool run(std::vector<double>& out)
    {
        try {
            list(out, 0);
            return pos_ == end_;
        } catch (const ParseError&) {
            return false;
        }
    }

private:
    using Values = std::vector<double>;
    const EffectToken& peek() const { return pos_ < end_ ? toks_[pos_] : toks_[end_]; }
    bool at(const char* p) const { return pos_ < end_ && toks_[pos_].is(p); }
    void fail() const { throw ParseError(peek().line, "bad constant"); }

    // Braces group without leaving a trace in the result: "{{1, 2}, {3, 4}}" becomes 1, 2, 3, 4,
    // and an empty pair adds nothing.
    void list(Values& out, int depth)
    {
        if (depth > kMaxEffectNesting)
            fail();
        for (;;) {
            if (at("{")) {
                ++pos_;
                if (!at("}"))
                    list(out, depth + 1);
                if (!at("}"))
                    fail();
                ++pos_;
            } else {
                Values v = expr(depth + 1);
                out.insert(out.end(), v.begin(), v.end());
            }
            // Caps the list at 2^20 values, so a long initialiser cannot grow memory without
            // bound.
            if (out.size() > (1u << 20))
                fail();
            if (!at(","))
                return;
            ++pos_;
            if (at("}") || pos_ == end_)  // trailing comma
                return;
        }
    }

    static double apply(double x, double y, const std::string& op)
    {
        // Bit operators work on 64-bit integers. A value that is not finite, or too large for one,
        // counts as 0, since converting it would be undefined.
        auto i = [](double d) { return std::isfinite(d) && std::fabs(d) < 9.2e18 ? static_cast<int64_t>(d) : 0; };
        if (op == "+") return x + y;
        if (op == "-") return x - y;
        if (op == "*") return x * y;
        // A zero divisor gives 0 instead of infinity or NaN, and the remainder below does the
        // same.
        if (op == "/") return y != 0 ? x / y : 0.0;
        if (op == "%") return y != 0 ? std::fmod(x, y) : 0.0;
        if (op == "<") return x < y;
        if (op == ">") return x > y;
        if (op == "<=") return x <= y;
        if (op == ">=") return x >= y;
        if (op == "==") return x == y;
        if (op == "!=") return x != y;
        if (op == "&&") return x != 0 && y != 0;
        if (op == "||") return x != 0 || y != 0;
        if (op == "|") return static_cast<double>(i(x) | i(y));
        if (op == "&") return static_cast<double>(i(x) & i(y));
        if (op == "^") return static_cast<double>(i(x) ^ i(y));
        return 0.0;
    }

    static Values combine(const Values& a, const Values& b, const std::string& op)
    {
        size_t n = std::max(a.size(), b.size());
        if (a.empty() || b.empty() || (a.size() != b.size() && a.size() != 1 && b.size() != 1))
            throw ParseError(0, "size mismatch");
        Values r(n);
        for (size_t k = 0; k < n; ++k)
            r[k] = apply(a[a.size() == 1 ? 0 : k], b[b.size() == 1 ? 0 : k], op);
        return r;
    }

    // Binary operators by precedence, loosest first.
    Values binary(int level, int depth)
    {
        // A call handles one level and gets its operands from the next, tighter one; level 9 is
        // past the table and goes to unary. In "1 + 2 * 3", level 7 reads 1, level 8 returns 6 and
        // the sum is 7. The loop makes operators left-associative: "8 - 4 - 2" is 2. Since the
        // levels add to depth as well, one pair of parentheses costs 12 steps of the nesting
        // limit.
        static const std::vector<std::vector<const char*>> levels = {
            {"||"}, {"&&"}, {"|"}, {"^"}, {"&"}, {"==", "!="}, {"<", ">", "<=", ">="}, {"+", "-"}, {"*", "/", "%"}};
        if (depth > kMaxEffectNesting)
            fail();
        if (level == static_cast<int>(levels.size()))
            return unary(depth + 1);
        Values v = binary(level + 1, depth + 1);
        for (;;) {
            const char* found = nullptr;
            for (const char* op : levels[static_cast<size_t>(level)])
                if (at(op))
                    found = op;
            if (!found)
                return v;
            ++pos_;
            v = combine(v, binary(level + 1, depth + 1), found);
        }
    }

    Values expr(int depth)
    {
        if (depth > kMaxEffectNesting)
            fail();
        // Both branches are parsed and evaluated before one is picked, so an error in the unused
        // branch still fails, and the parameters read in both are reported. Of the condition, just
        // the first component counts.
        Values c = binary(0, depth + 1);
        if (!at("?"))
            return c;
        ++pos_;
        Values a = expr(depth + 1);
        if (!at(":"))
            fail();
        ++pos_;
        Values b = expr(depth + 1);
        return !c.empty() && c[0] != 0 ? a : b;
    }

    Values unary(int depth)
    {
        if (depth > kMaxEffectNesting)
            fail();
        if (at("-") || at("+") || at("!") || at("~")) {
            char op = peek().text[0];
            ++pos_;
            Values v = unary(depth + 1);
            // "~" is an exclusive or with -1, whose bits are all set: ~5 gives -6. The operator
            // applies to the components one by one.
            for (double& x : v)
                x = op == '-' ? -x : op == '!' ? (x == 0 ? 1.0 : 0.0) : op == '~' ? apply(x, -1.0, "^") : x;
            return v;
        }
        return primary(depth);
    }

    Values primary(int depth)
    {
        if (pos_ >= end_)
            fail();
        const EffectToken& t = toks_[pos_];
        if (t.kind == Kind::Number) {
            ++pos_;
            const char* s = t.text.c_str();
            // Hex needs its own conversion because the digits run to 64 bits as an integer:
            // 0xFFFFFFFF gives 4294967295.
            if (t.text.size() > 2 && (t.text[1] == 'x' || t.text[1] == 'X'))
                return {static_cast<double>(std::strtoull(s, nullptr, 16))};
            return {std::strtod(s, nullptr)};
        }
        if (t.is("(")) {
            ++pos_;
            // A cast, "(int)x" or "(float3)v": the value passes unchanged.
            if (pos_ + 1 < end_ && toks_[pos_].kind == Kind::Identifier && toks_[pos_ + 1].is(")") &&
                !src_.findParameter(toks_[pos_].text) && isTypeName(toks_[pos_].text)) {
                // Skips the type name and its closing parenthesis. The operand is read as a unary,
                // so in "(int)a * b" the cast covers a alone.
                pos_ += 2;
                return unary(depth + 1);
            }
            Values v = expr(depth + 1);
            if (!at(")"))
                fail();
            ++pos_;
            return v;
        }
        if (t.kind == Kind::Identifier) {
            std::string l = lower(t.text);
            if (l == "true" || l == "false") {
                ++pos_;
                return {l == "true" ? 1.0 : 0.0};
            }
            ++pos_;
            // The arguments come back flattened, so float4(v, 1) with a float3 v gives four
            // values.
            if (at("(")) {  // constructor: float4(...), float4x4(...)
                ++pos_;
                Values v;
                if (!at(")"))
                    list(v, depth + 1);
                if (!at(")"))
                    fail();
                ++pos_;
                return v;
            }
            const EffectParameter* p = src_.findParameter(t.text);
            // Only a laid-out top-level numeric parameter can be read; others fall through to the
            // constants and the resolver.
            if (p && p->root == p && p->isNumeric() && !p->data.empty()) {
                Values v;
                // Reads the raw storage four bytes at a time, as float or as integer by the base
                // type, and stops after 16 components, the size of a 4x4 matrix.
                for (size_t i = 0; i + 4 <= p->data.size() && v.size() < 16; i += 4) {
                    int32_t iv;
                    float f;
                    std::memcpy(&iv, &p->data[i], 4);
                    std::memcpy(&f, &p->data[i], 4);
                    v.push_back(p->type == D3DXPT_FLOAT ? f : iv);
                }
                // stateValue uses this list to tell a fixed number from an expression that must be
                // evaluated again later.
                if (reads_)
                    reads_->push_back(t.text);
                return v;
            }
            // The order settles name clashes: a parameter hides a static constant, and both hide
            // the resolver's value names.
            auto constant = src_.constants.find(t.text);
            if (constant != src_.constants.end())
                return constant->second;
            double value = 0;
            if (resolver_ && resolver_(t.text, value))
                return {value};
        }
        fail();
        return {};
    }

    // A prefix test, so "float4x4" passes but so does "intensity". primary therefore checks for a
    // parameter of that name before it treats the parentheses as a cast.
    static bool isTypeName(const std::string& name)
    {
        static const char* const bases[] = {"bool", "int", "uint", "dword", "half", "float", "double"};
        for (const char* b : bases)
            if (name.compare(0, std::strlen(b), b) == 0)
                return true;
        return false;
    }

    const std::vector<EffectToken>& toks_;
    size_t pos_;
    size_t end_;
    const EffectSource& src_;
    std::vector<std::string>* reads_;
    Resolver resolver_;
};

class Parser {
public:
    // Token byte ranges index into text, so both must come from the same tokenizeEffect call. All
    // three arguments are held by reference.
    Parser(std::string_view text, const std::vector<EffectToken>& toks, EffectSource& out)
        : text_(text), toks_(toks), out_(out) {}

    void run()
    {
        while (!atEnd()) {
            // Taken before topLevel moves the cursor, then stamped on whatever that call appended,
            // since the functions that build chunks, parameters and functions do not set the file
            // themselves.
            int file = peek().file;
            size_t chunks = out_.code.size(), params = out_.parameters.size(), functions = out_.functions.size();
            topLevel();
            for (size_t i = chunks; i < out_.code.size(); ++i)
                out_.code[i].file = file;
            for (size_t i = params; i < out_.parameters.size(); ++i)
                out_.parameters[i]->file = file;
            for (size_t i = functions; i < out_.functions.size(); ++i)
                out_.functions[i].file = file;
        }
    }

private:
    // --- token access
    const EffectToken& peek(size_t ahead = 0) const
    {
        size_t i = pos_ + ahead;
        return i < toks_.size() ? toks_[i] : toks_.back();
    }
    bool atEnd() const { return peek().kind == Kind::End; }
    bool at(const char* p) const { return peek().is(p); }
    const EffectToken& next()
    {
        // The cursor stays put at End, so a loop that keeps asking for tokens sees End again
        // instead of running off the list.
        const EffectToken& t = peek();
        if (t.kind != Kind::End)
            ++pos_;
        return t;
    }
    [[noreturn]] void fail(const std::string& what) const { throw ParseError(peek().line, what, peek().file); }
    void expect(const char* p)
    {
        if (!at(p))
            fail(std::string("'") + p + "' expected" + near());
        ++pos_;
    }
    std::string near() const
    {
        const EffectToken& t = peek();
        if (t.kind == Kind::End)
            return " at the end of the file";
        return " near '" + t.text.substr(0, 40) + "'";
    }
    std::string identifier(const char* what)
    {
        if (peek().kind != Kind::Identifier)
            fail(std::string(what) + " expected" + near());
        return next().text;
    }
    std::string textOf(size_t firstTok, size_t endTok) const
    {
        if (endTok <= firstTok)
            return std::string();
        // Cuts the source from the first token's start to the end of the last one before endTok,
        // so spacing, comments and #line markers in between are kept.
        size_t b = toks_[firstTok].begin, e = toks_[endTok - 1].end;
        return std::string(text_.substr(b, e - b));
    }
    // Skips a balanced group starting at an opening bracket; nesting counts but never recurses.
    void skipBalanced(const char* open, const char* close)
    {
        expect(open);
        // Counts this one kind of bracket: for "{ a { b } }" depth goes 1, 2, 1, 0 and the cursor
        // ends after the last brace.
        int depth = 1;
        while (depth > 0) {
            if (atEnd())
                fail(std::string("'") + close + "' expected at the end of the file");
            if (at(open))
                ++depth;
            else if (at(close))
                --depth;
            ++pos_;
        }
    }
    // Index of the first token at nesting depth 0 that is one of the stop texts.
    size_t findStop(std::initializer_list<const char*> stops) const
    {
        // Searches without moving the cursor. Stops are tested before nesting changes, so a
        // closing bracket can itself be a stop. An unmatched closing bracket or End also ends the
        // search, so callers must check what they landed on. In "f(a, b), c" the stop "," is the
        // second comma, because the first lies inside the parentheses.
        int depth = 0;
        for (size_t i = pos_; i < toks_.size(); ++i) {
            const EffectToken& t = toks_[i];
            if (t.kind == Kind::End)
                return i;
            if (depth == 0)
                for (const char* s : stops)
                    if (t.is(s))
                        return i;
            if (t.is("(") || t.is("{") || t.is("["))
                ++depth;
            else if (t.is(")") || t.is("}") || t.is("]")) {
                if (depth == 0)
                    return i;
                --depth;
            }
        }
        return toks_.size() - 1;
    }

    void addCode(std::string text, int line, int parameter = -1)
    {
        CodeChunk c;
        c.text = std::move(text);
        c.line = line;
        c.parameter = parameter;
        out_.code.push_back(std::move(c));
    }

    // --- types
    bool parseType(TypeInfo& ti, bool allowVoid)
    {
        // Returning false means no type starts here and the cursor has not moved, so the caller
        // can word its own error. Once a template type is recognised, malformed arguments throw
        // instead. Object names are tried before the file's structs, and the built-in numeric
        // names come last.
        if (peek().kind != Kind::Identifier)
            return false;
        size_t start = pos_;
        std::string name = peek().text;
        std::string l = lower(name);
        if (allowVoid && name == "void") {
            ++pos_;
            ti.isVoid = true;
            ti.text = name;
            return true;
        }
        auto obj = objectTypes().find(l);
        if (obj != objectTypes().end()) {
            ++pos_;
            ti.cls = D3DXPC_OBJECT;
            ti.type = obj->second;
            if (at("<"))  // texture<float4> and the like: the template argument changes nothing here
                skipBalanced("<", ">");
            ti.text = textOf(start, pos_);
            return true;
        }
        if (structs_.count(name)) {
            ++pos_;
            ti.cls = D3DXPC_STRUCT;
            // Void keeps isNumeric false for the struct itself; numbers are stored by its members.
            ti.type = D3DXPT_VOID;
            ti.structName = name;
            ti.text = name;
            return true;
        }
        if (name == "vector" || name == "matrix") {
            ++pos_;
            bool isMatrix = name == "matrix";
            ti.type = D3DXPT_FLOAT;
            // Bare "vector" means float4 and bare "matrix" float4x4; template arguments replace
            // these defaults below.
            ti.rows = isMatrix ? 4 : 1;
            ti.columns = 4;
            if (at("<")) {
                ++pos_;
                TypeInfo base;
                if (!parseType(base, false) || base.cls != D3DXPC_SCALAR)
                    fail("scalar type expected in template" + near());
                ti.type = base.type;
                // A vector uses just the first entry, as its column count: vector<float, 3> is 1
                // row by 3 columns, while matrix<float, 3, 2> is 3 rows by 2 columns.
                uint32_t dims[2] = {4, 4};
                for (int i = 0; i < (isMatrix ? 2 : 1); ++i) {
                    expect(",");
                    if (peek().kind != Kind::Number)
                        fail("dimension expected" + near());
                    dims[i] = static_cast<uint32_t>(std::strtoul(next().text.c_str(), nullptr, 10));
                }
                expect(">");
                ti.rows = isMatrix ? dims[0] : 1;
                ti.columns = isMatrix ? dims[1] : dims[0];
            }
            if (ti.rows < 1 || ti.rows > 4 || ti.columns < 1 || ti.columns > 4)
                fail("bad dimensions of " + name);
            // The class records the packing in force at this point of the file. An explicit
            // row_major or column_major is applied afterwards by declaration.
            ti.cls = isMatrix ? (rowMajor_ ? D3DXPC_MATRIX_ROWS : D3DXPC_MATRIX_COLUMNS) : D3DXPC_VECTOR;
            ti.text = textOf(start, pos_);
            return true;
        }
        static const std::pair<const char*, D3DXPARAMETER_TYPE> bases[] = {
            {"bool", D3DXPT_BOOL}, {"int", D3DXPT_INT},     {"uint", D3DXPT_INT},     {"dword", D3DXPT_INT},
            {"half", D3DXPT_FLOAT}, {"float", D3DXPT_FLOAT}, {"double", D3DXPT_FLOAT}, {"min16float", D3DXPT_FLOAT},
        };
        for (const auto& [base, type] : bases) {
            size_t n = std::char_traits<char>::length(base);
            if (name.compare(0, n, base) != 0)
                continue;
            // What follows the base name decides the shape: "float3" leaves "3", a vector, and
            // "float3x2" leaves "3x2", 3 rows by 2 columns. Any other remainder, as in "integer",
            // is not a match and the next base is tried.
            std::string rest = name.substr(n);
            if (rest.empty()) {
                ti.cls = D3DXPC_SCALAR;
            } else if (rest.size() == 1 && rest[0] >= '1' && rest[0] <= '4') {
                ti.cls = D3DXPC_VECTOR;
                ti.columns = static_cast<uint32_t>(rest[0] - '0');
            } else if (rest.size() == 3 && rest[0] >= '1' && rest[0] <= '4' && rest[1] == 'x' && rest[2] >= '1' &&
                       rest[2] <= '4') {
                ti.cls = rowMajor_ ? D3DXPC_MATRIX_ROWS : D3DXPC_MATRIX_COLUMNS;
                ti.rows = static_cast<uint32_t>(rest[0] - '0');
                ti.columns = static_cast<uint32_t>(rest[2] - '0');
            } else {
                continue;
            }
            ti.type = type;
            ++pos_;
            ti.text = name;
            return true;
        }
        return false;
    }

    // Sets the type alone. The caller adds array size and semantic, and for a real parameter then
    // checks its size and lays it out. Struct members are copied from the stored definition, so
    // parameters of one struct type do not share nodes.
    std::unique_ptr<EffectParameter> makeParameter(const TypeInfo& ti, const std::string& name)
    {
        auto p = std::make_unique<EffectParameter>();
        p->name = name;
        p->cls = ti.cls;
        p->type = ti.type;
        p->rows = ti.cls == D3DXPC_OBJECT || ti.cls == D3DXPC_STRUCT ? 0 : ti.rows;
        p->columns = ti.cls == D3DXPC_OBJECT || ti.cls == D3DXPC_STRUCT ? 0 : ti.columns;
        if (ti.cls == D3DXPC_OBJECT) {
            p->rows = 0;
            p->columns = 0;
        }
        p->typeText = ti.text;
        p->structName = ti.structName;
        if (ti.cls == D3DXPC_STRUCT) {
            for (const auto& m : structs_.at(ti.structName))
                p->members.push_back(cloneTemplate(*m));
        }
        return p;
    }

    // Struct definitions are kept as templates that are never laid out, so there are no offsets,
    // elements or storage to copy.
    static std::unique_ptr<EffectParameter> cloneTemplate(const EffectParameter& m)
    {
        auto p = std::make_unique<EffectParameter>();
        p->name = m.name;
        p->semantic = m.semantic;
        p->cls = m.cls;
        p->type = m.type;
        p->rows = m.rows;
        p->columns = m.columns;
        p->elements = m.elements;
        p->typeText = m.typeText;
        p->structName = m.structName;
        for (const auto& c : m.members)
            p->members.push_back(cloneTemplate(*c));
        return p;
    }

    // Returns 0 when there are no brackets, which marks a parameter that is not an array. Several
    // dimensions collapse into their product, so "[2][3]" gives 6, while text receives them as
    // written.
    uint32_t arrayDims(std::string& text)
    {
        uint32_t count = 0;
        size_t start = pos_;
        while (at("[")) {
            ++pos_;
            size_t stop = findStop({"]"});
            std::vector<double> v;
            Evaluator ev(toks_, pos_, stop, out_);
            // Sizes may be expressions over names declared earlier: after "static const int N =
            // 4;", "[N * 2]" gives 8. Empty brackets are refused.
            if (stop == pos_ || !ev.run(v) || v.size() != 1 || v[0] < 1 || v[0] > 65536)
                fail("array size must be a constant from 1 to 65536");
            uint64_t n = static_cast<uint64_t>(v[0]);
            count = count == 0 ? static_cast<uint32_t>(n) : count * static_cast<uint32_t>(n);
            if (count > 65536)
                fail("array too large");
            pos_ = stop;
            expect("]");
        }
        text = textOf(start, pos_);
        return count;
    }

    // --- top level
    void topLevel()
    {
        const EffectToken& t = peek();
        if (t.kind == Kind::Pragma) {
            std::string s = t.text;
            // Blanks are dropped and case is folded so that "pack_matrix ( row_major )" is
            // recognised however it is spaced.
            std::string compact;
            for (char c : s)
                if (!std::isspace(static_cast<unsigned char>(c)))
                    compact += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (compact.find("pack_matrix(row_major)") != std::string::npos)
                rowMajor_ = true;
            else if (compact.find("pack_matrix(column_major)") != std::string::npos)
                rowMajor_ = false;
            if (out_.parameters.empty())
                out_.defaultRowMajor = rowMajor_;
            addCode("#" + s + "\n", t.line);
            ++pos_;
            return;
        }
        if (t.is(";")) {
            ++pos_;
            return;
        }
        if (t.kind == Kind::Identifier && (equalsNoCase(t.text, "technique") || t.text == "technique9")) {
            technique();
            return;
        }
        if (t.kind == Kind::Identifier && (t.text == "technique10" || t.text == "technique11" || t.text == "cbuffer" ||
                                           t.text == "tbuffer" || t.text == "fxgroup"))
            fail("'" + t.text + "' is Direct3D 10 effect syntax; Direct3D 9 effects take it only inside an #if");
        if (t.is("struct")) {
            structDefinition();
            return;
        }
        if (t.is("typedef")) {
            size_t start = pos_;
            pos_ = findStop({";"});
            expect(";");
            addCode(textOf(start, pos_) + "\n", t.line);
            return;
        }
        declaration();
    }

    void structDefinition()
    {
        size_t start = pos_;
        int line = peek().line;
        expect("struct");
        std::string name = identifier("struct name");
        expect("{");
        ParameterList members;
        // Bounds the number of member declarations in one struct; a declaration may still name
        // several members.
        int guard = 0;
        while (!at("}")) {
            if (atEnd() || ++guard > 4096)
                fail("'}' expected to close struct " + name);
            while (peek().kind == Kind::Identifier && isModifier(peek().text))
                ++pos_;
            TypeInfo ti;
            if (!parseType(ti, false))
                fail("member type expected" + near());
            for (;;) {
                std::string mname = identifier("member name");
                auto m = makeParameter(ti, mname);
                std::string dims;
                m->elements = arrayDims(dims);
                // With more than one semantic the last is kept.
                while (at(":")) {
                    ++pos_;
                    m->semantic = identifier("semantic");
                }
                members.push_back(std::move(m));
                if (!at(","))
                    break;
                ++pos_;
            }
            expect(";");
        }
        expect("}");
        if (structs_.count(name))
            fail("struct " + name + " redefined");
        // Registered once the closing brace has been read, so a struct cannot contain itself:
        // inside the body its name is not yet a type.
        structs_[name] = std::move(members);
        if (peek().kind == Kind::Identifier)
            fail("variables declared with a struct definition are not supported");
        expect(";");
        // The definition is needed twice, as a template for parameters and as text for the
        // shaders.
        addCode(textOf(start, pos_) + "\n", line);
    }

    void declaration()
    {
        // Remembers the first modifier, so the text copied for functions and static globals still
        // includes words such as "static".
        size_t start = pos_;
        int line = peek().line;
        bool isStatic = false, rowMajor = false, colMajor = false;
        while (peek().kind == Kind::Identifier && isModifier(peek().text)) {
            const std::string& m = peek().text;
            if (m == "static")
                isStatic = true;
            else if (m == "row_major")
                rowMajor = true;
            else if (m == "column_major")
                colMajor = true;
            ++pos_;
        }
        TypeInfo ti;
        if (!parseType(ti, true))
            fail("unknown type or declaration" + near());
        if (rowMajor || colMajor) {
            if (ti.cls == D3DXPC_MATRIX_ROWS || ti.cls == D3DXPC_MATRIX_COLUMNS)
                ti.cls = rowMajor ? D3DXPC_MATRIX_ROWS : D3DXPC_MATRIX_COLUMNS;
        }
        std::string name = identifier("name");
        if (at("(")) {
            function(start, line, ti, name);
            return;
        }
        // parseType had to accept void because the "(" of a function comes after the name.
        if (ti.isVoid)
            fail("variable " + name + " declared void");
        if (isStatic) {
            staticGlobal(start, line, name);
            return;
        }
        if (ti.type == D3DXPT_VERTEXSHADER || ti.type == D3DXPT_PIXELSHADER) {
            shaderVariable(ti.type == D3DXPT_PIXELSHADER, name, line);
            return;
        }
        for (;;) {
            variable(ti, name, rowMajor, colMajor, line);
            if (!at(","))
                break;
            ++pos_;
            name = identifier("name");
        }
        expect(";");
    }

    // "VertexShader vs = compile ...;", "PixelShader ps[2] = { compile ..., compile ... };". They
    // stay out of the HLSL text and of the parameters; passes refer to them by name.
    void shaderVariable(bool pixel, const std::string& name, int line)
    {
        if (out_.findShader(name))
            fail("shader " + name + " redefined");
        ShaderVariable v;
        v.name = name;
        v.pixel = pixel;
        v.line = line;
        std::string dims;
        uint32_t count = arrayDims(dims);
        v.isArray = count > 0;
        if (count > 64)
            fail("array of shaders " + name + " is too large");
        if (at("=")) {
            ++pos_;
            // Without braces one value is read and the loop ends. With braces a trailing comma is
            // allowed.
            bool braces = at("{");
            if (braces)
                ++pos_;
            for (;;) {
                StateValue value;
                stateValue(value);
                v.elements.push_back(std::move(value));
                if (!braces || !at(","))
                    break;
                ++pos_;
                if (at("}"))
                    break;
                if (v.elements.size() >= 64)
                    fail("array of shaders " + name + " is too large");
            }
            if (braces)
                expect("}");
        }
        // An array must initialise all its elements, so one declared without "=" fails here with
        // zero found. A single shader variable may stay without a value.
        if (v.isArray && v.elements.size() != count)
            fail("array of shaders " + name + " declares " + std::to_string(count) + " elements and initialises " +
                 std::to_string(v.elements.size()));
        if (!v.isArray && v.elements.size() > 1)
            fail("shader " + name + " is not an array");
        expect(";");
        out_.shaders.push_back(std::move(v));
    }

    // Static globals belong to the shaders alone. One whose initialiser calls a function of the
    // file is declared bare and initialised when the shader starts, as the effect compiler
    // evaluates it; later statics that read it follow, so the order of evaluation stays the file's.
    void staticGlobal(size_t start, int line, const std::string& name)
    {
        size_t stop = findStop({";"});
        size_t eq = findStop({"=", ";"});
        CodeChunk chunk;
        chunk.text = textOf(start, stop + 1) + "\n";
        chunk.line = line;
        // Looks at a single declarator whose initialiser does not open with a brace. Without "=",
        // eq equals stop and the test fails; with a second declarator, the comma is found before
        // stop. Those declarations are copied verbatim.
        if (eq + 1 < stop && findStop({",", ";"}) == stop && !toks_[eq + 1].is("{")) {
            bool deferred = false;
            // Deferral spreads: after "static float a = f();" the name a is in deferredStatics_,
            // so "static float b = a * 2;" is deferred as well. Calls count when the function was
            // recorded earlier in the file, which leaves out constructors such as float3(...).
            for (size_t i = eq + 1; i < stop && !deferred; ++i) {
                const EffectToken& t = toks_[i];
                if (t.kind != Kind::Identifier)
                    continue;
                if (deferredStatics_.count(t.text))
                    deferred = true;
                else if (toks_[i + 1].is("(") && out_.findFunction(t.text))
                    deferred = true;
            }
            bool isConst = false;
            for (size_t i = start; i < eq; ++i)
                isConst = isConst || toks_[i].is("const");
            std::vector<double> value;
            // A constant that evaluates to at most 16 numbers is also remembered for array sizes,
            // state indices and later initial values. Its declaration still goes into the shader
            // text unchanged.
            if (!deferred && isConst && Evaluator(toks_, eq + 1, stop, out_).run(value) && value.size() <= 16)
                out_.constants[name] = std::move(value);
            if (deferred) {
                std::string decl;
                // Rebuilds the declaration from its tokens without const, because the value is
                // assigned later: "static const float k = f();" becomes "static float k ;" and the
                // initialiser is kept apart as "f()".
                for (size_t i = start; i < eq; ++i)
                    if (!toks_[i].is("const"))
                        decl += toks_[i].text + " ";
                chunk.text = decl + ";\n";
                chunk.staticName = name;
                chunk.staticInitializer = textOf(eq + 1, stop);
                deferredStatics_.insert(name);
            }
        }
        pos_ = stop;
        expect(";");
        out_.code.push_back(std::move(chunk));
    }

    void variable(const TypeInfo& ti, const std::string& name, bool rowMajor, bool colMajor, int line)
    {
        // Refusing duplicates keeps findParameter, which returns the first match, unambiguous.
        if (out_.findParameter(name))
            fail("parameter " + name + " redefined");
        auto p = makeParameter(ti, name);
        p->line = line;
        p->explicitRowMajor = rowMajor;
        p->explicitColumnMajor = colMajor;
        p->elements = arrayDims(p->arrayText);
        while (at(":")) {
            ++pos_;
            if (at("register")) {
                ++pos_;
                expect("(");
                std::string reg = identifier("register");
                // "register(s3)" gives 3. Registers that are not s0 to s15 are read and ignored,
                // leaving samplerRegister at -1, which for a sampler means parseEffect picks one.
                if ((reg[0] == 's' || reg[0] == 'S') && reg.size() > 1) {
                    char* endp = nullptr;
                    long n = std::strtol(reg.c_str() + 1, &endp, 10);
                    if (*endp == '\0' && n >= 0 && n < 16)
                        p->samplerRegister = static_cast<int>(n);
                }
                expect(")");
            } else {
                p->semantic = identifier("semantic");
            }
        }
        // Must stand before layoutParameter, which allocates the nodes being counted here. The
        // initial value has to wait until after it, since it is written into that storage.
        if (parameterNodeCount(*p, kMaxParameterNodes) > kMaxParameterNodes)
            fail("parameter " + name + " is too large");
        layoutParameter(*p);
        if (at("<"))
            annotations(p->annotations);
        if (at("=")) {
            ++pos_;
            initializer(*p);
        }
        // The chunk stores the index the parameter is about to get, so this has to come before the
        // push_back. The parameter was also absent from the list while its initial value was
        // evaluated, so that value could not read it.
        addCode(std::string(), line, static_cast<int>(out_.parameters.size()));
        out_.parameters.push_back(std::move(p));
    }

    void initializer(EffectParameter& p)
    {
        if (p.isSampler() && p.elements > 0 && at("{")) {
            // sampler2D s[2] = { sampler_state { ... }, sampler_state { ... } };
            ++pos_;
            // Fewer blocks than elements are accepted, and the remaining samplers keep empty state
            // lists. A surplus block ends the loop and fails at the closing brace.
            for (size_t e = 0; e < p.elementList.size() && !at("}"); ++e) {
                expect("sampler_state");
                expect("{");
                stateList(p.elementList[e]->samplerStates);
                expect("}");
                if (!at(","))
                    break;
                ++pos_;
            }
            expect("}");
            return;
        }
        if (at("sampler_state")) {
            ++pos_;
            expect("{");
            stateList(p.samplerStates);
            expect("}");
            return;
        }
        if (p.type == D3DXPT_STRING) {
            bool braces = at("{");
            if (braces)
                ++pos_;
            // One slot per string, so an array with too few literals keeps empty strings at its
            // end.
            for (uint32_t slot = 0; slot < p.objectCount; ++slot) {
                p.root->strings[p.objectSlot + slot] = stringValue(0);
                if (!at(","))
                    break;
                ++pos_;
            }
            if (braces)
                expect("}");
            return;
        }
        // Commas inside braces or constructors are nested and belong to the value; one outside
        // them separates declarators, as in "float2 a = {1, 2}, b;".
        size_t stop = findStop({";", ","});
        if (p.cls == D3DXPC_OBJECT) {  // texture = NULL and the like: nothing to keep
            pos_ = stop;
            return;
        }
        std::vector<double> v;
        Evaluator ev(toks_, pos_, stop, out_);
        if (!ev.run(v))
            fail("initial value of " + p.name + " is not a constant");
        uint32_t total = p.bytes / 4;
        // One number fills a whole vector or matrix: "float3 c = 1" has 12 / 4 = 3 components and
        // stores 1, 1, 1. For arrays and structs it sets the first component and the rest stay
        // zero.
        if (v.size() == 1 && total > 1 && p.elements == 0 && p.cls != D3DXPC_STRUCT)
            v.assign(total, v[0]);
        assignNumbers(p, v);
        pos_ = stop;
    }

    // A string literal, also in parentheses as macros leave it: string Space = (MY_SPACE);
    std::string stringValue(int depth)
    {
        if (at("(")) {
            // parseEffect accepts text of any nesting, so this recursion needs its own limit to
            // protect the stack.
            if (depth > kMaxEffectNesting)
                fail("string value nested too deeply");
            ++pos_;
            std::string s = stringValue(depth + 1);
            expect(")");
            return s;
        }
        if (peek().kind != Kind::String)
            fail("string expected" + near());
        return next().text;
    }

    void annotations(ParameterList& list)
    {
        expect("<");
        int guard = 0;
        while (!at(">")) {
            if (atEnd() || ++guard > 4096)
                fail("'>' expected to close annotations");
            TypeInfo ti;
            if (!parseType(ti, false))
                fail("annotation type expected" + near());
            std::string name = identifier("annotation name");
            auto a = makeParameter(ti, name);
            std::string dims;
            a->elements = arrayDims(dims);
            a->flags = D3DX_PARAMETER_ANNOTATION;
            a->line = peek().line;
            if (parameterNodeCount(*a, kMaxParameterNodes) > kMaxParameterNodes)
                fail("annotation " + name + " is too large");
            // An annotation is a root of its own with separate storage, so it takes no space in
            // the buffer of the parameter it describes.
            layoutParameter(*a);
            expect("=");
            initializer(*a);
            expect(";");
            list.push_back(std::move(a));
        }
        expect(">");
    }

    void function(size_t start, int line, const TypeInfo& ret, const std::string& name)
    {
        EffectFunction f;
        f.name = name;
        f.returnType = ret.text;
        f.line = line;
        expect("(");
        // "(void)" means an empty list; the look at the next token confirms that nothing else
        // follows the word.
        if (at("void") && peek(1).is(")"))
            ++pos_;
        while (!at(")")) {
            size_t pstart = pos_;
            // Where this parameter ends. Found before parsing it, so that semantics and default
            // values can be jumped over instead of parsed.
            size_t stop = findStop({",", ")"});
            EffectFunction::Param param;
            while (peek().kind == Kind::Identifier && isModifier(peek().text)) {
                if (peek().text == "uniform")
                    param.isUniform = true;
                if (peek().text == "out" || peek().text == "inout")
                    param.isOut = true;
                ++pos_;
            }
            size_t typeStart = pos_;
            TypeInfo ti;
            if (!parseType(ti, false))
                fail("parameter type expected" + near());
            param.typeText = textOf(typeStart, pos_);
            param.name = identifier("parameter name");
            // For "uniform float k = 1.0" this is the "=", so the default becomes "1.0" and the
            // kept declaration "uniform float k". Without a default it equals stop.
            size_t declEnd = findStop({"=", ",", ")"});
            if (declEnd < stop) {
                param.defaultValue = textOf(declEnd + 1, stop);
                if (param.defaultValue.empty())
                    fail("default value expected for " + param.name + near());
            }
            pos_ = stop;
            param.text = textOf(pstart, declEnd);
            f.params.push_back(std::move(param));
            if (at(","))
                ++pos_;
            else if (!at(")"))
                fail("')' expected" + near());
        }
        expect(")");
        if (at(":")) {
            ++pos_;
            f.returnSemantic = identifier("semantic");
        }
        // A prototype ends here. A body is skipped by counting braces, so its statements are not
        // checked by this parser, just copied.
        if (at(";")) {
            ++pos_;
        } else {
            skipBalanced("{", "}");
        }
        // The index of the chunk that the next call appends, so the two must stay in this order.
        f.chunk = static_cast<int>(out_.code.size());
        addCode(textOf(start, pos_) + "\n", line);
        out_.functions.push_back(std::move(f));
    }

    // --- techniques
    void technique()
    {
        auto t = std::make_unique<EffectTechnique>();
        t->line = peek().line;
        ++pos_;
        // Names are optional for techniques and for passes; an unnamed one keeps an empty string.
        if (peek().kind == Kind::Identifier)
            t->name = next().text;
        if (at("<"))
            annotations(t->annotations);
        expect("{");
        int guard = 0;
        while (!at("}")) {
            if (atEnd() || ++guard > 4096)
                fail("'}' expected to close technique " + t->name);
            if (!(peek().kind == Kind::Identifier && equalsNoCase(peek().text, "pass")))
                fail("'pass' expected" + near());
            auto p = std::make_unique<EffectPass>();
            p->line = peek().line;
            ++pos_;
            if (peek().kind == Kind::Identifier)
                p->name = next().text;
            if (at("<"))
                annotations(p->annotations);
            expect("{");
            stateList(p->states);
            expect("}");
            t->passes.push_back(std::move(p));
        }
        expect("}");
        out_.techniques.push_back(std::move(t));
    }

    void stateList(std::vector<StateAssignment>& states)
    {
        // Reads up to the closing brace and leaves it to the caller. That lets passes and
        // sampler_state blocks share this loop.
        int guard = 0;
        while (!at("}")) {
            if (atEnd() || ++guard > 4096)
                fail("'}' expected to close a state block");
            StateAssignment a;
            a.line = peek().line;
            a.file = peek().file;
            a.name = identifier("state name");
            if (at("[")) {
                ++pos_;
                size_t stop = findStop({"]"});
                std::vector<double> v;
                Evaluator ev(toks_, pos_, stop, out_);
                // The bracketed index may be a constant expression; "Sampler[1 + 1]" is stored as
                // name "Sampler" with index 2.
                if (!ev.run(v) || v.size() != 1 || v[0] < 0 || v[0] > 1023)
                    fail("state index must be a small constant");
                a.index = static_cast<int>(v[0]);
                pos_ = stop;
                expect("]");
            }
            expect("=");
            stateValue(a.value);
            expect(";");
            states.push_back(std::move(a));
        }
    }

    void stateValue(StateValue& v)
    {
        size_t start = pos_;
        v.line = peek().line;
        v.file = peek().file;
        // Tried first, because the name of a declared shader would otherwise match the plain
        // identifier or parenthesised forms further down. The forms after it go from specific to
        // general, and the first match decides the kind.
        if (shaderReference(v)) {
            v.text = textOf(start, pos_);
            return;
        }
        if (at("compile")) {
            ++pos_;
            v.kind = StateValue::Kind::Compile;
            v.profile = identifier("shader profile");
            v.entry = identifier("entry function");
            expect("(");
            while (!at(")")) {
                // Arguments are kept as text and split at commas outside nested brackets: "VS(2,
                // float2(1, 0))" gives "2" and "float2(1, 0)".
                size_t stop = findStop({",", ")"});
                if (stop == pos_)
                    fail("argument expected" + near());
                v.args.push_back(textOf(pos_, stop));
                pos_ = stop;
                if (at(","))
                    ++pos_;
            }
            expect(")");
        } else if (at("asm")) {
            ++pos_;
            // The assembly is not interpreted; it survives in the value's text.
            skipBalanced("{", "}");
            v.kind = StateValue::Kind::Asm;
        } else if (peek().kind == Kind::Identifier && (peek().text == "NULL" || peek().text == "null") &&
                   (peek(1).is(";") || peek(1).is(",") || peek(1).is("}"))) {
            ++pos_;
            v.kind = StateValue::Kind::Null;
        } else if (at("<") && peek(1).kind == Kind::Identifier && peek(2).is(">")) {
            // The cases look ahead with peek, so the cursor moves only after the whole form has
            // matched; here it passes the name and both brackets.
            v.kind = StateValue::Kind::ParameterRef;
            v.identifier = peek(1).text;
            pos_ += 3;
        } else if (at("(") && peek(1).kind == Kind::Identifier && peek(2).is(")") && !isNumericName(peek(1).text)) {
            // Applies when the name stands alone in the parentheses. "(a + b)" goes to the
            // evaluator, and so does "(true)", which is a number here.
            v.kind = StateValue::Kind::ParameterRef;
            v.identifier = peek(1).text;
            pos_ += 3;
        } else if (peek().kind == Kind::Identifier && peek(1).is(";") && !isNumericName(peek().text)) {
            // A bare name stays unresolved even when a parameter has that name, while "FALSE" goes
            // on to the evaluator and becomes 0.
            v.kind = StateValue::Kind::Identifier;
            v.identifier = next().text;
        } else {
            size_t stop = findStop({";", ",", "}"});
            if (stop == pos_)
                fail("value expected" + near());
            std::vector<std::string> reads;
            Evaluator ev(toks_, pos_, stop, out_, &reads);
            // "1 | 2" is the Number 3, and "a * 2" with a numeric parameter a is an Expression. No
            // resolver is passed, so a value name such as "CCW" inside a larger expression makes
            // the run fail. That does not stop the parse: the kind becomes Unsupported and the
            // text is still kept.
            v.kind = !ev.run(v.numbers) ? StateValue::Kind::Unsupported
                     : reads.empty()    ? StateValue::Kind::Number
                                        : StateValue::Kind::Expression;
            pos_ = stop;
        }
        v.text = textOf(start, pos_);
    }

    // A shader variable named as a value: "ps", "(ps)", "<ps>", "(vsArray[2])", "(vsArray[n])".
    bool shaderReference(StateValue& v)
    {
        // Returning false puts the cursor back, so stateValue can try its other forms from the
        // same place. Once a declared shader name is found there is no way back, and a missing
        // bracket throws.
        size_t save = pos_;
        const char* close = at("(") ? ")" : at("<") ? ">" : nullptr;
        if (close)
            ++pos_;
        if (peek().kind != Kind::Identifier || !out_.findShader(peek().text)) {
            pos_ = save;
            return false;
        }
        v.kind = StateValue::Kind::ShaderRef;
        v.identifier = next().text;
        if (at("[")) {
            ++pos_;
            size_t stop = findStop({"]"});
            if (stop == pos_)
                fail("index expected" + near());
            // Kept as text and not evaluated here, as the index may read a parameter whose value
            // changes later.
            v.index = textOf(pos_, stop);
            pos_ = stop;
            expect("]");
        }
        if (close)
            expect(close);
        return true;
    }

    static bool isNumericName(const std::string& s) { return equalsNoCase(s, "true") || equalsNoCase(s, "false"); }

    std::string_view text_;
    const std::vector<EffectToken>& toks_;
    EffectSource& out_;
    size_t pos_ = 0;
    bool rowMajor_ = false;
    std::map<std::string, ParameterList> structs_;
    std::set<std::string> deferredStatics_;
};

} // namespace

// Tokenises the text on its own, so a value's stored text can be evaluated again against the
// current parameter values. Fails on text over 4096 bytes, on lexer errors, on leftover tokens and
// on empty text, whose token list holds just End. The list of parameters read is appended to,
// while out is cleared first once those checks pass.
bool evaluateExpression(const std::string& text, const EffectSource& src, std::vector<double>& out,
                        std::vector<std::string>* parametersRead,
                        const std::function<bool(const std::string&, double&)>& resolveName)
{
    std::vector<EffectToken> toks;
    std::string error;
    if (text.size() > 4096 || !tokenizeEffect(text, toks, error) || toks.size() < 2)
        return false;
    out.clear();
    // The range leaves out the End token, which must still exist at that index for the evaluator's
    // peek.
    Evaluator ev(toks, 0, toks.size() - 1, src, parametersRead, resolveName);
    return ev.run(out) && !out.empty();
}

// Stops at the first error and appends its message to errors. Declarations read before a failure
// stay in out, so it is complete only when this returns true.
bool parseEffect(std::string_view text, const std::string& fileName, EffectSource& out, std::string& errors)
{
    std::vector<EffectToken> toks;
    std::string lexError;
    if (!tokenizeEffect(text, toks, lexError, &out.files)) {
        errors += (lexError.compare(0, 1, "(") == 0 ? fileName : std::string()) + lexError + "\n";
        return false;
    }
    Parser parser(text, toks, out);
    try {
        parser.run();
    } catch (const ParseError& e) {
        const std::string& where = e.file >= 0 && static_cast<size_t>(e.file) < out.files.size() ? out.files[e.file] : fileName;
        errors += where + "(" + std::to_string(e.line) + "): error: " + e.what() + "\n";
        return false;
    }
    // Samplers without an explicit register take the free ones in declaration order; an array
    // takes as many consecutive registers as it has elements.
    bool taken[16] = {};
    auto where = [&](const EffectParameter& p) {
        const std::string& name = p.file >= 0 && static_cast<size_t>(p.file) < out.files.size() ? out.files[p.file] : fileName;
        return name + "(" + std::to_string(p.line) + "): error: ";
    };
    // Explicit registers are marked in a pass of their own, so "register(s0)" on a later sampler
    // still wins over an earlier one without a register.
    for (const auto& p : out.parameters) {
        if (!p->isSampler() || p->samplerRegister < 0)
            continue;
        // A single sampler has 0 elements and counts as 1. A three-element array at s4 marks s4,
        // s5 and s6.
        int count = std::max<int>(1, static_cast<int>(std::min<uint32_t>(p->elements, 16)));
        for (int r = p->samplerRegister; r < p->samplerRegister + count; ++r) {
            if (r >= 16 || taken[r]) {
                errors += where(*p) + "sampler register s" + std::to_string(r) + (r >= 16 ? " does not exist" : " used twice") + "\n";
                return false;
            }
            taken[r] = true;
        }
    }
    for (const auto& p : out.parameters) {
        if (!p->isSampler() || p->samplerRegister >= 0)
            continue;
        int count = static_cast<int>(std::max<uint32_t>(1, p->elements));
        int first = 0;
        // First fit: with s0 and s2 taken, a single sampler gets s1, while an array of two skips
        // to s3 and s4. When nothing fits, first + count ends above 16, which the check after the
        // loop relies on.
        for (; first + count <= 16; ++first) {
            bool free = true;
            for (int r = first; r < first + count && free; ++r)
                free = !taken[r];
            if (free)
                break;
        }
        if (first + count > 16) {
            errors += where(*p) + "more than 16 samplers\n";
            return false;
        }
        for (int r = first; r < first + count; ++r)
            taken[r] = true;
        // An array stores its first register; its elements follow from there.
        p->samplerRegister = first;
    }
    return true;
}

} // namespace bxfx
