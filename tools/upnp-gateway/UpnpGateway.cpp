// The test gateway: SSDP answers, the device description and the SOAP endpoint.
#include "tools/upnp-gateway/UpnpGateway.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace bxtools {
namespace {

// Runs a scripted gateway on two threads, one answering SSDP datagrams and one serving HTTP
// connections one after another. Start opens both sockets before it launches either thread, so the
// ports and options are fixed by then and are read without a lock. Each request is stored, passed
// to the recorder, and then answered from a copy of the behaviour taken under mutex_, which also
// guards the request lists. Short receive timeouts bring the loops back to stop_, and the
// destructor joins the threads before it closes any socket.
void SetReceiveTimeout(int s, int ms)
{
    timeval tv{};
    // Splits milliseconds into seconds and microseconds: 2000 gives 2 s and 0, 50 gives 0 s and
    // 50000.
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
}

// A socket bound to address:port (port 0: a free one); -1 with the reason in error.
int BindSocket(int type, in_addr_t address, unsigned short& port, std::string& error)
{
    const int s = socket(AF_INET, type, 0);
    if (s < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    const int on = 1;
    // Lets a restarted gateway bind its port again while old connections still linger in
    // TIME_WAIT.
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = address;
    a.sin_port = htons(port);
    socklen_t len = sizeof(a);
    // getsockname overwrites the address with the one actually bound, which is how a request for
    // port 0 learns its number.
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        // The reason is taken before close, which may change errno.
        error = std::string("bind: ") + std::strerror(errno);
        close(s);
        return -1;
    }
    // port is both input and result: the caller's variable now holds the real port in host byte
    // order.
    port = ntohs(a.sin_port);
    SetReceiveTimeout(s, 50);   // lets the loops see the stop flag
    return s;
}

// Loops because send may take only part of the text. MSG_NOSIGNAL turns a closed peer into an
// error return instead of SIGPIPE, and any error quietly abandons the rest.
void SendAll(int s, const std::string& text)
{
    size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = send(s, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<size_t>(n);
    }
}

// Without the length a client can find the end of the body only when the connection closes, which
// KeepOpenNoLength puts off until the gateway stops.
std::string HttpAnswer(const char* status, const std::string& body, bool withLength = true)
{
    std::string head = std::string("HTTP/1.1 ") + status + "\r\nCONTENT-TYPE: text/xml; charset=\"utf-8\"\r\n";
    if (withLength)
        head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return head + "\r\n" + body;
}

// The action becomes an empty response element, so "AddPortMapping" gives
// u:AddPortMappingResponse. The namespace is fixed, whatever service type the description names.
std::string SoapAnswer(const char* action)
{
    return std::string("<?xml version=\"1.0\"?>\r\n<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                       "<s:Body><u:") +
           action + "Response xmlns:u=\"urn:schemas-upnp-org:service:WANIPConnection:1\"/></s:Body></s:Envelope>\r\n";
}

// Builds only the body; the caller pairs it with a 500 status. The description text is the same
// for every code.
std::string SoapError(int code)
{
    return "<?xml version=\"1.0\"?>\r\n<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<s:Body><s:Fault><faultcode>s:Client</faultcode><faultstring>UPnPError</faultstring><detail>"
           "<UPnPError xmlns=\"urn:schemas-upnp-org:control-1-0\"><errorCode>" +
           std::to_string(code) + "</errorCode><errorDescription>refused</errorDescription></UPnPError>"
           "</detail></s:Fault></s:Body></s:Envelope>\r\n";
}

void ReplaceAll(std::string& text, const std::string& what, const std::string& with)
{
    // The search resumes behind the inserted text, so a replacement that contains the pattern is
    // not expanded again: "a" to "aa" turns "aba" into "aabaa" and stops. The pattern must not be
    // empty.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

} // namespace

UpnpGateway::UpnpGateway() : UpnpGateway(Options{}) {}

UpnpGateway::UpnpGateway(const Options& options) : options_(options)
{
    behaviour_.ssdpAnswer = "HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=120\r\nST: upnp:rootdevice\r\n"
                            "USN: uuid:test::upnp:rootdevice\r\nLOCATION: http://%HOST%:%PORT%/rootDesc.xml\r\n\r\n";
    behaviour_.description = StandardDescription();
    // Comes last because the threads it starts read behaviour_ straight away.
    Start();
}

// Every failure leaves its reason in error_ and returns before a thread exists. Sockets opened up
// to that point stay in their members for the destructor to close.
void UpnpGateway::Start()
{
    const in_addr_t address = inet_addr(options_.address.c_str());
    if (address == INADDR_NONE) {
        error_ = "not an IPv4 address: " + options_.address;
        return;
    }
    ssdpPort_ = options_.ssdpPort;
    httpPort_ = options_.httpPort;
    const bool multicast = !options_.multicastGroup.empty();
    // With a group the socket takes any local address, since on Linux one bound to a unicast
    // address does not receive datagrams sent to the group. The interface is chosen by the
    // membership instead.
    ssdp_ = BindSocket(SOCK_DGRAM, multicast ? htonl(INADDR_ANY) : address, ssdpPort_, error_);
    if (ssdp_ < 0)
        return;
    if (multicast) {
        ip_mreq group{};
        group.imr_multiaddr.s_addr = inet_addr(options_.multicastGroup.c_str());
        group.imr_interface.s_addr = address;
        if (setsockopt(ssdp_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &group, sizeof(group)) != 0) {
            error_ = std::string("joining ") + options_.multicastGroup + ": " + std::strerror(errno);
            return;
        }
    }
    http_ = BindSocket(SOCK_STREAM, address, httpPort_, error_);
    if (http_ < 0)
        return;
    if (listen(http_, 8) != 0) {
        error_ = std::string("listen: ") + std::strerror(errno);
        return;
    }
    // httpPort_ must be final before this thread runs, because the SSDP answer contains it.
    ssdpThread_ = std::thread([this] { SsdpLoop(); });
    httpThread_ = std::thread([this] { HttpLoop(); });
}

UpnpGateway::~UpnpGateway()
{
    // The order matters: the loops still use the sockets, and the HTTP thread still adds to held_,
    // until they are joined. The wait can last as long as a pending 2 s receive in Serve. The
    // threads are not joinable if Start failed.
    stop_ = true;
    if (ssdpThread_.joinable())
        ssdpThread_.join();
    if (httpThread_.joinable())
        httpThread_.join();
    for (int s : held_)
        close(s);
    if (ssdp_ >= 0)
        close(ssdp_);
    if (http_ >= 0)
        close(http_);
}

std::string UpnpGateway::DescriptionUrl() const
{
    return "http://" + options_.address + ":" + std::to_string(httpPort_) + "/rootDesc.xml";
}

// The callback runs with mutex_ held, so it must not call Change or the request getters on the
// same gateway, or it deadlocks. A request whose behaviour has already been copied is still
// answered the old way.
void UpnpGateway::Change(const std::function<void(Behaviour&)>& change)
{
    std::lock_guard<std::mutex> lock(mutex_);
    change(behaviour_);
}

// Returns a copy so that sending or a slow wait does not hold the lock.
UpnpGateway::Behaviour UpnpGateway::Current()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return behaviour_;
}

std::vector<std::string> UpnpGateway::SsdpRequests()
{
    // The list is copied under the lock because the SSDP thread may be appending to it.
    std::lock_guard<std::mutex> lock(mutex_);
    return ssdpRequests_;
}

std::vector<std::string> UpnpGateway::HttpRequests()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return httpRequests_;
}

