// The campaign's saved game: writing the whole file, reading and checking it in a first pass,
// and making it the running campaign in a second.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <istream>
#include <mutex>
#include <sstream>

#include <unistd.h>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/MersenneTwister.h"
#include "engine/foundation/PathUtils.h"
#include "game/campaign/CNewsItem.h"
#include "game/campaign/CPoliticalActivist.h"
#include "game/campaign/CampaignActionObjects.h"
#include "game/campaign/GameSetupData.h"
#include "game/campaign/SaveGameHooks.h"
#include "game/campaign/SavedCampaign.h"
#include "game/campaign/classAd.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classState.h"
#include "game/campaign/classWorld.h"
#include "game/content/CIssue.h"
#include "game/content/CScenario.h"
#include "game/content/CState.h"
#include "game/content/CStateInfo.h"
#include "game/content/CStateMap.h"
#include "game/content/MapFileXML.h"
#include "game/shell/CBasicGameShell.h"
#include "platform/win32/Files.h"
#include "platform/win32/PathResolver.h"
#include "platform/win32/Random.h"

using namespace savelimits;

// What a loaded file held for owners that had no handler installed.
struct SavedCampaignCarry {
    // Kept as the raw bytes of the file, so that WriteOwnedRecord can put them back unchanged in
    // the next save and a load followed by a save does not lose them.
    SavedRecordBytes registry, interview, news, processes;
};

