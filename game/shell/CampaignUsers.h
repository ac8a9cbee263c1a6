// The campaign users file (which portraits and candidates are still locked) seeded on first
// use, the ladder settings, the interface lock starters and the statistic description texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Opens "<user folder>\Campaign\CampaignUsers.Users" (writing the locked portraits and
// candidates when the file does not exist yet) and the ladder settings "Data\CampaignLadder.Ladder",
// and installs both for the campaign. False when the users file could not be seeded (its reads
// then give the callers' defaults).
bool LoadCampaignUsers(const std::string& userFolder);
// Uninstalls and deletes both files.
void CloseCampaignUsers();

// Attach an interface lock or unlock process to the shell's process manager (nothing without one).
void StartLockUIProcess();
void StartUnlockUIProcess();

// The description of statistic `number` of `name` ("StatDescriptionText", name + number, tags
// replaced), or the number itself when the table has no text; with the label "<label>: <text>".
// Copied into the buffer, cut to fit and always terminated (nothing for a null or empty buffer).
void GetStatDescriptionText(const char* name, uint32_t number, char* buffer, size_t size, bool withLabel);
// The same text without the number fallback.
std::string GetStatDescriptionString(const char* name, uint32_t number, bool withLabel);