// The arguments are inserted without XML escaping. For mappings to work, controlUrl must lead to
// Behaviour::controlPath; the two defaults agree. The other service listed has its own control
// URL, and a mapping posted there gets error 401, so a client has to pick the right service.
std::string UpnpGateway::StandardDescription(const std::string& service, const std::string& controlUrl,
                                             const std::string& urlBase)
{
    std::string base = urlBase.empty() ? "" : "<URLBase>" + urlBase + "</URLBase>\r\n";
    return "<?xml version=\"1.0\"?>\r\n<root xmlns=\"urn:schemas-upnp-org:device-1-0\">\r\n"
           "<specVersion><major>1</major><minor>0</minor></specVersion>\r\n" + base +
           "<device><deviceType>urn:schemas-upnp-org:device:InternetGatewayDevice:1</deviceType>"
           "<friendlyName>Test Gateway</friendlyName>\r\n<deviceList>"
           "<device><deviceType>urn:schemas-upnp-org:device:WANDevice:1</deviceType>\r\n<deviceList>"
           "<device><deviceType>urn:schemas-upnp-org:device:WANConnectionDevice:1</deviceType>\r\n<serviceList>"
           "<service><serviceType>urn:schemas-upnp-org:service:WANCommonInterfaceConfig:1</serviceType>"
           "<controlURL>/ctl/CmnIfCfg</controlURL></service>\r\n"
           "<service><serviceType>" + service + "</serviceType><serviceId>urn:upnp-org:serviceId:WANIPConn1</serviceId>"
           "<controlURL>" + controlUrl + "</controlURL><SCPDURL>/WANIPCn.xml</SCPDURL></service>\r\n"
           "</serviceList></device></deviceList></device></deviceList></device>\r\n</root>\r\n";
}

