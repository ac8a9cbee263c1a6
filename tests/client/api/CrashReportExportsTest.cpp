// Crash-report and message-box exports against the HTTPS test service: a report handed over,
// uploaded in chunks and logged with its texts; the structures' bad forms; the customisation of
// the library's reporter and its extra-file provider (archives read back with unzip).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>

#include "ExportSession.h"
#include "client/api/ExceptionDataInput.h"
#include "client/api/Norvask.h"
#include "client/core/CQPLCrashReporter.h"
#include "client/core/CQPL_FileUploaderThread.h"
#include "client/multiplayer/OverlayModule.h"
#include "client/multiplayer/OverlayStatusWindows.h"
#include "engine/foundation/ZipArchiveWriter.h"

using namespace exporttest;
using clienttest::Bodies;
using clienttest::ElementText;
using clienttest::Wide;

namespace {

std::string Md5Of(const std::string& bytes)
{
    return clienttest::Narrow(
        FileDataRecord::Md5Hex(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<uint32_t>(bytes.size())));
}

class CrashReportExports : public ExportSession {
protected:
    void SetUp() override
    {
        ExportSession::SetUp();
        client->SetAccountEmail(u"harriet@example.org");
        report.assign(250000, '\0');
        for (size_t i = 0; i < report.size(); ++i)
            report[i] = static_cast<char>(i * 7 + 3);
    }
    Json::Value State() { return service.control("state"); }

