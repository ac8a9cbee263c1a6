// The loopback test gateway: SSDP answers, the description document and the SOAP endpoint.
#include "tests/engine/foundation/UpnpTestGateway.h"

#include <cstring>

namespace bxtest {
namespace {

// The port is left at 0 so that the system picks a free one, and getsockname reads back which.
// Test runs side by side therefore do not compete for a fixed port. The caller owns the returned
// socket.
SOCKET BindLoopback(int type, unsigned short& port)
{
    SOCKET s = socket(AF_INET, type, type == SOCK_STREAM ? IPPROTO_TCP : IPPROTO_UDP);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = static_cast<ULONG>(inet_addr("127.0.0.1"));
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    int len = sizeof(a);
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    const DWORD wait = 50;   // lets the loops see the stop flag
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&wait), sizeof(wait));
    return s;
}

void SendAll(SOCKET s, const std::string& text)
{
    send(s, text.data(), static_cast<int>(text.size()), 0);
}

// Leaving the length out gives the client no way to tell from the headers where the body ends. The
// head already finishes with a line end, so the one added before the body forms the blank line.
std::string HttpAnswer(const char* status, const std::string& body, bool withLength = true)
{
    std::string head = std::string("HTTP/1.1 ") + status + "\r\nCONTENT-TYPE: text/xml; charset=\"utf-8\"\r\n";
    if (withLength)
        head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return head + "\r\n" + body;
}

// Only the number varies. The tests use 725 to bring about the retry with lease 0 and 718 for a
// refusal that must not be retried.
std::string SoapError(int code)
{
    return "<?xml version=\"1.0\"?>\r\n<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<s:Body><s:Fault><faultcode>s:Client</faultcode><faultstring>UPnPError</faultstring><detail>"
           "<UPnPError xmlns=\"urn:schemas-upnp-org:control-1-0\"><errorCode>" +
           std::to_string(code) + "</errorCode><errorDescription>refused</errorDescription></UPnPError>"
           "</detail></s:Fault></s:Body></s:Envelope>\r\n";
}

} // namespace

// The threads start last because their loops use the sockets, the ports and behaviour_ at once.
// Until then nothing else can reach behaviour_, so it is filled without the lock.
UpnpTestGateway::UpnpTestGateway()
{
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    ssdp_ = BindLoopback(SOCK_DGRAM, ssdpPort_);
    http_ = BindLoopback(SOCK_STREAM, httpPort_);
    listen(http_, 8);
    behaviour_.ssdpAnswer = "HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=120\r\nST: upnp:rootdevice\r\n"
                 "USN: uuid:test::upnp:rootdevice\r\nLOCATION: http://127.0.0.1:%PORT%/rootDesc.xml\r\n\r\n";
    behaviour_.description = StandardDescription();
    ssdpThread_ = std::thread([this] { SsdpLoop(); });
    httpThread_ = std::thread([this] { HttpLoop(); });
}

// The order matters: the flag ends the loops, the joins make sure neither thread still uses a
// socket, and only then are the sockets closed. held_ needs no lock here, as the HTTP thread that
// fills it has finished. WSACleanup comes after the last closesocket.
UpnpTestGateway::~UpnpTestGateway()
{
    stop_ = true;
    ssdpThread_.join();
    httpThread_.join();
    for (SOCKET s : held_)
        closesocket(s);
    closesocket(ssdp_);
    closesocket(http_);
    WSACleanup();
}

std::string UpnpTestGateway::DescriptionUrl() const
{
    return "http://127.0.0.1:" + std::to_string(httpPort_) + "/rootDesc.xml";
}

// The callback runs with the mutex held, so it must not call Current, SsdpRequests, HttpRequests
// or Change, which would lock the same mutex again.
void UpnpTestGateway::Change(const std::function<void(Behaviour&)>& change)
{
    std::lock_guard<std::mutex> lock(mutex_);
    change(behaviour_);
}

// Returns a copy, so a request is handled under one consistent behaviour; a change made meanwhile
// applies from the next request on.
UpnpTestGateway::Behaviour UpnpTestGateway::Current()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return behaviour_;
}

std::vector<std::string> UpnpTestGateway::SsdpRequests()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return ssdpRequests_;
}

std::vector<std::string> UpnpTestGateway::HttpRequests()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return httpRequests_;
}

