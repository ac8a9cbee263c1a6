// The download, protected-address, token and connection-test exports against the HTTPS test
// service: blocks and files, progress on the caller's thread, names and folders that must stay
// put, the credentials rule, the token's buffer, and the addresses the connection test tries.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "ClientTestSupport.h"
#include "ExportSession.h"
#include "client/api/Norvask.h"
#include "client/core/LoginCipher.h"
#include "client/core/ServiceEndpoints.h"

using namespace exporttest;
using clienttest::Wide;

namespace {

// Each test runs on a client that the fixture has already logged in and handed to the library, so
// the exports are called as a program would call them. A test usually puts a file on the service,
// passes its URL to an export, then checks the returned block or text, the disk, or the service's
// request log. What an export hands out goes back through the matching release export. The
// library's client and the service settings are shared by the whole process, so a test that
// replaces either must leave no pointer to an object it destroys and must restore the settings.
std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Binds to port 0 on loopback, so the system picks a free port, reads the number back and closes
// the socket without ever listening. A connection to that port is then refused at once instead of
// waiting for a timeout.
int ClosedPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    // The bind left the chosen port unknown to the caller; this call overwrites the address with
    // the real one.
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    close(fd);
    return ntohs(a.sin_port);
}

// Written by the callback and read by the test after the export returns. They are plain globals
// because the callback is expected on the test's own thread.
std::thread::id g_progressThread;
int g_progressCalls = 0;
int32_t Progress(uint32_t, uint32_t, double, int32_t)
{
    g_progressThread = std::this_thread::get_id();
    ++g_progressCalls;
    return 1;
}

class FileExports : public ExportSession {
protected:
    // A file the service serves; its URL.
    std::string Serve(const std::string& name, const std::string& data, bool secondOrigin = false)
    {
        Json::Value file;
        file["name"] = name;
        // Base64 lets any bytes, zeros included, travel inside a JSON string.
        file["data_base64"] = httptest::Base64(data);
        if (secondOrigin)
            file["second_origin"] = true;
        return service.control("file", file)["url"].asString();
    }
};

TEST_F(FileExports, DownloadsIntoMemoryOrAFileHandOutPoolBlocks)
{
    const std::string data(200000, 'q');
    const std::string url = Serve("map.bin", data);

    _QPL_FileRequestA toMemory{url.c_str(), nullptr, nullptr, 0, 0, &Progress};
    void* block = nullptr;
    uint32_t length = 0;
    // The counter is global, so it starts again from zero before the call that is measured.
    g_progressCalls = 0;
    ASSERT_EQ(QPLRequestFileDownloadA(&toMemory, &block, &length), 1);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(length, data.size());
    EXPECT_EQ(std::string(static_cast<const char*>(block), length), data);
    EXPECT_GT(g_progressCalls, 0);
    // The last callback must have run on the thread that called the export, not on a worker.
    EXPECT_EQ(g_progressThread, std::this_thread::get_id());
    QPLFreeDownloadedBlock(&block);
    EXPECT_EQ(block, nullptr);

    // A folder and a file name: written there, and handed out read back.
    const std::u16string folder = Wide(dir.str());
    const std::u16string wideUrl = Wide(url);
    // The Ex form starts with its own size. With both a folder and a name given, the target is
    // folder/copy.bin.
    _QPL_FileRequestExW toFile{sizeof toFile, wideUrl.c_str(), folder.c_str(), u"copy.bin", 0, 0, nullptr};
    ASSERT_EQ(QPLRequestFileDownloadExW(&toFile, &block, &length), 1);
    EXPECT_EQ(ReadAll(dir.path() / "copy.bin"), data);
    ASSERT_EQ(length, data.size());
    EXPECT_EQ(std::string(static_cast<const char*>(block), length), data);
    QPLFreeDownloadedBlock(&block);

    // Nobody asks for the bytes: 1, nothing handed out (the block goes back at once).
    block = nullptr;
    // A block pointer without a length pointer counts as not asking for the bytes, so the block
    // stays null and there is nothing to free.
    EXPECT_EQ(QPLRequestFileDownloadA(&toMemory, &block, nullptr), 1);
    EXPECT_EQ(block, nullptr);
    _QPL_FileRequestW plain{wideUrl.c_str(), nullptr, nullptr, 0, 0, nullptr};
    EXPECT_EQ(QPLRequestFileDownloadW(&plain, nullptr, nullptr), 1);

    // A missing file fails and hands out nothing.
    const std::string missing = service.origin() + "/files/99999";
    _QPL_FileRequestExA gone{0, missing.c_str(), nullptr, nullptr, 0, 0, nullptr};   // Size is not consulted
    block = nullptr;
    EXPECT_EQ(QPLRequestFileDownloadExA(&gone, &block, &length), 0);
    EXPECT_EQ(block, nullptr);
    service.takeProblems();
}