namespace {

// ---- installed handlers ---------------------------------------------------------------------

std::mutex g_hookLock;
// Indexed by owner and guarded by g_hookLock. Code in this file reads it through HandlerOf.
SavedRecordHandler g_handlers[static_cast<int>(SavedRecordOwner::Count)];
LoadedGameHooks g_loadedHooks;

// Returns a copy made under the lock. The handler then runs with the lock free, so it may install
// or remove handlers itself without a deadlock.
SavedRecordHandler HandlerOf(SavedRecordOwner owner)
{
    std::lock_guard<std::mutex> guard(g_hookLock);
    return g_handlers[static_cast<int>(owner)];
}

// Copied under the lock for the same reason as in HandlerOf.
LoadedGameHooks LoadedHooks()
{
    std::lock_guard<std::mutex> guard(g_hookLock);
    return g_loadedHooks;
}

// The largest file a load reads; a saved campaign is a few hundred kilobytes.
constexpr long long kMaxSaveFileBytes = 256ll * 1024 * 1024;
// The limits below bound counts taken from the file, so a damaged count is refused before anything
// is sized by it.
constexpr uint32_t kMaxIssues = 4096;
constexpr uint32_t kMaxForumSlots = 4096;
constexpr uint32_t kMaxOperatives = 65536;
constexpr uint32_t kMaxActivists = 65536;
constexpr uint32_t kMaxNewsItems = 1u << 20;
constexpr uint32_t kMaxProcesses = 65536;
// What WriteAdDefinition puts out for one ad: five 32-bit numbers take 20 bytes and the fixed
// issue field takes the rest.
constexpr size_t kAdDefinitionBytes = 120;
// Comes to 1233 bytes. ParseSaveGame adds 4 for the length in front of the issue's name.
constexpr size_t kIssueMinBytes = 5 * 4 + 1 + 2 * 303 * 2;

// ---- records checked by the world while their owner has no handler ---------------------------

bool CheckRegistry(SaveReader& in, const std::string& mapName)
{
    // Each section is a count followed by that many pairs of a name and a record. The entries are
    // read into temporaries and dropped: the aim is to prove them readable and to move the reader
    // past them.
    auto named = [&](auto readEntry) {
        const uint32_t n = in.Count(kRegistryEntries, 8);
        for (uint32_t i = 0; i < n && !in.Failed(); ++i) {
            in.Text(kTextLength);
            // Failing the reader also ends this loop and makes the final result false, so the
            // sections need no checks between them.
            if (!readEntry()) in.Fail();
        }
    };
    named([&] { SavedMaterial m; return ReadCandidateMaterialRecord(in, m); });
    named([&] { SavedMaterialPalette p; return ReadMaterialPaletteRecord(in, p); });
    named([&] { SavedCandidateElement e; return ReadCandidateElementRecord(in, e); });
    named([&] { SavedCandidateConfig c; return ReadCandidateConfigRecord(in, c); });
    // A second section in the same record format, with its own count. Both must be read or the
    // following sections would start in the wrong place.
    named([&] { SavedCandidateConfig c; return ReadCandidateConfigRecord(in, c); });
    named([&] {
        // Candidates are counted objects, so the temporary is held by one reference and let go by
        // Release on success and failure alike. The result is saved first, because the object may
        // not be used after that.
        auto* c = new classCandidate(classCandidate::SaveLoadTag{});
        c->AddRef();
        const bool ok = c->ReadSaveRecord(in, mapName);
        c->Release();
        return ok;
    });
    named([&] {
        auto* c = new classCandidateFromFile;
        c->AddRef();
        const bool ok = ReadCandidateAttributes(in, *c, mapName);
        c->Release();
        return ok;
    });
    return !in.Failed();
}

// Each entry is a text and one number. The empty record that WriteSaveGame writes, a single zero
// count, passes too.
bool CheckInterview(SaveReader& in)
{
    const uint32_t n = in.Count(kObjects, 8);
    for (uint32_t i = 0; i < n && !in.Failed(); ++i) {
        in.Text(kTextLength);
        in.U32();
    }
    return !in.Failed();
}

// A record read through a standard stream: the reader's position follows what it consumed.
template <typename ReadFn>
auto ReadThroughStream(SaveReader& in, ReadFn read)
{
    // The stream starts at the reader's position, so its own position at the end is the number of
    // bytes consumed: with the reader at 1000 and a final stream position of 40, the reader moves
    // to 1040.
    MemoryStreamBuf buffer(in.Data() + in.Position(), in.Remaining());
    std::istream stream(&buffer);
    auto result = read(stream);
    const std::streamoff used = stream ? static_cast<std::streamoff>(stream.tellg()) : -1;
    // Both a null or false result and a stream in a failed state fail the reader. The result is
    // returned even then, so a caller that gets a pointer still has to free it.
    if (!result || used < 0) {
        in.Fail();
    } else {
        in.Skip(static_cast<size_t>(used));
    }
    return result;
}

bool CheckNews(SaveReader& in)
{
    const uint32_t n = in.Count(kMaxNewsItems, 4);
    for (uint32_t i = 0; i < n && !in.Failed(); ++i) {
        // The item is only built to find where its record ends. It may be null after a failure,
        // which delete accepts.
        CNewsItem* item = ReadThroughStream(in, [](std::istream& s) { return LoadNewsItem(s); });
        delete item;
    }
    return !in.Failed();
}

bool CheckProcesses(SaveReader& in)
{
    // Group 1: the interview and activist processes; group 2: the place-interview processes.
    uint32_t n = in.Count(kMaxProcesses, 4);
    for (uint32_t i = 0; i < n && !in.Failed(); ++i) {
        const std::string name = in.Text(256);
        // The name decides the length of what follows: three numbers and two texts here, three
        // numbers alone for the activist process.
        if (name == "INTERVIEWPROCESS") {
            for (int k = 0; k < 3; ++k) in.U32();
            in.Text(kTextLength);
            in.Text(kTextLength);
        } else if (name == "ACTIVISTPROCESS") {
            for (int k = 0; k < 3; ++k) in.U32();
        } else {
            // Nothing tells how long an unknown process's data is: the rest cannot be found.
            in.Fail();
        }
    }
    n = in.Count(kMaxProcesses, 4);
    for (uint32_t i = 0; i < n && !in.Failed(); ++i) {
        // Only one kind may stand in the second group, and its data is always nine numbers, 36
        // bytes.
        if (in.Text(256) != "PLACEINTERVIEWPROCESS") in.Fail();
        for (int k = 0; k < 9; ++k) in.U32();
    }
    return !in.Failed();
}

// Reads one record: through its owner's handler when one is installed, else with the world's
// own check; keeps the bytes either way.
bool ReadOwnedRecord(SaveReader& in, SavedRecordOwner owner, SavedRecordBytes& out,
                     const std::function<bool(SaveReader&)>& check)
{
    // Noted before the read, since the record's length is known only once it has been read: a
    // record from 500 to 620 is kept as 120 bytes.
    const size_t start = in.Position();
    const SavedRecordHandler handler = HandlerOf(owner);
    if (handler.read) {
        // The handler's parsed data is only stored here. ApplyOwnedRecord passes it on in the
        // second pass, so a file that fails later does not reach the owner's apply step.
        out.handlerData = handler.read(in);
        if (!out.handlerData) in.Fail();
    } else {
        // The result can be ignored because the checks report trouble by failing the reader, which
        // is tested next for both branches.
        check(in);
    }
    if (in.Failed()) return false;
    out.present = true;
    out.bytes.assign(reinterpret_cast<const char*>(in.Data() + start), in.Position() - start);
    return true;
}

void WriteOwnedRecord(SaveWriter& out, SavedRecordOwner owner, const SavedRecordBytes* carried,
                      const std::function<void()>& writeEmpty)
{
    // An installed handler's live data comes first, then the bytes carried from the last load,
    // then an empty record. Something has to be written in each case, since the reader expects a
    // record at this place.
    const SavedRecordHandler handler = HandlerOf(owner);
    if (handler.write) handler.write(out);
    else if (carried && carried->present) out.Bytes(carried->bytes.data(), carried->bytes.size());
    else writeEmpty();
}

void ApplyOwnedRecord(SavedRecordOwner owner, SavedRecordBytes& record, SavedRecordBytes& carry)
{
    const SavedRecordHandler handler = HandlerOf(owner);
    // Without parsed data the handler cannot be used even if it is installed now, as when it was
    // installed between the two passes. The bytes are carried instead.
    if (handler.apply && record.handlerData) {
        handler.apply(record.handlerData);
        // The owner holds the data from here on. Old carried bytes would otherwise come back in a
        // save made after the handler is removed.
        carry = SavedRecordBytes();
    } else {
        // Also done for a record that the file did not have: its empty value replaces what an
        // earlier load left, so one campaign's bytes do not end up in another's save.
        carry = std::move(record);
        carry.handlerData.reset();
    }
}

// The campaign's extras: what the running campaign holds beyond the file's fixed records (the
// states' leans, exact side-block values, vote multipliers and issue shifts, the campaign's seed
// and its issue shake-up switch). They travel in the reserved text after the world record, which
// other readers skip, behind a tag that no empty text carries.
constexpr char kExtrasTag[] = "BALLOTRIX CAMPAIGN EXTRAS";
// Raise this when the layout in ExtrasText changes. ReadExtras refuses any other number, and the
// whole load fails with it.
constexpr uint32_t kExtrasVersion = 1;
// 64 MB, checked against the text's length before it is copied.
constexpr uint32_t kMaxExtrasBytes = 1u << 26;

// The order of the fields must stay the same as in ReadExtras, as nothing but the tag marks them.
std::string ExtrasText(const classWorld& world)
{
    std::ostringstream image(std::ios::binary);
    {
        SaveWriter out(image);
        // The size takes in the terminating zero, so 26 bytes are written, and ReadExtras compares
        // and skips the same 26.
        out.Bytes(kExtrasTag, sizeof kExtrasTag);
        out.U32(kExtrasVersion);
        out.U32(world.GetSetupValue(WorldSetupLayout::kSeed));
        out.U32(world.GetSetupValue(WorldSetupLayout::kRandomizeIssues));
        const int32_t states = world.GetStateCount();
        out.U32(static_cast<uint32_t>(states));
        for (int32_t s = 0; s < states; ++s) {
            const classState* state = world.GetClassState(s);
            // A missing state still gets its byte, so the position in the text remains the state's
            // index.
            out.U8(state ? 1 : 0);
            if (state) state->WriteSaveExtras(out);
        }
    }
    return image.str();
}

// False when the text carries the tag but not the extras whole; a text without the tag (another
// writer's) is no fault and leaves hasExtras clear.
bool ReadExtras(const std::string& text, SavedCampaign& s)
{
    // The length is tested first, so the comparison cannot run past a short text.
    if (text.size() < sizeof kExtrasTag || std::memcmp(text.data(), kExtrasTag, sizeof kExtrasTag) != 0) return true;
    SaveReader in(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    in.Skip(sizeof kExtrasTag);
    if (in.U32() != kExtrasVersion) return false;
    s.seed = in.U32();
    s.randomIssues = in.U32();
    const uint32_t states = in.Count(classWorld::kMaxStates, 1);
    // Entries start out empty and stay so for a state whose byte is 0. ApplySavedCampaign then
    // clears that state's issue shifts.
    s.stateExtras.resize(states);
    for (uint32_t i = 0; i < states && !in.Failed(); ++i) {
        if (in.U8() == 0) continue;
        classState::SaveExtras extras;
        if (!classState::ReadSaveExtras(in, extras)) return false;
        s.stateExtras[i] = std::move(extras);
    }
    // Bytes left over count as damage too, and the switch may only be 0 or 1.
    if (in.Failed() || !in.AtEnd() || s.randomIssues > 1) return false;
    // Set last, so the flag stands only for extras that were read to their end.
    s.hasExtras = true;
    return true;
}

// A byte has no sign, so every negative value becomes 255, and ByteState turns that back into -1.
// State 7 stays 7; the highest index that survives the round trip is 254. Sides are stored the
// same way.
uint8_t StateByte(int32_t state) { return static_cast<uint8_t>(state < 0 ? 255 : state); }
int32_t ByteState(uint8_t b) { return b == 255 ? -1 : b; }

// False when the file cannot be opened, measured or read whole, or is over the size limit. An
// empty file is read successfully as no bytes and is turned down later by ParseSaveGame.
bool ReadWholeFile(const char* path, std::vector<uint8_t>& out)
{
    FILE* f = bx_fopen(path, "rb");
    if (!f) return false;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    // The position at the end of the file is its size; -1 stands for a failed seek and is refused
    // by the range test below.
    const long size = ok ? std::ftell(f) : -1;
    ok = ok && size >= 0 && size <= kMaxSaveFileBytes && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        out.resize(static_cast<size_t>(size));
        // An empty vector may have no storage to read into, so the read is left out for size 0.
        ok = size == 0 || std::fread(out.data(), 1, out.size(), f) == out.size();
    }
    std::fclose(f);
    return ok;
}

}  // namespace

