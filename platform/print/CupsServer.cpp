// The CUPS side of printing: destinations, media defaults and PDF submission over one bounded
// connection per call.
#include "platform/print/CupsServer.h"

#include "platform/print/WinPrint.h"
#include "platform/win32/Debug.h"

#include <cups/cups.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace bx::print {
namespace {

// Talks to the print server through libcups: lists its queues, reads a queue's default paper and
// resolution, and sends a PDF as a job. ListPrinters, QueryPaper and SubmitPdf each open a
// connection through connectServer, which applies the shared time-out, and close it on return.
// Paper data from the server passes through CheckPaper before a caller sees it, and titles through
// JobTitle before they are sent. SubmitPdf keeps a fixed order: create the job, send the document,
// finish it, and cancel the job if a step after its creation failed.
std::atomic<int> g_timeoutMs{10000};

int onTimeout(http_t*, void*)
{
    return 0; // give up: the server stopped answering
}

struct HttpCloser {
    void operator()(http_t* http) const { httpClose(http); }
};
using Http = std::unique_ptr<http_t, HttpCloser>;

// CUPS_SERVER is read afresh for every connection (libcups keeps the first one it read per
// thread): "/socket", "host" or "host:port"; without it, what libcups would choose.
Http connectServer()
{
    std::string host;
    int port = ippPort();
    if (const char* env = std::getenv("CUPS_SERVER"); env && *env) {
        host = env;
        const size_t colon = host.rfind(':');
        // The text after the last colon counts as a port only if it is one to five digits and at
        // most 65535; the digit limit also keeps atoi from overflowing. "printhost:8631" gives
        // host "printhost" and port 8631. A path, or a colon inside brackets as in "[::1]", leaves
        // the string whole.
        if (host[0] != '/' && colon != std::string::npos && colon + 1 < host.size() && host.find(']', colon) == std::string::npos &&
            host.size() - colon - 1 <= 5 && host.find_first_not_of("0123456789", colon + 1) == std::string::npos &&
            std::atoi(host.c_str() + colon + 1) <= 65535) {
            port = std::atoi(host.c_str() + colon + 1);
            host.resize(colon);
        }
    } else {
        host = cupsServer();
    }
    // Nothing sets cancel, so an unanswered connection attempt is ended by the time-out alone.
    int cancel = 0;
    http_t* http = httpConnect2(host.c_str(), port, nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                ServerTimeout(), &cancel);
    // httpConnect2 takes milliseconds, this call seconds: 10000 becomes 10.0. It bounds each wait
    // for the server, not a whole transfer, so a long but steady one is not cut off.
    if (http) httpSetTimeout(http, ServerTimeout() / 1000.0, onTimeout, nullptr);
    return Http(http);
}

// Owns the array that cupsGetDests2 allocates. Pointers into it die with this object, so callers
// copy the strings they keep.
struct Dests {
    int count = 0;
    cups_dest_t* dests = nullptr;
    ~Dests() { cupsFreeDests(count, dests); }
};

bool truthy(const char* value)
{
    return value && (!std::strcmp(value, "true") || !std::strcmp(value, "1") || !std::strcmp(value, "yes"));
}

uint32_t attributesOf(const cups_dest_t& dest)
{
    uint32_t bits = PRINTER_ATTRIBUTE_QUEUED; // CUPS always spools
    if (dest.is_default) bits |= PRINTER_ATTRIBUTE_DEFAULT;
    const char* type = cupsGetOption("printer-type", dest.num_options, dest.options);
    // printer-type is text holding a bit mask; base 0 lets strtoul take decimal or 0x form.
    // Without the option no bit is set and the queue counts as local.
    const unsigned long typeBits = type ? std::strtoul(type, nullptr, 0) : 0;
    bits |= (typeBits & CUPS_PRINTER_REMOTE) ? PRINTER_ATTRIBUTE_NETWORK : PRINTER_ATTRIBUTE_LOCAL;
    if (typeBits & CUPS_PRINTER_FAX) bits |= PRINTER_ATTRIBUTE_FAX;
    if (truthy(cupsGetOption("printer-is-shared", dest.num_options, dest.options))) bits |= PRINTER_ATTRIBUTE_SHARED;
    return bits;
}

int integerMember(ipp_t* collection, const char* name, int fallback)
{
    ipp_attribute_t* attr = ippFindAttribute(collection, name, IPP_TAG_INTEGER);
    return attr ? ippGetInteger(attr, 0) : fallback;
}

// The sheet comes from the nested media-size collection, the margins from the outer one. out is
// written only once a size collection is found, so false leaves it untouched for QueryPaper's
// other lookup. A missing dimension is stored as 0, which CheckPaper rejects.
bool mediaColDefault(ipp_attribute_t* attr, PaperInfo& out)
{
    if (!attr || ippGetValueTag(attr) != IPP_TAG_BEGIN_COLLECTION) return false;
    ipp_t* col = ippGetCollection(attr, 0);
    ipp_attribute_t* sizeAttr = col ? ippFindAttribute(col, "media-size", IPP_TAG_BEGIN_COLLECTION) : nullptr;
    ipp_t* size = sizeAttr ? ippGetCollection(sizeAttr, 0) : nullptr;
    if (!size) return false;
    out.widthHmm = integerMember(size, "x-dimension", 0);
    out.lengthHmm = integerMember(size, "y-dimension", 0);
    out.leftHmm = integerMember(col, "media-left-margin", 0);
    out.rightHmm = integerMember(col, "media-right-margin", 0);
    out.topHmm = integerMember(col, "media-top-margin", 0);
    out.bottomHmm = integerMember(col, "media-bottom-margin", 0);
    return true;
}

void debugLine(const std::string& text)
{
    OutputDebugStringA((text + "\n").c_str());
}

// Create-Job on the given connection; the job's id, or 0. (libcups's cupsCreateJob looks the
// queue up again over a connection of its own, which waits a minute a request on a server that
// stopped answering, whatever this connection's time-out.)
int createJob(http_t* http, const std::string& queue, const std::string& title)
{
    char uri[HTTP_MAX_URI];
    if (httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                         queue.c_str()) != HTTP_URI_STATUS_OK)
        return 0;
    ipp_t* request = ippNewRequest(IPP_OP_CREATE_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
    const std::string resource = "/printers/" + queue;
    ipp_t* response = cupsDoRequest(http, request, resource.c_str()); // frees the request
    int job = 0;
    // IPP statuses up to this one are successes, including those that report ignored attributes,
    // so the job exists.
    if (response && cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE)
        if (ipp_attribute_t* id = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER)) job = ippGetInteger(id, 0);
    ippDelete(response);
    return job;
}

} // namespace