void UpnpGateway::SsdpLoop()
{
    char buffer[2048];
    while (!stop_) {
        sockaddr_in from{};
        socklen_t fromLength = sizeof(from);
        const ssize_t got = recvfrom(ssdp_, buffer, sizeof(buffer) - 1, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        // Covers the 50 ms timeout as well as an empty datagram; either way the loop looks at
        // stop_ again.
        if (got <= 0)
            continue;
        const std::string request(buffer, static_cast<size_t>(got));
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Stored before the answer goes out, so a client that has its answer can already find
            // its request in the list.
            ssdpRequests_.push_back(request);
        }
        // Called without the lock, so the recorder may itself use the gateway's locking methods.
        if (options_.recorder)
            options_.recorder("SSDP", request);
        const Behaviour b = Current();
        // Silence wins over the junk datagram. The request text is not examined: any datagram is
        // answered, whatever it searches for.
        if (b.ssdpSilent)
            continue;
        if (b.ssdpGarbageFirst) {
            const char junk[] = "\x01\x02 not an answer";
            // The size less one leaves out the literal's terminating null.
            sendto(ssdp_, junk, sizeof(junk) - 1, 0, reinterpret_cast<sockaddr*>(&from), fromLength);
        }
        std::string answer = b.ssdpAnswer;
        ReplaceAll(answer, "%HOST%", options_.address);
        ReplaceAll(answer, "%PORT%", std::to_string(httpPort_));
        sendto(ssdp_, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), fromLength);
    }
}

void UpnpGateway::HttpLoop()
{
    while (!stop_) {
        // The receive timeout on the listening socket also limits accept on Linux, so this fails
        // about every 50 ms when idle and stop_ is checked.
        const int client = accept(http_, nullptr, nullptr);
        if (client < 0)
            continue;
        // Runs on this thread, so a slow answer leaves later connections waiting in the listen
        // queue.
        Serve(client);
    }
}