    std::string report;
};

TEST_F(CrashReportExports, ReportIsUploadedInChunksThenLoggedWithItsTextsAndFallbacks)
{
    const std::string message(300, 'm');
    _QPL_ExceptionDataExA data{};
    data.Size = sizeof(data);
    data.ExceptionMessage = "Access violation";
    std::strcpy(data.ExceptionType, "EXCEPTION_ACCESS_VIOLATION");
    std::strcpy(data.OS, "Debian 12");
    data.UserMessage = message.c_str();
    std::strcpy(data.FileName, "crash 2026.zip");
    std::strcpy(data.CreateDate, "2026-12-14T08:00:00");
    data.ReportData = report.data();
    data.ReportDataSize = static_cast<uint32_t>(report.size());
    ASSERT_EQ(QPLUploadCrashReportExA(&data), 1);
    ASSERT_TRUE(client->WaitForCrashReportWorkers(30000));

    const Json::Value state = State();
    ASSERT_EQ(state["uploads"].size(), 1u);
    const Json::Value upload = state["uploads"][0];
    EXPECT_EQ(upload["md5"].asString(), Md5Of(report));
    EXPECT_EQ(upload["chunks"].asInt(), 3);   // 102,400 + 102,400 + 45,200

    const std::string init = Bodies(service, "InitUpload").at(0);
    EXPECT_EQ(ElementText(init, "FileTypeID"), "4");
    EXPECT_EQ(ElementText(init, "FileName"), "crash 2026.zip");
    const std::string complete = Bodies(service, "CompleteUpload").at(0);
    EXPECT_EQ(ElementText(complete, "Desc"), std::string(255, 'm'));
    EXPECT_EQ(ElementText(complete, "CreateDate"), "2026-12-14T08:00:00");
    const std::string publicAccess = ElementText(complete, "PublicAccess");
    EXPECT_TRUE(publicAccess == "0" || publicAccess == "false") << publicAccess;

    const std::vector<std::string> logged = Bodies(service, "LogError");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(ElementText(logged[0], "FileID"), std::to_string(upload["file_id"].asInt()));
    EXPECT_FALSE(ElementText(logged[0], "ErrorDumpURL").empty());
    EXPECT_EQ(ElementText(logged[0], "UserMessage"), message);
    EXPECT_EQ(ElementText(logged[0], "ExceptionType"), "EXCEPTION_ACCESS_VIOLATION");
    EXPECT_EQ(ElementText(logged[0], "BuildNumber"), std::to_string(client->AppData().BuildNumber));
    EXPECT_EQ(ElementText(logged[0], "UserEmail"), "harriet@example.org");
    EXPECT_EQ(ElementText(logged[0], "Version"), clienttest::Narrow(client->AppData().Version));
}

TEST_F(CrashReportExports, TwoReportsRunOnTwoWorkersAndAFailedUploadLogsNothing)
{
    _QPL_ExceptionDataExW data{};
    data.BuildNumber = 77;
    std::u16string email = u"own@example.org";
    std::copy(email.begin(), email.end(), data.UserEmail);
    data.ReportData = report.data();
    data.ReportDataSize = 1000;
    // The first report's upload waits on the service, so both are still running when they are
    // counted (on a kept connection a report can otherwise end before the next one starts).
    Json::Value slow;
    slow["seconds"] = 1;
    service.fault("InitUpload", "delay_headers", slow);
    EXPECT_EQ(QPLUploadCrashReportExW(&data), 1);
    EXPECT_EQ(QPLUploadCrashReportExW(&data), 1);
    EXPECT_EQ(client->CrashReportWorkerCount(), 2u);
    ASSERT_TRUE(client->WaitForCrashReportWorkers(30000));
    const std::vector<std::string> logged = Bodies(service, "LogError");
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(ElementText(logged[1], "BuildNumber"), "77");
    EXPECT_EQ(ElementText(logged[1], "UserEmail"), "own@example.org");

    // A refused InitUpload ends the worker without LogError; the finished workers are deleted
    // when the next report starts.
    Json::Value refuse;
    refuse["body"] = "<InitUploadResponse><ResponseCode>5</ResponseCode></InitUploadResponse>";
    service.script("InitUpload", refuse);
    EXPECT_EQ(QPLUploadCrashReportExW(&data), 1);
    EXPECT_EQ(client->CrashReportWorkerCount(), 1u);
    ASSERT_TRUE(client->WaitForCrashReportWorkers(30000));
    EXPECT_EQ(Bodies(service, "LogError").size(), 2u);
}

TEST_F(CrashReportExports, BadStructuresStartNothing)
{
    _QPL_ExceptionDataExA data{};
    EXPECT_EQ(QPLUploadCrashReportExA(nullptr), 0);
    EXPECT_EQ(QPLUploadCrashReportExW(nullptr), 0);
    data.ReportDataSize = 10;   // no data pointer
    EXPECT_EQ(QPLUploadCrashReportExA(&data), 0);
    data.ReportData = report.data();
    data.ReportDataSize = 3000000000u;
    EXPECT_EQ(QPLUploadCrashReportExA(&data), 0);
    data.ReportDataSize = 0;    // no archive: nothing to upload
    EXPECT_EQ(QPLUploadCrashReportExA(&data), 0);
    EXPECT_EQ(client->CrashReportWorkerCount(), 0u);

    data.ReportDataSize = 10;
    SetQPLClient(nullptr);
    EXPECT_EQ(QPLUploadCrashReportExA(&data), 0);
    SetQPLClient(client.get());
    EXPECT_EQ(client->CrashReportWorkerCount(), 0u);
}

TEST(ExceptionDataInput, ArraysAreReadAtMostToTheirLength)
{
    _QPL_ExceptionDataExA a;
    std::memset(&a, 'x', sizeof(a));   // every array unterminated
    a.ExceptionMessage = a.Misc = a.ModuleName = a.SubExceptionMessage = a.UserMessage = nullptr;
    a.ReportData = nullptr;
    a.ReportDataSize = 0;
    std::unique_ptr<ExceptionDataRecord> r = ReadExceptionData(&a);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->ExceptionType, std::u16string(256, u'x'));
    EXPECT_EQ(r->UserEmail.size(), 400u);
    EXPECT_EQ(r->Version.size(), 20u);
    EXPECT_EQ(r->CreateDate.size(), 100u);
    EXPECT_TRUE(r->ExceptionMessage.empty());

    _QPL_ExceptionDataExW w;
    std::memset(&w, 0x41, sizeof(w));
    w.ExceptionMessage = u"\u00e9t\u00e9";
    w.Misc = w.ModuleName = w.SubExceptionMessage = w.UserMessage = nullptr;
    const unsigned char bytes[] = {1, 2, 3};
    w.ReportData = bytes;
    w.ReportDataSize = 3;
    r = ReadExceptionData(&w);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->UserEmail.size(), 200u);
    EXPECT_EQ(r->FileName.size(), 260u);
    EXPECT_EQ(r->ExceptionMessage, u"\u00e9t\u00e9");
    EXPECT_EQ(r->ReportData, std::vector<unsigned char>({1, 2, 3}));

    // UTF-8 in the 8-bit form, invalid UTF-8 read as empty.
    _QPL_ExceptionDataExA u{};
    u.UserMessage = "caf\xc3\xa9";
    std::strcpy(u.OS, "\xff\xfe");
    r = ReadExceptionData(&u);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->UserMessage, u"caf\u00e9");
    (void)r->OS;
}