void SetSavedRecordHandler(SavedRecordOwner owner, SavedRecordHandler handler)
{
    // Count is the size of the table and would index one past its end.
    if (owner == SavedRecordOwner::Count) return;
    std::lock_guard<std::mutex> guard(g_hookLock);
    // A handler that cannot write is stored as no handler at all, which is also how one is
    // removed. If it could only read and apply, ApplyOwnedRecord would drop the carried bytes and
    // the next save would write the record empty.
    g_handlers[static_cast<int>(owner)] = handler.write ? std::move(handler) : SavedRecordHandler();
}

LoadedGameHooks GetLoadedGameHooks() { return LoadedHooks(); }

void SetLoadedGameHooks(LoadedGameHooks hooks)
{
    std::lock_guard<std::mutex> guard(g_hookLock);
    g_loadedHooks = std::move(hooks);
}

void ReseedGameGenerators(uint32_t seed)
{
    // Both generators start from the same seed, so the same seed gives the same draws from each.
    srand(seed);
    GlobalMersenneTwister().Seed(seed);
}

// Frees whatever the second pass did not take over. ApplySavedCampaign sets the scenario to null
// and clears the activist list when it takes them, while the map's reference is released here in
// either case.
SavedCampaign::~SavedCampaign()
{
    if (scenario) scenario->Release();
    if (map) map->Release();
    for (CPoliticalActivist* a : activists) delete a;
}

// ---- the ad definition block ----------------------------------------------------------------

void WriteAdDefinition(SaveWriter& out, const AdRecord& r)
{
    out.I32(r.subjectSide);
    out.I32(r.ownerSide);
    out.I32(r.type);
    // Starts as zeros and takes at most one character less than its size, so a long name is cut
    // and the field always ends in a zero.
    char issue[AdRecord::kIssueChars] = {};
    std::memcpy(issue, r.issue.data(), std::min(r.issue.size(), AdRecord::kIssueChars - 1));
    out.Bytes(issue, sizeof issue);
    out.I32(r.positive);
    out.I32(r.stateAsked);
}

// Reads the fields in the order they were written and does not judge them: ParseSaveGame checks
// the sides.
bool ReadAdDefinition(SaveReader& in, AdRecord& r)
{
    r.subjectSide = in.I32();
    r.ownerSide = in.I32();
    r.type = in.I32();
    char issue[AdRecord::kIssueChars];
    in.Bytes(issue, sizeof issue);
    // The file may fill the field to its last byte. Without this the assignment to the string
    // could read past the array.
    issue[sizeof issue - 1] = '\0';
    r.issue = issue;
    r.positive = in.I32();
    r.stateAsked = in.I32();
    return !in.Failed();
}

// ---- writing --------------------------------------------------------------------------------