void UpnpGateway::Serve(int client)
{
    // Limits each single wait for data, not the whole request.
    SetReceiveTimeout(client, 2000);
    // The request: header block, then Content-Length bytes (64 KiB at most).
    std::string request;
    char buffer[4096];
    for (;;) {
        const size_t end = request.find("\r\n\r\n");
        if (end != std::string::npos) {
            const size_t cl = request.find("Content-Length:");
            // 15 is the length of "Content-Length:". A match behind the header end belongs to the
            // body and counts as no length. With the blank line found at 100 and a length of 20,
            // the request is complete at 124 bytes.
            const size_t length = cl == std::string::npos || cl > end ? 0 : std::strtoul(request.c_str() + cl + 15, nullptr, 10);
            if (request.size() >= end + 4 + length)
                break;
        }
        if (request.size() > 65536)
            break;
        const ssize_t got = recv(client, buffer, sizeof(buffer), 0);
        // If the peer closes or stalls, whatever has arrived is still recorded and answered, even
        // an empty request, which gets the 404.
        if (got <= 0)
            break;
        request.append(buffer, static_cast<size_t>(got));
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        httpRequests_.push_back(request);
    }
    if (options_.recorder)
        options_.recorder("HTTP", request);

    // Taken after the request is read, so a Change made while the client was still sending applies
    // to it.
    const Behaviour b = Current();
    const Http http = b.http;
    const bool withLength = http != Http::KeepOpenNoLength;
    const size_t headerEnd = request.find("\r\n\r\n");
    const std::string headers = request.substr(0, headerEnd);
    std::string answer;
    if (request.rfind("GET ", 0) == 0) {
        // Any GET gets the description; the path is not compared.
        answer = HttpAnswer("200 OK", b.description, withLength);
    } else if (request.rfind("POST " + b.controlPath + " ", 0) == 0 && headers.find("#DeletePortMapping") != std::string::npos) {
        // Succeeds even in the refusing modes, and no mapping is looked up, because none are kept.
        // The space after the path in the test stops a longer path from matching.
        answer = HttpAnswer("200 OK", SoapAnswer("DeletePortMapping"), withLength);
    } else if (request.rfind("POST " + b.controlPath + " ", 0) == 0 && headers.find("#AddPortMapping") != std::string::npos) {
        // Only this exact element counts as permanent; a missing or differently written one is
        // treated as a finite lease.
        const bool finite = request.find("<NewLeaseDuration>0</NewLeaseDuration>") == std::string::npos;
        // Tested first, so 718 is the answer when both flags are set.
        if (b.refuseMapping)
            answer = HttpAnswer("500 Internal Server Error", SoapError(718));
        else if (b.onlyPermanentLeases && finite)
            answer = HttpAnswer("500 Internal Server Error", SoapError(725));
        else
            answer = HttpAnswer("200 OK", SoapAnswer("AddPortMapping"), withLength);
    } else if (request.rfind("POST ", 0) == 0) {
        answer = HttpAnswer("500 Internal Server Error", SoapError(401));   // invalid action
    } else {
        answer = HttpAnswer("404 Not Found", "");
    }

    // Each case settles who owns the connection: it is either closed here or put in held_ for the
    // destructor to close.
    switch (http) {
    case Http::Slow: {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(b.slowMs);
        // Waits in 10 ms steps so that stopping the gateway cuts a long delay short; the answer is
        // then sent at once.
        while (!stop_ && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        SendAll(client, answer);
        close(client);
        break;
    }
    case Http::Normal:
        SendAll(client, answer);
        close(client);
        break;
    case Http::KeepOpen:
    case Http::KeepOpenNoLength:
        SendAll(client, answer);
        held_.push_back(client);
        break;
    case Http::Garbage:
        // The explicit size is needed because the first byte is a null, which would otherwise end
        // the string at once. The 20 bytes are the 19 written here and the literal's terminator.
        SendAll(client, std::string("\x00\x01garbage<<<>>>&&&\xff", 20));
        close(client);
        break;
    case Http::Silent:
        // The request has been read and recorded, but the prepared answer is dropped and the
        // client is left waiting.
        held_.push_back(client);
        break;
    }
}

} // namespace bxtools
