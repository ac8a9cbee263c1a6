// The candidate manager's registries in a saved game: written inside the world record, read in
// the load's first pass without touching the registries, and made the registries in its second.
#include <utility>
#include <vector>

#include "game/campaign/SaveGameHooks.h"
#include "game/campaign/SaveGameRecords.h"
#include "game/campaign/SaveGameStream.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classWorld.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateElement.h"
#include "game/candidate/CCandidateManager.h"
#include "game/candidate/CCandidateMaterial.h"
#include "game/candidate/CCandidateMaterialPalette.h"
#include "game/candidate/CandidateRegistries.h"

using namespace candidate_registries;

namespace {

// A configuration slot that holds neither colour nor texture travels with this kind (read as a
// colour record by every reader, so the stream stays in step) and comes back unset.
constexpr uint32_t kUnsetSlotKind = 0xFFFFFFFFu;

// What the first pass read; the candidates are read into objects of their own, not registered.
struct ReadRegistries {
    // Each pair holds the registry key and the record, since a record's own name may differ from
    // its key. Records refer to each other by name only, so nothing has to be resolved while
    // reading.
    std::vector<std::pair<std::string, SavedMaterial>> materials;
    std::vector<std::pair<std::string, SavedMaterialPalette>> palettes;
    std::vector<std::pair<std::string, SavedCandidateElement>> elements;
    std::vector<std::pair<std::string, SavedCandidateConfig>> configs;   // both lists, in file order
    std::vector<std::pair<std::string, classCandidate*>> candidates;     // one reference each
    // Owned like the candidates, by one reference each, until ApplyCandidateRegistries hands it
    // over and clears the pointer.
    std::vector<std::pair<std::string, classCandidateFromFile*>> definitions;