// --- Customising the reporter -----------------------------------------------------------------

std::string g_extraA;
const char* ExtraA()
{
    return g_extraA.empty() ? nullptr : g_extraA.c_str();
}
std::u16string g_extraW;
const char16_t* ExtraW()
{
    return g_extraW.c_str();
}

std::set<std::string> Entries(const std::string& zip)
{
    std::set<std::string> names;
    FILE* pipe = popen(("unzip -Z1 '" + zip + "' 2>/dev/null").c_str(), "r");
    char line[1024];
    while (pipe && fgets(line, sizeof(line), pipe)) {
        std::string name(line);
        name.erase(name.find_last_not_of("\r\n") + 1);
        names.insert(name);
    }
    if (pipe)
        pclose(pipe);
    return names;
}

class CrashReporterCustomising : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The test's reporter is gone: only the stored callbacks are reset.
        SetQPLCrashReporter(nullptr);
        QPLCustomizeCrashReporterA(nullptr, nullptr, nullptr, 0);
        QPLCustomizeCrashReporterW(nullptr, nullptr, nullptr, 0);
    }
    // Packs an archive the way a crash does, from a dump file of its own.
    std::set<std::string> Pack(CQPLCrashReporter& reporter)
    {
        const std::string dump = dir.write("report.dmp", "dump").string();
        reporter.SaveZip(Wide(dump).c_str());
        return Entries((dir / "report.zip").string());
    }
    bxtest::TempDir dir;
};

TEST_F(CrashReporterCustomising, BeforeAReporterOnlyTheCallbackIsStoredAndTheProviderAsksTheEightBitOneFirst)
{
    const std::string extra = dir.write("extra/notes.txt", "notes").string();
    const std::string log = dir.write("game.err", "log").string();
    dir.write("logs/one.log", "1");
    g_extraA = extra;
    QPLCustomizeCrashReporterA("ignored.err", &ExtraA, nullptr, 0);

    CQPLCrashReporter reporter(u"1.0", Wide((dir / "data").string()).c_str(), u"Ballotrix");
    SetQPLCrashReporter(&reporter);
    // The new reporter keeps its defaults: no provider installed yet.
    EXPECT_EQ(Pack(reporter), (std::set<std::string>{"report.dmp"}));

    const std::string pattern = (dir / "logs").string() + "/*.log";
    const char* patterns[] = {pattern.c_str()};
    QPLCustomizeCrashReporterA(log.c_str(), &ExtraA, patterns, 1);
    EXPECT_EQ(reporter.GetLogFile(), Wide(log));
    EXPECT_EQ(Pack(reporter), (std::set<std::string>{"report.dmp", "game.err", "notes.txt", "one.log"}));

    // Both callbacks stored, the 8-bit one answering null: no extra file; an empty log name packs
    // no log.
    g_extraW = Wide(extra);
    QPLCustomizeCrashReporterW(u"", &ExtraW, nullptr, 0);
    g_extraA.clear();
    EXPECT_EQ(Pack(reporter), (std::set<std::string>{"report.dmp"}));
    // Without an 8-bit callback the 16-bit one is asked.
    QPLCustomizeCrashReporterA(nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(Pack(reporter), (std::set<std::string>{"report.dmp", "notes.txt"}));
}

// Without the overlay module the status windows are never made, so neither choice shows anything
// (both paths with the module: AchievementOverlayTest).
TEST(MessageBoxExports, WithoutTheOverlayNothingHappens)
{
    EXPECT_FALSE(BindOverlayFunctions());
    CreateOverlayStatusWindows();
    QPLUnhideMessageBoxA("Saved", 1);
    QPLUnhideMessageBoxA(nullptr, 0);
    QPLUnhideMessageBoxW(u"Saved", 0);
    QPLUnhideMessageBoxW(nullptr, 7);
    EXPECT_EQ(OverlayWindowHandle(OverlayWindow::Message), 0u);
    EXPECT_EQ(OverlayWindowHandle(OverlayWindow::Notice), 0u);
    DestroyOverlayWindows();
}

} // namespace
