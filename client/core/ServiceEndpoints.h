// The web service's three endpoints (main, friends, IP location) in their production, test and
// demo forms, and the library settings that place them: the host and port, the credential
// domain, the test NAT host and the default NAT facilitator host.
//
// The settings come from the environment when the library is loaded and again at each
// initialisation of the client (so a program may set them in main, after the library was
// loaded), else from the built-in defaults:
//   NORVASK_SERVICE_HOST            host of the three endpoints (name or IPv4 address)
//   NORVASK_SERVICE_PORT            its HTTPS port, 1-65535 (443)
//   NORVASK_CA_FILE                 PEM file of the authorities to trust (the system's store)
//   NORVASK_CREDENTIAL_DOMAIN       the platform's credential domain of application logins
//   NORVASK_TEST_NAT_HOST           the NAT host of the test environment
//   NORVASK_NAT_FACILITATOR_HOST    the facilitator used when the service lists none
//   NORVASK_CONNECTION_CHECK_URLS   the internet connection test's addresses: one to four
//                                   http:// or https:// URLs separated by blanks
//   NORVASK_TIMEOUT_MS              the budget of each phase of an exchange (resolve, connect
//                                   with the TLS handshake, send, each wait for the answer),
//                                   100-600000 milliseconds (30000)
// A value out of range is refused with a log line and the default stays.
#pragma once

#include <string>
#include <vector>

struct ServiceSettings {
    std::string host;
    int port = 443;
    std::string caFile;
    std::u16string credentialDomain;
    std::u16string testNatHost;
    std::u16string natFacilitatorHost;
    // The internet connection test's addresses, tried in order (four by default: two of the
    // service's makers, then two well-known public sites).
    std::vector<std::u16string> connectionCheckURLs;
    int timeoutMs = 30000;                // each phase of an exchange
};

// The built-in defaults.
ServiceSettings DefaultServiceSettings();
// The defaults with the environment's values over them; refusals are logged.
ServiceSettings ServiceSettingsFromEnvironment();
// True for a host the URL can carry: 1-253 characters of letters, digits, '.' and '-'.
bool IsValidServiceHost(const std::string& host);

// The library's settings (made at load) and a replacement for tests and embedders; the CA
// file and the time-out go to the transport as well.
const ServiceSettings& GetServiceSettings();
void SetServiceSettings(const ServiceSettings& settings);
// Reads the environment again, as at load, at each initialisation; settings an embedder set
// through SetServiceSettings stay as they were set.
void RefreshServiceSettingsFromEnvironment();

// The endpoint URLs for the client's flags, with the settings' host and port.
std::u16string MainServiceURL(bool testServer, bool demo);
std::u16string FriendsServiceURL(bool testServer, bool demo);
std::u16string IPServiceURL(bool testServer, bool demo);

// The paths, with their letter case ("" where a form does not exist).
enum class ServiceForm { Production, Test, Demo };
const char16_t* MainServicePath(ServiceForm form);
const char16_t* FriendsServicePath(ServiceForm form);
const char16_t* IPServicePath(ServiceForm form);
