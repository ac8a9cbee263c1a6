// Time stamps and comparisons of SYSTEMTIME values.
#pragma once

#include "platform/win32/WinTypes.h"

#include <string>

// "YYYY-MM-DDThh-mm-ss-ms" for file names, else "YYYY-MM-DDThh:mm:ss:ms".
bool FormatTimeStamp(const SYSTEMTIME& t, std::string& out, int forFileName);
bool FormatLocalTimeStamp(std::string& out, int forFileName);
// The difference a - b of the first differing field (year .. milliseconds), or 0.
int CompareSystemTimes(const SYSTEMTIME& a, const SYSTEMTIME& b);
// Each field the absolute difference of that field alone (no borrowing).
void SystemTimeFieldDifference(const SYSTEMTIME& a, const SYSTEMTIME& b, SYSTEMTIME& out);
