// Built-in texts of the Windows and WinHTTP codes the transport reports, and of HTTP statuses.
#include "client/core/HttpTexts.h"

#include <cstdio>

#include "platform/http/HttpText.h"
#include "platform/win32/Debug.h"
#include "platform/win32/Memory.h"

namespace {

// One row of the tables below. The tables are searched from the front, so their rows need no
// particular order, but with a duplicate code only the first row would be found.
struct CodeText {
    uint32_t code;
    // Points at a string literal, so it stays valid for the whole run and nobody frees it.
    const char* text;
};

// Fallbacks for general Windows codes, used when the system gives no text. The codes here (6 to
// 259) and those of the WinHTTP table (12001 and up) do not overlap, so the order in which the two
// are searched does not affect the result.
const CodeText kWindowsTexts[] = {
    {6, "The handle is invalid. (Windows error code)"},
    {8, "Not enough memory was available to complete the requested operation. (Windows error code)"},
    {18, "There are no more files. (Windows error code)"},
    {50, "The request is not supported. (Windows error code)"},
    {122, "The data area passed to a system call is too small. (Windows error code)"},
    {259, "No more data is available. (Windows error code)"},
};

// These codes matter most for the fallback: WinHTTP keeps its messages in its own module, and the
// system lookup in GetWinHttpErrorText does not search that module. A code in a gap, such as
// 12003, ends up with the numbered generic text.
const CodeText kWinHttpTexts[] = {
    {12001, "No more handles could be generated at this time."},
    {12002, "The request has timed out."},
    {12004, "An internal error has occurred."},
    {12005, "The URL is invalid."},
    {12006, "The URL specified a scheme other than \"http:\" or \"https:\"."},
    {12007, "The server name cannot be resolved."},
    {12009, "A request to WinHttpQueryOption or WinHttpSetOption specified an invalid option value."},
    {12011, "The requested option cannot be set, only queried."},
    {12012, "The WinHTTP function support is being shut down or unloaded."},
    {12015, "The login attempt failed."},
    {12017, "The operation was canceled."},
    {12018, "The type of handle supplied is incorrect for this operation."},
    {12019, "The requested operation cannot be carried out because the handle supplied is not in the correct state."},
    {12029, "Connection to the server failed."},
    {12030, "The connection with the server has been reset or terminated, or an incompatible SSL protocol was encountered."},
    {12032, "The WinHTTP function failed. The desired function can be retried on the same request handle."},
    {12037, "The SSL certificate date that was received from the server is bad. The certificate is expired."},
    {12038, "The SSL certificate common name (host name field) is incorrect."},
    {12044, "The server requests client authentication."},
    {12045, "The certificate authority that generated the server's certificate is not recognized."},
    {12057, "The revocation of the SSL certificate could not be checked."},
    {12100, "The requested operation cannot be performed before calling the Open method."},
    {12101, "The requested operation cannot be performed before calling the Send method."},
    {12102, "The requested operation cannot be performed after calling the Send method."},
    {12103, "The specified option cannot be requested after the Open method has been called."},
    {12150, "The requested header cannot be located."},
    {12152, "The server response cannot be parsed."},
    {12154, "The request to query headers is invalid."},
    {12155, "The header could not be added because it already exists."},
    {12156, "The redirection failed because either the scheme changed or all attempts made to redirect failed."},
    {12157, "An error occurred in the secure channel support."},
    {12166, "An error occurred executing the script code in the Proxy Auto-Configuration file."},
    {12167, "The PAC file could not be downloaded."},
    {12169, "The SSL certificate is invalid."},
    {12170, "The SSL certificate was revoked."},
    {12172, "The WinHTTP function support is not initialized."},
    {12175, "One or more errors were found in the Secure Sockets Layer certificate sent by the server."},
    {12178, "The proxy auto-configuration service is unavailable."},
    {12179, "The SSL certificate is not valid for the requested usage."},
    {12180, "WPAD was unable to detect a proxy auto-configuration file."},
    {12181, "The server returned too many header fields."},
    {12182, "The size of the response headers exceeded the limit."},
    {12183, "Overflow condition wass encountered in the course of parsing chunked encoding."},
    {12184, "The response exceeded an internal size limit."},
};

// Kept apart from the error tables because a status is an answer from a server, not a failure of
// the transport, and is looked up only by GetHttpStatusText. Statuses without a row, such as 306
// or 418, have no text here.
const CodeText kStatusTexts[] = {
    {100, "The request can be continued."},
    {101, "The server has switched protocols in an upgrade header."},
    {200, "The request completed successfully."},
    {201, "The request has been fulfilled and resulted in the creation of a new resource."},
    {202, "The request has been accepted for processing, but the processing has not been completed."},
    {203, "The returned meta information in the entity-header is not the definitive set available from the origin server."},
    {204, "The server has fulfilled the request, but there is no new information to send back."},
    {205, "The request has been completed, and the client program should reset the document view that caused the request to be sent."},
    {206, "The server has fulfilled the partial GET request for the resource."},
    {207, "During a World Wide Web Distributed Authoring and Versioning (WebDAV) operation, this indicates multiple status codes for a single response."},
    {300, "The requested resource is available at one or more locations."},
    {301, "The requested resource has been assigned to a new permanent Uniform Resource Identifier (URI), and any future references to this resource should use one of the returned URIs."},
    {302, "The requested resource resides temporarily under a different URI."},
    {303, "The response to the request can be found under a different URI and should be retrieved using a GET HTTP verb on that resource."},
    {304, "The requested resource has not been modified."},
    {305, "The requested resource must be accessed through the proxy given by the location field."},
    {307, "The redirected request keeps the same HTTP verb. HTTP/1.1 behavior."},
    {400, "The request could not be processed by the server due to invalid syntax."},
    {401, "The requested resource requires user authentication."},
    {402, "Not implemented in the HTTP protocol."},
    {403, "The server understood the request, but cannot fulfill it."},
    {404, "The server has not found anything that matches the requested URL."},
    {405, "The HTTP verb used is not allowed."},
    {406, "No responses acceptable to the client were found."},
    {407, "Proxy authentication required."},
    {408, "The server timed out waiting for the request."},
    {409, "The request could not be completed due to a conflict with the current state of the resource. The user should resubmit with more information."},
    {410, "The requested resource is no longer available at the server, and no forwarding address is known."},
    {411, "The server cannot accept the request without a defined content length."},
    {412, "The precondition given in one or more of the request header fields evaluated to false when it was tested on the server."},
    {413, "The server cannot process the request because the request entity is larger than the server is able to process."},
    {414, "The server cannot service the request because the request URI is longer than the server can interpret."},
    {415, "The server cannot service the request because the entity of the request is in a format not supported by the requested resource for the requested method."},
    {449, "The request should be retried after doing the appropriate action."},
    {500, "The server encountered an unexpected condition that prevented it from fulfilling the request."},
    {501, "The server does not support the functionality required to fulfill the request."},
    {502, "The server, while acting as a gateway or proxy, received an invalid response from the upstream server it accessed in attempting to fulfill the request."},
    {503, "The service is temporarily overloaded."},
    {504, "The request was timed out waiting for a gateway."},
    {505, "The server does not support the HTTP protocol version that was used in the request message."},
};

// Taking the array by reference lets the compiler supply its length, so the tables need no end
// marker and a new row is picked up without further changes. It must be given a real array; a
// pointer would not match the parameter.
template <size_t N>
const char* Find(const CodeText (&table)[N], uint32_t code)
{
    for (const CodeText& entry : table)
        if (entry.code == code)
            return entry.text;
    // Null means the code is unknown. Each caller has to test for it before converting the text.
    return nullptr;
}

} // namespace

