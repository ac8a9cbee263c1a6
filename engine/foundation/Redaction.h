// Keeps secret values (passwords) out of log lines.
#pragma once

#include <string>

// The text logged in place of a secret value.
inline constexpr const char* kRedactedText = "********";

// True when an option or field name names a secret ("PASSWORD", and names added below),
// compared without regard to case; a leading '-' or '/' is ignored.
bool IsSecretName(const char* name);
// Adds a further secret name (process-wide).
void AddSecretName(const char* name);
// kRedactedText for a non-empty value, "" for a null or empty one.
std::string RedactSecretValue(const char* value);
// A command line with the value of every secret option replaced: "-PASSWORD hunter2" and
// "-password \"a b\"" become "-PASSWORD ********".
std::string RedactCommandLine(const char* text);
// "name=value" pairs separated by '&', ';', ',' or blanks (form and query texts): the value of
// every secret name is replaced.
std::string RedactKeyValueText(const char* text);
