// What the printing layer asks of the CUPS server libcups reaches: its destinations, a queue's
// default paper and resolution, and the submission of a finished PDF. Every exchange is bounded
// in time, so a server that stops answering fails the call instead of hanging the caller.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bx::print {

struct PrinterRecord {
    std::string name;
    std::string port; // the queue's device URI
    uint32_t attributes = 0; // PRINTER_ATTRIBUTE_* bits
};

// The queue's default media and resolution, already checked: sizes in hundredths of millimetres.
struct PaperInfo {
    int widthHmm = 0;
    int lengthHmm = 0;
    int leftHmm = 0;
    int rightHmm = 0;
    int topHmm = 0;
    int bottomHmm = 0;
    int dpiX = 0;
    int dpiY = 0;
};

// How long one exchange with the server may take before it counts as failed (10 s unless set).
void SetServerTimeout(int milliseconds);
int ServerTimeout();

// The destinations in the server's order (instances skipped); empty when the server is unreachable.
std::vector<PrinterRecord> ListPrinters();
// The server's default destination; empty when there is none.
std::string DefaultPrinter();
// False when the queue does not exist or its media is missing or absurd.
bool QueryPaper(const std::string& queue, PaperInfo& out);
// Checks and bounds what a server says of a queue's media and resolution (input from the network).
// Resolution: missing or < 1 becomes PrintMaxDpi; above PrintMaxDpi is capped; below 72 raised.
bool CheckPaper(PaperInfo& paper);
// Submits the file as application/pdf with the title; false (and a debug-log line) on failure.
bool SubmitPdf(const std::string& queue, const std::string& title, const std::string& path);
// A job title CUPS accepts: UTF-8 (other bytes read as Latin-1), no control characters, bounded.
std::string JobTitle(const std::string& name);

} // namespace bx::print
