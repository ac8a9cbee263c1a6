// The texts of the overlay's windows: localized look-ups with their built-in defaults, localized
// formats through the checked formatter, and the player texts of the connection list and the
// player data window.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "engine/foundation/TextFormatter.h"

class QPL_CLIENT;
class CQPL_PlayerData;

// The key's text in the client's language, else the default; without a client the bare default.
std::u16string OverlayText(QPL_CLIENT* client, const char16_t* key, const char16_t* defaultText);
// The localized format of the key filled with the arguments. A translation whose conversions do
// not fit the arguments falls back to the built-in format (logged once per key).
std::u16string OverlayFormat(QPL_CLIENT* client, const char16_t* key, const char16_t* builtinFormat,
                             std::initializer_list<FormatArg> args);

// "%.f" of a percentage (no decimals, as printf rounds).
std::u16string WholePercent(double value);
// The connection list's title of a player: "Name (games Games / pct% Won)" with the localized
// words; the percentage of won games, 0 without games.
std::u16string ConnectionRowTitle(const std::u16string& name, int32_t wins, int32_t losses,
                                  const std::u16string& gamesWord, const std::u16string& wonWord);
// The player data window's text for a record of the client's current game (the other players'
// records give their familiarity with this one). The caller holds the players lock.
std::u16string PlayerDataWindowText(QPL_CLIENT& client, const CQPL_PlayerData& record);

// The text hash of the player-list signature: h = (h * 32 + upper-case char) mod 33554393.
uint32_t WStringHash(const std::u16string& text);