bool classWorld::WriteSaveGame(std::ostream& stream)
{
    // The order and width of the writes are the file format: ParseSaveGame reads the same
    // sequence, and few values carry a mark of what they are. A field added or moved here has to
    // change there too, with a version that tells the two layouts apart.
    SaveWriter out(stream);
    classGame* game = GetGame();
    // Taken once because three sections write it or loop by it, and the per-state values at the
    // end have no count of their own.
    const int32_t stateCount = GetStateCount();
    out.Bytes(kSaveGameHeader, kSaveGameHeaderSize);
    out.U32(kSaveGameVersion);

    // World record.
    out.U32(m_mapMode);
    out.Text(m_gameId);
    out.Text(m_playerName);
    out.Text(m_gameName);
    out.Text(m_mapName);
    for (size_t offset : {WorldSetupLayout::kDifficulty, WorldSetupLayout::kCampaignLength, WorldSetupLayout::kGameSpeed,
                          WorldSetupLayout::kStartingFunds})
        out.U32(GetSetupValue(offset));
    out.U8(m_networkRole);
    // An action mode of -1 is cut to one byte and becomes 255.
    out.U8(static_cast<uint32_t>(m_actionMode));
    out.U8(m_activePlayer);
    out.U8(m_currentWeek);
    out.U8(m_lastWeek);
    out.F32(m_weekFraction);
    out.U16(m_totalElectoralVotes);
    out.U16(m_votingStates);
    out.U8(m_decidedStates);
    out.U16(m_undecidedElectoralVotes);
    out.U8(m_electionRunning);
    // The carry exists only after a first load, so its pointer may be null here and at the three
    // later records.
    WriteOwnedRecord(out, SavedRecordOwner::CandidateRegistry, m_saveCarry ? &m_saveCarry->registry : nullptr, [&] {
        // One zero count for each of the seven sections that CheckRegistry expects.
        for (int i = 0; i < 7; ++i) out.U32(0);
    });
    // The record has no flag for a missing scenario, so a default one is written in its place.
    CScenario defaultScenario;
    (m_scenario ? m_scenario : &defaultScenario)->Save(out);
    // All weeks are written, whatever the current one is, so this block has a fixed size.
    for (int32_t week = 0; week < kPollWeeks; ++week) {
        const PartyTriple p = GetPollHistory(week);
        for (int i = 0; i < 3; ++i) out.F32(p[i]);
    }
    for (int32_t side = 0; side < 2; ++side) {
        classPlayer* player = m_players[side];
        classPlayer empty;
        if (!player) empty.SetSide(side);
        (player ? player : &empty)->WriteSaveRecord(out, m_mapName, stateCount);
    }
    out.U32(static_cast<uint32_t>(stateCount));
    for (int32_t s = 0; s < stateCount; ++s) {
        // A state missing from the map is written with the blocks' plain start values: a state
        // made to stand in for it would draw its lean and extras from the game's generators, and
        // saving must leave the campaign's next draws as they were (the other machine of a match
        // does not save with this one).
        const classState* state = GetClassState(s);
        for (int32_t side = 0; side < 2; ++side) {
            if (state) state->WriteSaveSideBlock(out, side);
            else classState::WriteSaveSideBlock(out, classState::SideBlock{});
        }
    }
    // The count goes in front of the ads, so the linked list is walked into a vector first.
    std::vector<const classAd*> ads;
    for (const classAd* ad = GetFirstAd(); ad; ad = ad->GetNextAd()) ads.push_back(ad);
    out.U16(static_cast<uint32_t>(ads.size()));
    for (const classAd* ad : ads) {
        WriteAdDefinition(out, ad->GetRecord());
        out.U16(static_cast<uint32_t>(ad->GetId()));
        out.U8(static_cast<uint32_t>(ad->GetWeekPlaced()));
        out.U8(StateByte(ad->GetState()));
        out.U16(ad->GetWeeksRunning());
    }
    // A pointer cannot be saved, so the focused candidate is stored as a side, 0 or 1, with 2 for
    // none.
    uint8_t focused = 2;
    for (int32_t side = 0; side < 2 && m_focusedCandidate; ++side)
        if (m_players[side] && m_players[side]->GetCandidate() == m_focusedCandidate) focused = static_cast<uint8_t>(side);
    out.U8(focused);

    // After the world record.
    out.Text(ExtrasText(*this));
    out.U8(WasCheatUsed() ? 1 : 0);
    out.U32(static_cast<uint32_t>(stateCount));
    // A missing state is written as -1 to keep the values lined up with the state indices.
    for (int32_t s = 0; s < stateCount; ++s) out.I32(GetState(s) ? GetStateAllegiance(s) : -1);
    const int32_t issues = GetIssueCount();
    // Gaps in the index range are left out before the count is written, so the count equals the
    // number of records that follow.
    std::vector<CIssue*> issueList;
    for (int32_t i = 0; i < issues; ++i)
        if (CIssue* issue = GetIssueByIndex(i)) issueList.push_back(issue);
    out.U32(static_cast<uint32_t>(issueList.size()));
    for (CIssue* issue : issueList) {
        // The name goes before the record so that a load can find the matching issue before it
        // reads the data into it.
        out.Text(issue->GetName());
        issue->WriteToStream(out.Stream());
    }
    out.U32(static_cast<uint32_t>(m_forumSlots.size()));
    for (const ForumSlot& slot : m_forumSlots) {
        out.Text(slot.forumName);
        out.Text(slot.secondText);
        out.I32(slot.owner);
    }
    WriteOwnedRecord(out, SavedRecordOwner::InterviewWindow, m_saveCarry ? &m_saveCarry->interview : nullptr,
                     [&] { out.U32(0); });
    // Without a game object its values are written as zeros, since the places in the file are
    // fixed.
    out.I32(game ? game->GetGameState() : 0);
    out.U32(game ? game->GetWeekCounter() : 0);
    out.U32(static_cast<uint32_t>(m_operatives.size()));
    for (const OperativeRecord* r : m_operatives) {
        SavedOperative o;
        o.side = StateByte(r->side);
        o.startState = StateByte(r->startState);
        o.currentState = StateByte(r->currentState);
        o.neighbourFlag = r->neighbourFlag ? 1 : 0;
        WriteOperativeRecord(out, o);
    }
    const std::vector<CPoliticalActivist*>& hired = GetHiredActivists();
    out.U32(static_cast<uint32_t>(hired.size()));
    for (const CPoliticalActivist* activist : hired) {
        // Marks a filled entry. The reader also accepts 0, for an entry with nothing after it.
        out.U32(1);
        SavePoliticalActivist(out.Stream(), *activist);
    }
    WriteOwnedRecord(out, SavedRecordOwner::NewsArchive, m_saveCarry ? &m_saveCarry->news : nullptr,
                     [&] { out.U32(0); });
    out.I32(game ? game->GetNetworkMode() : 0);
    WriteOwnedRecord(out, SavedRecordOwner::SavedProcesses, m_saveCarry ? &m_saveCarry->processes : nullptr, [&] {
        out.U32(0);
        out.U32(0);
    });
    // The file order is population, wealth, demographics, while the setup offsets run 24, 28, 32
    // with demographics in the middle. The load has to cross them over in the same way.
    const uint32_t population = GetSetupValue(24), demographics = GetSetupValue(28), wealth = GetSetupValue(32);
    out.U32(population);
    out.U32(wealth);
    out.U32(demographics);
    if (population || wealth || demographics) {
        // Each value is present only when its flag is set: all three flags give two numbers and
        // three pairs, 32 bytes a state, and wealth alone gives 4. A missing state writes zeros to
        // keep the length regular.
        for (int32_t s = 0; s < stateCount; ++s) {
            CState* state = GetState(s);
            CStateInfo* info = state ? state->GetStateInfo() : nullptr;
            if (population) out.U32(state ? state->GetVotingPop() : 0);
            if (wealth) out.U32(state ? state->GetWealth() : 0);
            if (demographics)
                for (int32_t party = 0; party < 3; ++party) {
                    out.I32(info ? info->GetParty(party) : 0);
                    out.I32(info ? info->GetView(party) : 0);
                }
        }
    }
    return out.Good();
}

int32_t classWorld::SaveGame(const char* fileName)
{
    if (!fileName || !*fileName) return 0;
    // The whole save is built in memory before the target is opened, so a failure up to here
    // leaves an earlier save of that name as it was.
    std::ostringstream image(std::ios::binary);
    if (!WriteSaveGame(image)) {
        DebugMessage("Error creating savegame file. Aborting.");
        return 0;
    }
    const std::string bytes = image.str();
    // Opening for writing empties an existing file, so from this point the earlier save is gone.
    FILE* f = bx_fopen(fileName, "wb");
    if (!f) {
        DebugMessage("Error creating savegame file. Aborting.");
        return 0;
    }
    // A full disk shows at the write, the flush or the close: any of them fails the save, and the
    // half-written file goes so that nobody takes it for a save.
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The call stands before the test of ok in these lines so that it runs even after a failure.
    // The close in particular must not be skipped.
    ok = std::fflush(f) == 0 && ok;
    // Has to follow the flush: that hands the stream's buffer to the system, and this asks the
    // system to put it on the disk.
    ok = ::fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        DebugMessage("Failed to write the saved game %s (error %d).", fileName, errno);
        // Only a file of ours goes: a device or pipe named as the target is left alone.
        const DWORD attributes = GetFileAttributesA(fileName);
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & (FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY)))
            DeleteFileA(fileName);
        return 0;
    }
    return 1;
}