// Nests gateway, WAN device and WAN connection device. A common-interface service with its own
// control URL comes first, so a client that took the first service instead of matching the type
// would end up at the wrong URL.
std::string UpnpTestGateway::StandardDescription(const std::string& service, const std::string& controlUrl,
                                                 const std::string& urlBase)
{
    // An empty urlBase drops the whole element rather than sending an empty one.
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

void UpnpTestGateway::SsdpLoop()
{
    char buffer[2048];
    while (!stop_) {
        sockaddr_in from{};
        int fromLength = sizeof(from);
        // One byte of the buffer is kept back for the terminator written below. A time-out gives a
        // negative result and merely leads back to the stop_ check.
        const int got = recvfrom(ssdp_, buffer, sizeof(buffer) - 1, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (got <= 0)
            continue;
        buffer[got] = 0;
        {
            // Recorded before the behaviour is looked at, so unanswered searches are kept too. The
            // inner block releases the mutex before Current takes it again.
            std::lock_guard<std::mutex> lock(mutex_);
            ssdpRequests_.emplace_back(buffer, static_cast<size_t>(got));
        }
        const Behaviour b = Current();
        if (b.ssdpSilent)
            continue;
        // The junk goes out ahead of the normal answer, not in place of it.
        if (b.ssdpGarbageFirst) {
            const char junk[] = "\x01\x02 not an answer";
            sendto(ssdp_, junk, sizeof(junk) - 1, 0, reinterpret_cast<sockaddr*>(&from), fromLength);
        }
        std::string answer = b.ssdpAnswer;
        // The placeholder lets a test write its own answer without knowing the port. Its first
        // occurrence, 6 characters long, is replaced; a text without it is sent as it is.
        const size_t at = answer.find("%PORT%");
        if (at != std::string::npos)
            answer.replace(at, 6, std::to_string(httpPort_));
        sendto(ssdp_, answer.data(), static_cast<int>(answer.size()), 0, reinterpret_cast<sockaddr*>(&from), fromLength);
    }
}

// Connections are served one after another on this thread, so held_ needs no lock and requests are
// recorded in the order they were accepted.
void UpnpTestGateway::HttpLoop()
{
    while (!stop_) {
        SOCKET client = accept(http_, nullptr, nullptr);
        if (client == INVALID_SOCKET)
            continue;
        Serve(client);
    }
}

void UpnpTestGateway::Serve(SOCKET client)
{
    // Up to two seconds for each read. If the client announces more than it sends, reading stops
    // and the partial request is still recorded and handled.
    const DWORD wait = 2000;
    setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&wait), sizeof(wait));
    // The request: header block, then Content-Length bytes.
    std::string request;
    char buffer[4096];
    for (;;) {
        // TCP may deliver a request in pieces, so completeness is tested again after each read.
        // With the header block ending at index 200 and a length of 50, 254 bytes are needed.
        const size_t end = request.find("\r\n\r\n");
        if (end != std::string::npos) {
            const size_t cl = request.find("Content-Length:");
            // A match beyond the header block belongs to the body and counts as no length. The 15
            // skips the header name and colon; strtoul passes over the space before the number and
            // stops at the one after it.
            const size_t length = cl == std::string::npos || cl > end ? 0 : std::strtoul(request.c_str() + cl + 15, nullptr, 10);
            if (request.size() >= end + 4 + length)
                break;
        }
        const int got = recv(client, buffer, sizeof(buffer), 0);
        if (got <= 0)
            break;
        request.append(buffer, static_cast<size_t>(got));
    }
    {
        // Stored before anything is sent, so a test that has its answer will find the request in
        // HttpRequests without waiting.
        std::lock_guard<std::mutex> lock(mutex_);
        httpRequests_.push_back(request);
    }

    const Behaviour b = Current();
    const Http http = b.http;
    std::string answer;
    // Any GET gets the description, whatever its path, while a POST must name the control path
    // exactly.
    if (request.rfind("GET ", 0) == 0) {
        answer = HttpAnswer("200 OK", b.description, http != Http::KeepOpenNoLength);
    } else if (request.rfind("POST " + b.controlPath + " ", 0) == 0) {
        // Anything but an explicit lease of 0 counts as finite. refuseMapping is tested first, so
        // it wins when both switches are set.
        const bool finite = request.find("<NewLeaseDuration>0</NewLeaseDuration>") == std::string::npos;
        if (b.refuseMapping)
            answer = HttpAnswer("500 Internal Server Error", SoapError(718));
        else if (b.onlyPermanentLeases && finite)
            answer = HttpAnswer("500 Internal Server Error", SoapError(725));
        else
            answer = HttpAnswer("200 OK",
                                "<?xml version=\"1.0\"?>\r\n<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                                "<s:Body><u:AddPortMappingResponse xmlns:u=\"urn:schemas-upnp-org:service:WANIPConnection:1\"/>"
                                "</s:Body></s:Envelope>\r\n",
                                http != Http::KeepOpenNoLength);
    } else {
        answer = HttpAnswer("404 Not Found", "");
    }

    // The mode decides how the prepared answer is delivered, for GET and POST alike; Garbage and
    // Silent discard it.
    switch (http) {
    case Http::Normal:
        SendAll(client, answer);
        closesocket(client);
        break;
    case Http::KeepOpen:
    case Http::KeepOpenNoLength:
        SendAll(client, answer);
        // Kept open until the destructor, so the client gets no end of stream after the answer.
        held_.push_back(client);
        break;
    case Http::Garbage:
        // The explicit length is needed because the text begins with a zero byte, which would
        // otherwise give an empty string. The 20 bytes include the literal's own terminator.
        SendAll(client, std::string("\x00\x01garbage<<<>>>&&&\xff", 20));
        closesocket(client);
        break;
    case Http::Silent:
        held_.push_back(client);
        break;
    }
}

} // namespace bxtest
