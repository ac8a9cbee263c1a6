// Achievement exports: posting a player's achievements (optionally shown in the overlay) and
// reading a player's or the whole title's achievements as structures of every form or as text.
// Every call reads into a list of its own, so calls on several threads share nothing but the
// client; only the returned copies are visible.
#include "client/api/Norvask.h"

#include <mutex>
#include <string>
#include <vector>

#include "client/core/AchievementRecord.h"
#include "client/core/ExportConventions.h"
#include "client/api/RecordListResult.h"
#include "client/core/CQPL_PlayerData.h"
#include "client/core/QPL_CLIENT.h"
#include "client/multiplayer/OverlayStatusWindows.h"

namespace {

// ---------------------------------------------------------------- the caller's structures

// Every field of an extended structure is read whatever its Size says: the layout has had no
// later fields, and a Size left at 0 or too small would otherwise drop the caller's values.
void ReadInto(AchievementRecord& record, const _QPL_AchievementExW& in)
{
    // A shallow copy: Size can be corrected without writing to the caller's structure, while the
    // texts are still the caller's own.
    _QPL_AchievementExW whole = in;
    whole.Size = sizeof whole;
    record.FromStruct(&whole);
}
void ReadInto(AchievementRecord& record, const _QPL_AchievementW& in) { record.FromStruct(&in); }
// Brings a narrow structure to the wide extended form and reads that. The release comes last,
// because the record's setters take their texts from the temporary structure.
template <class In>
void ReadThroughExW(AchievementRecord& record, const In& in, const StructDesc& from)
{
    _QPL_AchievementExW wide{};
    InputToExW(from, &in, kAchievementExW, &wide);
    ReadInto(record, wide);
    ReleaseInputCopy(kAchievementExW, &wide);
}
void ReadInto(AchievementRecord& record, const _QPL_AchievementA& in) { ReadThroughExW(record, in, kAchievementA); }
void ReadInto(AchievementRecord& record, const _QPL_AchievementExA& in)
{
    // Size is corrected before the conversion here, so that a Size the caller left too small
    // cannot make the conversion drop fields.
    _QPL_AchievementExA whole = in;
    whole.Size = sizeof whole;
    ReadThroughExW(record, whole, kAchievementExA);
}

// The records to post: entries with AchievementID 0 are left out, TournamentID 0 becomes the
// tournament the user joined last (0 when none). A count larger than the array cannot be told
// from here: the caller's count is trusted.
template <class S>
std::vector<AchievementRecord> PostList(const S* achievements, uint32_t count, int32_t defaultTournamentID)
{
    std::vector<AchievementRecord> list;
    // A null array gives an empty list, which Post answers with 0 just as it does a list whose
    // entries were all left out.
    if (!achievements)
        return list;
    for (uint32_t i = 0; i < count; ++i) {
        AchievementRecord record(static_cast<int32_t>(achievements[i].AchievementID));
        ReadInto(record, achievements[i]);
        // With tournament 12 joined, an entry with TournamentID 0 is posted for 12, while an entry
        // that says 30 keeps 30.
        if (record.TournamentID == 0)
            record.TournamentID = defaultTournamentID;
        // The check uses the record after it has been read. IDs 4, 0, 9 give a list of 4 and 9 in
        // that order.
        if (record.AchievementID != 0)
            list.push_back(std::move(record));
    }
    return list;
}

// Shared by all posting exports. The answer is 1 only when at least one entry was left to post and
// the client reported success with 0; value matters only when show is set.
template <class S>
int32_t Post(const S* achievements, uint32_t count, bool show, int32_t value)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    const std::vector<AchievementRecord> list =
        PostList(achievements, count, client->GetCurrentTournament().TournamentID);
    // An empty list ends here, before the client is asked to send anything.
    if (list.empty() || client->PostPlayerAchievements(list) != 0)
        return 0;
    // The overlay comes after a successful post and gets the filtered list, so entries without an
    // ID are not shown and a failed post shows nothing.
    if (show)
        ShowPostedAchievements(list, value);
    return 1;
}

// ---------------------------------------------------------------- structures handed out

void Fill(const AchievementRecord& r, _QPL_AchievementExA& out) { recordlist::FillExtended(r, out); }
// The extended forms are filled straight from the record; the two plain overloads below go through
// _QPL_AchievementExW and the descriptor of their own form.
void Fill(const AchievementRecord& r, _QPL_AchievementExW& out) { recordlist::FillExtended(r, out); }
void Fill(const AchievementRecord& r, _QPL_AchievementA& out)
{
    recordlist::FillPlain<AchievementRecord, _QPL_AchievementExW>(r, out, kAchievementExW, kAchievementA);
}
void Fill(const AchievementRecord& r, _QPL_AchievementW& out)
{
    recordlist::FillPlain<AchievementRecord, _QPL_AchievementExW>(r, out, kAchievementExW, kAchievementW);
}

