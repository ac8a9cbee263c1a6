// A small UPnP gateway for tests, on loopback only: an SSDP answerer and an HTTP server that
// serves a device description and answers AddPortMapping requests, with faulty behaviours.
#pragma once

#include "platform/win32/WinSock2.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bxtest {

class UpnpTestGateway {
public:
    enum class Http {
        Normal,          // answers and closes
        KeepOpen,        // answers with Content-Length and keeps the connection open
        KeepOpenNoLength,// answers without Content-Length and keeps the connection open
        Garbage,         // answers bytes that are no HTTP
        Silent,          // accepts and never answers
    };

    UpnpTestGateway();
    ~UpnpTestGateway();
    UpnpTestGateway(const UpnpTestGateway&) = delete;
    UpnpTestGateway& operator=(const UpnpTestGateway&) = delete;

    unsigned short SsdpPort() const { return ssdpPort_; }
    unsigned short HttpPort() const { return httpPort_; }
    std::string DescriptionUrl() const;

    // What the gateway says. The SSDP answer's "%PORT%" becomes the HTTP port.
    struct Behaviour {
        std::string ssdpAnswer;
        bool ssdpGarbageFirst = false;    // one datagram of junk before the real answer
        bool ssdpSilent = false;
        std::string description;          // the XML body served for the description
        std::string controlPath = "/ctl/IPConn";
        Http http = Http::Normal;
        bool onlyPermanentLeases = false; // answer 725 to a finite lease
        bool refuseMapping = false;       // answer 500 with error 718 to every mapping
    };
    // Changes the behaviour (the gateway's threads read it under the lock).
    void Change(const std::function<void(Behaviour&)>& change);

    // What it was asked, in order.
    std::vector<std::string> SsdpRequests();
    std::vector<std::string> HttpRequests();

    // The standard description of a gateway with a WAN IP connection service.
    static std::string StandardDescription(const std::string& service = "urn:schemas-upnp-org:service:WANIPConnection:1",
                                           const std::string& controlUrl = "/ctl/IPConn",
                                           const std::string& urlBase = "");

private:
    void SsdpLoop();
    void HttpLoop();
    void Serve(SOCKET client);
    Behaviour Current();

    SOCKET ssdp_ = INVALID_SOCKET;
    SOCKET http_ = INVALID_SOCKET;
    unsigned short ssdpPort_ = 0;
    unsigned short httpPort_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::string> ssdpRequests_;
    std::vector<std::string> httpRequests_;
    Behaviour behaviour_;
    std::vector<SOCKET> held_;      // connections kept open until the gateway stops
    std::thread ssdpThread_;
    std::thread httpThread_;
};

} // namespace bxtest
