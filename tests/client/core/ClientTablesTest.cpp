// The client's tables and readers on their own: error numbers, the last-response record, the
// redaction of dumps, the reply readers, the endpoints and the localized messages.
#include <gtest/gtest.h>

#include <cstring>

#include "client/core/BlockRegistry.h"
#include "client/api/Norvask.h"
#include "client/core/CHttpPoster.h"
#include "client/core/ClientErrors.h"
#include "client/core/QPL_CLIENT.h"
#include "client/core/ResponseDataRecord.h"
#include "client/core/ServiceEndpoints.h"
#include "client/core/ServiceReplies.h"
#include "client/core/XmlRedaction.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Registry.h"
#include "support/TempDir.h"

namespace {

TEST(ClientErrors, HttpTable)
{
    const std::pair<uint32_t, int> table[] = {
        {0, 0},      {8, 69},     {12004, 70}, {12018, 71}, {12019, 72}, {12005, 73}, {12017, 74}, {12006, 75},
        {12029, 76}, {12012, 77}, {12175, 78}, {12044, 79}, {12183, 80}, {12030, 81}, {12181, 82}, {12182, 83},
        {12152, 84}, {12015, 85}, {12007, 86}, {12156, 87}, {12032, 88}, {12184, 89}, {12002, 90}, {10022, 92},
        // Unknown ones, and the transport's own failures outside the table.
        {12003, -1}, {1, -1},    {12001, -1}, {0x80004005u, -1}, {0x80004004u, -1}, {2, -1},
    };
    for (const auto& [code, number] : table)
        EXPECT_EQ(MapHttpLibraryError(code), number) << code;
}

TEST(ClientErrors, ServerTable)
{
    const std::pair<int32_t, int> table[] = {
        {0, 0},       {5, 16},      {6, 21000},   {99, 11},     {-99, 11},    {401, 93},    {402, 94},
        {403, 95},    {1000, 13},   {5001, 27},   {5002, 10},   {5003, 40},   {5004, 14},   {5006, 12},
        {5009, 17},   {5010, 18},   {5051, 23},   {5052, 113},  {5100, 53},   {5101, 33},   {5102, 26},
        {5103, 34},   {5104, 38},   {5105, 24},   {5106, 35},   {5107, 25},   {5108, 36},   {5110, 39},
        {5111, 46},   {5112, 62},   {5113, 31},   {5114, 55},   {5115, 114},  {5119, 54},   {5120, 28},
        {5121, 38},   {5122, 32},   {5123, 30},   {5124, 29},   {5125, 63},   {5126, 64},   {5129, 47},
        {5130, 52},   {5131, 65},   {5132, 41},   {5133, 42},   {5134, 43},   {5200, 60},   {5201, 59},
        {5202, 20},   {5203, 19},   {5502, 56},   {5503, 57},   {5504, 45},   {5505, 49},   {5506, 48},
        {5507, 50},   {5508, 51},   {5509, 61},   {5510, 58},   {5511, 66},   {5512, 44},   {16000, 96},
        {16002, 97},  {16003, 98},  {16004, 99},  {16005, 100}, {16006, 101}, {16007, 102}, {16008, 103},
        {16009, 104}, {16010, 105}, {16011, 106}, {16012, 107}, {16013, 108}, {16014, 24},  {16015, 109},
        {16016, 110}, {16017, 111}, {16100, 112}, {21000, 22},
        {-1, -1},     {1, -1},      {5005, -1},   {5109, -1},   {16001, -1},  {INT32_MAX, -1}, {INT32_MIN, -1},
    };
    for (const auto& [code, number] : table)
        EXPECT_EQ(MapServerResponseCode(code), number) << code;
}

TEST(ResponseRecord, MergeAndReply)
{
    ResponseDataRecord slot;
    slot.WebServer = u"web-1";
    slot.Message = u"old message";
    ResponseDataRecord source;
    source.OperationName = u"QPLGetServerListResponse";
    source.Reply = u"<reply/>";
    source.ClientError = 14;
    source.OperationID = 24;
    source.ResponseCode = 5004;
    slot.MergeFrom(source);
    EXPECT_EQ(slot.WebServer, u"web-1");          // empty texts keep the slot's
    EXPECT_EQ(slot.Message, u"old message");      // a message stays when there is one
    EXPECT_EQ(slot.Reply, u"<reply/>");
    EXPECT_EQ(slot.ClientError, 14);
    EXPECT_EQ(slot.ResponseCode, 5004);

    ResponseDataRecord fresh;
    fresh.MergeFrom(source);
    EXPECT_EQ(fresh.Message, u"<reply/>");        // the reply fills an empty message

    ResponseDataRecord first;
    first.SetReply(u"QPLInitializeClient has not been called.");
    first.SetReply(u"QPL client is not initialized.");
    EXPECT_EQ(first.Reply, u"QPL client is not initialized.");
    EXPECT_EQ(first.Message, u"QPLInitializeClient has not been called.");
    first.Clear();
    EXPECT_TRUE(first.Reply.empty() && first.Message.empty());
}

TEST(ResponseRecord, Conversions)
{
    ResponseDataRecord r;
    r.Message = u"Ünïcode";
    r.OperationName = u"QPLGetApplicationInfoResponse";
    r.Reply = u"<x/>";
    r.WebServer = u"web-2";
    r.ClientError = 3;
    r.OperationID = 3;
    r.ResponseCode = 5;

    _QPL_Response_DataExW w{};
    w.Size = sizeof w;
    r.ToResponseDataExW(w);
    EXPECT_EQ(std::u16string(w.WebServer), u"web-2");
    EXPECT_EQ(w.ResponseCode, 5);
    _QPL_Response_DataExA a{};
    a.Size = sizeof a;
    ResponseDataRecord::ResponseDataExWToExA(w, a);
    EXPECT_STREQ(a.Message, "Ünïcode");
    EXPECT_STREQ(a.WebServer, "web-2");
    EXPECT_EQ(a.OperationID, 3u);
    EXPECT_EQ(QPLFreeResponseDataExW(&w, 0), 1);
    EXPECT_EQ(QPLFreeResponseDataExA(&a, 0), 1);

    // A caller's older, shorter structure: nothing past its Size is written.
    _QPL_Response_DataExW shortForm{};
    shortForm.Size = offsetof(_QPL_Response_DataExW, ResponseCode);
    shortForm.ResponseCode = 77;
    r.ToResponseDataExW(shortForm);
    EXPECT_EQ(shortForm.ResponseCode, 77);
    EXPECT_EQ(shortForm.WebServer, nullptr);
    EXPECT_EQ(QPLFreeResponseDataExW(&shortForm, 0), 1);

    _QPL_Response_DataW plainW{};
    r.ToResponseDataW(plainW);
    _QPL_Response_DataA plainA{};
    ResponseDataRecord::ResponseDataWToA(plainW, plainA);
    EXPECT_STREQ(plainA.OperationName, "QPLGetApplicationInfoResponse");
    EXPECT_STREQ(plainA.Reserved1, "");
    QPLFreeResponseDataListW(&plainW, 0);
    BlockRegistry::Release(plainW.Reserved1, "test");
    BlockRegistry::Release(plainW.Message, "test");
    BlockRegistry::Release(plainW.OperationName, "test");
    BlockRegistry::Release(plainW.Reply, "test");
    BlockRegistry::Release(plainA.Reserved1, "test");
    BlockRegistry::Release(plainA.Message, "test");
    BlockRegistry::Release(plainA.OperationName, "test");
    BlockRegistry::Release(plainA.Reply, "test");
}

TEST(Redaction, SecretElementsOnly)
{
    const struct {
        const char16_t* in;
        const char16_t* out;
    } cases[] = {
        {u"<R><LoginID>harriet</LoginID><Password><![CDATA[s3cret]]></Password></R>",
         u"<R><LoginID>********</LoginID><Password>********</Password></R>"},
        {u"<R><Token>abc</Token><TokenCount>3</TokenCount><GameToken>g</GameToken><UploadToken>u</UploadToken></R>",
         u"<R><Token>********</Token><TokenCount>3</TokenCount><GameToken>********</GameToken><UploadToken>********</UploadToken></R>"},
        {u"<R><Token/><Token >x</Token></R>", u"<R><Token/><Token >********</Token></R>"},
        {u"<R><Password>cut off", u"<R><Password>********"},
        {u"no xml at all", u"no xml at all"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RedactXmlSecrets(c.in), c.out);
}

TEST(Replies, ResponseCodeIsReadStrictly)
{
    const struct {
        const char16_t* text;
        bool ok;
        int32_t code;
    } cases[] = {
        {u"0", true, 0},        {u" 5004 ", true, 5004}, {u"-99", true, -99},   {u"+7", true, 7},
        {u"", false, 0},        {u"abc", false, 0},      {u"12abc", false, 0},  {u"2147483648", false, 0},
        {u"-2147483648", true, INT32_MIN},               {u"99999999999999", false, 0}, {u"- 1", false, 0},
    };
    for (const auto& c : cases) {
        int32_t code = 0;
        EXPECT_EQ(ParseResponseCodeText(c.text, code), c.ok) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        if (c.ok) {
            EXPECT_EQ(code, c.code);
        }
    }
    EXPECT_EQ(QPL_CLIENT::ReadResponseCode(u""), -1);
    EXPECT_EQ(QPL_CLIENT::ReadResponseCode(u"<a><b><ResponseCode>5003</ResponseCode></b></a>"), 5003);
    EXPECT_EQ(QPL_CLIENT::ReadResponseCode(u"<a><ResponseCode>0"), -1);   // cut
    const ReplyHeader h = ReadReplyHeader(u"<R><ResponseMessage>m</ResponseMessage><WebServer>w</WebServer></R>");
    EXPECT_FALSE(h.hasCode);
    EXPECT_EQ(h.message, u"m");
    EXPECT_EQ(h.webServer, u"w");
}

TEST(Endpoints, PathsAndForms)
{
    ServiceSettings s = DefaultServiceSettings();
    s.host = "svc.example";
    s.port = 8443;
    SetServiceSettings(s);
    const struct {
        bool test, demo;
        const char16_t *main, *friends, *ip;
    } cases[] = {
        {false, false, u"/production/2011-11-09/service.ashx", u"/production/2011-11-09/friends.ashx",
         u"/production/2011-11-09/ipservice.ashx"},
        {true, false, u"/test/2011-11-09/service.ashx", u"/test/2011-11-09/friends.ashx",
         u"/production/2011-11-09/ipservice.ashx"},
        {false, true, u"/demo/2011-11-09/service.ashx", u"/demo/2011-11-09/Friends.ashx",
         u"/demo/2011-11-09/IPService.ashx"},
        {true, true, u"/test/2011-11-09/service.ashx", u"/test/2011-11-09/friends.ashx",
         u"/demo/2011-11-09/IPService.ashx"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MainServiceURL(c.test, c.demo), std::u16string(u"https://svc.example:8443") + c.main);
        EXPECT_EQ(FriendsServiceURL(c.test, c.demo), std::u16string(u"https://svc.example:8443") + c.friends);
        EXPECT_EQ(IPServiceURL(c.test, c.demo), std::u16string(u"https://svc.example:8443") + c.ip);
    }
    SetServiceSettings(DefaultServiceSettings());
    EXPECT_EQ(MainServiceURL(false, false), u"https://reactor.tidewell.net/production/2011-11-09/service.ashx");
    EXPECT_TRUE(IsValidServiceHost("127.0.0.1"));
    EXPECT_FALSE(IsValidServiceHost("evil.example/path"));
    EXPECT_FALSE(IsValidServiceHost(""));
    EXPECT_FALSE(IsValidServiceHost("a@b"));

    setenv("NORVASK_SERVICE_HOST", "bad host", 1);
    setenv("NORVASK_SERVICE_PORT", "70000", 1);
    setenv("NORVASK_TEST_NAT_HOST", "nat.example", 1);
    const ServiceSettings fromEnvironment = ServiceSettingsFromEnvironment();
    EXPECT_EQ(fromEnvironment.host, "reactor.tidewell.net");
    EXPECT_EQ(fromEnvironment.port, 443);
    EXPECT_EQ(fromEnvironment.testNatHost, u"nat.example");
    unsetenv("NORVASK_SERVICE_HOST");
    unsetenv("NORVASK_SERVICE_PORT");
    unsetenv("NORVASK_TEST_NAT_HOST");

    // The phase budget: whole numbers in range only; applying the settings gives it to the transport.
    const struct {
        const char* text;
        int ms;
    } budgets[] = {{"250", 250}, {"100", 100}, {"600000", 600000}, {"99", 30000}, {"600001", 30000},
                   {"2s", 30000}, {"-300", 30000}, {" ", 30000}};
    for (const auto& c : budgets) {
        setenv("NORVASK_TIMEOUT_MS", c.text, 1);
        EXPECT_EQ(ServiceSettingsFromEnvironment().timeoutMs, c.ms) << c.text;
    }
    setenv("NORVASK_TIMEOUT_MS", "1500", 1);
    SetServiceSettings(ServiceSettingsFromEnvironment());
    EXPECT_EQ(CHttpPoster::GetTimeoutMs(), 1500);
    unsetenv("NORVASK_TIMEOUT_MS");
    SetServiceSettings(DefaultServiceSettings());
    EXPECT_EQ(CHttpPoster::GetTimeoutMs(), 30000);
}

// --- Localized messages -------------------------------------------------------------------

constexpr const char16_t* kAppKey = u"Software\\BxTest\\MessagesApp";

void SetLanguage(const char16_t* language)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kAppKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    if (language)
        RegSetValueExW(key, u"Language", 0, REG_SZ, reinterpret_cast<const BYTE*>(language),
                       static_cast<DWORD>((std::char_traits<char16_t>::length(language) + 1) * 2));
    else
        RegDeleteValueW(key, u"Language");
    RegCloseKey(key);
}

const char* kMessageFile = R"(<?xml version="1.0" encoding="utf-8"?>
<Messages>
  <ResponseMessages Language="German"><Response><Code>0</Code><Message>Gut</Message></Response></ResponseMessages>
  <ResponseMessages Language="English">
    <Response><Code>5004</Code><Message>Please log in again.</Message></Response>
    <Response Code="0" Message="All fine." />
    <Response><Code>5002</Code></Response>
    <Response><Message>no code</Message></Response>
    <Response><Code>5002x</Code><Message>junk code</Message></Response>
  </ResponseMessages>
  <ErrorMessages Language="English">
    <Error ID="NoNATFacilitator"><Message>first</Message></Error>
    <Error ID="NoNATFacilitator"><Message>second</Message></Error>
    <Error ID="CannotConnect"><Message><![CDATA[No <connection>]]></Message></Error>
    <Error><Message>no id</Message></Error>
    <Error ID="Empty"><Message></Message></Error>
  </ErrorMessages>
</Messages>
)";

