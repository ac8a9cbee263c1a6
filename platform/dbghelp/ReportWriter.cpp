// Writing the crash report without allocating (signal-handler safe), and reading its summary.
#include "platform/dbghelp/ReportWriter.h"

#include <execinfo.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>

namespace dbghelp {
namespace {

// Buffered writes to a descriptor, with number formatting of its own.
class Out {
public:
    // The descriptor is borrowed: the destructor flushes what is buffered but leaves fd open for
    // the caller. Text reaches the file only when the buffer fills, on Flush or at destruction, so
    // anything else that writes to the same fd needs a Flush first.
    explicit Out(int fd) : fd_(fd) {}
    ~Out() { Flush(); }
    void Put(const char* s) { PutN(s, std::strlen(s)); }
    // Copies in pieces as large as the free space, so the text may be longer than the buffer. With
    // an empty buffer, 5000 bytes go out as two full loads of 2048, and the last 904 stay
    // buffered.
    void PutN(const char* s, size_t n)
    {
        while (n > 0) {
            if (used_ == sizeof(buf_))
                Flush();
            const size_t take = std::min(n, sizeof(buf_) - used_);
            std::memcpy(buf_ + used_, s, take);
            used_ += take;
            s += take;
            n -= take;
        }
    }
    void Dec(long long v)
    {
        char tmp[24];
        int i = sizeof(tmp);
        const bool neg = v < 0;
        // Subtracting in unsigned arithmetic gives the magnitude even of the smallest long long,
        // which cannot be negated as a signed value.
        unsigned long long u = neg ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        // Digits are produced from the last to the first, filling tmp from its end. The do loop
        // makes zero print as "0", and stopping at i == 1 keeps a place for the sign.
        do {
            tmp[--i] = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u && i > 1);
        if (neg)
            tmp[--i] = '-';
        PutN(tmp + i, sizeof(tmp) - i);
    }
    // Pads with zeros up to minDigits but never cuts a longer value: 0x2A with minDigits 8 prints
    // as 0x0000002A, and with the default as 0x2A. tmp has room for the 16 digits of a 64-bit
    // value.
    void Hex(unsigned long long v, int minDigits = 1)
    {
        char tmp[18];
        int i = sizeof(tmp);
        int digits = 0;
        do {
            tmp[--i] = "0123456789ABCDEF"[v & 15];
            v >>= 4;
            ++digits;
        } while ((v || digits < minDigits) && i > 0);
        Put("0x");
        PutN(tmp + i, sizeof(tmp) - i);
    }
    void Flush()
    {
        size_t done = 0;
        while (done < used_) {
            // write may take only part of the data, so the loop continues from done. An error or a
            // zero result ends it and the rest of the buffer is dropped, which keeps a failing
            // descriptor from looping forever.
            const ssize_t w = write(fd_, buf_ + done, used_ - done);
            if (w <= 0)
                break;
            done += static_cast<size_t>(w);
        }
        used_ = 0;
    }

private:
    int fd_;
    char buf_[2048];
    size_t used_ = 0;
};

// The loaded objects, read from /proc/self/maps into a fixed buffer.
char g_maps[1 << 20];
// Number of valid bytes in g_maps. FindModule and the final section of the report both rely on it,
// and zero means that no address can be resolved.
size_t g_mapsLength = 0;

// Refills the shared buffer, so names that FindModule returned earlier point at changed text
// afterwards. If the file cannot be opened, the length stays zero and the report simply lacks
// module names.
void ReadMaps()
{
    g_mapsLength = 0;
    const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    for (;;) {
        // One byte is held back for the terminator. Once the buffer is full the requested size is
        // zero, read returns 0 and the loop ends, so a longer list is cut off.
        const ssize_t got = read(fd, g_maps + g_mapsLength, sizeof(g_maps) - 1 - g_mapsLength);
        if (got <= 0)
            break;
        g_mapsLength += static_cast<size_t>(got);
    }
    close(fd);
    g_maps[g_mapsLength] = 0;
}

// Advances p past the digits it consumes and stops at the first other character or at end.
// FindModule uses that to step through a line field by field; with no digit at p the result is 0
// and p does not move.
unsigned long long ParseHex(const char*& p, const char* end)
{
    unsigned long long v = 0;
    while (p < end) {
        const char c = *p;
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        if (d < 0)
            break;
        v = v * 16 + static_cast<unsigned>(d);
        ++p;
    }
    return v;
}

// The object an address lies in: its path and the address's offset in the file.
bool FindModule(uintptr_t address, const char*& name, size_t& nameLength, uintptr_t& offset)
{
    // Takes the first line whose range holds the address; start is included and stop is not. For
    // "1000-3000 r-xp 2000 08:01 77 /lib/x.so" the address 0x1234 gives /lib/x.so and the offset
    // 0x1234 - 0x1000 + 0x2000 = 0x2234.
    const char* p = g_maps;
    const char* end = g_maps + g_mapsLength;
    while (p < end) {
        const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        if (!lineEnd)
            lineEnd = end;
        const char* q = p;
        const unsigned long long start = ParseHex(q, lineEnd);
        if (q < lineEnd && *q == '-')
            ++q;
        const unsigned long long stop = ParseHex(q, lineEnd);
        if (address >= start && address < stop) {
            // perms, offset, device, inode, path
            while (q < lineEnd && *q == ' ')
                ++q;
            while (q < lineEnd && *q != ' ')
                ++q;
            while (q < lineEnd && *q == ' ')
                ++q;
            const unsigned long long fileOffset = ParseHex(q, lineEnd);
            // Skips the device and the inode, so that q ends up at the path.
            for (int field = 0; field < 2; ++field) {
                while (q < lineEnd && *q == ' ')
                    ++q;
                while (q < lineEnd && *q != ' ')
                    ++q;
            }
            while (q < lineEnd && *q == ' ')
                ++q;
            // The name points into g_maps and is not terminated, so it must be used with
            // nameLength and before the next ReadMaps. It runs to the end of the line, spaces in
            // the path included.
            name = q;
            nameLength = static_cast<size_t>(lineEnd - q);
            if (nameLength == 0) {
                name = "[anonymous]";
                nameLength = std::strlen(name);
            }
            offset = static_cast<uintptr_t>(address - start + fileOffset);
            return true;
        }
        p = lineEnd + 1;
    }
    return false;
}

// Ends the line itself. The form "<address> <module> + <offset>" is what DbgReadReportSummary
// takes apart, so the two must change together. An address in no mapping, such as 0, is printed
// alone.
void PutAddress(Out& out, uintptr_t address)
{
    out.Hex(address, 16);
    const char* name = nullptr;
    size_t length = 0;
    uintptr_t offset = 0;
    if (FindModule(address, name, length, offset)) {
        out.Put(" ");
        out.PutN(name, length);
        out.Put(" + ");
        out.Hex(offset);
    }
    out.Put("\n");
}

const char* SignalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    case SIGTRAP: return "SIGTRAP";
    case SIGSYS: return "SIGSYS";
    // The number is printed just before this name, so a signal not listed here can still be
    // identified.
    default: return "signal";
    }
}

