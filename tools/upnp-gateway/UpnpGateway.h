// A small UPnP internet gateway for tests: an SSDP answerer and an HTTP server that serves a
// device description and answers AddPortMapping/DeletePortMapping, with faulty behaviours.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bxtools {

class UpnpGateway {
public:
    enum class Http {
        Normal,          // answers and closes
        KeepOpen,        // answers with Content-Length and keeps the connection open
        KeepOpenNoLength,// answers without Content-Length and keeps the connection open
        Garbage,         // answers bytes that are no HTTP
        Silent,          // accepts and never answers
        Slow,            // waits slowMs, then answers and closes
    };

    // Where it listens. Port 0 picks a free port. With a multicast group the SSDP socket is
    // bound to the group's port on every address and joins the group on the interface that holds
    // `address`; without one it is bound to `address` alone (loopback tests send to it directly).
    struct Options {
        std::string address = "127.0.0.1";
        unsigned short ssdpPort = 0;
        unsigned short httpPort = 0;
        std::string multicastGroup;
        // Called from the gateway's threads with "SSDP" or "HTTP" and each request as received.
        std::function<void(const char* kind, const std::string& request)> recorder;
    };

    // What the gateway says. In the SSDP answer "%HOST%" becomes the address, "%PORT%" the HTTP
    // port.
    struct Behaviour {
        std::string ssdpAnswer;
        bool ssdpGarbageFirst = false;    // one datagram of junk before the real answer
        bool ssdpSilent = false;
        std::string description;          // the XML body served for the description
        std::string controlPath = "/ctl/IPConn";
        Http http = Http::Normal;
        int slowMs = 2000;                // the wait of Http::Slow
        bool onlyPermanentLeases = false; // answer 725 to a finite lease
        bool refuseMapping = false;       // answer 500 with error 718 to every mapping
    };

    UpnpGateway();                        // on loopback, free ports
    explicit UpnpGateway(const Options& options);
    ~UpnpGateway();
    UpnpGateway(const UpnpGateway&) = delete;
    UpnpGateway& operator=(const UpnpGateway&) = delete;

    // false (with the reason in Error()) when a socket could not be set up; nothing runs then.
    bool Ok() const { return error_.empty(); }
    const std::string& Error() const { return error_; }
    unsigned short SsdpPort() const { return ssdpPort_; }
    unsigned short HttpPort() const { return httpPort_; }
    std::string DescriptionUrl() const;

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
    void Start();
    void SsdpLoop();
    void HttpLoop();
    void Serve(int client);
    Behaviour Current();

    Options options_;
    std::string error_;
    int ssdp_ = -1;
    int http_ = -1;
    unsigned short ssdpPort_ = 0;
    unsigned short httpPort_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::string> ssdpRequests_;
    std::vector<std::string> httpRequests_;
    Behaviour behaviour_;
    std::vector<int> held_;         // connections kept open until the gateway stops
    std::thread ssdpThread_;
    std::thread httpThread_;
};

} // namespace bxtools
