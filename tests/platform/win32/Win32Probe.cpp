// A second process for the cross-process tests of the Windows layer. Commands:
//   mutex NAME                     create the named mutex, print the last error, hold it until
//                                  standard input closes
//   reg-write KEY COUNT PREFIX     write REG_DWORD values PREFIX-0.. under HKCU\KEY
//   reg-read KEY NAME              print the REG_SZ value NAME of HKCU\KEY
//   ini-write FILE COUNT PREFIX    write keys PREFIX-0.. into section [Probe] of FILE
//   exit-lock                      lock a mutex in main, then again from a global destructor
//                                  (after the main thread's thread-locals are gone); prints "ok"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "platform/win32/Windows.h"

namespace {

// Locks and releases a mutex when the program's globals are destroyed, as a memory pool that
// reports its leaks to the log does.
struct LockAtExit {
    HANDLE mutex = nullptr;
    ~LockAtExit()
    {
        if (!mutex) return;
        if (WaitForSingleObject(mutex, 1000) == WAIT_OBJECT_0) ReleaseMutex(mutex);
        CloseHandle(mutex);
    }
} g_lockAtExit;

void HoldUntilInputCloses()
{
    char buffer[64];
    while (read(0, buffer, sizeof buffer) > 0) {
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "mutex") == 0) {
        HANDLE mutex = CreateMutexA(nullptr, FALSE, argv[2]);
        std::printf("%u\n", static_cast<unsigned>(mutex ? GetLastError() : 0xFFFFFFFFu));
        std::fflush(stdout);
        HoldUntilInputCloses();
        CloseHandle(mutex);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "exit-lock") == 0) {
        g_lockAtExit.mutex = CreateMutexA(nullptr, FALSE, nullptr);
        if (WaitForSingleObject(g_lockAtExit.mutex, 1000) != WAIT_OBJECT_0) return 1;
        ReleaseMutex(g_lockAtExit.mutex);
        std::printf("ok\n");
        return 0;
    }
    if (argc >= 5 && std::strcmp(argv[1], "reg-write") == 0) {
        HKEY key;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, argv[2], 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
            return 1;
        int count = std::atoi(argv[3]);
        for (int i = 0; i < count; ++i) {
            std::string name = std::string(argv[4]) + "-" + std::to_string(i);
            DWORD value = static_cast<DWORD>(i);
            if (RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4) != ERROR_SUCCESS)
                return 1;
        }
        RegCloseKey(key);
        return 0;
    }
    if (argc >= 4 && std::strcmp(argv[1], "reg-read") == 0) {
        HKEY key;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, argv[2], 0, KEY_READ, &key) != ERROR_SUCCESS) return 1;
        char text[256];
        DWORD size = sizeof text, type = 0;
        LONG result = RegQueryValueExA(key, argv[3], nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
        RegCloseKey(key);
        if (result != ERROR_SUCCESS || type != REG_SZ) return 1;
        std::printf("%s\n", text);
        return 0;
    }
    if (argc >= 5 && std::strcmp(argv[1], "ini-write") == 0) {
        int count = std::atoi(argv[3]);
        for (int i = 0; i < count; ++i) {
            std::string key = std::string(argv[4]) + "-" + std::to_string(i);
            if (!WritePrivateProfileStringA("Probe", key.c_str(), std::to_string(i).c_str(), argv[2])) return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "usage: win32_probe mutex NAME | reg-write KEY COUNT PREFIX | reg-read KEY NAME | ini-write FILE COUNT PREFIX\n");
    return 2;
}
