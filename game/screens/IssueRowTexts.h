// How the issue rows turn numbers into words and pictures: favour, importance and strength
// keys, the smiley of a rating bucket, the trend arrow, and the voter and candidate sentences.
// Shared by the state details rows and the main screen's selected-state rows.
#pragma once

#include <cstdint>
#include <string>

namespace IssueRows {

// "StronglyFavor" (p > 5), "Favor" (2..5), "Indifferent" (-2..1), "Oppose" (-5..-3),
// "StronglyOppose" (p < -5).
const char* FavorKey(int16_t position);
// "VeryImportant" (i > 7), "SomewhatImportant" (4..7), else "NotImportant".
const char* ImportanceKey(int16_t importance);
// The candidate's strength key by |value|: above 50 strongly, 16..50 moderately, below 16 not
// defined; the own form ("...Defined") or the other's ("...Female"/"...Male" by gender code).
const char* StrengthKey(int32_t value, bool own, int32_t genderCode);
// The smiley picture of a bucket 1..7; "" for any other bucket.
const char* SmileyImagePath(int32_t bucket);
// The trend arrow of a value (up above 0, down below 0, flat otherwise).
const char* TrendImagePath(float trend);

// "<You> <favour> <issue> <importance> (<product>)" for party -1, else
// "<party name> <Voters> <favour> <issue> <importance> (<product>)". Texts from the tables;
// the issue text and the party name are inserted as plain text.
std::string VoterToolTip(const std::string& issueText, int32_t product, int16_t position, int16_t importance,
                         int32_t party);
// "<You|YourOpponent> <favour> <issue> <strength>(<value>)".
std::string CandidateToolTip(const std::string& issueText, int32_t value, bool own, int32_t genderCode);

}  // namespace IssueRows
