// UPnP port mapping over SSDP and SOAP, every network read bounded in time and size.
#include "engine/foundation/UPNPNAT.h"

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/XMLNode.h"
#include "platform/win32/Windows.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Finds a router by a UDP search, reads its XML description over HTTP and sends it a SOAP request
// for a port mapping. The calls build on each other: init starts Winsock and sets the tries,
// discovery fills describe_url, control_url and service_type, and add_port_mapping uses the last
// two. Each HTTP exchange opens its own connection through tcp_connect, collects the reply with
// read_answer and closes the socket again. Failures pass through fail, which records the text and
// the status, while later successes overwrite the status.
constexpr size_t kReadPiece = 102400;               // bytes asked of one read
constexpr size_t kMaxAnswer = 1024 * 1024;           // no description or reply is larger
constexpr int kAnswerDeadlineMs = 10000;             // a whole answer arrives within this
constexpr int kDiscoveryWaitMs = 1000;               // one pass of discovery

const char kSearch[] = "M-SEARCH * HTTP/1.1\r\nST:UPnP:rootdevice\r\nMX: 3\r\nMan:\"ssdp:discover\"\r\n"
                       "HOST: 239.255.255.250:1900\r\n\r\n";

// These types are compared as whole strings, the version digit at the end included, so a device
// announcing version 2 is passed over.
const char kIgd[] = "urn:schemas-upnp-org:device:InternetGatewayDevice:1";
const char kWanDevice[] = "urn:schemas-upnp-org:device:WANDevice:1";
const char kWanConnectionDevice[] = "urn:schemas-upnp-org:device:WANConnectionDevice:1";
const char kWanIp[] = "urn:schemas-upnp-org:service:WANIPConnection:1";
const char kWanPpp[] = "urn:schemas-upnp-org:service:WANPPPConnection:1";

void SetTimeout(SOCKET s, int option, unsigned int ms)
{
    // Winsock takes these time-outs as a DWORD of milliseconds, and a value of 0 means waiting
    // without limit.
    const DWORD value = ms;
    setsockopt(s, SOL_SOCKET, option, reinterpret_cast<const char*>(&value), sizeof(value));
}

// Texts go into the SOAP body as XML character data.
std::string XmlEscape(const std::string& text)
{
    std::string out;
    // One pass over the source keeps the inserted '&' from being escaped again: "a<b" becomes
    // "a&lt;b" and nothing further.
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c; break;
        }
    }
    return out;
}

bool ContainsNoCase(const std::string& text, const char* what)
{
    const size_t n = std::strlen(what);
    // An empty search text counts as found in anything. Returning early for a text shorter than
    // the wanted one spares the loop.
    if (n == 0 || text.size() < n)
        return n == 0;
    for (size_t i = 0; i + n <= text.size(); ++i)
        if (_strnicmp(text.c_str() + i, what, n) == 0)
            return true;
    return false;
}

// The value of an HTTP header in an answer's header block, or -1.
long long ContentLength(const std::string& headers)
{
    size_t pos = 0;
    while (pos < headers.size()) {
        size_t end = headers.find("\r\n", pos);
        if (end == std::string::npos)
            end = headers.size();
        const std::string line = headers.substr(pos, end - pos);
        // The name is matched without regard to case, and its 15 characters include the colon. A
        // line that ends at the colon is not taken as an announcement.
        if (line.size() > 15 && _strnicmp(line.c_str(), "Content-Length:", 15) == 0) {
            long long v = 0;
            bool digits = false;
            for (size_t i = 15; i < line.size(); ++i) {
                if (line[i] >= '0' && line[i] <= '9') {
                    v = v * 10 + (line[i] - '0');
                    digits = true;
                    // Leaving as soon as the cap is passed keeps a long run of digits from
                    // overflowing v. The result is then 1048577 whatever the real number, which
                    // read_answer recognises as too large.
                    if (v > static_cast<long long>(kMaxAnswer))
                        return static_cast<long long>(kMaxAnswer) + 1;
                } else if (line[i] != ' ' && line[i] != '\t') {
                    break;
                }
            }
            // A header without a number counts as no announcement, so read_answer goes on until
            // the peer closes, a read times out or the deadline passes.
            return digits ? v : -1;
        }
        pos = end + 2;
    }
    return -1;
}

} // namespace

