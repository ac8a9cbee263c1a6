// Storage layout and value conversion of effect parameters, and lookups over a parsed effect.
#include "platform/d3d9/EffectModel.h"

#include <cctype>
#include <cmath>
#include <cstring>

namespace bxfx {

// Gives typed parameters their storage, writes numbers into it and looks up names in a parsed
// effect. A parameter tree is typed first, measured with parameterNodeCount, then expanded by
// layoutParameter, which gives its nodes offsets into one buffer on the root. assignNumbers works
// only after that, since valuePtr goes through the root pointer.
bool equalsNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

const EffectFunction* EffectSource::findFunction(const std::string& name) const
{
    // The last definition wins over earlier prototypes.
    const EffectFunction* found = nullptr;
    for (const auto& f : functions)
        if (f.name == name)
            found = &f;
    return found;
}

std::string EffectSource::where(const std::string& effectFile, int file, int line) const
{
    const std::string& name = file >= 0 && static_cast<size_t>(file) < files.size() ? files[file] : effectFile;
    return name + "(" + std::to_string(line) + ")";
}

const ShaderVariable* EffectSource::findShader(const std::string& name) const
{
    for (const auto& v : shaders)
        if (v.name == name)
            return &v;
    return nullptr;
}

// Parameters are held by unique_ptr, so this pointer survives growth of the list; those from
// findFunction and findShader point into vectors and may not.
EffectParameter* EffectSource::findParameter(const std::string& name) const
{
    for (const auto& p : parameters)
        if (p->name == name)
            return p.get();
    return nullptr;
}

namespace {

std::unique_ptr<EffectParameter> cloneType(const EffectParameter& from)
{
    auto p = std::make_unique<EffectParameter>();
    p->name = from.name;
    p->semantic = from.semantic;
    p->cls = from.cls;
    p->type = from.type;
    p->rows = from.rows;
    p->columns = from.columns;
    p->elements = from.elements;
    p->flags = from.flags;
    p->structName = from.structName;
    p->typeText = from.typeText;
    for (const auto& m : from.members)
        p->members.push_back(cloneType(*m));
    return p;
}

// Depth-first walk in which numeric counts bytes and slots counts objects across the whole tree.
// Values are packed without register padding: { float3 a; float b[2]; } puts a at 0, b[0] at 12
// and b[1] at 16, 20 bytes in all.
void layout(EffectParameter& p, EffectParameter* root, uint32_t& numeric, uint32_t& slots)
{
    p.root = root;
    p.offset = numeric;
    p.objectSlot = slots;
    if (p.elements > 0) {
        // The element type is this parameter without its array; members move into the elements.
        p.elementList.clear();
        for (uint32_t i = 0; i < p.elements; ++i) {
            auto e = cloneType(p);
            // The clone copied the array size too; without this reset the recursion would not end.
            e->elements = 0;
            e->flags = p.flags;
            layout(*e, root, numeric, slots);
            p.elementList.push_back(std::move(e));
        }
        p.members.clear();
    } else if (p.cls == D3DXPC_STRUCT) {
        for (auto& m : p.members)
            layout(*m, root, numeric, slots);
    } else if (p.isNumeric()) {
        numeric += p.rows * p.columns * 4;
    } else {
        slots += 1;
    }
    p.objectCount = slots - p.objectSlot;
    p.bytes = (numeric - p.offset) + 4 * p.objectCount;
}

void writeNumber(EffectParameter& p, uint32_t index, double v)
{
    uint8_t* at = p.valuePtr() + index * 4;
    if (p.type == D3DXPT_FLOAT) {
        float f = static_cast<float>(v);
        std::memcpy(at, &f, 4);
    } else if (p.type == D3DXPT_INT) {
        // NaN, infinity and values outside the int range become 0, because converting them is
        // undefined. The rest truncate toward zero: 2.9 stores 2.
        int32_t i = std::isfinite(v) && std::fabs(v) < 2147483648.0 ? static_cast<int32_t>(v) : 0;
        std::memcpy(at, &i, 4);
    } else {
        int32_t b = v != 0.0 ? 1 : 0;
        std::memcpy(at, &b, 4);
    }
}

} // namespace

// An array of 3 structs with two scalar members has inner = 3 and counts 1 + 3 * 3 = 10. Must run
// before layout, which allocates those nodes and clears an array's members.
uint64_t parameterNodeCount(const EffectParameter& p, uint64_t limit)
{
    uint64_t inner = 1;
    for (const auto& m : p.members) {
        inner += parameterNodeCount(*m, limit);
        if (inner > limit)
            return limit + 1;
    }
    if (p.elements == 0)
        return inner;
    uint64_t total = 1 + static_cast<uint64_t>(p.elements) * inner;
    return total > limit ? limit + 1 : total;
}

void layoutParameter(EffectParameter& root)
{
    uint32_t numeric = 0;
    uint32_t slots = 0;
    // The nodes keep the root's address, so the root object must not move afterwards.
    layout(root, &root, numeric, slots);
    root.data.assign(numeric, 0);
    root.objects.assign(slots, nullptr);
    root.strings.assign(slots, std::string());
}

// A short list leaves the remaining components as they were, and surplus values are ignored.
// Object parameters consume nothing.
size_t assignNumbers(EffectParameter& param, const std::vector<double>& values, size_t from)
{
    size_t at = from;
    if (!param.elementList.empty()) {
        for (auto& e : param.elementList)
            at += assignNumbers(*e, values, at);
    } else if (param.cls == D3DXPC_STRUCT) {
        for (auto& m : param.members)
            at += assignNumbers(*m, values, at);
    } else if (param.isNumeric()) {
        uint32_t n = param.rows * param.columns;
        for (uint32_t i = 0; i < n && at < values.size(); ++i)
            writeNumber(param, i, values[at++]);
    }
    return at - from;
}

} // namespace bxfx
