// Endpoint paths, the rules that pick their form, and the library settings behind the host.
#include "client/core/ServiceEndpoints.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "client/core/LibraryGlobals.h"
#include "client/core/CHttpPoster.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"

namespace {

// Decides which host, port and path a service URL uses and manages the settings behind it.
// Defaults come first, environment variables override them one at a time with a refused value
// leaving the default in place, and ApplyServiceSettings stores the result for the whole library.
// URLs are assembled from the stored settings at each call, so a change affects later URLs but not
// strings already handed out. Once SetServiceSettings has run, a refresh from the environment
// changes nothing.
std::u16string Wide(const std::string& s) { return ToUtf16(s.c_str()); }

bool ReadEnvironment(const char* name, std::string& out)
{
    const char* value = std::getenv(name);
    // A variable set to an empty text counts as unset, so it cannot blank out a default.
    if (!value || !*value)
        return false;
    out = value;
    return true;
}

bool IsHostCharacter(char c)
{
    // Explicit ranges keep the result independent of the locale. A colon or slash is not accepted,
    // so the host setting cannot carry a port or a path.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

// One to four blank-separated URLs of the http or https scheme, none longer than 2048 bytes.
bool ParseConnectionCheckURLs(const std::string& text, std::vector<std::u16string>& out)
{
    out.clear();
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        size_t end = i;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t')
            ++end;
        // Trailing blanks bring i to the end of the text and leave an empty word, which is not a
        // URL and must not cause a refusal.
        if (end > i) {
            const std::string url = text.substr(i, end - i);
            const bool scheme = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
            // The count is tested before the URL is added, so a fifth one refuses the whole list
            // instead of being cut off. After a refusal out can still hold the URLs read before
            // it, so it is meaningful only when the result is true.
            if (!scheme || url.size() > 2048 || out.size() == 4)
                return false;
            out.push_back(Wide(url));
        }
        i = end;
    }
    return !out.empty();
}

// The whole text as a decimal number from low to high.
bool ParseBounded(const std::string& text, long low, long high, int& out)
{
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    // The number must end at the terminator, so "443x" is refused. An empty text needs its own
    // test because there end already points at the terminator. On overflow strtol returns the
    // nearest long limit, which lies outside the ranges used here. A refusal leaves out unchanged,
    // which is why callers can log it as the value still in use.
    if (text.empty() || !end || *end != '\0' || n < low || n > high)
        return false;
    out = static_cast<int>(n);
    return true;
}

} // namespace

bool IsValidServiceHost(const std::string& host)
{
    if (host.empty() || host.size() > 253)
        return false;
    for (char c : host)
        if (!IsHostCharacter(c))
            return false;
    return true;
}

ServiceSettings DefaultServiceSettings()
{
    ServiceSettings s;
    s.host = "reactor.tidewell.net";
    s.port = 443;
    s.credentialDomain = u"TIDEWELL-PLATFORM-AUTH";
    s.testNatHost = u"nat-test.tidewell.net";
    s.natFacilitatorHost = u"nat.tidewell.net";
    s.connectionCheckURLs = {u"http://www.tidewell.net/", u"http://reactor.tidewell.net/", u"http://www.debian.org/",
                             u"http://www.wikipedia.org/"};
    return s;
}

ServiceSettings ServiceSettingsFromEnvironment()
{
    ServiceSettings s = DefaultServiceSettings();
    std::string value;
    if (ReadEnvironment("NORVASK_SERVICE_HOST", value)) {
        if (IsValidServiceHost(value))
            s.host = value;
        else
            TimeStampedLogLine("QPL: NORVASK_SERVICE_HOST refused (not a host name); using %s", s.host.c_str());
    }
    if (ReadEnvironment("NORVASK_SERVICE_PORT", value)) {
        if (!ParseBounded(value, 1, 65535, s.port))
            TimeStampedLogLine("QPL: NORVASK_SERVICE_PORT refused (not 1-65535); using %d", s.port);
    }
    if (ReadEnvironment("NORVASK_CA_FILE", value))
        s.caFile = value;
    if (ReadEnvironment("NORVASK_CREDENTIAL_DOMAIN", value)) {
        if (IsValidServiceHost(value))
            s.credentialDomain = Wide(value);
        else
            TimeStampedLogLine("QPL: NORVASK_CREDENTIAL_DOMAIN refused (not a host-style name)");
    }
    if (ReadEnvironment("NORVASK_TEST_NAT_HOST", value)) {
        if (IsValidServiceHost(value))
            s.testNatHost = Wide(value);
        else
            TimeStampedLogLine("QPL: NORVASK_TEST_NAT_HOST refused (not a host name)");
    }
    if (ReadEnvironment("NORVASK_NAT_FACILITATOR_HOST", value)) {
        if (IsValidServiceHost(value))
            s.natFacilitatorHost = Wide(value);
        else
            TimeStampedLogLine("QPL: NORVASK_NAT_FACILITATOR_HOST refused (not a host name)");
    }
    if (ReadEnvironment("NORVASK_CONNECTION_CHECK_URLS", value)) {
        // Parsed into a separate list because a refused text can leave partial results, and the
        // defaults must survive that.
        std::vector<std::u16string> urls;
        if (ParseConnectionCheckURLs(value, urls))
            s.connectionCheckURLs = urls;
        else
            TimeStampedLogLine("QPL: NORVASK_CONNECTION_CHECK_URLS refused (not one to four http or https URLs)");
    }
    if (ReadEnvironment("NORVASK_TIMEOUT_MS", value)) {
        if (!ParseBounded(value, 100, 600000, s.timeoutMs))
            TimeStampedLogLine("QPL: NORVASK_TIMEOUT_MS refused (not 100-600000); using %d", s.timeoutMs);
    }
    return s;
}