// Tries three sources in turn: the system's message, the two built-in tables, and a generic
// sentence with the number. The text is therefore replaced on every path, whatever it held before.
// The first source may answer in the user's language, while the built-in ones are English.
void GetWinHttpErrorText(uint32_t code, std::u16string& text)
{
    char16_t* system = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the function allocates the buffer and stores its
    // address, so the parameter is really a pointer to a pointer, which explains the cast.
    // FORMAT_MESSAGE_IGNORE_INSERTS is needed because no arguments are passed: a placeholder such
    // as %1 in a system message must be left as it is and not looked up.
    DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&system),
                                  0, nullptr);
    // A length of 0 means that the system has no message for the code or that the call failed;
    // both go on to the built-in tables.
    if (length && system) {
        text.assign(system, length);
        // The buffer comes from the system's local heap, so it takes LocalFree and not delete. It
        // is released only after its characters have been copied.
        LocalFree(system);
        // System messages usually end in a carriage return and a line feed. The loop removes both,
        // so the result fits into a log line like the built-in texts; the empty test protects
        // back() if nothing else was there.
        while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r'))
            text.pop_back();
        return;
    }
    const char* known = Find(kWindowsTexts, code);
    // Searched only when the first table had no row, so a text already found is not overwritten by
    // null.
    if (!known)
        known = Find(kWinHttpTexts, code);
    if (known) {
        text = bxhttp::ToUtf16(known);
        return;
    }
    // The fixed words take 37 characters and a 32-bit number at most 10, so with the terminator 48
    // of the 64 bytes are used at most.
    char buffer[64];
    // The cast makes the argument match %lu, as uint32_t need not be unsigned long. Code 12003,
    // for example, gives "WinHTTP function returned error code 12003".
    std::snprintf(buffer, sizeof buffer, "WinHTTP function returned error code %lu", static_cast<unsigned long>(code));
    text = bxhttp::ToUtf16(buffer);
}

// Unlike GetWinHttpErrorText this has no generic sentence to fall back on. A caller that wants a
// text for every status must put a default into text first: 404 replaces it, 418 leaves it
// standing.
void GetHttpStatusText(uint32_t status, std::u16string& text)
{
    if (const char* known = Find(kStatusTexts, status))
        text = bxhttp::ToUtf16(known);
}
