// The overlay windows' texts: localized look-ups and formats, the connection list's titles and
// the player data window's text.
#include "client/multiplayer/OverlayTexts.h"

#include <cstdio>
#include <mutex>
#include <set>

#include "client/core/QPL_CLIENT.h"
#include "engine/foundation/StringUtils.h"
#include "engine/foundation/DebugLog.h"

namespace {

// Builds the strings shown in the overlay's windows. OverlayText looks up one localized text with
// a default, and OverlayFormat builds on it, going back to the built-in format when a translation
// does not fit its arguments. The row title and the player data text are put together from these
// pieces, with percentages rounded by WholePercent and divisions by zero games avoided. The set of
// already logged keys is the only state kept between calls, and it has its own lock.
std::u16string Number(long long value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// A translation whose format is refused is named once in the log, not at every refresh.
void LogRefusedOnce(const char16_t* key)
{
    // Both statics are shared by all callers and live as long as the program, so a key is logged
    // once per run, whichever thread meets it first.
    static std::mutex lock;
    static std::set<std::u16string> logged;
    std::lock_guard<std::mutex> hold(lock);
    // insert reports true in second only when the key was not yet in the set.
    if (logged.insert(key).second)
        TimeStampedDebugMessage("QPL: the localized text of %s does not fit its arguments; the built-in text is used",
                                ToUtf8(key).c_str());
}

} // namespace

std::u16string OverlayText(QPL_CLIENT* client, const char16_t* key, const char16_t* defaultText)
{
    // A null default is accepted here and gives an empty string, because building a u16string from
    // a null pointer is undefined.
    if (!client)
        return defaultText ? std::u16string(defaultText) : std::u16string();
    std::u16string text;
    client->GetLocalizedMessage(key, text, defaultText);
    return text;
}

std::u16string OverlayFormat(QPL_CLIENT* client, const char16_t* key, const char16_t* builtinFormat,
                             std::initializer_list<FormatArg> args)
{
    const std::u16string format = OverlayText(client, key, builtinFormat);
    std::u16string out;
    if (TextFormatter::Format(format, args, out))
        return out;
    LogRefusedOnce(key);
    // The refused attempt may have left part of its output, which must not precede the built-in
    // text.
    out.clear();
    // The result is not checked, so each built-in format has to match the arguments its caller
    // passes.
    TextFormatter::Format(builtinFormat, args, out);
    return out;
}

std::u16string WholePercent(double value)
{
    char text[64];
    // snprintf cuts what does not fit and still terminates the text, so the length taken below
    // stays inside the buffer. 66.67 becomes "67".
    std::snprintf(text, sizeof(text), "%.f", value);
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

std::u16string ConnectionRowTitle(const std::u16string& name, int32_t wins, int32_t losses,
                                  const std::u16string& gamesWord, const std::u16string& wonWord)
{
    // Widened before adding, so that two large int32_t counts cannot overflow.
    const long long games = static_cast<long long>(wins) + losses;
    // Without games the division would be 0 / 0, hence the fixed 0. With 3 wins and 1 loss the
    // title of Ann reads "Ann (4 Games / 75% Won)" for the words "Games" and "Won".
    const double percent = games == 0 ? 0.0 : 100.0 * wins / static_cast<double>(games);
    std::u16string title = name;
    title += u" (";
    title += Number(games);
    title += u' ';
    title += gamesWord;
    title += u" / ";
    title += WholePercent(percent);
    title += u"% ";
    title += wonWord;
    title += u')';
    return title;
}

std::u16string PlayerDataWindowText(QPL_CLIENT& client, const CQPL_PlayerData& record)
{
    QPL_CLIENT* c = &client;
    const std::u16string title = OverlayText(c, u"PlayerDataWindow_Title", u"Player Information For");
    const std::u16string playedTitle = OverlayText(c, u"PlayerDataWindow_GamesPlayedTitle", u"Games Played");
    const std::u16string started = OverlayText(c, u"PlayerDataWindow_Started", u"Games Started");
    const std::u16string completed = OverlayText(c, u"PlayerDataWindow_Completed", u"Games Completed");
    const std::u16string familiarityTitle =
        OverlayText(c, u"PlayerDataWindow_FamiliarityTitle", u"Familiarity With Other Players In Game:");
    const std::u16string won = OverlayText(c, u"PlayerDataWindow_Won", u"Games Won");
    // Games played are wins plus losses, a separate figure from GamesStarted; the won percentage
    // uses this sum and the completed percentage uses GamesStarted.
    const long long games = static_cast<long long>(record.TotalWins) + record.TotalLosses;

    std::u16string text;
    text += title + u'\n';
    text += record.PlayerName + u'\n';
    text += u'\n';
    text += playedTitle + u'\n';
    text += Number(games) + u' ' + started + u'\n';
    // Each percentage has its own zero check, because either divisor can be 0 without the other.
    // With 7 of 9 started games completed the line begins with "78%".
    if (record.GamesStarted == 0)
        text += u"0% " + completed + u'\n';
    else
        text += WholePercent(100.0 * record.GamesCompleted / record.GamesStarted) + u"% " + completed + u'\n';
    if (games == 0)
        text += u"0% " + won + u'\n';
    else
        text += WholePercent(100.0 * record.TotalWins / static_cast<double>(games)) + u" % " + won + u'\n';
    text += u'\n';
    text += familiarityTitle + u'\n';
    for (const PlayerFamiliarity& entry : record.GetFamiliarity()) {
        long long value = entry.FamiliarityPercentage;
        const PlayerFamiliarity* back = client.FindGamePlayer(entry.PlayerID).FindFamiliarity(record.PlayerID);
        // When the other player also has an entry for this one, the two views are averaged with
        // integer division: 40 and 61 give 101 / 2 = 50. Without such an entry the value stays
        // one-sided.
        if (back)
            value = (static_cast<long long>(entry.FamiliarityPercentage) + back->FamiliarityPercentage) / 2;
        text += entry.PlayerName + u": " + Number(value) + u"%\n";
    }
    text += u'\n';
    // The notes heading appears only when there are notes; the blank line before it is written
    // either way.
    if (record.GetNoteCount() > 0) {
        text += OverlayFormat(c, u"PlayerDataWindow_NotesTitle", u"My Notes About %s:", {record.PlayerName});
        text += u'\n';
        for (const PlayerNote& note : record.GetNotes())
            text += u"+ " + note.Text + u'\n';
    }
    return text;
}

uint32_t WStringHash(const std::u16string& text)
{
    uint64_t h = 0;
    for (char16_t c : text) {
        // Only a to z are folded, so the result does not depend on the locale and other letters
        // stay case-sensitive.
        const char16_t upper = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
        // Reducing at each step keeps h below the modulus, far from overflowing 64 bits. "ab" and
        // "AB" both give 65 * 32 + 66 = 2146, and an empty text gives 0.
        h = (h * 32 + upper) % 33554393u;
    }
    return static_cast<uint32_t>(h);
}
