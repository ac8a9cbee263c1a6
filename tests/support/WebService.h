// The HTTPS test service for client tests: makes a throwaway CA and certificates in the test
// program's own temporary folder, starts tools/web-service on a port the system chooses, steers it through its
// control path, and stops it. A test that leaves request-shape violations or service errors
// behind fails when the object goes.
#pragma once

#include <json/json.h>

#include <filesystem>
#include <string>
#include <sys/types.h>

#include "support/HttpsClient.h"
#include "support/TempDir.h"

namespace bxtest {

class WebService {
public:
    // Which certificate the service shows: the one for 127.0.0.1 and localhost, or the one for
    // another name (for tests that expect host verification to fail).
    enum class Certificate { Loopback, OtherName };

    // The service listens on the given address of the network it starts in (only its loopback
    // by default); control requests reach it over that network's loopback, so an address other
    // than the loopback's comes as "0.0.0.0".
    explicit WebService(Certificate certificate = Certificate::Loopback, std::string listenAddress = "127.0.0.1");
    // Reports what the service recorded (ADD_FAILURE per violation or error), then stops it.
    ~WebService();
    WebService(const WebService&) = delete;
    WebService& operator=(const WebService&) = delete;

    // False when the service could not be started; why() says why (the test should ASSERT it).
    bool running() const { return m_pid > 0 && m_port > 0; }
    const std::string& why() const { return m_why; }

    int port() const { return m_port; }
    // "https://127.0.0.1:<port>"; with the other-name certificate, "https://<that name>:<port>",
    // which control requests reach through a resolve entry.
    std::string origin() const;
    std::string secondOrigin() const;                    // "https://localhost:<port>"
    // The main service URL of a form ("production", "test" or "demo").
    std::string serviceUrl(const std::string& form = "production") const;
    const std::filesystem::path& caFile() const { return m_ca; }
    const std::filesystem::path& folder() const { return m_dir.path(); }

    // A control request: POSTs the JSON object to /control/<name> and gives the JSON answer; a
    // failed control request is a test failure and gives a null value.
    Json::Value control(const std::string& name, const Json::Value& body = Json::objectValue) const;

    // Shorthands of the control path.
    Json::Value seedAccount(const std::string& login, const std::string& password,
                            const Json::Value& players = Json::arrayValue) const;
    void script(const std::string& operation, const Json::Value& reply) const;
    void fault(const std::string& operation, const std::string& kind, const Json::Value& options = Json::objectValue) const;
    Json::Value requestLog(bool clear = false) const;
    // Takes the violations and errors recorded so far (so they no longer fail the test).
    Json::Value takeProblems() const;

    // Posts a request document to a service path with the test CA; for raw tests.
    HttpsReply post(const std::string& body, const std::string& form = "production") const;

private:
    bool makeCertificates();
    bool start(Certificate certificate, const std::string& listenAddress);
    void stop();

    HttpsRequest controlRequest(const std::string& path) const;

    TempDir m_dir;                           // the service's own folder
    std::filesystem::path m_certificates;    // CA and certificates, shared by the test program
    Certificate m_certificate;
    std::filesystem::path m_ca;
    std::string m_controlKey;
    pid_t m_pid = -1;
    int m_port = 0;
    std::string m_why;
};

} // namespace bxtest
