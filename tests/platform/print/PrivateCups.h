// A private cupsd for one test program: its own configuration, spool and socket in a temporary
// folder and a free loopback port; file queues made with the tests' PDF printer PPD.
#pragma once

#include "tests/support/TempDir.h"

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace bxtest {

class PrivateCups {
public:
    PrivateCups(); // starts the daemon and points CUPS_SERVER at its socket
    ~PrivateCups(); // stops it

    bool running() const { return pid_ > 0; }
    const TempDir& dir() const { return dir_; }
    std::string socket() const { return (dir_ / "cups.sock").string(); }

    // A queue writing to <folder>/out/<name>.pdf; options go to lpadmin (e.g. "-o PageSize=A4").
    bool addQueue(const std::string& name, const std::string& options = "");
    bool setDefault(const std::string& name);
    std::string outputOf(const std::string& name) const { return (dir_ / ("out/" + name + ".pdf")).string(); }
    // Waits (bounded) until the queue has no job left and its file exists; false on time-out.
    bool waitForOutput(const std::string& name) const;
    // Stops the daemon early (a server that goes away).
    void stop();
    // Freezes / thaws the daemon (a server that stops answering).
    void freeze();
    void thaw();

private:
    TempDir dir_;
    pid_t pid_ = -1;
};

// Runs a shell command; its standard output, and the exit status in *status when given.
std::string run(const std::string& command, int* status = nullptr);

// One page of a PDF drawn at 72 dots per inch (a pixel per point), 0xRRGGBB row by row.
struct PdfPage {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;   // empty when the page could not be drawn
};
PdfPage RenderPdfPage(const std::string& pdf, int page = 1);

} // namespace bxtest