UPNPNAT::UPNPNAT() = default;

UPNPNAT::~UPNPNAT()
{
    // The sockets have to be closed while Winsock is still up. WSACleanup runs only if this
    // object's own start succeeded, so starts and cleanups stay paired.
    close_socket(udp_socket);
    close_socket(tcp_socket);
    if (winsock_started)
        WSACleanup();
}

UPNPNAT::UPNPNAT(const UPNPNAT& other)
{
    *this = other;
}

UPNPNAT& UPNPNAT::operator=(const UPNPNAT& other)
{
    // Without this test, self-assignment would copy every field onto itself for nothing. The
    // sockets of the target are left alone too, so a copy never closes or takes over a connection.
    if (this == &other)
        return *this;
    // Sockets live only while an operation runs and are never shared; everything else is copied.
    status = other.status;
    time_out = other.time_out;
    interval = other.interval;
    service_type = other.service_type;
    describe_url = other.describe_url;
    control_url = other.control_url;
    base_url = other.base_url;
    service_describe_url = other.service_describe_url;
    description_info = other.description_info;
    last_error = other.last_error;
    mapping_info = other.mapping_info;
    discovery_address = other.discovery_address;
    discovery_port = other.discovery_port;
    lease_duration = other.lease_duration;
    granted_lease = other.granted_lease;
    io_timeout_ms = other.io_timeout_ms;
    // Winsock counts its starts per process, and each object's destructor undoes one. The flag
    // therefore can't simply be copied: the copy makes a start of its own, and a target that has
    // already started keeps the one it has.
    if (other.winsock_started && !winsock_started) {
        WSADATA data;
        winsock_started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    return *this;
}

void UPNPNAT::close_socket(SOCKET& s)
{
    if (s != INVALID_SOCKET)
        closesocket(s);
    // The handle is taken by reference and marked invalid, so a second close of the same member
    // does nothing.
    s = INVALID_SOCKET;
}

bool UPNPNAT::fail(const std::string& error)
{
    // The result is always false, which lets callers report and leave in one statement. last_error
    // keeps its text after a later success, so the status has to be looked at first.
    status = STATUS_FAILED;
    last_error = error;
    return false;
}

bool UPNPNAT::init(int tries, int intervalValue)
{
    time_out = tries;
    interval = intervalValue;
    status = STATUS_INIT;
    // Calling init again changes the tries and resets the status but does not start Winsock a
    // second time, since the destructor cleans up only once.
    if (!winsock_started) {
        WSADATA data;
        winsock_started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    return winsock_started;
}

void UPNPNAT::set_discovery_target(const char* address, unsigned short port)
{
    // A null or empty address keeps the one already set, while the port is replaced in either
    // case.
    if (address && *address)
        discovery_address = address;
    discovery_port = port;
}

bool UPNPNAT::IsAcceptableAnswerSource(const std::string& urlHost, const char* sourceAddress)
{
    // The comparison is between texts, so a URL that gives a host name instead of the numeric
    // address is refused even if it would resolve to the sender.
    if (!sourceAddress || urlHost != sourceAddress)
        return false;
    const unsigned long a = inet_addr(sourceAddress);
    if (a == INADDR_NONE)
        return false;
    const unsigned b0 = a & 0xff, b1 = (a >> 8) & 0xff;
    return b0 == 10 || b0 == 127 || (b0 == 172 && b1 >= 16 && b1 <= 31) || (b0 == 192 && b1 == 168) ||
           (b0 == 169 && b1 == 254);
}

bool UPNPNAT::ParseUrl(const std::string& url, std::string& host, unsigned short& port, std::string& path)
{
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos)
        return false;
    const size_t hostStart = scheme + 3;
    const size_t colon = url.find(':', hostStart);
    const size_t slash = url.find('/', hostStart);
    if (slash == std::string::npos)
        return false;
    size_t hostEnd = slash;
    port = 80;
    if (colon != std::string::npos && colon < slash) {
        hostEnd = colon;
        const std::string digits = url.substr(colon + 1, slash - colon - 1);
        // At most five digits, and nothing but digits, means std::stoul can neither throw nor
        // overflow. The range test after it still has to catch 0 and values such as 70000.
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        const unsigned long value = std::stoul(digits);
        if (value < 1 || value > 65535)
            return false;
        port = static_cast<unsigned short>(value);
    } else if (colon != std::string::npos && colon > slash) {
        // A ':' in the path is not a port.
        hostEnd = slash;
    }
    host = url.substr(hostStart, hostEnd - hostStart);
    path = url.substr(slash);
    if (path.empty())
        path = "/";
    return !host.empty();
}

bool UPNPNAT::discovery()
{
    close_socket(udp_socket);
    udp_socket = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (udp_socket == INVALID_SOCKET)
        return fail("Fail to find an UPNP NAT.\n");
    const char broadcast = 1;
    setsockopt(udp_socket, SOL_SOCKET, SO_BROADCAST, &broadcast, 1);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(discovery_port);
    target.sin_addr.s_addr = static_cast<ULONG>(inet_addr(discovery_address.c_str()));
    // The search is sent once, before the loop, and the passes only listen for answers. The size
    // less one leaves out the terminating zero of the string.
    sendto(udp_socket, kSearch, static_cast<int>(sizeof(kSearch) - 1), 0, reinterpret_cast<sockaddr*>(&target),
           sizeof(target));

    // Each pass waits up to a second for one answer.
    SetTimeout(udp_socket, SO_RCVTIMEO, kDiscoveryWaitMs);
    // The extra byte is never offered to recvfrom and stays 0, so the buffer can be read as a C
    // string even after a full read.
    std::vector<char> buffer(kReadPiece + 1);
    // A pass is used up by silence, by an unsuitable answer or by a router whose description
    // fails, and the next one listens on the same socket. With time_out at 0 or less, discovery
    // fails without listening.
    for (int pass = 0; pass < time_out; ++pass) {
        std::fill(buffer.begin(), buffer.end(), 0);
        sockaddr_in from{};
        int fromLength = sizeof(from);
        const int got = recvfrom(udp_socket, buffer.data(), static_cast<int>(kReadPiece), 0,
                                 reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (got <= 0)
            continue;   // nothing came within the wait
        const std::string answer(buffer.data());
        const size_t http = answer.find("http://");
        const size_t cr = http == std::string::npos ? std::string::npos : answer.find('\r', http);
        if (answer.find("200 OK") == std::string::npos || cr == std::string::npos)
            continue;
        const std::string url = answer.substr(http, cr - http);
        std::string host, path;
        unsigned short port = 0;
        // Only the gateway that answered may name where its description lies.
        if (!ParseUrl(url, host, port, path) || !IsAcceptableAnswerSource(host, inet_ntoa(from.sin_addr))) {
            DebugMessage("UPnP: ignored a discovery answer from %s naming %s", inet_ntoa(from.sin_addr), url.c_str());
            continue;
        }
        describe_url = url;
        // Both steps set the status and error themselves. If one fails, the loop still goes on to
        // other answers, and a later success replaces the failed status with STATUS_FOUND.
        if (get_description() && parser_description()) {
            close_socket(udp_socket);
            status = STATUS_FOUND;
            return true;
        }
    }
    close_socket(udp_socket);
    return fail("Fail to find an UPNP NAT.\n");
}

bool UPNPNAT::tcp_connect(const char* address, unsigned short port)
{
    close_socket(tcp_socket);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    // Only dotted addresses work here, as no name lookup is made. Anything inet_addr refuses goes
    // straight to the failure message without an attempt.
    target.sin_addr.s_addr = static_cast<ULONG>(inet_addr(address));
    if (target.sin_addr.s_addr != INADDR_NONE) {
        // At least one attempt is made even if time_out is 0. The pause comes only between
        // attempts, so three tries wait twice.
        for (int attempt = 0; attempt < std::max(1, time_out); ++attempt) {
            if (attempt > 0)
                Sleep(1000);
            tcp_socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
            if (tcp_socket == INVALID_SOCKET)
                break;
            // The send time-out also bounds the connection attempt.
            SetTimeout(tcp_socket, SO_SNDTIMEO, io_timeout_ms);
            SetTimeout(tcp_socket, SO_RCVTIMEO, io_timeout_ms);
            if (connect(tcp_socket, reinterpret_cast<sockaddr*>(&target), sizeof(target)) == 0) {
                // The connected socket stays open in tcp_socket for the caller, who sends, reads
                // and closes it.
                status = STATUS_TCP_CONNECTED;
                return true;
            }
            close_socket(tcp_socket);
        }
    }
    char text[300];
    std::snprintf(text, sizeof(text), "Fail to connect to %s:%i (using TCP)\n", address, static_cast<int>(port));
    return fail(text);
}

bool UPNPNAT::read_answer(std::string& out)
{
    out.clear();
    std::vector<char> buffer(kReadPiece + 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerDeadlineMs);
    // The clock is checked only between reads, so a read begun just before the deadline can still
    // add its own time-out to the total.
    while (std::chrono::steady_clock::now() < deadline) {
        std::fill(buffer.begin(), buffer.end(), 0);
        const int got = recv(tcp_socket, buffer.data(), static_cast<int>(kReadPiece), 0);
        if (got <= 0)
            break;   // closed, failed or timed out: keep what came
        // Each piece is kept as text up to its first zero byte. The size is checked after
        // appending, so out can exceed the cap by part of one piece before the answer is refused.
        out.append(buffer.data(), strnlen(buffer.data(), static_cast<size_t>(got)));
        if (out.size() > kMaxAnswer)
            return false;
        // A server that keeps the connection open has said how much it sends.
        const size_t headerEnd = out.find("\r\n\r\n");
        if (headerEnd != std::string::npos) {
            const long long length = ContentLength(out.substr(0, headerEnd));
            if (length > static_cast<long long>(kMaxAnswer))
                return false;
            // The 4 covers the blank line that ends the headers. With the headers ending at 120
            // and 500 bytes announced, reading stops once 624 bytes are there, without waiting for
            // the peer to close.
            if (length >= 0 && out.size() >= headerEnd + 4 + static_cast<size_t>(length))
                break;
        }
    }
    // An answer cut short by a close or a time-out still counts as read, so callers have to judge
    // its content themselves.
    return !out.empty();
}

bool UPNPNAT::get_description()
{
    std::string host, path;
    unsigned short port = 0;
    if (!ParseUrl(describe_url, host, port, path))
        return fail("Failed to parseURl: " + describe_url + "\n");
    if (!tcp_connect(host.c_str(), port))
        return false;
    char request[2048];
    std::snprintf(request, sizeof(request), "GET %s HTTP/1.1\r\nHost: %s:%d\r\n\r\n", path.c_str(), host.c_str(),
                  static_cast<int>(port));
    send(tcp_socket, request, static_cast<int>(std::strlen(request)), 0);
    // description_info receives the whole HTTP answer, status line and headers included, since
    // read_answer strips nothing. The socket is closed before the result is looked at so that both
    // outcomes release it.
    const bool ok = read_answer(description_info);
    close_socket(tcp_socket);
    if (!ok)
        return fail("The device description could not be read from " + describe_url + "\n");
    return true;
}

bool UPNPNAT::send_mapping_request(const std::string& description, const char* internal_client,
                                   unsigned short external_port, unsigned short internal_port,
                                   const std::string& protocol, unsigned int lease, std::string& answer)
{
    std::string host, path;
    unsigned short port = 0;
    if (!ParseUrl(control_url, host, port, path))
        return fail("Fail to parseURl: " + control_url + "\n");
    if (!tcp_connect(host.c_str(), port))
        return false;

    char arguments[2048];
    // The description is free text and is escaped. The client address and protocol go in as they
    // are because add_port_mapping has already checked them.
    std::snprintf(arguments, sizeof(arguments),
                  "<NewRemoteHost></NewRemoteHost>\r\n<NewExternalPort>%u</NewExternalPort>\r\n"
                  "<NewProtocol>%s</NewProtocol>\r\n<NewInternalPort>%u</NewInternalPort>\r\n"
                  "<NewInternalClient>%s</NewInternalClient>\r\n<NewEnabled>1</NewEnabled>\r\n"
                  "<NewPortMappingDescription>%s</NewPortMappingDescription>\r\n"
                  "<NewLeaseDuration>%u</NewLeaseDuration>\r\n",
                  static_cast<unsigned>(external_port), protocol.c_str(), static_cast<unsigned>(internal_port),
                  internal_client, XmlEscape(description).c_str(), lease);
    std::string envelope = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                           "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                           "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">\r\n"
                           "<s:Body>\r\n";
    // The namespace here and the SOAPACTION header both carry the service type found in the
    // router's description, so the request addresses the same service, IP or PPP, that control_url
    // belongs to.
    envelope += "<u:AddPortMapping xmlns:u=\"" + XmlEscape(service_type) + "\">\r\n" + arguments +
                "</u:AddPortMapping>\r\n";
    envelope += "</s:Body>\r\n</s:Envelope>\r\n";

    char header[2048];
    std::snprintf(header, sizeof(header),
                  "POST %s HTTP/1.1\r\nHOST: %s:%u\r\nSOAPACTION:\"%s#%s\"\r\n"
                  "CONTENT-TYPE: text/xml ; charset=\"utf-8\"\r\nContent-Length: %d \r\n\r\n",
                  path.c_str(), host.c_str(), static_cast<unsigned>(port), service_type.c_str(), "AddPortMapping",
                  static_cast<int>(envelope.size()));
    // The body is built before the header because Content-Length needs its final size.
    const std::string request = header + envelope;
    send(tcp_socket, request.data(), static_cast<int>(request.size()), 0);
    // The result is not passed on: true from this method means only that a connection was made and
    // the request handed to send. If nothing came back, answer is empty and fails the caller's
    // search for "200 OK".
    read_answer(answer);
    close_socket(tcp_socket);
    return true;
}

bool UPNPNAT::add_port_mapping(const char* description, const char* internal_client, unsigned short external_port,
                               unsigned short internal_port, const char* protocol)
{
    // Null texts become empty ones, so a missing description is allowed while a missing protocol
    // fails the check below.
    const std::string desc = description ? description : "";
    const std::string proto = protocol ? protocol : "";
    char failure[512];
    std::snprintf(failure, sizeof(failure), "Fail to add port mapping (%s/%s)\n", desc.c_str(), proto.c_str());
    // The request carries only a real IPv4 address and one of the two protocols.
    if (!internal_client || inet_addr(internal_client) == INADDR_NONE || (proto != "UDP" && proto != "TCP"))
        return fail(failure);

    std::string answer;
    // A false here comes from a bad control_url, as when discovery has not succeeded, or from a
    // failed connection. The error text was set there and is kept.
    if (!send_mapping_request(desc, internal_client, external_port, internal_port, proto, lease_duration, answer))
        return false;
    unsigned int lease = lease_duration;
    // Error 725: the router keeps only permanent mappings; ask again for one.
    if (answer.find("200 OK") == std::string::npos && lease != 0 && ContainsNoCase(answer, "errorCode>725<")) {
        // With the default lease of 14400, a router answering 725 gets a second request with lease
        // 0 over a new connection, and granted_lease then becomes 0. If 0 was asked at first,
        // there is no second try.
        lease = 0;
        if (!send_mapping_request(desc, internal_client, external_port, internal_port, proto, 0, answer))
            return false;
    }
    if (answer.find("200 OK") != std::string::npos) {
        // This records the duration of the request that was accepted, not a figure read from the
        // reply. A failed call leaves the former value in place.
        granted_lease = lease;
        status = STATUS_ADDED_PORT_MAPPING;
        return true;
    }
    // The refused reply goes to standard output, cut at 4096 bytes, while last_error gets only the
    // short text with description and protocol.
    std::fwrite(answer.data(), 1, std::min<size_t>(answer.size(), 4096), stdout);
    std::fputc('\n', stdout);
    return fail(failure);
}

namespace {

// The first text of a node's first child of that name ("" when there is none).
std::string ChildText(const XMLNode& node, const char* name)
{
    const char* text = node.getChildNode(name, nullptr).getText(0);
    return text ? text : "";
}

// Among the children named "device", the first whose "deviceType" is exactly the wanted text.
XMLNode FindDevice(const XMLNode& parent, const char* type)
{
    int position = 0;
    for (;;) {
        // The loop relies on getChildNode moving position past the child it returns. Only direct
        // children are searched, and when none is left the empty node itself is returned, which
        // callers test with isEmpty.
        XMLNode device = parent.getChildNode("device", &position);
        if (device.isEmpty() || ChildText(device, "deviceType") == type)
            return device;
    }
}

} // namespace

bool UPNPNAT::parser_description()
{
    XMLNode root = XMLNode::parseString(description_info.c_str(), "root");
    if (root.isEmpty())
        return fail("The device descripe XML file is not a valid XML file. Cann't find root element.\n");

    base_url = ChildText(root, "URLBase");
    if (base_url.empty()) {
        const size_t slash = describe_url.size() > 7 ? describe_url.find('/', 7) : std::string::npos;
        if (slash == std::string::npos)
            return fail("Fail to get base_URL from XMLNode \"URLBase\" or describe_url.\n");
        base_url = describe_url.substr(0, slash);
    }

    // The descent follows the nesting of the description: gateway, WAN device, WAN connection
    // device, then its services, with a deviceList between the devices. A missing level ends it
    // with an error of its own.
    XMLNode igd = FindDevice(root, kIgd);
    if (igd.isEmpty())
        return fail(std::string("Fail to find device \"") + kIgd + " \"\n");
    XMLNode list = igd.getChildNode("deviceList", nullptr);
    if (list.isEmpty())
        return fail(std::string(" Fail to find deviceList of device \"") + kIgd + " \"\n");
    XMLNode wan = FindDevice(list, kWanDevice);
    if (wan.isEmpty())
        return fail(std::string("Fail to find device \"") + kWanDevice + " \"\n");
    list = wan.getChildNode("deviceList", nullptr);
    if (list.isEmpty())
        return fail(std::string(" Fail to find deviceList of device \"") + kWanDevice + " \"\n");
    XMLNode connection = FindDevice(list, kWanConnectionDevice);
    if (connection.isEmpty())
        return fail(std::string("Fail to find device \"") + kWanConnectionDevice + "\"\n");
    XMLNode services = connection.getChildNode("serviceList", nullptr);
    if (services.isEmpty())
        return fail(std::string(" Fail to find serviceList of device \"") + kWanDevice + " \"\n");

    XMLNode service;
    int position = 0;
    for (;;) {
        XMLNode candidate = services.getChildNode("service", &position);
        if (candidate.isEmpty())
            return fail("can't find  \" SERVICE_WANIP \" or \" SERVICE_WANPPP \" service.\n");
        if (candidate.getChildNode("serviceType", nullptr).isEmpty())
            continue;
        const std::string type = ChildText(candidate, "serviceType");
        // The first service of either type in document order wins, so IP is not preferred over PPP
        // when both are listed.
        if (type == kWanIp || type == kWanPpp) {
            service = candidate;
            service_type = type;
            break;
        }
    }

    auto absolute = [this](const std::string& url) {
        if (url.find("http://") != std::string::npos || url.find("HTTP://") != std::string::npos)
            return url;
        return base_url + url;
    };
    const std::string control = ChildText(service, "controlURL");
    // A service that names no control URL cannot be asked for anything.
    if (control.empty())
        return fail("The service \"" + service_type + "\" names no control URL.\n");
    control_url = absolute(control);
    const std::string scpd = ChildText(service, "SCPDURL");
    // The service description URL is optional and stays empty when absent, because the mapping
    // request needs only control_url and service_type.
    service_describe_url = scpd.empty() ? std::string() : absolute(scpd);
    status = STATUS_GETTED_CONTROL_URL;
    return true;
}