    ReadRegistries() = default;
    // A copy would release the same references a second time.
    ReadRegistries(const ReadRegistries&) = delete;
    ReadRegistries& operator=(const ReadRegistries&) = delete;
    // Gives back what did not reach the registries: everything after a failed read or a load that
    // is dropped, nothing that was applied, because those pointers are null by then.
    ~ReadRegistries()
    {
        for (auto& entry : candidates)
            if (entry.second) entry.second->Release();
        for (auto& entry : definitions)
            if (entry.second) entry.second->Release();
    }
};

// Returns a reference to the world's name or to the argument itself, so a temporary passed as
// fallback is good only until the end of the calling expression.
const std::string& MapName(const std::string& fallback)
{
    const classWorld* world = GetWorld();
    return world ? world->GetMapName() : fallback;
}

// ---- objects to records ---------------------------------------------------------------------

SavedMaterial ToRecord(const CCandidateMaterial& m)
{
    return SavedMaterial{m.GetName(), m.GetKind(), m.GetTexturePath(), m.GetColor()};
}

SavedMaterialPalette ToRecord(const CCandidateMaterialPalette& p)
{
    SavedMaterialPalette record;
    record.internalName = p.GetName();
    record.value = static_cast<uint32_t>(p.m_materialID);
    // A null entry is stored as an empty name, so the materials behind it keep their positions in
    // the record.
    for (int32_t i = 0; i < p.GetMaterialCount(); ++i) {
        CCandidateMaterial* material = p.GetMaterial(i);
        record.materials.push_back(material ? material->GetName() : std::string());
        // GetMaterial hands out a reference, which has to be given back here.
        if (material) material->Release();
    }
    return record;
}

SavedCandidateElement ToRecord(const CCandidateElement& e)
{
    SavedCandidateElement record;
    // The order is an agreement with Fill, which reads the texts back by index: 0 is the internal
    // name, 3 the model file, 7 the unlock description. A change on one side needs the same change
    // on the other.
    record.texts = {e.GetInternalName(), e.GetDisplayName(), e.GetIconFileName(), e.GetModelFileName(),
                    e.GetAttachmentPoint(), e.GetTextureFileName(), e.GetUnlockedBy(), e.GetUnlockDescription()};
    record.values = {static_cast<uint32_t>(e.GetSex()), static_cast<uint32_t>(e.GetType())};
    for (int32_t i = 0; i < CCandidateElement::kLimitCount; ++i)
        record.floats[i] = e.GetLimit(static_cast<CCandidateElement::Limit>(i));
    record.flags = static_cast<uint32_t>(e.IsHidden());
    return record;
}

SavedCandidateConfig ToRecord(const CCandidateConfig& c)
{
    SavedCandidateConfig record;
    // The record's name is the display name, and its internalName is what GetName returns; Fill
    // assigns them back the same way.
    record.name = c.GetDisplayName();
    record.internalName = c.GetName();
    record.gender = static_cast<uint32_t>(c.GetGender());
    record.flag = static_cast<uint32_t>(c.GetBearded());
    // Every slot gets an entry, the empty ones too, so the index in the record is the slot number.
    // An empty slot keeps an empty element name.
    record.parts.resize(CCandidateConfig::kPartCount);
    for (int32_t slot = 0; slot < CCandidateConfig::kPartCount; ++slot) {
        SavedCandidateConfig::Part& part = record.parts[slot];
        if (CCandidateElement* element = c.GetPartElement(slot)) {
            part.element = element->GetInternalName();
            // Only the name is saved, so the reference from GetPartElement is dropped at once.
            element->Release();
        }
        part.flipped = static_cast<uint32_t>(c.GetPartFlipped(slot));
        // Nine values whose positions Fill relies on: v[0] is the girth, v[6] the size, v[8] the
        // yaw. Swapping two here would distort the part after loading without any error.
        part.shape = {c.GetPartGirth(slot), c.GetPartHeight(slot), c.GetPartInOut(slot), c.GetPartLeftRight(slot),
                      c.GetPartPitch(slot), c.GetPartRoll(slot),  c.GetPartSize(slot),  c.GetPartUpDown(slot),
                      c.GetPartYaw(slot)};
    }
    record.slots.resize(CCandidateConfig::kMaterialCount);
    for (int32_t slot = 0; slot < CCandidateConfig::kMaterialCount; ++slot) {
        SavedCandidateConfig::Slot& s = record.slots[slot];
        // The record has its own numbers, 1 for a texture and 0 for a colour, and Fill tests for
        // these and not for the material's constants.
        switch (c.GetMaterialKind(slot)) {
        case CCandidateMaterial::kTexture:
            s.kind = 1;
            s.texture = c.GetMaterialTexturePath(slot);
            break;
        case CCandidateMaterial::kColor:
            s.kind = 0;
            s.colour = c.GetMaterialColor(slot);
            break;
        default: s.kind = kUnsetSlotKind; break;
        }
    }
    return record;
}

// ---- records to objects ---------------------------------------------------------------------

void Fill(CCandidateMaterial& m, const SavedMaterial& record)
{
    // A record of neither kind changes nothing, and the material stays as it was created.
    if (record.kind == CCandidateMaterial::kColor) {
        m.SetColor(record.colour);
    } else if (record.kind == CCandidateMaterial::kTexture) {
        // An empty path names no file, so the texture is set to null directly.
        if (record.texture.empty()) m.SetTexture(nullptr);
        else m.SetTexturePath(record.texture.c_str());
    }
}

void Fill(CCandidateMaterialPalette& p, const SavedMaterialPalette& record)
{
    // An empty stored name leaves the palette's name as it stands.
    if (!record.internalName.empty()) p.SetName(record.internalName.c_str(), true);
    const int32_t slot = static_cast<int32_t>(record.value);
    // The number selects a configuration's material slot, so anything outside the range becomes
    // kNoSlot. A saved 0xFFFFFFFF, for example, turns into -1 in the cast and fails the first
    // test.
    p.m_materialID = (slot >= 0 && slot < CCandidateConfig::kMaterialCount) ? slot : CCandidateMaterialPalette::kNoSlot;
    for (const std::string& name : record.materials) {
        // Looked up in the live registry, so the materials must be restored before any palette is
        // filled.
        CCandidateMaterial* material = GetCandidateMaterialByName(name.c_str());
        p.AddMaterial(material);
        if (material) material->Release();
    }
}

// The known types have gaps at 4, 6 and 11, so a plain range check would let unknown ones through.
bool IsElementType(int32_t type)
{
    for (int32_t known : {0, 1, 2, 3, 5, 7, 8, 9, 10, 12, 13, 14})
        if (type == known) return true;
    return false;
}

void Fill(CCandidateElement& e, const SavedCandidateElement& record)
{
    const auto& t = record.texts;
    if (!t[0].empty()) e.SetInternalName(t[0].c_str());
    e.SetDisplayName(t[1].c_str());
    e.SetIconFileName(t[2].c_str());
    e.SetModelFileName(t[3].c_str());
    e.SetAttachmentPoint(t[4].c_str());
    e.SetTextureFileName(t[5].c_str());
    e.SetUnlockedBy(t[6].c_str());
    e.SetUnlockDescription(t[7].c_str());
    // Values the data files cannot give are read as the reader's "either" and "none".
    const int32_t sex = static_cast<int32_t>(record.values[0]);
    // The saved number is unsigned; the cast brings negative types back before the check. A 5
    // passes, while a 4 or a -1 becomes kNoType.
    const int32_t type = static_cast<int32_t>(record.values[1]);
    e.SetSex(sex == 0 || sex == 1 ? sex : 2);
    e.SetType(IsElementType(type) ? type : CCandidateElement::kNoType);
    // (The stream refuses values that are not finite.)
    for (int32_t i = 0; i < CCandidateElement::kLimitCount; ++i)
        e.SetLimit(static_cast<CCandidateElement::Limit>(i), record.floats[i]);
    e.SetHidden(static_cast<int32_t>(record.flags));
}

void Fill(CCandidateConfig& c, const SavedCandidateConfig& record)
{
    if (!record.internalName.empty()) c.SetName(record.internalName.c_str(), true);
    c.SetDisplayName(record.name.c_str());
    const int32_t gender = static_cast<int32_t>(record.gender);
    // Done before the parts and slots are set, so the saved values have the last word over
    // whatever the change of gender does to them. A gender outside 0 to 2 becomes 2.
    c.ChangeGender(gender >= 0 && gender <= 2 ? gender : 2, 0);
    c.SetBearded(static_cast<int32_t>(record.flag));
    for (size_t i = 0; i < record.parts.size(); ++i) {
        const auto slot = static_cast<int32_t>(i);
        const SavedCandidateConfig::Part& part = record.parts[i];
        // Needs the elements to be restored already. An empty name gives null, and the part is
        // then set to no element.
        CCandidateElement* element = part.element.empty() ? nullptr : GetCandidateElementByName(part.element.c_str());
        c.SetPartElement(slot, element);
        if (element) element->Release();
        c.SetPartFlipped(slot, static_cast<int32_t>(part.flipped));
        const auto& v = part.shape;
        // Same order as the shape list in ToRecord.
        c.SetPartGirth(slot, v[0]);
        c.SetPartHeight(slot, v[1]);
        c.SetPartInOut(slot, v[2]);
        c.SetPartLeftRight(slot, v[3]);
        c.SetPartPitch(slot, v[4]);
        c.SetPartRoll(slot, v[5]);
        c.SetPartSize(slot, v[6]);
        c.SetPartUpDown(slot, v[7]);
        c.SetPartYaw(slot, v[8]);
    }
    for (size_t i = 0; i < record.slots.size(); ++i) {
        const auto slot = static_cast<int32_t>(i);
        const SavedCandidateConfig::Slot& s = record.slots[i];
        // Any other kind, such as kUnsetSlotKind, matches neither branch and leaves the slot as
        // the new configuration has it.
        if (s.kind == 1) {
            if (s.texture.empty()) c.SetMaterialTexture(slot, nullptr);
            else c.SetMaterialTexturePath(slot, s.texture.c_str());
        } else if (s.kind == 0) {
            c.SetMaterialColor(slot, s.colour);
        }
    }
}

// ---- the first pass -------------------------------------------------------------------------

template <class ReadEntry>
void ReadList(SaveReader& in, ReadEntry readEntry)
{
    const uint32_t n = in.Count(savelimits::kRegistryEntries, 8);
    // Failed is asked in every round, so a broken stream ends the list at once and does not run
    // through the remaining count.
    for (uint32_t i = 0; i < n && !in.Failed(); ++i) {
        std::string name = in.Text(savelimits::kTextLength);
        // An entry its reader rejects fails the whole stream, not just itself; the lists after it
        // then read no entries.
        if (in.Failed() || !readEntry(std::move(name))) in.Fail();
    }
}

template <class Record, class ReadFn>
auto RecordReader(std::vector<std::pair<std::string, Record>>& list, SaveReader& in, ReadFn read)
{
    // The returned reader holds references to the list and the stream, so it must not outlive
    // them. ReadList uses it up within the same statement.
    return [&list, &in, read](std::string name) {
        Record record;
        // The record joins the list only after it was read completely.
        if (!read(in, record)) return false;
        list.emplace_back(std::move(name), std::move(record));
        return true;
    };
}

} // namespace