// ---- reading: first pass --------------------------------------------------------------------

std::unique_ptr<SavedCampaign> classWorld::ParseSaveGame(const uint8_t* data, size_t size) const
{
    // The method is const and collects everything in this object, so the running campaign is
    // untouched if the file is bad. Returning null on any failure frees what was read so far.
    auto saved = std::make_unique<SavedCampaign>();
    SaveReader in(data, size);
    // Each file has its own version: one that does not start with the header is an older save
    // without one (version 0), read from its first byte.
    if (size >= kSaveGameHeaderSize + 4 && std::memcmp(data, kSaveGameHeader, kSaveGameHeaderSize) == 0) {
        in.Skip(kSaveGameHeaderSize);
        saved->version = in.U32();
    }
    // Set before the first field, as the layout depends on it.
    in.SetVersion(saved->version);
    SavedCampaign& s = *saved;

    // Files of version 2 and below lack this field and keep the default of SavedCampaign.
    if (s.version > 2) s.mapMode = in.U32();
    s.gameId = in.Text(kTextLength);
    s.playerName = in.Text(kTextLength);
    s.gameName = in.Text(kTextLength);
    s.mapName = in.Text(kTextLength);
    s.difficulty = in.U32();
    s.campaignLength = in.U32();
    s.gameSpeed = in.U32();
    s.startingFunds = in.U32();
    s.networkRole = in.U8();
    s.actionMode = in.U8();
    s.activePlayer = in.U8();
    s.currentWeek = in.U8();
    s.lastWeek = in.U8();
    s.weekFraction = in.F32();
    s.totalElectoralVotes = in.U16();
    s.votingStates = in.U16();
    s.decidedStates = in.U8();
    s.undecidedElectoralVotes = in.U16();
    s.electionRunning = in.U8();
    if (in.Failed()) return nullptr;
    const std::string mapName = s.mapName;
    // The map's name comes early in the file and is given to the reader here, ahead of the records
    // that are read with it.
    in.SetMapName(mapName);
    if (!ReadOwnedRecord(in, SavedRecordOwner::CandidateRegistry, s.candidateRegistry,
                         [&](SaveReader& r) { return CheckRegistry(r, mapName); }))
        return nullptr;
    s.scenario = new CScenario;
    // Stored in the result before loading, so a failed load still releases it.
    s.scenario->AddRef();
    if (!s.scenario->Load(in)) return nullptr;
    for (PartyTriple& p : s.polls)
        for (int i = 0; i < 3; ++i) p[i] = in.F32();
    for (int32_t side = 0; side < 2; ++side) {
        s.players[side] = std::make_unique<classPlayer>(0);
        // The side stored in the record must match its place, so a file with the two players
        // swapped is refused.
        if (!s.players[side]->ReadSaveRecord(in, s.mapName) || s.players[side]->GetSide() != side) return nullptr;
    }
    // A state takes at least two blocks of 24 four-byte values, 192 bytes: a count of 50 needs
    // 9600 bytes left in the file.
    const uint32_t states = in.Count(kMaxStates, 2 * 24 * 4);
    s.sideBlocks.resize(states);
    for (auto& blocks : s.sideBlocks)
        for (auto& b : blocks) {
            b = classState::ReadSaveSideBlock(in);
            // Only types 0 to 9 are accepted.
            if (b.structureType < 0 || b.structureType > 9) in.Fail();
        }
    const uint16_t ads = in.U16();
    // Each ad is its definition plus 6 bytes for the id, week, state and weeks running, 126 in
    // all. Checked before the resize, so a count of 10 needs 1260 bytes still to come.
    if (in.Failed() || static_cast<size_t>(ads) * (kAdDefinitionBytes + 6) > in.Remaining()) return nullptr;
    s.ads.resize(ads);
    for (SavedCampaign::Ad& ad : s.ads) {
        ReadAdDefinition(in, ad.record);
        ad.id = in.U16();
        ad.week = in.U8();
        ad.state = in.U8();
        ad.weeksRunning = in.U16();
        // A state of 255 means none; otherwise it must be below the file's own state count. With
        // 50 states, 49 passes and 50 fails.
        if (ad.record.subjectSide < 0 || ad.record.subjectSide > 1 || ad.record.ownerSide < 0 ||
            ad.record.ownerSide > 1 || (ad.state != 255 && ad.state >= states))
            in.Fail();
    }
    // Any value is let through here, and ApplySavedCampaign takes 2 and above as nobody.
    s.focusedSide = in.U8();
    if (in.Failed()) return nullptr;

    // The reserved text read whole: the extras are bytes, zeros among them.
    std::string reserved;
    if (const uint32_t length = in.U32(); !in.Failed()) {
        if (length > kMaxExtrasBytes || length > in.Remaining()) in.Fail();
        else reserved.assign(reinterpret_cast<const char*>(data + in.Position()), length), in.Skip(length);
    }
    if (in.Failed()) return nullptr;
    if (!ReadExtras(reserved, s)) {
        DebugMessage("The saved game's campaign extras are damaged.");
        return nullptr;
    }
    s.cheatsUsed = in.U8();
    // The count need not equal the number of side blocks: each list is applied by its own length.
    const uint32_t allegiance = in.Count(kMaxStates, 4);
    s.allegiance.resize(allegiance);
    for (int32_t& v : s.allegiance) {
        v = in.I32();
        if (v < -1 || v > 2) in.Fail();
    }
    const uint32_t issues = in.Count(kMaxIssues, 4 + kIssueMinBytes);
    for (uint32_t i = 0; i < issues && !in.Failed(); ++i) {
        SavedCampaign::Issue issue;
        issue.name = in.Text(kTextLength);
        // The issue is read into a temporary to find its end, and the raw bytes are kept. The
        // second pass reads them again into the campaign's own issue, which this pass must not
        // change.
        const size_t start = in.Position();
        auto* check = new CIssue;
        check->AddRef();
        const bool ok = ReadThroughStream(in, [check](std::istream& st) { return check->ReadFromStream(st); });
        check->Release();
        // The reader has already failed, and the test after the forum slots turns that into a
        // refusal.
        if (!ok) break;
        issue.record.assign(reinterpret_cast<const char*>(data + start), in.Position() - start);
        s.issues.push_back(std::move(issue));
    }
    // Two empty texts of 4 bytes each and the owner make the smallest slot, 12 bytes.
    const uint32_t slots = in.Count(kMaxForumSlots, 12);
    for (uint32_t i = 0; i < slots && !in.Failed(); ++i) {
        ForumSlot slot;
        slot.forumName = in.Text(kTextLength);
        slot.secondText = in.Text(kTextLength);
        slot.owner = in.I32();
        s.forumSlots.push_back(std::move(slot));
    }
    if (in.Failed() || !ReadOwnedRecord(in, SavedRecordOwner::InterviewWindow, s.interview, CheckInterview))
        return nullptr;
    s.turnTick = in.U32();
    s.weekCounter = in.U32();
    const uint32_t operatives = in.Count(kMaxOperatives, 4);
    s.operatives.resize(operatives);
    for (SavedOperative& o : s.operatives) {
        ReadOperativeRecord(in, o);
        // Compared with the largest possible state count, not with the file's own as for the ads.
        auto badState = [](uint8_t st) { return st != 255 && st >= kMaxStates; };
        if ((o.side > 1 && o.side != 255) || o.neighbourFlag > 1 || badState(o.startState) || badState(o.currentState))
            in.Fail();
    }
    const uint32_t activists = in.Count(kMaxActivists, 4);
    for (uint32_t i = 0; i < activists && !in.Failed(); ++i) {
        if (in.U32() == 0) continue;   // an empty entry: nothing follows it
        CPoliticalActivist* a = ReadThroughStream(in, [](std::istream& st) { return LoadPoliticalActivist(st); });
        // Stored even if the reader failed over it, so that the destructor of SavedCampaign frees
        // it.
        if (a) s.activists.push_back(a);
    }
    if (in.Failed() || !ReadOwnedRecord(in, SavedRecordOwner::NewsArchive, s.news, CheckNews)) return nullptr;
    s.networkMode = in.U32();
    if (in.Failed()) return nullptr;
    // An older file may end here: no saved processes, and the set-up flags stay as they are.
    if (!in.AtEnd()) {
        if (!ReadOwnedRecord(in, SavedRecordOwner::SavedProcesses, s.processes, CheckProcesses)) return nullptr;
        if (!in.AtEnd()) {
            s.hasSetupFlags = true;
            s.randomPopulation = in.U32();
            s.randomWealth = in.U32();
            s.randomDemographics = in.U32();
            if (s.randomPopulation || s.randomWealth || s.randomDemographics) {
                // These values have no count of their own: the writer put out one set for each
                // state, the same number as the side blocks.
                s.stateValues.resize(s.sideBlocks.size());
                for (SavedCampaign::StateValues& v : s.stateValues) {
                    if (s.randomPopulation) v.votingPop = in.U32();
                    if (s.randomWealth) v.wealth = in.U32();
                    if (s.randomDemographics)
                        for (int32_t p = 0; p < 3; ++p) {
                            v.share[p] = in.U32();
                            v.second[p] = in.U32();
                        }
                }
            }
        }
    }
    // Whatever follows the last record is not part of a saved game.
    if (in.Failed() || !in.AtEnd()) return nullptr;

    // The map: the one the world holds when it is the file's, else the file's own.
    if (m_stateMap && s.mapName == m_mapName) {
        s.map = m_stateMap;
        // The result releases its map when it goes, so it needs its own reference to the one
        // shared with the world.
        s.map->AddRef();
    } else if (!s.mapName.empty() || !s.sideBlocks.empty()) {
        // Left until the file has passed all its checks, as nothing before this point needs the
        // map itself. A file with neither a map name nor states gets no map and is still accepted.
        s.map = LoadMap(s.mapName.c_str(), true);
        // When the named map cannot be loaded, the one the saved scenario names is tried.
        if (!s.map && s.scenario) s.map = LoadMap(s.scenario->map.c_str(), true);
        if (!s.map) {
            DebugMessage("The saved game's map %s cannot be loaded.", s.mapName.c_str());
            return nullptr;
        }
    }
    return saved;
}