void SetServerTimeout(int milliseconds)
{
    // Values below 1 become 1. An open connection keeps the time-out it was given; the next
    // connectServer call picks up the new one.
    g_timeoutMs = milliseconds < 1 ? 1 : milliseconds;
}

int ServerTimeout()
{
    return g_timeoutMs;
}

std::vector<PrinterRecord> ListPrinters()
{
    std::vector<PrinterRecord> out;
    Http http = connectServer();
    if (!http) return out;
    Dests d;
    d.count = cupsGetDests2(http.get(), &d.dests);
    for (int i = 0; i < d.count; ++i) {
        const cups_dest_t& dest = d.dests[i];
        // An instance is a saved set of options for a queue, listed under the queue's own name, so
        // keeping it would list that queue twice.
        if (dest.instance || !dest.name) continue;
        PrinterRecord record;
        record.name = dest.name;
        if (const char* uri = cupsGetOption("device-uri", dest.num_options, dest.options)) record.port = uri;
        record.attributes = attributesOf(dest);
        out.push_back(std::move(record));
    }
    return out;
}

// Asks the server afresh on each call; an unreachable server gives the same empty result as having
// no default.
std::string DefaultPrinter()
{
    for (const PrinterRecord& record : ListPrinters())
        if (record.attributes & PRINTER_ATTRIBUTE_DEFAULT) return record.name;
    return {};
}

// In hundredths of a millimetre A4 is 21000 by 29700; side margins of 635 each add up to 1270,
// below the limit of 21000 - 1000 = 20000. The sums use long long because two huge margins would
// overflow int. Margins may already have been changed when the result is false.
bool CheckPaper(PaperInfo& p)
{
    // A sheet between 1 cm and 5 m; margins inside it.
    constexpr int minSide = 1000, maxSide = 500000;
    if (p.widthHmm < minSide || p.widthHmm > maxSide || p.lengthHmm < minSide || p.lengthHmm > maxSide) return false;
    for (int* margin : {&p.leftHmm, &p.rightHmm, &p.topHmm, &p.bottomHmm})
        if (*margin < 0) *margin = 0;
    // At least 1 cm of the sheet must be printable each way.
    if (static_cast<long long>(p.leftHmm) + p.rightHmm > p.widthHmm - minSide) return false;
    if (static_cast<long long>(p.topHmm) + p.bottomHmm > p.lengthHmm - minSide) return false;
    for (int* dpi : {&p.dpiX, &p.dpiY}) {
        if (*dpi < 1 || *dpi > PrintMaxDpi) *dpi = PrintMaxDpi;
        if (*dpi < 72) *dpi = 72;
    }
    return true;
}

