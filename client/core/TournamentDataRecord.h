// The library's record of one tournament: read from a tournament element, filled from the
// caller's structure and converted into the exported forms.
#pragma once

#include <cstdint>
#include <string>

#include "client/api/Norvask.h"

class IXMLPropertyBucket;
namespace pug {
class xml_node;
}

struct TournamentDataRecord {
    static constexpr int32_t kDefaultServerPort = 6000;

    std::u16string TournamentName;
    std::u16string StartDate;            // the server's texts, not parsed
    std::u16string EndDate;
    std::u16string TournamentData;       // the caller's text, stored as given
    std::u16string NextTournamentDate;
    std::u16string ServerAddress;
    int32_t TournamentID = 0;
    int32_t TitleID = 0;
    int32_t CurrentGames = 0;
    int32_t TotalGames = 0;
    int32_t PlayersOnline = 0;
    int32_t PlayersWaiting = 0;
    int32_t GetMatchUpdateFrequency = 30;   // seconds
    int32_t TournamentStatus = 3;
    int32_t MaxWaitTime = 60;
    int32_t TitleTypeID = 0;
    int32_t ServerPort = 0;

    // Null gives "".
    void SetTournamentData(const char16_t* text);

    // One tournament element. TournamentID and TitleID (defaults given) only when not 0; the
    // four texts only when not empty; the counts, status, frequency and title type always
    // (absent: 0), MaxWaitTime always (absent: 60); the first "Server" below it gives
    // ServerAddress and ServerPort (absent: 6000, kept when not 0) unless its "Address" is
    // empty or "127.0.0.1".
    void Read(const IXMLPropertyBucket& bucket, pug::xml_node element, int32_t defaultTournamentID,
              int32_t defaultTitleID);
    void Read(pug::xml_node element, int32_t defaultTournamentID, int32_t defaultTitleID);
    // From the caller's structure, as far as its Size reaches: the five texts other than TournamentData only when not
    // empty, TournamentData as given, TournamentID and TitleID only when not 0, the other
    // numbers always. Null changes nothing.
    void FromStruct(const _QPL_TournamentDataExW* in);
    void ToEx(_QPL_TournamentDataExA* out) const;
    void ToEx(_QPL_TournamentDataExW* out) const;
};