void SaveCandidateRegistries(SaveWriter& out)
{
    Registries& s = State();
    const std::string none;
    // May refer to none, which therefore has to live as long as the writing goes on.
    const std::string& mapName = MapName(none);
    // Writes the entry count, then key and record for each entry: the layout ReadList takes apart.
    // The registries are maps, so entries come out sorted by name.
    const auto list = [&out](const auto& registry, const auto& writeEntry) {
        out.U32(static_cast<uint32_t>(registry.size()));
        for (const auto& [name, object] : registry) {
            out.Text(name);
            writeEntry(*object);
        }
    };
    // The order of these seven lists is part of the saved format and must match the order of the
    // ReadList calls in ReadCandidateRegistries.
    list(s.materials, [&](const CCandidateMaterial& m) { WriteCandidateMaterialRecord(out, ToRecord(m)); });
    list(s.palettes, [&](const CCandidateMaterialPalette& p) { WriteMaterialPaletteRecord(out, ToRecord(p)); });
    list(s.elements, [&](const CCandidateElement& e) { WriteCandidateElementRecord(out, ToRecord(e)); });
    list(s.configs, [&](const CCandidateConfig& c) { WriteCandidateConfigRecord(out, ToRecord(c)); });
    list(s.configsByFile, [&](const CCandidateConfig& c) { WriteCandidateConfigRecord(out, ToRecord(c)); });
    list(s.candidates, [&](const classCandidate& c) { c.WriteSaveRecord(out, mapName); });
    list(s.candidatesFromFile, [&](const classCandidateFromFile& d) { WriteCandidateAttributes(out, d, mapName); });
}

