// The client library's log file stream: while it is open, every line the debug log echoes to
// its console goes into this file.
#pragma once

// Stores the path (empty for null); for a non-empty path opens the file (appending, so lines
// the debug log itself writes there stay) and attaches the console echo to it. 1 when the file
// is open afterwards, else 0. A stream already open is closed first.
int OpenLogFileStream(const char16_t* path);
// Detaches the console echo and closes the file (done at unload as well).
void CloseLogFileStream();
// The path of the last OpenLogFileStream (UTF-16).
const char16_t* GetLogFileStreamPath();