// ---- reading: second pass -------------------------------------------------------------------

void classWorld::ApplySavedCampaign(SavedCampaign& s)
{
    // There is no way back from here: the running game is ended first and this method reports no
    // failure. Whatever could make a file unusable has to be found in ParseSaveGame.
    classGame* game = GetGame();
    EndCurrentGame();
    ResetCampaign();
    ClearActionObjects();
    if (game) game->SetRestored(true);
    // The running game has ended: the computer opponent's thread, the only other reader of the
    // world, is stopped, so the world is filled without its lock.
    if (s.map != m_stateMap) SetStateMap(s.map);
    // Made at the first load and reused by later ones, each of which replaces all four records.
    if (!m_saveCarry) m_saveCarry = std::make_shared<SavedCampaignCarry>();

    // World record.
    m_mapMode = s.mapMode;
    m_gameId = s.gameId;
    m_playerName = s.playerName;
    m_gameName = s.gameName;
    // Set before the players are installed below, because their home states are looked up by this
    // name.
    m_mapName = s.mapName;
    SetSetupValue(WorldSetupLayout::kDifficulty, ClampDifficulty(s.difficulty));
    SetSetupValue(WorldSetupLayout::kCampaignLength, s.campaignLength);
    SetSetupValue(WorldSetupLayout::kGameSpeed, s.gameSpeed);
    SetSetupValue(WorldSetupLayout::kStartingFunds, s.startingFunds);
    char* gameName = reinterpret_cast<char*>(m_worldSetup.data() + WorldSetupLayout::kGameName);
    // Clearing the whole field removes the tail of a longer earlier name, and the copy leaves at
    // least one zero at the end.
    std::memset(gameName, 0, WorldSetupLayout::kGameNameSize);
    std::memcpy(gameName, s.gameName.data(), std::min(s.gameName.size(), WorldSetupLayout::kGameNameSize - 1));
    m_networkRole = s.networkRole;
    // An action mode of -1 was stored as 255 and stays 255.
    m_actionMode = s.actionMode;
    m_activePlayer = s.activePlayer;
    m_currentWeek = s.currentWeek;
    m_lastWeek = s.lastWeek;
    m_weekFraction = s.weekFraction;
    m_totalElectoralVotes = s.totalElectoralVotes;
    m_votingStates = s.votingStates;
    m_decidedStates = s.decidedStates;
    m_undecidedElectoralVotes = s.undecidedElectoralVotes;
    m_electionRunning = s.electionRunning;
    ApplyOwnedRecord(SavedRecordOwner::CandidateRegistry, s.candidateRegistry, m_saveCarry->registry);
    // The old scenario's questions and endorsements are let go explicitly before its own reference
    // is.
    if (m_scenario) {
        m_scenario->ReleaseQuestionsAndResponses();
        m_scenario->ReleaseEndorsements();
        m_scenario->Release();
    }
    m_scenario = s.scenario;
    // The world owns it now; left set, it would be released a second time with the result.
    s.scenario = nullptr;
    for (int32_t week = 0; week < kPollWeeks; ++week) SetPollHistory(week, s.polls[week]);

    // One copy serves the whole load, so handlers changed meanwhile do not mix with it.
    const LoadedGameHooks hooks = LoadedHooks();
    for (int32_t side = 0; side < 2; ++side) {
        delete m_players[side];
        // Ownership passes from the result to the world, which deletes the old player just before.
        m_players[side] = s.players[side].release();
        classPlayer* player = m_players[side];
        // The side's candidate setup block follows the loaded player.
        CandidateSetupBlock block = ReadCandidateSetupBlock(m_worldSetup.data(), side);
        // Names are cut to one character less than the field, for the closing zero.
        block.playerName = player->GetName().substr(0, CandidateSetupBlock::kNameSize - 1);
        const classCandidate* c = player->GetCandidate();
        const classCandidate* mate = player->GetRunningMate();
        block.candidateName = c ? c->GetKey().substr(0, CandidateSetupBlock::kNameSize - 1) : std::string();
        block.runningMateName = mate ? mate->GetKey().substr(0, CandidateSetupBlock::kNameSize - 1) : std::string();
        // A side without a candidate gets -1 for the state, and likewise for a missing running
        // mate.
        block.homeState = c ? c->GetHomeState(m_mapName.c_str()) : -1;
        block.runningMateState = mate ? mate->GetHomeState(m_mapName.c_str()) : -1;
        block.setupValue = 0;
        block.party = c ? c->GetPoliticalParty() : 0;
        WriteCandidateSetupBlock(m_worldSetup.data(), side, block);
        if (hooks.candidateSetup) hooks.candidateSetup(side, m_worldSetup.data() + WorldSetupLayout::kCandidateBlock[side]);
    }
    for (size_t i = 0; i < s.sideBlocks.size(); ++i) {
        classState* state = GetClassState(static_cast<int32_t>(i));
        // The file may list more states than the map has; those are passed over.
        if (!state) continue;
        for (int32_t side = 0; side < 2; ++side) state->SetSideBlock(side, s.sideBlocks[i][side]);
    }
    if (s.hasExtras) {
        // The loaded campaign goes on from its own seed; its leans are the file's, not drawn anew.
        SetSetupValue(WorldSetupLayout::kSeed, s.seed);
        SetSetupValue(WorldSetupLayout::kRandomizeIssues, s.randomIssues);
        for (int32_t st = 0; st < GetStateCount(); ++st) {
            classState* state = GetClassState(st);
            if (!state) continue;
            const size_t i = static_cast<size_t>(st);
            if (i < s.stateExtras.size() && s.stateExtras[i]) state->ApplySaveExtras(*s.stateExtras[i]);
            else state->ClearIssueShifts();
        }
    }
    // Works out the next free id: surviving ads 3 and 9 give 10, where their count would give 2
    // and lead to a repeated id later. Without ads it stays 0.
    int32_t nextAdId = 0;
    CampaignActionObjects& actions = Actions();
    actions.ClearAds();
    for (size_t i = 0; i < s.ads.size(); ++i) {
        const SavedCampaign::Ad& saved = s.ads[i];
        auto* ad = new classAd;
        ad->GetRecord() = saved.record;
        ad->SetId(saved.id);
        ad->SetWeekPlaced(saved.week);
        // Turns the stored 255 back into -1, for an ad tied to no state.
        ad->SetState(ByteState(saved.state));
        ad->SetWeeksRunning(saved.weeksRunning);
        ad->AppendTo(&actions.adHead);
        ConsoleDebugMessage("Ad[%d]: ID=%d, WhoCreatedID=%d, curState=%d, timeInState=%d, Issue=%s", static_cast<int>(i),
                            ad->GetId(), saved.record.ownerSide, ad->GetState(), static_cast<int>(saved.weeksRunning),
                            saved.record.issue.c_str());
        // Ads are deleted during play, so the surviving identifiers may reach past their count.
        nextAdId = std::max(nextAdId, static_cast<int32_t>(saved.id) + 1);
    }
    if (game) game->SetNextAdId(nextAdId);
    // Needs the players installed above. A side of 2 or more, or a side without a player, leaves
    // no candidate in focus.
    m_focusedCandidate = s.focusedSide < 2 && m_players[s.focusedSide] ? m_players[s.focusedSide]->GetCandidate() : nullptr;

    // The rest of the file.
    SetCheatUsed(s.cheatsUsed == 1);
    if (hooks.ensureMapIcons) hooks.ensureMapIcons();
    // States that the map does not have keep 0 here, whatever the file says.
    m_allegiance.assign(s.allegiance.size(), 0);
    for (size_t i = 0; i < s.allegiance.size(); ++i)
        if (GetState(static_cast<int32_t>(i))) m_allegiance[i] = s.allegiance[i];
    if (m_stateMap) {
        // Issues and traits the running campaign added and the file does not hold end with it.
        auto inFile = [&s](CIssue* issue) {
            return std::any_of(s.issues.begin(), s.issues.end(),
                               [issue](const SavedCampaign::Issue& saved) { return saved.name == issue->GetName(); });
        };
        // Set when either list was rebuilt. Only then are the states' ranked issues thrown away.
        bool dropped = false;
        // Shared by issues and traits: collects the entries whose names the file holds and, if
        // that is fewer than the list has, empties the list and adds the kept ones again in their
        // order. With 12 entries and 10 in the file, the 10 are put back.
        auto keepListed = [&](int32_t count, auto at, auto releaseAll, auto add) {
            std::vector<CIssue*> kept;
            for (int32_t i = 0; i < count; ++i)
                if (CIssue* issue = at(i); issue && inFile(issue)) kept.push_back(issue);
            // The lists are only touched when something goes: a map may own its issues itself.
            if (kept.size() == static_cast<size_t>(count)) return;
            dropped = true;
            // Taken before the list lets go of them, or the kept issues could be freed before they
            // are added again. No release follows the add: the reference goes to the map.
            for (CIssue* issue : kept) issue->AddRef();
            releaseAll();
            for (CIssue* issue : kept) add(issue);
        };
        CStateMap* map = m_stateMap;
        keepListed(map->GetIssueCount(), [map](int32_t i) { return map->GetIssueAt(i); },
                   [map] { map->ReleaseIssues(); }, [map](CIssue* issue) { map->AddIssue(issue); });
        keepListed(map->GetTraitCount(), [map](int32_t i) { return map->GetTraitAt(i); },
                   [map] { map->ReleaseTraits(); }, [map](CIssue* issue) { map->AddTrait(issue); });
        // The states' ranked issues may name the ones that went.
        for (int32_t st = 0; dropped && st < GetStateCount(); ++st)
            if (classState* state = GetClassState(st))
                for (int32_t party = 0; party < 3; ++party) state->DiscardTopIssues(party);
    }
    for (const SavedCampaign::Issue& saved : s.issues) {
        // The bytes set aside in the first pass, which have been read through once without
        // failure.
        std::istringstream record(saved.record, std::ios::binary);
        CIssue* issue = FindIssue(saved.name.c_str());
        if (issue) {
            // Filled in place, so pointers to the issue held elsewhere stay good.
            issue->ReadFromStream(record);
            continue;
        }
        if (!m_stateMap) continue;
        issue = new CIssue;
        issue->AddRef();
        issue->ReadFromStream(record);
        // Only the record tells whether it is a trait, so it has to be read before a list is
        // chosen. The reference taken above goes with it.
        if (issue->IsTrait()) m_stateMap->AddTrait(issue);
        else m_stateMap->AddIssue(issue);
    }
    m_forumSlots = s.forumSlots;
    ApplyOwnedRecord(SavedRecordOwner::InterviewWindow, s.interview, m_saveCarry->interview);
    if (game) {
        game->SetGameState(static_cast<int32_t>(s.turnTick));
        game->SetWeekCounter(s.weekCounter);
    }
    // The world owns its operatives through plain pointers, so they are deleted before the list is
    // cleared.
    for (OperativeRecord* r : m_operatives) delete r;
    m_operatives.clear();
    for (const SavedOperative& o : s.operatives) {
        // The braces follow the order of OperativeRecord, with the start state ahead of the side.
        auto* r = new OperativeRecord{ByteState(o.startState), ByteState(o.side), ByteState(o.currentState), o.neighbourFlag};
        m_operatives.push_back(r);
    }
    actions.ClearActivists();
    for (CPoliticalActivist* a : s.activists) {
        actions.hired.push_back(a);
        // The working list holds the same pointers as the hired one, for those that need a drop,
        // have not been dropped and have an owner.
        if (a->NeedsDrop() && !a->IsDropped() && a->GetOwner() != -1) actions.working.push_back(a);
    }
    // The pointers belong to the hired list now; left here, they would be deleted with the result.
    s.activists.clear();
    ApplyOwnedRecord(SavedRecordOwner::NewsArchive, s.news, m_saveCarry->news);
    if (game) game->SetNetworkMode(static_cast<int32_t>(s.networkMode));
    ApplyOwnedRecord(SavedRecordOwner::SavedProcesses, s.processes, m_saveCarry->processes);
    // The states as the content gave them, unless the file shook them up itself.
    RestoreStatesAsRead();
    if (s.hasSetupFlags) {
        // Comes after the states were restored, which would otherwise undo the values set below.
        SetSetupValue(24, s.randomPopulation);
        SetSetupValue(32, s.randomWealth);
        SetSetupValue(28, s.randomDemographics);
        for (size_t i = 0; i < s.stateValues.size(); ++i) {
            CState* state = GetState(static_cast<int32_t>(i));
            if (!state) continue;
            const SavedCampaign::StateValues& v = s.stateValues[i];
            if (s.randomPopulation) {
                // The electoral votes follow from the shaken-up population, as when it was drawn.
                state->SetVotingPop(v.votingPop);
                // Computed from the population just set, so these two lines cannot change places.
                state->SetElecVotes(state->ComputeElecVotes());
            }
            if (s.randomWealth) state->SetWealth(v.wealth);
            if (s.randomDemographics)
                for (int32_t p = 0; p < 3; ++p) {
                    state->SetPartyShare(p, static_cast<int32_t>(v.share[p]));
                    state->SetViewShare(p, static_cast<int32_t>(v.second[p]));
                }
        }
        // Waits for the end of the loop, when the electoral votes of all states have their final
        // values.
        ComputeElectoralVoteStats();
    }
    BuildStructureDefinitions();
    // Replaces the active player taken from the file above: a loaded campaign goes on with side 0.
    m_activePlayer = 0;
    // Ambient music (a cosmetic draw); the music of the standing follows at the next week.
    if (game) game->PickAmbientMusic(true);
    // The vote storage is thrown away and made anew, now that the states and players are those of
    // the file.
    FreeStateVotes();
    AllocateStateVotes();
    // The votes are worked out again at their first read, as after any change: reading them now
    // would fill the players' value caches beyond what the file held.
    MarkVotesDirty();
    // Called last, so that the hook finds the campaign complete.
    if (hooks.loaded) hooks.loaded();
}