std::shared_ptr<void> ReadCandidateRegistries(SaveReader& in)
{
    // make_shared remembers the real type, so the destructor of ReadRegistries still runs when the
    // last shared_ptr<void> goes.
    auto read = std::make_shared<ReadRegistries>();
    ReadRegistries& r = *read;
    // The stream's own map name comes first and the current world's is the fallback. The result is
    // copied, because MapName may answer with a reference to the temporary.
    const std::string mapName = in.GetMapName().empty() ? MapName(std::string()) : in.GetMapName();
    ReadList(in, RecordReader(r.materials, in, ReadCandidateMaterialRecord));
    ReadList(in, RecordReader(r.palettes, in, ReadMaterialPaletteRecord));
    ReadList(in, RecordReader(r.elements, in, ReadCandidateElementRecord));
    ReadList(in, RecordReader(r.configs, in, ReadCandidateConfigRecord));
    // The second list of configurations, by file, lands in the same vector. It has to be read all
    // the same, or the candidates behind it would be read from the wrong place.
    ReadList(in, RecordReader(r.configs, in, ReadCandidateConfigRecord));
    ReadList(in, [&](std::string name) {
        auto* candidate = new classCandidate(classCandidate::SaveLoadTag{});
        candidate->AddRef();
        // The name is used here before the next statement moves it into the list.
        candidate->SetName(name.c_str(), true);
        // Entered before its record is read, so a candidate whose reading fails is still released
        // by the destructor of ReadRegistries.
        r.candidates.emplace_back(std::move(name), candidate);
        // A state or party beyond the tables would index past them later.
        return candidate->ReadSaveRecord(in, mapName) && candidate->GetPoliticalParty() >= 0 &&
               candidate->GetPoliticalParty() <= 2 && candidate->GetCurrentState() >= -1 &&
               candidate->GetCurrentState() < classWorld::kMaxStates;
    });
    ReadList(in, [&](std::string name) {
        auto* definition = new classCandidateFromFile();
        definition->AddRef();
        definition->SetName(name.c_str(), true);
        // As with the candidates, the list owns the definition before its attributes are read.
        r.definitions.emplace_back(std::move(name), definition);
        return ReadCandidateAttributes(in, *definition, mapName);
    });
    // Returning null drops the last pointer to what was read, which releases the half-read
    // candidates and definitions.
    if (in.Failed()) return nullptr;
    return read;
}

