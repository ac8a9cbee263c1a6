// Candidate appearance configurations: accessors, the file reader and writer, randomising.
#include "game/candidate/CCandidateConfig.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <strings.h>
#include <vector>

#include "engine/foundation/CXMLFileCreator.h"
#include "engine/foundation/MersenneTwister.h"
#include "engine/render/CTextureWrapper.h"
#include "game/candidate/CCandidateElement.h"
#include "game/candidate/CCandidateManager.h"
#include "game/candidate/CCandidateMaterialPalette.h"

namespace {

// Holds a candidate's look and moves it between the configuration file, the editor and the random
// generator. Reading is stateful: SetElement gets one name and value at a time, and a part or
// material name moves a cursor that the following placement, colour or texture values apply to, so
// the order of the pairs matters. SaveToFile writes the same names, taken from this table. Each
// filled part slot owns one reference to its element, and every change of a slot goes through
// SetPartElement to keep that count right. Ears, eyes and eyebrows are left and right twins, which
// the random functions keep alike by copying the left element to the right.
constexpr const char* kPartNames[CCandidateConfig::kPartCount] = {
    "Body", "Head", "Nose", "EarLeft", "EarRight", "EyeLeft", "EyeRight", "Mouth", "Glasses",
    "HairStyle", "EyeBrowLeft", "EyeBrowRight", "FacialHair", "Hat", "Prop",
};
// Slots whose rotation is written to the file.
constexpr bool kWritesRotation[CCandidateConfig::kPartCount] = {
    false, true, true, true, true, false, false, false, true, true, true, true, true, true, true,
};
// Put in front of the bare file name on reading; SaveToFile drops the folder again.
constexpr const char* kPaletteTextureFolder = "gfx\\CandidateElements\\PaletteTextures\\";

// Pairs of left-hand slots and their right-hand twins.
constexpr int32_t kTwins[3][2] = {{CCandidateConfig::kEarLeft, CCandidateConfig::kEarRight},
                                  {CCandidateConfig::kEyeLeft, CCandidateConfig::kEyeRight},
                                  {CCandidateConfig::kEyeBrowLeft, CCandidateConfig::kEyeBrowRight}};

// Gives GetMaterialTexturePath something lasting to refer to when the slot is out of range.
const std::string kEmpty;

// A decimal number truncated to an integer; what does not parse gives 0.
long long ParseInteger(const char* value)
{
    errno = 0;
    const double number = std::strtod(value, nullptr);
    // strtod also accepts "inf" and "nan", and converting those to an integer is undefined.
    if (!std::isfinite(number)) return 0;
    // LLONG_MAX rounds up to 2^63 as a double, which no longer fits a long long, hence the
    // comparison with >=.
    if (number >= static_cast<double>(LLONG_MAX) || number <= static_cast<double>(LLONG_MIN)) return 0;
    return static_cast<long long>(number);
}

int32_t ParseInt32(const char* value)
{
    // Values beyond 32 bits are clamped, but those beyond 64 bits have already become 0:
    // "3000000000" gives 2147483647, while "1e30" gives 0.
    const long long number = ParseInteger(value);
    if (number > INT32_MAX) return INT32_MAX;
    if (number < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(number);
}

// "%f"; unparsable gives 0.0, and a value that is not finite gives the field's default.
float ParseFloat(const char* value, float fallback)
{
    float number = 0.0f;
    if (std::sscanf(value, "%f", &number) != 1) return 0.0f;
    return std::isfinite(number) ? number : fallback;
}

// The file-name component of a texture value from a configuration file, or empty when the
// value names no plain file (a folder, a drive, "..", control characters).
std::string TextureFileComponent(const char* value)
{
    std::string text = value;
    // The colon counts as a separator so that a drive prefix goes too: "C:red.dds" and
    // "..\red.dds" both become "red.dds".
    const size_t cut = text.find_last_of("\\/:");
    if (cut != std::string::npos) text.erase(0, cut + 1);
    if (text.empty() || text == "." || text == "..") return {};
    // The unsigned type matters: with a signed char, bytes from 0x80 up would be negative and
    // names with non-ASCII letters would be refused.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return {};
    return text;
}

// The file name and extension of a path (the folder dropped).
std::string FileNameOf(const std::string& path)
{
    const size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The result is used as an index, so n must not be 0; callers check for an empty list first.
uint32_t CosmeticBelow(uint32_t n) { return static_cast<uint32_t>(CosmeticMersenneTwister().RandomBelow(n)); }

} // namespace

CCandidateConfig::CCandidateConfig() = default;

CCandidateConfig::CCandidateConfig(const CCandidateConfig& other) : CDataDefObject(other)
{
    // The part slots are still null here, so CopyFrom has no old elements to release.
    CopyFrom(other);
}

CCandidateConfig::~CCandidateConfig()
{
    for (CCandidateElement*& part : m_parts) {
        if (part) part->Release();
        part = nullptr;
    }
}

const char* CCandidateConfig::PartSlotName(int32_t slot) { return Valid(slot) ? kPartNames[slot] : nullptr; }

int32_t CCandidateConfig::PartSlotFromName(const char* name)
{
    if (!name) return -1;
    for (int32_t i = 0; i < kPartCount; ++i)
        if (!strcasecmp(name, kPartNames[i])) return i;
    return -1;
}

int32_t CCandidateConfig::ElementTypeForSlot(int32_t slot)
{
    // Apart from the twins, element types share the numbers of the slots, so the slot is returned
    // as it is, even when out of range.
    switch (slot) {
    case kEarRight: return kEarLeft;
    case kEyeRight: return kEyeLeft;
    case kEyeBrowRight: return kEyeBrowLeft;
    default: return slot;
    }
}

void CCandidateConfig::SetPartElement(int32_t slot, CCandidateElement* element)
{
    if (!Valid(slot)) return;
    // The new reference is taken before the old one is dropped; otherwise setting the element a
    // slot already holds could destroy it. A null element empties the slot.
    if (element) element->AddRef();
    if (m_parts[slot]) m_parts[slot]->Release();
    m_parts[slot] = element;
}

CCandidateElement* CCandidateConfig::GetPartElement(int32_t slot) const
{
    if (!Valid(slot) || !m_parts[slot]) return nullptr;
    m_parts[slot]->AddRef();
    return m_parts[slot];
}

void CCandidateConfig::SetMaterialColor(int32_t slot, uint32_t argb)
{
    if (slot >= 0 && slot < kMaterialCount) m_materials[slot].SetColor(argb);
}

void CCandidateConfig::SetMaterialTexture(int32_t slot, CTextureWrapper* texture)
{
    if (slot >= 0 && slot < kMaterialCount) m_materials[slot].SetTexture(texture);
}

void CCandidateConfig::SetMaterialTexturePath(int32_t slot, const char* path)
{
    if (slot >= 0 && slot < kMaterialCount) m_materials[slot].SetTexturePath(path);
}

int32_t CCandidateConfig::GetMaterialKind(int32_t slot) const
{
    return (slot >= 0 && slot < kMaterialCount) ? m_materials[slot].GetKind() : -1;
}

uint32_t CCandidateConfig::GetMaterialColor(int32_t slot) const
{
    return (slot >= 0 && slot < kMaterialCount) ? m_materials[slot].GetColor() : 0;
}

CTextureWrapper* CCandidateConfig::GetMaterialTexture(int32_t slot) const
{
    return (slot >= 0 && slot < kMaterialCount) ? m_materials[slot].GetTexture() : nullptr;
}

const std::string& CCandidateConfig::GetMaterialTexturePath(int32_t slot) const
{
    return (slot >= 0 && slot < kMaterialCount) ? m_materials[slot].GetTexturePath() : kEmpty;
}

// Names are tried in turn: the configuration's own fields, part slots, materials, then placement
// values. For example, "Head" with an element name sets slot 1 and the part cursor, and a
// following "Size" of "1.2" then goes to m_values[1].size.
bool CCandidateConfig::SetElement(const char* name, const char* value)
{
    if (!name || !value) return true;
    if (!strcasecmp(name, "InternalName")) {
        SetName(value);
        return true;
    }
    if (!strcasecmp(name, "DisplayName")) {
        m_displayName = value;
        return true;
    }
    if (!strcasecmp(name, "Sex")) {
        // Any text other than M or F, in either case, means 2, either sex.
        m_gender = !strcasecmp(value, "M") ? 0 : !strcasecmp(value, "F") ? 1 : 2;
        return true;
    }
    if (!strcasecmp(name, "Bearded")) {
        m_bearded = ParseInt32(value);
        return true;
    }
    const int32_t slot = PartSlotFromName(name);
    if (slot >= 0) {
        CCandidateElement* element = GetCandidateElementByName(value);
        SetPartElement(slot, element);
        // SetPartElement took its own reference, so the one from the lookup is given back.
        if (element) element->Release();
        // The cursor moves even when no element was found, so the values that follow do not land
        // on the previous part.
        m_currentPart = slot;
        return true;
    }
    if (!strcasecmp(name, "Material")) {
        const int32_t material = MaterialSlotFromName(value);
        if (material >= 0) m_currentMaterial = material;
        return true;
    }
    // The cursor starts at kNoMaterial (13), outside 0..7, so colours and textures before the
    // first material are dropped.
    const bool hasMaterial = m_currentMaterial >= 0 && m_currentMaterial < kMaterialCount;
    if (!strcasecmp(name, "R") || !strcasecmp(name, "G") || !strcasecmp(name, "B")) {
        if (hasMaterial) {
            // The shift is the channel's bit position in the ARGB colour: red 16, green 8, blue 0.
            const int shift = (name[0] == 'R' || name[0] == 'r') ? 16 : (name[0] == 'G' || name[0] == 'g') ? 8 : 0;
            m_materials[m_currentMaterial].SetChannel(shift, value);
        }
        return true;
    }
    if (!strcasecmp(name, "Texture")) {
        // A folder in the value is ignored; the texture is always looked up in the palette texture
        // folder.
        const std::string file = TextureFileComponent(value);
        if (hasMaterial && !file.empty())
            m_materials[m_currentMaterial].SetTexturePath((kPaletteTextureFolder + file).c_str());
        return true;
    }
    // Until a part has been read the cursor is kNoPart (17), and placement values are ignored.
    if (!Valid(m_currentPart)) return true;
    PartValues& v = m_values[m_currentPart];
    // A fresh object supplies the fallbacks for values that are not finite: 1 for size, girth and
    // height, 0 for the rest.
    const PartValues defaults;
    if (!strcasecmp(name, "Size")) v.size = ParseFloat(value, defaults.size);
    else if (!strcasecmp(name, "Girth")) v.girth = ParseFloat(value, defaults.girth);
    else if (!strcasecmp(name, "Height")) v.height = ParseFloat(value, defaults.height);
    else if (!strcasecmp(name, "LeftRight")) v.leftRight = ParseFloat(value, defaults.leftRight);
    else if (!strcasecmp(name, "UpDown")) v.upDown = ParseFloat(value, defaults.upDown);
    else if (!strcasecmp(name, "InOut")) v.inOut = ParseFloat(value, defaults.inOut);
    else if (!strcasecmp(name, "Yaw")) v.yaw = ParseFloat(value, defaults.yaw);
    else if (!strcasecmp(name, "Pitch")) v.pitch = ParseFloat(value, defaults.pitch);
    else if (!strcasecmp(name, "Roll")) v.roll = ParseFloat(value, defaults.roll);
    else if (!strcasecmp(name, "Flipped")) v.flipped = ParseInt32(value);
    return true;
}

int CCandidateConfig::SaveToFile(const char* path) const
{
    CXMLFileCreator writer("CandidateConfig");
    pug::xml_node root = writer.GetRoot();
    writer.AddAttribute(root, "InternalName", GetName().c_str());
    if (!m_displayName.empty()) writer.AddTextElement(root, "DisplayName", m_displayName.c_str());
    if (m_gender == 0 || m_gender == 1) writer.AddTextElement(root, "Sex", m_gender == 0 ? "M" : "F");
    writer.AddLongElement(root, "Bearded", m_bearded);

    // Room for the longest float: the largest has 39 digits before the point, so with sign, point
    // and six decimals it takes 47 characters.
    char number[64];
    auto addFloat = [&](pug::xml_node node, const char* attribute, float value) {
        std::snprintf(number, sizeof(number), "%lf", static_cast<double>(value));
        writer.AddAttribute(node, attribute, number);
    };
    for (int32_t slot = 0; slot < kPartCount; ++slot) {
        // An empty slot writes nothing, so its placement values are not stored either.
        if (!m_parts[slot]) continue;
        // An element's name is never empty in the registry; the writer adds no text for one.
        pug::xml_node node = writer.AddElement(kPartNames[slot], root);
        node.append_child(pug::node_pcdata).set_value(m_parts[slot]->GetName().c_str());
        const PartValues& v = m_values[slot];
        addFloat(node, "Size", v.size);
        addFloat(node, "Girth", v.girth);
        addFloat(node, "Height", v.height);
        addFloat(node, "LeftRight", v.leftRight);
        addFloat(node, "UpDown", v.upDown);
        addFloat(node, "InOut", v.inOut);
        writer.AddIntAttribute(node, "Flipped", v.flipped);
        // Rotation is left out for the body, both eyes and the mouth.
        if (kWritesRotation[slot]) {
            addFloat(node, "Yaw", v.yaw);
            addFloat(node, "Pitch", v.pitch);
            addFloat(node, "Roll", v.roll);
        }
    }
    for (int32_t slot = 0; slot < kMaterialCount; ++slot) {
        pug::xml_node node = writer.AddTextElement(root, "Material", MaterialSlotName(slot));
        const CCandidateMaterial& material = m_materials[slot];
        if (material.GetKind() == CCandidateMaterial::kColor) {
            // Alpha is not written. The colour 0xFF336699 gives R 51, G 102 and B 153.
            const uint32_t c = material.GetColor();
            writer.AddIntAttribute(node, "R", static_cast<int32_t>((c >> 16) & 0xFF));
            writer.AddIntAttribute(node, "G", static_cast<int32_t>((c >> 8) & 0xFF));
            writer.AddIntAttribute(node, "B", static_cast<int32_t>(c & 0xFF));
        } else if (material.GetKind() == CCandidateMaterial::kTexture) {
            writer.AddAttribute(node, "Texture", FileNameOf(material.GetTexturePath()).c_str());
        }
    }
    // Any result other than S_OK, even another success code, counts as not written.
    return writer.SaveToFile(path, true) == S_OK ? 1 : 0;
}

void CCandidateConfig::CopyFrom(const CCandidateConfig& other)
{
    if (&other == this) return;
    CopyFields(other);
    m_displayName = other.m_displayName;
    m_gender = other.m_gender;
    m_bearded = other.m_bearded;
    for (int32_t slot = 0; slot < kPartCount; ++slot) {
        // Releases the element held so far and adds a reference to the other's, so both
        // configurations share elements but not counts.
        SetPartElement(slot, other.m_parts[slot]);
        m_values[slot] = other.m_values[slot];
    }
    for (int32_t slot = 0; slot < kMaterialCount; ++slot) m_materials[slot].CopyValueFrom(other.m_materials[slot]);
    // The reader's cursors are copied too, so pairs fed to the copy continue at the same part and
    // material.
    m_currentPart = other.m_currentPart;
    m_currentMaterial = other.m_currentMaterial;
}

void CCandidateConfig::RandomizePart(int32_t slot)
{
    if (!Valid(slot)) return;
    std::vector<CCandidateElement*> elements;
    // Each element in the list carries a reference, which the loop at the end gives back; the
    // chosen one survives through the slot's own reference.
    GetCandidateElements(elements, ElementTypeForSlot(slot), m_gender, 1, 1);
    if (!elements.empty()) {
        SetPartElement(slot, elements[CosmeticBelow(static_cast<uint32_t>(elements.size()))]);
        // Only the rotation is reset with the new element; size, offsets and flip stay. With no
        // candidates, the old element and its rotation remain.
        m_values[slot].yaw = 0.0f;
        m_values[slot].pitch = 0.0f;
        m_values[slot].roll = 0.0f;
    }
    for (CCandidateElement* e : elements) e->Release();
}

void CCandidateConfig::RandomizeMaterial(int32_t slot)
{
    if (slot < 0 || slot >= kMaterialCount) return;
    CCandidateMaterialPalette* palette = FindPaletteForSlot(slot);
    if (!palette) return;
    const int32_t count = palette->GetMaterialCount();
    if (count > 0) {
        CCandidateMaterial* material = palette->GetMaterial(static_cast<int32_t>(CosmeticBelow(static_cast<uint32_t>(count))));
        if (material) {
            // The value is copied out of the palette's material, so both the material and the
            // palette can be released afterwards. A material of another kind changes nothing.
            if (material->GetKind() == CCandidateMaterial::kColor) m_materials[slot].SetColor(material->GetColor());
            else if (material->GetKind() == CCandidateMaterial::kTexture) m_materials[slot].CopyValueFrom(*material);
            material->Release();
        }
    }
    palette->Release();
}

// Copies the element only; the right slot keeps its own placement values.
void CCandidateConfig::CopyLeftToRight(int32_t left, int32_t right) { SetPartElement(right, m_parts[left]); }

void CCandidateConfig::Randomize()
{
    // Must come before the parts, because RandomizePart filters elements by m_gender.
    m_gender = static_cast<int32_t>(CosmeticBelow(2));
    for (int32_t slot = 0; slot < kMaterialCount; ++slot) RandomizeMaterial(slot);
    for (int32_t slot = 0; slot < kPartCount; ++slot) {
        // The right-hand twins get their element from the left after the loop, so drawing one here
        // would be wasted.
        if (slot == kEarRight || slot == kEyeRight || slot == kEyeBrowRight) continue;
        RandomizePart(slot);
    }
    for (const auto& twin : kTwins) CopyLeftToRight(twin[0], twin[1]);
}

void CCandidateConfig::ChangeGender(int32_t gender, int32_t refit)
{
    // Stored before any redraw, since RandomizePart picks for the stored gender.
    m_gender = gender;
    if (!refit) return;
    bool redrawn[3] = {false, false, false};
    for (int32_t slot = 0; slot < kPartCount; ++slot) {
        if (!m_parts[slot]) continue;
        const int32_t sex = m_parts[slot]->GetSex();
        // Elements of sex 2 fit everyone and stay. If the new gender is itself 2, every element of
        // sex 0 or 1 is redrawn.
        if (sex == gender || sex == 2) continue;
        RandomizePart(slot);
        for (int i = 0; i < 3; ++i)
            if (slot == kTwins[i][0] || slot == kTwins[i][1]) redrawn[i] = true;
    }
    // Left and right were drawn separately above and may differ, for instance slots 3 and 4 for
    // the ears; the copy makes them match again. Pairs that needed no redraw are left alone, even
    // if their two sides differ.
    for (int i = 0; i < 3; ++i)
        if (redrawn[i]) CopyLeftToRight(kTwins[i][0], kTwins[i][1]);
}