TEST_F(FileExports, NamesFromAddressesStayInTheirFolderAndLongFoldersAreRefused)
{
    const std::string url = Serve("x", "bytes");
    const std::filesystem::path inside = dir.path() / "in";
    std::filesystem::create_directories(inside);
    // Addresses whose last part would leave the folder or names nothing: the service answers
    // them 404 or serves them, but nothing lands outside the folder.
    const std::vector<std::string> tails = {"/../x", "/a%2Fb", "/", "/..", "\\..\\x"};
    // The export's result is ignored because both a 404 and a success are acceptable here; only
    // what lies on the disk afterwards matters.
    for (const std::string& tail : tails) {
        const std::string address = url + tail;
        const std::string folder = inside.string();
        _QPL_FileRequestA request{address.c_str(), folder.c_str(), nullptr, 0, 0, nullptr};
        void* block = nullptr;
        uint32_t length = 0;
        QPLRequestFileDownloadA(&request, &block, &length);
        // After a failed download the block is still null, and the release must accept that.
        QPLFreeDownloadedBlock(&block);
    }
    // One level up, nothing may have appeared beside the two known entries. A tail such as /../x
    // that was followed would leave its file here.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_TRUE(entry.path().filename() == "in" || entry.path().filename() == "service") << entry.path();
    // Each entry must sit directly in the folder. If %2F were decoded into a separator, a%2Fb
    // would create a subfolder a with b inside it, and b's parent would differ.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(inside))
        EXPECT_EQ(entry.path().parent_path(), inside) << entry.path();

    // The cut gives exactly 260 characters however long the test folder's own path is, since 260
    // letters are appended before cutting.
    const std::string longFolder = (dir.path() / std::string(260, 'f')).string().substr(0, 260);
    _QPL_FileRequestA tooLong{url.c_str(), longFolder.c_str(), "n.bin", 0, 0, nullptr};
    // Emptying the log first makes the check below meaningful: an empty log then proves the folder
    // was refused before any request went out.
    service.requestLog(true);
    EXPECT_EQ(QPLRequestFileDownloadA(&tooLong, nullptr, nullptr), 0);
    EXPECT_TRUE(service.requestLog().empty());
    service.takeProblems();
}

TEST_F(FileExports, TheServiceLoginGoesOnlyToTheServiceOrigin)
{
    QPLLoginCredentials app;
    app.Set(u"appuser", u"apppass", 0);
    // The client now holds a valid service login, and the service is told below to demand that
    // same login for files. The download can therefore only succeed if the login is sent to the
    // second origin, and a result of 0 is the right outcome.
    client->SetServiceCredentials(app);
    const std::string there = Serve("avatar.png", "hello", true);
    Json::Value auth;
    auth["user"] = "appuser";
    auth["password"] = "apppass";
    auth["scopes"].append("files");
    service.control("auth", auth);
    service.requestLog(true);
    _QPL_FileRequestA request{there.c_str(), nullptr, nullptr, 0, 0, nullptr};
    void* block = nullptr;
    uint32_t length = 0;
    EXPECT_EQ(QPLRequestFileDownloadA(&request, &block, &length), 0);
    EXPECT_EQ(block, nullptr);
    const Json::Value log = service.requestLog();
    // Without at least one logged request the loop below would pass without checking anything.
    ASSERT_FALSE(log.empty());
    for (const Json::Value& entry : log)
        EXPECT_TRUE(entry["credentials"].isNull() || (entry["credentials"]["user"].asString().empty() &&
                                                      !entry["credentials"]["valid"].asBool()))
            << entry.toStyledString();
    service.control("auth", Json::Value(Json::objectValue));
}

TEST_F(FileExports, ProtectedAddresses)
{
    const std::string url = Serve("manual.pdf", "hello");
    char* text = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(QPLGetProtectedURLA("manual.pdf", &text, &length), 1);
    EXPECT_EQ(Str(text), url);
    EXPECT_EQ(length, url.size());
    EXPECT_EQ(QPLFreeStringA(text), 1);
    char16_t* wide = nullptr;
    // The length pointer is optional, and null is accepted.
    ASSERT_EQ(QPLGetProtectedURLW(u"manual.pdf", &wide, nullptr), 1);
    EXPECT_EQ(Narrow(wide), url);
    EXPECT_EQ(QPLFreeStringW(wide), 1);

    // The service names no address: 1, a null text, the length left alone.
    Json::Value script;
    script["code"] = 0;
    script["fields"]["URL"] = "";
    service.script("GetProtectedURL", script);
    // Both outputs start with recognisable old values, so the checks can tell an overwritten text
    // from an untouched length.
    text = const_cast<char*>("old");
    length = 77;
    ASSERT_EQ(QPLGetProtectedURLA("manual.pdf", &text, &length), 1);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(length, 77u);
    // Failures: an unknown file, a null out pointer.
    EXPECT_EQ(QPLGetProtectedURLA("nothing.pdf", &text, &length), 0);
    EXPECT_EQ(QPLGetProtectedURLW(u"manual.pdf", nullptr, nullptr), 0);
    // Both texts were released and the null text took no block, so the count is back at its
    // starting value.
    EXPECT_EQ(Leaked(), 0u);
    service.takeProblems();
}

