// One crash report as the library keeps it: the texts LogError sends and the report's archive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ExceptionDataRecord {
    uint32_t BuildNumber = 0;                 // 0: the application's build number is sent
    std::u16string ExceptionMessage, ExceptionType, Misc, ModuleName, OS, SubExceptionMessage, SubExceptionType;
    std::u16string UserEmail;                 // empty: the account's e-mail address is sent
    std::u16string UserMessage;               // also the uploaded file's description
    std::u16string Version;                   // empty: the application's version is sent
    std::u16string FileName;                  // the uploaded file's name
    std::u16string CreateDate;                // the uploaded file's creation date
    std::vector<unsigned char> ReportData;    // the crash archive, owned by the record
};
