// UPnP port mapping: finds the home router over SSDP, reads its device description and asks
// its WAN IP (or PPP) connection service for a port mapping over SOAP.
#pragma once

#include "platform/win32/WinSock2.h"

#include <string>

// Every operation blocks its caller, bounded in time: each discovery pass waits up to 1000 ms,
// each connection attempt and each read has a time-out, and a whole answer is read within a
// deadline and a size cap. One thread uses an object at a time.
class UPNPNAT {
public:
    // Status values.
    enum { STATUS_INIT = 0, STATUS_FOUND = 1, STATUS_TCP_CONNECTED = 2, STATUS_GETTED_CONTROL_URL = 4,
           STATUS_ADDED_PORT_MAPPING = 5, STATUS_FAILED = 8 };

    UPNPNAT();
    ~UPNPNAT();
    UPNPNAT(const UPNPNAT& other);
    UPNPNAT& operator=(const UPNPNAT& other);

    // Stores the tries (discovery passes, connection attempts) and the interval, status 0, and
    // starts Winsock 2.2. true when Winsock started.
    bool init(int tries, int interval);
    // Finds the router and its control URL: status 1 on success.
    bool discovery();
    // Asks the router to forward external_port of protocol ("UDP" or "TCP") to internal_port
    // of internal_client (a dotted IPv4 address). Status 5 on success.
    bool add_port_mapping(const char* description, const char* internal_client, unsigned short external_port,
                          unsigned short internal_port, const char* protocol);
    const char* get_last_error() const { return last_error.c_str(); }

    // Settings of our own, with their defaults: where the search goes (239.255.255.250:1900),
    // the lease asked for (14400 s; 0 is asked only when the router answers that it supports
    // permanent mappings alone), and the time a single read or connection may take (5000 ms).
    void set_discovery_target(const char* address, unsigned short port);
    void set_lease_duration(unsigned int seconds) { lease_duration = seconds; }
    void set_io_timeout(unsigned int milliseconds) { io_timeout_ms = milliseconds; }

    int get_status() const { return status; }
    const std::string& get_service_type() const { return service_type; }
    const std::string& get_describe_url() const { return describe_url; }
    const std::string& get_control_url() const { return control_url; }
    const std::string& get_base_url() const { return base_url; }
    const std::string& get_service_describe_url() const { return service_describe_url; }
    unsigned int get_granted_lease() const { return granted_lease; }

    // Splits "scheme://host[:port]/path"; the port is 80 when none is given, the path "/" when
    // the URL ends at the host's '/'. false without "://", without a '/' after the host, or with
    // a port that is not a number from 1 to 65535.
    static bool ParseUrl(const std::string& url, std::string& host, unsigned short& port, std::string& path);
    // Whether an SSDP answer may be followed: the description URL's host is exactly the
    // answer's source address, and that is a private, link-local or loopback IPv4 address.
    static bool IsAcceptableAnswerSource(const std::string& urlHost, const char* sourceAddress);

private:
    bool tcp_connect(const char* address, unsigned short port);
    bool get_description();
    bool parser_description();
    // Reads an HTTP answer into out: until the peer closes, the announced length has arrived, a
    // read fails or times out, or the deadline passes. false when nothing usable came or the
    // answer passed the size cap.
    bool read_answer(std::string& out);
    bool send_mapping_request(const std::string& description, const char* internal_client, unsigned short external_port,
                              unsigned short internal_port, const std::string& protocol, unsigned int lease,
                              std::string& answer);
    void close_socket(SOCKET& s);
    bool fail(const std::string& error);

    SOCKET udp_socket = INVALID_SOCKET;
    SOCKET tcp_socket = INVALID_SOCKET;
    int status = STATUS_INIT;
    int time_out = 1;          // tries
    int interval = 0;          // kept; no operation uses it
    std::string service_type;
    std::string describe_url;
    std::string control_url;
    std::string base_url;
    std::string service_describe_url;
    std::string description_info;
    std::string last_error;
    std::string mapping_info;
    bool winsock_started = false;

    std::string discovery_address = "239.255.255.250";
    unsigned short discovery_port = 1900;
    unsigned int lease_duration = 14400;
    unsigned int granted_lease = 0;
    unsigned int io_timeout_ms = 5000;
};