// Ties each structure type to its descriptor at compile time, so FetchList cannot pair the wrong
// two. The general template has no body: a new structure type needs its own specialization, or the
// build fails.
template <class S>
const StructDesc& DescOf();
template <>
const StructDesc& DescOf<_QPL_AchievementA>() { return kAchievementA; }
template <>
const StructDesc& DescOf<_QPL_AchievementW>() { return kAchievementW; }
template <>
const StructDesc& DescOf<_QPL_AchievementExA>() { return kAchievementExA; }
template <>
const StructDesc& DescOf<_QPL_AchievementExW>() { return kAchievementExW; }

// fetch(client, list) is the member that reads the reply into the list.
template <class S, class Fetch>
int32_t FetchList(S** array, uint32_t* count, Fetch fetch)
{
    // Both pointers are required. They are cleared right after this check, so a missing client or
    // a failed fetch leaves the caller with null and 0 rather than old values.
    if (!array || !count)
        return 0;
    *array = nullptr;
    *count = 0;
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    std::vector<AchievementRecord> list;
    // The client's members answer 0 for success, the opposite of the exports, which answer 1.
    if (fetch(*client, list) != 0)
        return 0;
    // Fill is a set of overloads and cannot be passed by name; the lambda's S& picks the right
    // one.
    return recordlist::HandOut(list, DescOf<S>(), array, count,
                               [](const AchievementRecord& r, S& out) { Fill(r, out); });
}

// The player ID is captured in the lambda, so FetchList needs to know nothing about which request
// it runs.
template <class S>
int32_t ByID(S** array, uint32_t* count, uint32_t playerID)
{
    return FetchList(array, count, [playerID](QPL_CLIENT& client, std::vector<AchievementRecord>& list) {
        return client.GetPlayerAchievements(list, playerID);
    });
}

template <class S>
int32_t All(S** array, uint32_t* count)
{
    return FetchList(array, count,
                     [](QPL_CLIENT& client, std::vector<AchievementRecord>& list) { return client.GetAllAchievements(list); });
}

// Accepts null for either pointer, because ByName can fail before anyone has checked them.
template <class S>
int32_t ClearAndFail(S** array, uint32_t* count)
{
    if (array)
        *array = nullptr;
    if (count)
        *count = 0;
    return 0;
}

// The player of the current game by that name (a character of the account joins the game when
// no player has it); nobody answers 0 with the outputs cleared.
template <class S, class Ch>
int32_t ByName(S** array, uint32_t* count, const Ch* name)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return ClearAndFail(array, count);
    // TextArg takes the narrow or the wide name, so the search below works on UTF-16 in both
    // cases.
    const std::u16string wanted = TextArg(name);
    int32_t playerID = 0;
    {
        // The lookup returns a reference to a player the client keeps, so the lock is held until
        // the ID has been copied out. It is released before ByID sends its request, so other
        // threads are not kept from the players meanwhile.
        std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
        const CQPL_PlayerData& player = client->FindGamePlayerByName(wanted);
        // A player without identity is the lookup's way of saying that nobody matched.
        if (!player.HasIdentity())
            return ClearAndFail(array, count);
        playerID = player.PlayerID;
    }
    return ByID(array, count, static_cast<uint32_t>(playerID));
}

// The text pointer is required and length is optional. Both are cleared before the client is
// asked, so a failure leaves null and 0. The reply is fetched as UTF-16 and TextResult turns it
// into a block of the caller's character type.
template <class Ch, class Fetch>
int32_t AsXML(Ch** text, int32_t* length, Fetch fetch)
{
    if (!text)
        return 0;
    *text = nullptr;
    if (length)
        *length = 0;
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    std::u16string xml;
    if (fetch(*client, xml) != 0)
        return 0;
    return TextResult(xml, text, length);
}

} // namespace