std::unique_ptr<QPL_CLIENT> MessagesClient(const bxtest::TempDir& dir)
{
    auto client = std::make_unique<QPL_CLIENT>();
    client->AppData().RegistryKey = kAppKey;
    const std::string folder = dir.str();
    client->AppData().MessageFolder = std::u16string(folder.begin(), folder.end());
    return client;
}

TEST(LocalizedMessages, FileCases)
{
    bxtest::TempDir dir;
    dir.write("Norvask.xml", kMessageFile);
    SetLanguage(nullptr);   // English by default
    auto client = MessagesClient(dir);
    client->LoadLocalizedMessages();
    std::u16string text;
    EXPECT_TRUE(client->GetResponseMessageForCode(5004, text));
    EXPECT_EQ(text, u"Please log in again.");
    EXPECT_TRUE(client->GetResponseMessageForCode(0, text));
    EXPECT_EQ(text, u"All fine.");
    EXPECT_FALSE(client->GetResponseMessageForCode(5002, text));   // Code without Message
    EXPECT_TRUE(text.empty());
    EXPECT_TRUE(client->GetLocalizedMessage(u"NoNATFacilitator", text, u"default"));
    EXPECT_EQ(text, u"second");
    EXPECT_TRUE(client->GetLocalizedMessage(u"CannotConnect", text));
    EXPECT_EQ(text, u"No <connection>");
    EXPECT_TRUE(client->GetLocalizedMessage(u"Missing", text, u"built-in"));
    EXPECT_EQ(text, u"built-in");
    EXPECT_FALSE(client->GetLocalizedMessage(u"Missing", text));
    EXPECT_TRUE(text.empty());
    EXPECT_FALSE(client->GetLocalizedMessage(u"Empty", text));

    std::vector<std::u16string> listing;
    client->ListLocalizedMessages(listing);
    EXPECT_EQ(listing, (std::vector<std::u16string>{u"Localized responses:\n\n", u"All fine.", u"", u"Please log in again.",
                                                    u"\nLocalized errors:\n\n", u"No <connection>", u"second"}));

    // A second load changes nothing, even with a changed file.
    dir.write("Norvask.xml", "<Messages/>");
    client->LoadLocalizedMessages();
    EXPECT_TRUE(client->GetResponseMessageForCode(5004, text));
}

TEST(LocalizedMessages, OtherLanguageDamagedFileAndLongValue)
{
    bxtest::TempDir dir;
    dir.write("Norvask.xml", kMessageFile);
    SetLanguage(u"French");
    auto client = MessagesClient(dir);
    client->LoadLocalizedMessages();
    std::vector<std::u16string> listing;
    client->ListLocalizedMessages(listing);
    EXPECT_EQ(listing.size(), 2u);

    SetLanguage(u"English");
    dir.write("Norvask.xml", std::string(kMessageFile).substr(0, 300));
    auto damaged = MessagesClient(dir);
    damaged->LoadLocalizedMessages();
    damaged->ListLocalizedMessages(listing);
    EXPECT_EQ(listing.size(), 2u);

    // A language value past 259 characters is refused whole: English stays out too.
    SetLanguage(std::u16string(300, u'E').c_str());
    dir.write("Norvask.xml", kMessageFile);
    auto longValue = MessagesClient(dir);
    longValue->LoadLocalizedMessages();
    std::u16string text;
    EXPECT_TRUE(longValue->GetResponseMessageForCode(5004, text));   // falls back to English
    SetLanguage(nullptr);
}

} // namespace