// Works on a local PaperInfo and assigns out only at the end, so a failed query leaves the
// caller's values alone.
bool QueryPaper(const std::string& queue, PaperInfo& out)
{
    Http http = connectServer();
    if (!http) return false;
    Dests d;
    d.count = cupsGetDests2(http.get(), &d.dests);
    cups_dest_t* dest = cupsGetDest(queue.c_str(), nullptr, d.count, d.dests);
    if (!dest) return false;
    cups_dinfo_t* info = cupsCopyDestInfo(http.get(), dest);
    if (!info) return false;
    PaperInfo paper;
    // The queue's own default media (size and margins), as the server reports it; libcups's
    // media lookup prefers its own guesses, so it is only the fall-back.
    bool haveMedia = mediaColDefault(cupsFindDestDefault(http.get(), dest, info, "media-col"), paper);
    if (!haveMedia) {
        cups_size_t size;
        // Zeroed so that the copies below read defined values even when the lookup fails.
        std::memset(&size, 0, sizeof(size));
        haveMedia = cupsGetDestMediaDefault(http.get(), dest, info, 0, &size) != 0;
        paper.widthHmm = size.width;
        paper.lengthHmm = size.length;
        paper.leftHmm = size.left;
        paper.rightHmm = size.right;
        paper.topHmm = size.top;
        paper.bottomHmm = size.bottom;
    }
    if (ipp_attribute_t* res = cupsFindDestDefault(http.get(), dest, info, "printer-resolution");
        res && ippGetValueTag(res) == IPP_TAG_RESOLUTION) {
        int yres = 0;
        ipp_res_t units = IPP_RES_PER_INCH;
        int xres = ippGetResolution(res, 0, &yres, &units);
        if (units == IPP_RES_PER_CM) {
            // Converts dots per centimetre to dots per inch, rounding down: 118 * 254 / 100 gives
            // 299. The LL keeps the product from overflowing int.
            xres = static_cast<int>(xres * 254LL / 100);
            yres = static_cast<int>(yres * 254LL / 100);
        }
        paper.dpiX = xres;
        paper.dpiY = yres;
    }
    // Attributes returned by cupsFindDestDefault belong to info, so everything needed has to be
    // copied into paper before this call.
    cupsFreeDestInfo(info);
    if (!haveMedia || !CheckPaper(paper)) return false;
    out = paper;
    return true;
}

std::string JobTitle(const std::string& name)
{
    constexpr size_t maxBytes = 255;
    std::string out;
    size_t i = 0;
    while (i < name.size() && out.size() < maxBytes) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        // Keep a well-formed UTF-8 sequence whole; read any other byte as Latin-1.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // The lone Latin-1 byte 0xE9 looks like the start of a three-byte sequence; followed by a
        // plain letter it fails the continuation test and is written as 0xC3 0xA9.
        bool valid = len > 1 && i + len <= name.size();
        for (size_t k = 1; valid && k < len; ++k) valid = (static_cast<unsigned char>(name[i + k]) & 0xC0) == 0x80;
        if (c < 0x80) {
            out += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
            ++i;
        } else if (valid) {
            // Stops short of the limit rather than cutting a character in half: at 254 bytes a
            // two-byte one is left out.
            if (out.size() + len > maxBytes) break;
            out.append(name, i, len);
            i += len;
        } else {
            if (out.size() + 2 > maxBytes) break;
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
            ++i;
        }
    }
    return out.empty() ? std::string("Untitled") : out;
}

bool SubmitPdf(const std::string& queue, const std::string& title, const std::string& path)
{
    Http http = connectServer();
    if (!http) {
        debugLine("Printing: the print server cannot be reached to submit '" + title + "'");
        return false;
    }
    const std::string safeTitle = JobTitle(title);
    const int job = createJob(http.get(), queue, safeTitle);
    if (job <= 0) {
        debugLine("Printing: the queue " + queue + " refused the job '" + safeTitle + "': " + cupsLastErrorString());
        return false;
    }
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    // The job already exists on the server, so a file that cannot be opened must also reach the
    // cancel below, or an empty job would stay behind.
    bool ok = file != nullptr;
    ok = ok && cupsStartDocument(http.get(), queue.c_str(), job, safeTitle.c_str(), CUPS_FORMAT_PDF, 1) == HTTP_STATUS_CONTINUE;
    if (ok) {
        char buffer[65536];
        size_t n;
        while (ok && (n = std::fread(buffer, 1, sizeof(buffer), file.get())) > 0)
            ok = cupsWriteRequestData(http.get(), buffer, n) == HTTP_STATUS_CONTINUE;
        // fread returns 0 both at the end of the file and on a read error; without this check a
        // truncated PDF would count as sent.
        if (ok && std::ferror(file.get())) ok = false;
        // Called even after a failed write, to end the open request before the cancel uses the
        // same connection.
        const ipp_status_t finished = cupsFinishDocument(http.get(), queue.c_str());
        ok = ok && finished <= IPP_STATUS_OK_EVENTS_COMPLETE;
    }
    if (!ok) {
        debugLine("Printing: sending '" + safeTitle + "' to " + queue + " failed: " + cupsLastErrorString());
        cupsCancelJob2(http.get(), queue.c_str(), job, 0);
    }
    return ok;
}

} // namespace bx::print