// The posting exports without a dialog pass show as false, which makes the 0 after it meaningless.
QPL_API int32_t QPLPostAchievementsA(const _QPL_AchievementA* achievements, uint32_t count)
{
    return Post(achievements, count, false, 0);
}
QPL_API int32_t QPLPostAchievementsW(const _QPL_AchievementW* achievements, uint32_t count)
{
    return Post(achievements, count, false, 0);
}
QPL_API int32_t QPLPostAchievementsExA(const _QPL_AchievementExA* achievements, uint32_t count)
{
    return Post(achievements, count, false, 0);
}
QPL_API int32_t QPLPostAchievementsExW(const _QPL_AchievementExW* achievements, uint32_t count)
{
    return Post(achievements, count, false, 0);
}
// The same path as the plain post; value is handed on to the overlay once the post has succeeded.
QPL_API int32_t QPLPostAchievementsDialogA(const _QPL_AchievementA* achievements, uint32_t count, int32_t value)
{
    return Post(achievements, count, true, value);
}
QPL_API int32_t QPLPostAchievementsDialogW(const _QPL_AchievementW* achievements, uint32_t count, int32_t value)
{
    return Post(achievements, count, true, value);
}
QPL_API int32_t QPLPostAchievementsDialogExA(const _QPL_AchievementExA* achievements, uint32_t count, int32_t value)
{
    return Post(achievements, count, true, value);
}

// The four forms differ only in the array type, from which ByID picks the descriptor and the Fill
// overload.
QPL_API int32_t QPLGetPlayerAchievementsByIDA(_QPL_AchievementA** array, uint32_t* count, uint32_t playerID)
{
    return ByID(array, count, playerID);
}
QPL_API int32_t QPLGetPlayerAchievementsByIDW(_QPL_AchievementW** array, uint32_t* count, uint32_t playerID)
{
    return ByID(array, count, playerID);
}
QPL_API int32_t QPLGetPlayerAchievementsByIDExA(_QPL_AchievementExA** array, uint32_t* count, uint32_t playerID)
{
    return ByID(array, count, playerID);
}
QPL_API int32_t QPLGetPlayerAchievementsByIDExW(_QPL_AchievementExW** array, uint32_t* count, uint32_t playerID)
{
    return ByID(array, count, playerID);
}

// An unknown name gives 0 with the outputs cleared; a known one continues exactly as the ByID
// exports do.
QPL_API int32_t QPLGetPlayerAchievementsA(_QPL_AchievementA** array, uint32_t* count, const char* name)
{
    return ByName(array, count, name);
}
QPL_API int32_t QPLGetPlayerAchievementsW(_QPL_AchievementW** array, uint32_t* count, const char16_t* name)
{
    return ByName(array, count, name);
}
QPL_API int32_t QPLGetPlayerAchievementsExA(_QPL_AchievementExA** array, uint32_t* count, const char* name)
{
    return ByName(array, count, name);
}
QPL_API int32_t QPLGetPlayerAchievementsExW(_QPL_AchievementExW** array, uint32_t* count, const char16_t* name)
{
    return ByName(array, count, name);
}

// No player is involved here, so these forms work without a game player being looked up first.
QPL_API int32_t QPLGetAllAchievementsA(_QPL_AchievementA** array, uint32_t* count) { return All(array, count); }
QPL_API int32_t QPLGetAllAchievementsW(_QPL_AchievementW** array, uint32_t* count) { return All(array, count); }
QPL_API int32_t QPLGetAllAchievementsExA(_QPL_AchievementExA** array, uint32_t* count) { return All(array, count); }
QPL_API int32_t QPLGetAllAchievementsExW(_QPL_AchievementExW** array, uint32_t* count) { return All(array, count); }

// The lambda always collects UTF-16; the type of text alone decides whether the caller gets narrow
// or wide characters.
QPL_API int32_t QPLGetPlayerAchievementsAsXMLA(uint32_t playerID, char** text, int32_t* length)
{
    return AsXML(text, length,
                 [playerID](QPL_CLIENT& c, std::u16string& xml) { return c.GetPlayerAchievementsAsXML(xml, playerID); });
}
QPL_API int32_t QPLGetPlayerAchievementsAsXMLW(uint32_t playerID, char16_t** text, int32_t* length)
{
    return AsXML(text, length,
                 [playerID](QPL_CLIENT& c, std::u16string& xml) { return c.GetPlayerAchievementsAsXML(xml, playerID); });
}
QPL_API int32_t QPLGetAllAchievementsAsXMLA(char** text, int32_t* length)
{
    return AsXML(text, length, [](QPL_CLIENT& c, std::u16string& xml) { return c.GetAllAchievementsAsXML(xml); });
}
QPL_API int32_t QPLGetAllAchievementsAsXMLW(char16_t** text, int32_t* length)
{
    return AsXML(text, length, [](QPL_CLIENT& c, std::u16string& xml) { return c.GetAllAchievementsAsXML(xml); });
}