// The register set is chosen when compiling, by processor. Values are padded to 16 digits so that
// they have equal width.
void PutRegisters(Out& out, const ucontext_t* uc)
{
#if defined(__x86_64__)
    static const struct {
        const char* name;
        int index;
    } regs[] = {{"rip", REG_RIP}, {"rsp", REG_RSP}, {"rbp", REG_RBP}, {"rax", REG_RAX}, {"rbx", REG_RBX},
                {"rcx", REG_RCX}, {"rdx", REG_RDX}, {"rsi", REG_RSI}, {"rdi", REG_RDI}, {"r8", REG_R8},
                {"r9", REG_R9},   {"r10", REG_R10}, {"r11", REG_R11}, {"r12", REG_R12}, {"r13", REG_R13},
                {"r14", REG_R14}, {"r15", REG_R15}, {"eflags", REG_EFL}};
    for (const auto& r : regs) {
        out.Put("  ");
        out.Put(r.name);
        out.Put(" = ");
        out.Hex(static_cast<unsigned long long>(uc->uc_mcontext.gregs[r.index]), 16);
        out.Put("\n");
    }
#elif defined(__aarch64__)
    for (int i = 0; i < 31; ++i) {
        out.Put("  x");
        out.Dec(i);
        out.Put(" = ");
        out.Hex(uc->uc_mcontext.regs[i], 16);
        out.Put("\n");
    }
    out.Put("  sp = ");
    out.Hex(uc->uc_mcontext.sp, 16);
    out.Put("\n  pc = ");
    out.Hex(uc->uc_mcontext.pc, 16);
    out.Put("\n");
#else
    (void)uc;
    out.Put("  (not recorded on this machine)\n");
#endif
}

} // namespace