// Runs the two passes in turn. The running game is ended only in the second, which is reached only
// with a file that was read whole.
bool classWorld::LoadSaveGameBytes(const uint8_t* data, size_t size)
{
    std::unique_ptr<SavedCampaign> saved = ParseSaveGame(data, size);
    if (!saved) {
        DebugMessage("The saved game is damaged or not a saved game; the running game is kept.");
        return false;
    }
    ApplySavedCampaign(*saved);
    return true;
}

int32_t classWorld::LoadGame(const char* fileName)
{
    if (!fileName || !*fileName) return 0;
    std::vector<uint8_t> bytes;
    bool read = ReadWholeFile(fileName, bytes);
    // A name with a slash of either kind is taken as a path and not looked for anywhere else.
    if (!read && !std::strchr(fileName, '\\') && !std::strchr(fileName, '/')) {
        // A bare name is a save in the user's save folder.
        CBasicGameShell* shell = GetGameShell();
        const char* user = shell ? shell->GetUserDataFolder() : nullptr;
        std::string path;
        if (user && MakeSafeFileName(fileName, path, 1, (std::string(user) + "\\Saves").c_str(), ".BX3Save"))
            read = ReadWholeFile(path.c_str(), bytes);
    }
    if (!read) {
        DebugMessage("The saved game %s cannot be read.", fileName);
        return 0;
    }
    // A file that is readable but not a saved game also gives 0, with the campaign left as it was.
    return LoadSaveGameBytes(bytes.data(), bytes.size()) ? 1 : 0;
}