const ServiceSettings& GetServiceSettings()
{
    // This refers to the live settings, not a snapshot: after a replacement the same reference
    // shows the new values. Copy the structure to keep one consistent set.
    return GetLibraryGlobals().settings;
}

namespace {

// Goes from false to true and stays there, marking that settings given by the program outrank the
// environment.
std::atomic<bool> g_settingsReplaced{false};

void ApplyServiceSettings(const ServiceSettings& settings)
{
    LibraryGlobals& g = GetLibraryGlobals();
    g.settings = settings;
    // CHttpPoster is handed its CA file and timeout separately, so assigning g.settings directly
    // elsewhere would skip this step.
    CHttpPoster::SetCaFile(settings.caFile);
    CHttpPoster::SetTimeoutMs(settings.timeoutMs);
}

} // namespace

void SetServiceSettings(const ServiceSettings& settings)
{
    // Set before the settings are applied, so a refresh that tests the flag from here on leaves
    // them alone.
    g_settingsReplaced = true;
    ApplyServiceSettings(settings);
}

void RefreshServiceSettingsFromEnvironment()
{
    if (!g_settingsReplaced)
        ApplyServiceSettings(ServiceSettingsFromEnvironment());
}

const char16_t* MainServicePath(ServiceForm form)
{
    switch (form) {
    case ServiceForm::Test: return u"/test/2011-11-09/service.ashx";
    case ServiceForm::Demo: return u"/demo/2011-11-09/service.ashx";
    // Production is the fallback, so a form other than Test or Demo gets this path as well.
    default: return u"/production/2011-11-09/service.ashx";
    }
}

const char16_t* FriendsServicePath(ServiceForm form)
{
    switch (form) {
    case ServiceForm::Test: return u"/test/2011-11-09/friends.ashx";
    // The capital F differs from the other two forms. URL paths can be case-sensitive, so keep the
    // spelling as it is.
    case ServiceForm::Demo: return u"/demo/2011-11-09/Friends.ashx";
    default: return u"/production/2011-11-09/friends.ashx";
    }
}

const char16_t* IPServicePath(ServiceForm form)
{
    switch (form) {
    // There is no path for the test form; IPServiceURL does not ask for it.
    case ServiceForm::Test: return u"";
    case ServiceForm::Demo: return u"/demo/2011-11-09/IPService.ashx";
    default: return u"/production/2011-11-09/ipservice.ashx";
    }
}

namespace {

std::u16string Url(const char16_t* path)
{
    const ServiceSettings& s = GetServiceSettings();
    std::u16string url = u"https://" + Wide(s.host);
    // 443 is the default port of https and is left out, while 8443 adds ":8443" after the host. No
    // separator is added before the path, so a path must bring its own leading slash.
    if (s.port != 443)
        url += u":" + Wide(std::to_string(s.port));
    return url + path;
}

} // namespace

std::u16string MainServiceURL(bool testServer, bool demo)
{
    // The test server outranks the demo flag: with both true, the test path is used.
    if (testServer)
        return Url(MainServicePath(ServiceForm::Test));
    return Url(MainServicePath(demo ? ServiceForm::Demo : ServiceForm::Production));
}

std::u16string FriendsServiceURL(bool testServer, bool demo)
{
    if (testServer)
        return Url(FriendsServicePath(ServiceForm::Test));
    return Url(FriendsServicePath(demo ? ServiceForm::Demo : ServiceForm::Production));
}

std::u16string IPServiceURL(bool /*testServer*/, bool demo)
{
    // The test flag has no effect here, so testServer true with demo false still gives the
    // production path.
    return Url(IPServicePath(demo ? ServiceForm::Demo : ServiceForm::Production));
}