// Without uc, pc and sp are not assigned, so facts should arrive zeroed. The remaining fields are
// set on each path, and a missing info counts as code 0 and address 0.
void FillFactsFromSignal(int sig, const siginfo_t* info, const ucontext_t* uc, CrashFacts& facts)
{
    facts.signal = sig;
    facts.signalCode = info ? info->si_code : 0;
    facts.faultAddress = info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0;
#if defined(__x86_64__)
    if (uc) {
        facts.pc = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
        facts.sp = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
    }
#elif defined(__aarch64__)
    if (uc) {
        facts.pc = uc->uc_mcontext.pc;
        facts.sp = uc->uc_mcontext.sp;
    }
#endif
    const int code = facts.signalCode;
    switch (sig) {
    case SIGSEGV: {
        // A fault just below the stack pointer is the stack running out.
        const uintptr_t a = facts.faultAddress;
        // The window reaches 65536 bytes to either side of sp. With sp at 0x7FFD00020000, faults
        // from 0x7FFD00010000 to 0x7FFD00030000 count as stack overflow, while one at address 0 is
        // an access violation. An unknown sp (0) rules the overflow out.
        const bool nearStack = facts.sp && a + 65536 >= facts.sp && a <= facts.sp + 65536;
        facts.exceptionCode = nearStack ? EXCEPTION_STACK_OVERFLOW : EXCEPTION_ACCESS_VIOLATION;
        break;
    }
    case SIGBUS:
        // Only a misaligned access has its own code; the other bus errors, such as touching a
        // mapped page beyond the end of its file, become the in-page error.
        facts.exceptionCode = code == BUS_ADRALN ? EXCEPTION_DATATYPE_MISALIGNMENT : EXCEPTION_IN_PAGE_ERROR;
        break;
    case SIGILL:
        facts.exceptionCode = (code == ILL_PRVOPC || code == ILL_PRVREG) ? EXCEPTION_PRIV_INSTRUCTION
                                                                       : EXCEPTION_ILLEGAL_INSTRUCTION;
        break;
    case SIGFPE:
        // Whatever matches none of the four codes, underflow and inexact results included, is
        // reported as an invalid operation.
        facts.exceptionCode = code == FPE_INTDIV   ? EXCEPTION_INT_DIVIDE_BY_ZERO
                              : code == FPE_INTOVF ? EXCEPTION_INT_OVERFLOW
                              : code == FPE_FLTDIV ? EXCEPTION_FLT_DIVIDE_BY_ZERO
                              : code == FPE_FLTOVF ? EXCEPTION_FLT_OVERFLOW
                                                   : EXCEPTION_FLT_INVALID_OPERATION;
        break;
    case SIGTRAP: facts.exceptionCode = EXCEPTION_BREAKPOINT; break;
    case SIGABRT: facts.exceptionCode = STATUS_FATAL_APP_EXIT; break;
    // SIGSYS ends up here, as does a signal without a case of its own.
    default: facts.exceptionCode = EXCEPTION_ILLEGAL_INSTRUCTION; break;
    }
}

void FillFactsFromPointers(const EXCEPTION_POINTERS* pointers, CrashFacts& facts)
{
    // Clearing everything leaves signal at 0, which makes WriteReport omit the Signal line. With
    // null pointers the exception code is 0 too and is printed as UNKNOWN_EXCEPTION.
    facts = CrashFacts{};
    if (pointers && pointers->ExceptionRecord) {
        facts.exceptionCode = pointers->ExceptionRecord->ExceptionCode;
        facts.faultAddress = reinterpret_cast<uintptr_t>(pointers->ExceptionRecord->ExceptionAddress);
        facts.pc = facts.faultAddress;
    }
}

void WriteReport(int fd, const char* title, const CrashFacts& facts, const ucontext_t* context)
{
    // Must come before the first PutAddress, which looks addresses up in the buffer filled here.
    ReadMaps();
    Out out(fd);
    out.Put("Crash report\nTitle: ");
    out.Put(title);
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    out.Put("\nTime: ");
    // Milliseconds since 1970: 1700000000 s and 123456789 ns give 1700000000123. The summary
    // reader rejects a report without this line.
    out.Dec(static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000);
    out.Put("\nProcess: ");
    out.Dec(getpid());
    out.Put("\nThread: ");
    out.Dec(static_cast<long long>(syscall(SYS_gettid)));
    if (facts.signal) {
        out.Put("\nSignal: ");
        out.Dec(facts.signal);
        out.Put(" ");
        out.Put(SignalName(facts.signal));
        out.Put(" code ");
        out.Dec(facts.signalCode);
    }
    out.Put("\nException: ");
    out.Put(DbgExceptionName(facts.exceptionCode));
    out.Put(" ");
    out.Hex(facts.exceptionCode, 8);
    out.Put("\nFault address: ");
    out.Hex(facts.faultAddress, 16);
    out.Put("\nInstruction: ");
    PutAddress(out, facts.pc);
    // Without a context the whole section is left out, heading included.
    if (context) {
        out.Put("Registers:\n");
        PutRegisters(out, context);
    }
    out.Put("Backtrace:\n");
    void* frames[64];
    const int count = backtrace(frames, 64);
    for (int i = 0; i < count; ++i) {
        out.Put("  #");
        out.Dec(i);
        out.Put(" ");
        PutAddress(out, reinterpret_cast<uintptr_t>(frames[i]));
    }
    out.Put("Symbols:\n");
    // backtrace_symbols_fd writes straight to fd. Without this flush its lines would land ahead of
    // text still waiting in the buffer.
    out.Flush();
    backtrace_symbols_fd(frames, count, fd);
    out.Put("Loaded objects:\n");
    out.PutN(g_maps, g_mapsLength);
    out.Put("End of report\n");
}

} // namespace dbghelp

