// Fuzz target: the localized-message file "Norvask.xml" of any content.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "client/core/QPL_CLIENT.h"
#include "tests/support/TempDir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Removed when the run ends.
    static const bxtest::TempDir temp;
    // Static, so the folder is made once per process; each input then overwrites the same file,
    // and "wb" cuts off what a longer input left behind.
    static const std::string folder = temp.str();
    FILE* file = std::fopen((folder + "/Norvask.xml").c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    QPL_CLIENT client;
    // The key and the folder must be set before loading, which looks for the file there.
    client.AppData().RegistryKey = u"Software\\BxFuzz";
    // Widens byte by byte, which is right for ASCII paths.
    client.AppData().MessageFolder = std::u16string(folder.begin(), folder.end());
    client.LoadLocalizedMessages();
    std::vector<std::u16string> listing;
    client.ListLocalizedMessages(listing);
    std::u16string text;
    client.GetResponseMessageForCode(0, text);
    client.GetLocalizedMessage(u"CannotConnect", text, u"x");
    return 0;
}
