// The registry store: values by type, A and W forms, case-blind keys, persistence across
// processes and concurrent writers.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "ProbeProcess.h"
#include "platform/win32/RegistryStore.h"
#include "platform/win32/Windows.h"
#include "tests/support/TempDir.h"

namespace {

// The cases of this program may run at the same time (one process each, one hive file):
// every case works below a key of its own.
class Registry : public ::testing::Test {
protected:
    // The running case's name ends the path, for example Software\BxProbe\MissingKeysAndValues, so
    // two cases never touch the same key. A case that uses a fixed path instead would lose that
    // separation and its cleanup.
    std::string own = std::string("Software\\BxProbe\\") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::string gameKey = own + "\\Velmora\\TalmoretNet\\Ballotrix12";

    // Runs even after a failed ASSERT, which only leaves the test body. The cases choose between
    // the two roots, so both are cleared, and the results are ignored because the key is usually
    // absent from at least one of them.
    void TearDown() override
    {
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, own.c_str());
        RegDeleteTreeA(HKEY_CURRENT_USER, own.c_str());
    }
};

TEST_F(Registry, StringsAndDwordsRoundTrip)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, gameKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_WRITE | KEY_WOW64_32KEY, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    // Also proves the case starts clean: a key left over from an earlier run would be reported as
    // opened, not created.
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    const char* path = "/opt/ballotrix";
    // The length counts the terminator: 14 characters plus 1 gives 15 bytes, and the queries below
    // expect 15 back.
    EXPECT_EQ(RegSetValueExA(key, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(path), std::strlen(path) + 1), ERROR_SUCCESS);
    DWORD flag = 1;
    EXPECT_EQ(RegSetValueExA(key, "VideoDriverTooOld", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&flag), 4), ERROR_SUCCESS);
    RegCloseKey(key);

    // Opened again through another spelling of the key.
    std::string otherSpelling = own + "\\velmora\\TALMORETNET\\ballotrix12";
    // Mixes the case of the leading part as well, so Software\BxProbe turns into sOftware\BxPrObe.
    // No component is then spelled as it was at creation.
    for (char& c : otherSpelling) c = static_cast<char>(c == 'S' ? 's' : c == 'o' ? 'O' : c);
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, otherSpelling.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    char text[64];
    // The size is an in-out argument: buffer capacity going in, bytes stored coming out. It has to
    // be set again before the next query.
    DWORD size = sizeof text, type = 0;
    EXPECT_EQ(RegQueryValueExA(key, "path", nullptr, &type, reinterpret_cast<BYTE*>(text), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(size, std::strlen(path) + 1);
    EXPECT_STREQ(text, path);
    DWORD value = 0;
    // The string query left 15 here, which would overstate the 4 bytes that value can hold.
    size = sizeof value;
    EXPECT_EQ(RegQueryValueExA(key, "VideoDriverTooOld", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(value, 1u);
    // Size queries and small buffers.
    size = 0;
    // A null data pointer turns the call into a size query, so it succeeds although the capacity
    // passed is 0.
    EXPECT_EQ(RegQueryValueExA(key, "Path", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, std::strlen(path) + 1);
    size = 4;
    // Four bytes cannot hold 15, and the call still reports the full 15 so that a caller can
    // allocate and try again.
    EXPECT_EQ(RegQueryValueExA(key, "Path", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, std::strlen(path) + 1);
    EXPECT_EQ(RegQueryValueExA(key, "Language", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    // A key opened for reading cannot be written.
    EXPECT_EQ(RegSetValueExA(key, "Language", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2), ERROR_ACCESS_DENIED);
    RegCloseKey(key);
    // The variable still holds the old handle value; the store has to recognise it as closed.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, MissingKeysAndValues)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, (own + "\\Nothing").c_str(), 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    // A failed open must not leave something in the output that looks like a usable handle.
    EXPECT_EQ(key, nullptr);
    // This number never came from a create or open call, so it has to be rejected as a handle, not
    // followed as a pointer.
    EXPECT_EQ(RegQueryValueExA(reinterpret_cast<HKEY>(0x1234), "x", nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, WideAndNarrowFormsShareValues)
{
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, Utf8ToUtf16((own + "\\Wide").c_str()).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    // Sizes are in bytes for the W form too: six letters and the terminator are 7 units, so sizeof
    // gives 14.
    const char16_t name[] = u"Stra\u00dfe";
    EXPECT_EQ(RegSetValueExW(key, u"Street", 0, REG_SZ, reinterpret_cast<const BYTE*>(name), sizeof name), ERROR_SUCCESS);
    // The literal is split before the e because a \x escape takes in all hex digits that follow
    // it.
    const char* utf8 = "Gr\xc3\xbc\xc3\x9f" "e";
    EXPECT_EQ(RegSetValueExA(key, "Greeting", 0, REG_SZ, reinterpret_cast<const BYTE*>(utf8), std::strlen(utf8) + 1), ERROR_SUCCESS);

    char narrow[32];
    DWORD size = sizeof narrow;
    // Stored through the W form and read through the A form: the sharp s becomes two bytes, so 6
    // letters take 7 bytes plus the terminator.
    EXPECT_EQ(RegQueryValueExA(key, "street", nullptr, nullptr, reinterpret_cast<BYTE*>(narrow), &size), ERROR_SUCCESS);
    EXPECT_STREQ(narrow, "Stra\xc3\x9f" "e");
    EXPECT_EQ(size, 8u);   // UTF-8 bytes with the terminator
    char16_t wide[32];
    // Capacity in bytes, 64 here, not the 32 units of the array.
    size = sizeof wide;
    EXPECT_EQ(RegQueryValueExW(key, u"GREETING", nullptr, nullptr, reinterpret_cast<BYTE*>(wide), &size), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(wide), u"Gr\u00fc\u00dfe");
    EXPECT_EQ(size, 12u);   // five UTF-16 units and the terminator
    RegCloseKey(key);
}

TEST_F(Registry, EnumerationAndDeletion)
{
    HKEY parent, child;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, own.c_str(), &parent), ERROR_SUCCESS);
    // Created out of alphabetical order, so the expected list shows that enumeration sorts by name
    // and not by creation.
    for (const char* name : {"beta", "Alpha", "gamma"}) {
        ASSERT_EQ(RegCreateKeyA(parent, name, &child), ERROR_SUCCESS);
        RegCloseKey(child);
    }
    char name[16];
    std::string seen;
    for (DWORD i = 0;; ++i) {
        // Each call overwrites the size with the name's length without the terminator. Left at 4
        // after beta, it would be too small for gamma, which needs 6.
        DWORD size = sizeof name;
        LONG result = RegEnumKeyExA(parent, i, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS) break;
        // Any other error ends the test here; the loop has no bound of its own.
        ASSERT_EQ(result, ERROR_SUCCESS);
        EXPECT_EQ(size, std::strlen(name));
        seen += std::string(name) + ",";
    }
    EXPECT_EQ(seen, "Alpha,beta,gamma,");
    // Index 0 is Alpha, which needs 6 characters with its terminator.
    DWORD small = 3;
    EXPECT_EQ(RegEnumKeyExA(parent, 0, name, &small, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);

    ASSERT_EQ(RegCreateKeyA(parent, "beta\\deep", &child), ERROR_SUCCESS);
    DWORD one = 1;
    RegSetValueExA(child, "v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
    EXPECT_EQ(RegDeleteKeyA(parent, "beta"), ERROR_ACCESS_DENIED);   // it has a subkey
    // Deleted under the other case; the next call, with the original spelling, shows that it was
    // the same value.
    EXPECT_EQ(RegDeleteValueA(child, "V"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(child, "v"), ERROR_FILE_NOT_FOUND);
    // The child handle stays open across this deletion, which sets up the check that follows.
    EXPECT_EQ(RegDeleteKeyA(parent, "BETA\\DEEP"), ERROR_SUCCESS);
    // A handle to a deleted key reports it.
    EXPECT_EQ(RegSetValueExA(child, "v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_KEY_DELETED);
    RegCloseKey(child);
    // The same call that was refused above succeeds now that the subkey is gone.
    EXPECT_EQ(RegDeleteKeyA(parent, "beta"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteTreeA(parent, nullptr), ERROR_SUCCESS);
    RegCloseKey(parent);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, own.c_str(), 0, KEY_READ, &parent), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, ValuesSurviveARestart)
{
    HKEY key;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, own.c_str(), &key), ERROR_SUCCESS);
    // Quotes and a backslash need escaping in the hive text, and the last character takes three
    // UTF-8 bytes.
    const char* text = "say \"hi\"\\ \xe2\x9c\x93";
    RegSetValueExA(key, "Motto", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), std::strlen(text) + 1);
    RegCloseKey(key);
    // A new process reads the hive from its file.
    std::string lower = own;
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which a
    // plain char can hold.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The reader shares no memory with this process, so the value can only reach it through the
    // file. Both names are given in another case to test the lookup after loading as well.
    bxtest::ProbeProcess reader({"reg-read", lower, "MOTTO"});
    EXPECT_EQ(reader.readLine(), text);
    EXPECT_EQ(reader.wait(), 0);
    // The file itself is readable and private.
    std::string file = std::string(RegistryStoreFolder()) + "/HKEY_CURRENT_USER.reg";
    struct stat info;
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    // The mask 0077 covers the group and other permission bits, so none of them may be set.
    EXPECT_EQ(info.st_mode & 0077, 0u);
    EXPECT_NE(bxtest::readFile(file).find("\"Motto\"=sz:\"say \\\"hi\\\"\\\\ \xe2\x9c\x93\""), std::string::npos);
}

TEST(RegistryHiveText, DamagedLinesAreSkippedAndTheRestKept)
{
    bx::win32::RegistryHive hive;
    // Only Good and Text survive. Bad has no hex digits, Cut has half a byte, and the lone bracket
    // and the unclosed quote are broken lines. Text must still land in the same key, so the broken
    // bracket line may not end the current section, and the parse as a whole counts as a success.
    EXPECT_TRUE(hive.parse("BXREG 1\n[Software\\BxProbe]\n\"Good\"=dword:00000007\n\"Bad\"=dword:zz\n"
                           "\"Cut\"=hex(3):0\n[\n\"x\n\"Text\"=sz:\"a\\\"b\"\n"));
    bx::win32::RegistryKey* key = hive.find("SOFTWARE\\bxprobe");
    ASSERT_NE(key, nullptr);
    // Must be an ASSERT, because the lines below index both entries.
    ASSERT_EQ(key->values.size(), 2u);
    EXPECT_EQ(key->values[0].name, "Good");
    // The dword is held as four bytes with the lowest first, so 00000007 becomes 7, 0, 0, 0.
    EXPECT_EQ(key->values[0].data, (std::vector<uint8_t>{7, 0, 0, 0}));
    // An sz value is held as UTF-16 with the low byte first: three characters and the terminator
    // make 8 bytes, with the escape already removed.
    EXPECT_EQ(key->values[1].data, (std::vector<uint8_t>{'a', 0, '"', 0, 'b', 0, 0, 0}));
    // Without the header line the text is refused as a whole, unlike a damaged line further down.
    EXPECT_FALSE(hive.parse("not a hive"));
    // What is written reads back the same.
    hive.parse("BXREG 1\n[A\\B]\n\"Bin\"=hex(3):00,ff\n\"Q\"=hex(11):01,00,00,00,00,00,00,00\n");
    bx::win32::RegistryHive again;
    EXPECT_TRUE(again.parse(hive.serialize()));
    // Comparing the two texts covers names, types and data at once.
    EXPECT_EQ(again.serialize(), hive.serialize());
}

TEST_F(Registry, TwoProcessesWritingAtOnceLoseNothing)
{
    {
        // Both children start before this process writes, so that three writers can overlap on one
        // hive file. Their prefixes a and b, and c here, keep the value names apart.
        bxtest::ProbeProcess a({"reg-write", own, "60", "a"});
        bxtest::ProbeProcess b({"reg-write", own, "60", "b"});
        HKEY key;
        ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, own.c_str(), &key), ERROR_SUCCESS);
        for (DWORD i = 0; i < 60; ++i) {
            std::string name = "c-" + std::to_string(i);
            RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i), 4);
        }
        RegCloseKey(key);
        // Both writers must have finished before counting, or a slow one would look like lost
        // values.
        EXPECT_EQ(a.wait(), 0);
        EXPECT_EQ(b.wait(), 0);
    }
    HKEY key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, own.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    int count = 0;
    char name[32];
    for (DWORD i = 0;; ++i) {
        // Reset for each name, since the call replaces the capacity with the length.
        DWORD size = sizeof name;
        if (RegEnumValueA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        ++count;
    }
    // Three writers with 60 values each. A writer that saved an outdated copy of the hive over
    // another's work would bring the count below 180.
    EXPECT_EQ(count, 180);
    DWORD value = 0, size = 4;
    // Taken from a child's last write, this checks the stored data as well as the name.
    EXPECT_EQ(RegQueryValueExA(key, "b-59", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(value, 59u);
    RegCloseKey(key);
}

} // namespace