TEST_F(FileExports, TheTokenFitsItsDocumentedBuffer)
{
    const std::u16string token = client->GetToken();
    ASSERT_FALSE(token.empty());
    char narrow[QPL_TOKEN_BUFFER_CHARS];
    char16_t wide[QPL_TOKEN_BUFFER_CHARS];
    ASSERT_EQ(QPLGetTokenA(narrow), 1);
    EXPECT_EQ(Wide(narrow), token);
    ASSERT_EQ(QPLGetTokenW(wide), 1);
    EXPECT_EQ(std::u16string(wide), token);
    EXPECT_EQ(QPLGetTokenW(nullptr), 0);

    // The longest token that fits, and one more character: refused, nothing written.
    client->SetToken(std::u16string(QPL_TOKEN_BUFFER_CHARS - 1, u'a'));
    // One character less than the buffer leaves room for the terminator, so this length is the
    // exact limit.
    EXPECT_EQ(QPLGetTokenA(narrow), 1);
    client->SetToken(std::u16string(QPL_TOKEN_BUFFER_CHARS, u'b'));
    // Markers in the first element show whether a refused call wrote anything.
    narrow[0] = 'z';
    wide[0] = u'z';
    EXPECT_EQ(QPLGetTokenA(narrow), 0);
    EXPECT_EQ(QPLGetTokenW(wide), 0);
    EXPECT_EQ(narrow[0], 'z');
    EXPECT_EQ(wide[0], u'z');
    // Two-byte characters count in bytes in the 8-bit form.
    client->SetToken(std::u16string(QPL_TOKEN_BUFFER_CHARS / 2, u'\u00e9'));
    // For an even buffer size N, N/2 characters of two bytes each make N bytes, and the terminator
    // no longer fits. The 16-bit form counts the same token as N/2 units and accepts it.
    EXPECT_EQ(QPLGetTokenA(narrow), 0);
    EXPECT_EQ(QPLGetTokenW(wide), 1);

    // Before any login the token is empty.
    std::unique_ptr<QPL_CLIENT> fresh = clienttest::MakeClient(service, dir);
    SetQPLClient(fresh.get());
    wide[0] = u'z';
    ASSERT_EQ(QPLGetTokenW(wide), 1);
    EXPECT_EQ(wide[0], u'\0');
    // The library's pointer is cleared before the client is destroyed, so it never points to a
    // dead object. Without a client the export answers 0, unlike the empty token before a login,
    // which answers 1.
    SetQPLClient(nullptr);
    fresh.reset();
    EXPECT_EQ(QPLGetTokenW(wide), 0);
    service.takeProblems();
}

TEST_F(FileExports, TheConnectionTestTriesTheAddressesOfItsSetting)
{
    SetQPLClient(nullptr);   // needs no client
    ServiceSettings settings = GetServiceSettings();
    const ServiceSettings kept = settings;
    auto closed = [] { return u"http://127.0.0.1:" + Wide(std::to_string(ClosedPort())) + u"/"; };
    // Only the last address answers, so the test passes only if three refused connections do not
    // end the search.
    settings.connectionCheckURLs = {closed(), closed(), closed(), Wide(service.origin())};
    SetServiceSettings(settings);
    EXPECT_EQ(QPLVerifyInternetConnected(), 1);
    settings.connectionCheckURLs = {closed(), closed(), closed(), closed()};
    SetServiceSettings(settings);
    EXPECT_EQ(QPLVerifyInternetConnected(), 0);
    // An empty list leaves nothing to try and counts as not connected.
    settings.connectionCheckURLs.clear();
    SetServiceSettings(settings);
    EXPECT_EQ(QPLVerifyInternetConnected(), 0);
    // The settings are global, so later tests would otherwise run with the empty list.
    SetServiceSettings(kept);
    // Four addresses by default.
    EXPECT_EQ(DefaultServiceSettings().connectionCheckURLs.size(), 4u);
}

} // namespace