void ApplyCandidateRegistries(const std::shared_ptr<void>& data)
{
    // The void pointer carries no type check, so data must come from ReadCandidateRegistries.
    auto* r = static_cast<ReadRegistries*>(data.get());
    // Null data leaves the current registries as they are.
    if (!r) return;
    // The old contents go only now, when the whole stream has been read without failure. What
    // follows depends on order: palettes look up materials, and configurations look up elements.
    ReleaseCandidateRegistries(0);
    for (const auto& [name, record] : r->materials) {
        CCandidateMaterial* material = CreateCandidateMaterial(name.c_str());
        Fill(*material, record);
        // The create call's reference is needed only while the record is filled in.
        material->Release();
    }
    for (const auto& [name, record] : r->palettes) {
        CCandidateMaterialPalette* palette = CreateCandidateMaterialPalette(name.c_str());
        Fill(*palette, record);
        palette->Release();
    }
    for (const auto& [name, record] : r->elements) {
        CCandidateElement* element = CreateCandidateElement(name.c_str());
        Fill(*element, record);
        element->Release();
    }
    for (const auto& [name, record] : r->configs) {
        CCandidateConfig* config = CreateCandidateConfig(name.c_str());
        Fill(*config, record);
        config->Release();
    }
    // The objects read in the first pass become the registries' (their reference moves).
    for (auto& [name, candidate] : r->candidates) {
        if (!candidate) continue;
        // Enter keeps the list's reference for the registry and adds one for its caller, which is
        // dropped at once: the count goes from 1 to 2 and back to 1.
        Enter(State().candidates, name, candidate)->Release();
        // Without this the destructor of ReadRegistries would release the registry's only
        // reference.
        candidate = nullptr;
    }
    for (auto& [name, definition] : r->definitions) {
        if (!definition) continue;
        Enter(State().candidatesFromFile, name, definition)->Release();
        // Cleared for the same reason; a second call with the same data would skip the entry.
        definition = nullptr;
    }
}

// Runs both passes in one go. On false the registries have not been touched.
bool RestoreCandidateRegistries(SaveReader& in)
{
    const std::shared_ptr<void> read = ReadCandidateRegistries(in);
    if (!read) return false;
    ApplyCandidateRegistries(read);
    return true;
}

// Reading and applying are handed over as separate steps, so the caller can hold the read data
// back and apply it later, or drop it without any effect on the registries.
void InstallCandidateRegistrySaving()
{
    SavedRecordHandler handler;
    handler.write = [](SaveWriter& out) { SaveCandidateRegistries(out); };
    handler.read = [](SaveReader& in) { return ReadCandidateRegistries(in); };
    handler.apply = [](const std::shared_ptr<void>& read) { ApplyCandidateRegistries(read); };
    SetSavedRecordHandler(SavedRecordOwner::CandidateRegistry, std::move(handler));
}
