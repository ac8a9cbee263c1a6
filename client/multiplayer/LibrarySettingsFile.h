// The library's own settings file ("Norvask.ini" in the application folder): opened by the
// client core once the application folder is known, read by the engine's proxy roles.
#pragma once

#include <string>

// Opens folder/"Norvask.ini" as the library's settings file when the file exists; true when
// one is open afterwards. A file once opened stays for the process (the engine's threads may
// hold it); opening another folder's file makes that one current.
bool OpenLibrarySettingsFile(const std::u16string& folder);