// Returns string literals, so the result needs no freeing and getting it allocates nothing.
const char* DbgExceptionName(DWORD code)
{
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION: return "EXCEPTION_ACCESS_VIOLATION";
    case EXCEPTION_IN_PAGE_ERROR: return "EXCEPTION_IN_PAGE_ERROR";
    case EXCEPTION_ILLEGAL_INSTRUCTION: return "EXCEPTION_ILLEGAL_INSTRUCTION";
    case EXCEPTION_PRIV_INSTRUCTION: return "EXCEPTION_PRIV_INSTRUCTION";
    case EXCEPTION_INT_DIVIDE_BY_ZERO: return "EXCEPTION_INT_DIVIDE_BY_ZERO";
    case EXCEPTION_INT_OVERFLOW: return "EXCEPTION_INT_OVERFLOW";
    case EXCEPTION_FLT_DIVIDE_BY_ZERO: return "EXCEPTION_FLT_DIVIDE_BY_ZERO";
    case EXCEPTION_FLT_INVALID_OPERATION: return "EXCEPTION_FLT_INVALID_OPERATION";
    case EXCEPTION_FLT_OVERFLOW: return "EXCEPTION_FLT_OVERFLOW";
    case EXCEPTION_DATATYPE_MISALIGNMENT: return "EXCEPTION_DATATYPE_MISALIGNMENT";
    case EXCEPTION_BREAKPOINT: return "EXCEPTION_BREAKPOINT";
    case EXCEPTION_STACK_OVERFLOW: return "EXCEPTION_STACK_OVERFLOW";
    case STATUS_FATAL_APP_EXIT: return "STATUS_FATAL_APP_EXIT";
    default: return "UNKNOWN_EXCEPTION";
    }
}

bool DbgReadReportSummary(const char* reportPath, DbgReportSummary& summary)
{
    summary = DbgReportSummary{};
    if (!reportPath)
        return false;
    std::ifstream in(reportPath, std::ios::binary);
    std::string line;
    // A report file created in advance but never written to is empty, so it fails here at the
    // first getline.
    if (!in || !std::getline(in, line) || line != "Crash report")
        return false;
    bool haveTime = false;
    // The summary lines all come before the registers, within the first eight lines after the
    // heading, so 16 are enough and the long sections are not read.
    for (int n = 0; n < 16 && std::getline(in, line); ++n) {
        try {
            if (line.rfind("Time: ", 0) == 0) {
                summary.timeUtcMs = std::stoll(line.substr(6));
                haveTime = true;
            } else if (line.rfind("Signal: ", 0) == 0) {
                // stoi stops at the first character that is not a digit: "11 SIGSEGV code 1" gives
                // 11.
                summary.signal = std::stoi(line.substr(8));
            } else if (line.rfind("Instruction: ", 0) == 0) {
                // "Instruction: <address> <module> + <offset>"
                const size_t name = line.find(' ', 13);
                // Searching from the end keeps a path that itself contains " + " whole.
                const size_t plus = line.rfind(" + ");
                if (name != std::string::npos && plus != std::string::npos && plus > name) {
                    const std::string module = line.substr(name + 1, plus - name - 1);
                    // A longer path is cut to 259 characters, leaving room for the terminator.
                    const size_t n = std::min(module.size(), sizeof summary.module - 1);
                    std::memcpy(summary.module, module.data(), n);
                    summary.module[n] = '\0';
                    summary.moduleOffset = std::stoull(line.substr(plus + 3), nullptr, 16);
                }
            } else if (line.rfind("Exception: ", 0) == 0) {
                const size_t x = line.find(" 0x");
                if (x != std::string::npos)
                    summary.exceptionCode = static_cast<DWORD>(std::stoul(line.substr(x + 3), nullptr, 16));
            }
        } catch (const std::exception&) {
            // A number that cannot be parsed or is out of range rejects the report; fields read
            // before it keep their values in summary.
            return false;
        }
    }
    return haveTime;
}
