// The fatal-signal handler and the crash report it writes. Everything reached from the
// handler is async-signal-safe: no allocation, no stdio, no locks; only open/read/write/close,
// clock_gettime, the backtrace of a pre-loaded unwinder and fixed static buffers.
#include "platform/dbghelp/DbgHelp.h"
#include "platform/dbghelp/ReportWriter.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);

struct ArmedState {
    int reportFd = -1;
    char title[256] = "";
    char logPath[4096] = "";
    char logCopyPath[4096] = "";
    struct sigaction previous[kSignalCount];
    bool armed = false;
};
ArmedState g_state;
std::atomic<int> g_inHandler{0};
alignas(16) char g_altStack[1 << 16];

void CopyText(char* dst, size_t size, const char* src)
{
    if (!src)
        src = "";
    const size_t n = std::min(size - 1, std::strlen(src));
    std::memcpy(dst, src, n);
    dst[n] = 0;
}

// Copies the log into its side file so that the next start still has it after the log is
// cleared. At most 64 MiB are copied.
void CopyLogFile()
{
    if (!g_state.logPath[0] || !g_state.logCopyPath[0])
        return;
    const int in = open(g_state.logPath, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return;
    const int out = open(g_state.logCopyPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out >= 0) {
        static char buffer[16384];
        long long total = 0;
        for (;;) {
            const ssize_t got = read(in, buffer, sizeof(buffer));
            if (got <= 0 || total > (64ll << 20))
                break;
            ssize_t done = 0;
            while (done < got) {
                const ssize_t w = write(out, buffer + done, static_cast<size_t>(got - done));
                if (w <= 0)
                    break;
                done += w;
            }
            total += got;
        }
        close(out);
    }
    close(in);
}

void RestorePrevious()
{
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &g_state.previous[i], nullptr);
}

void FatalSignal(int sig, siginfo_t* info, void* context)
{
    if (g_inHandler.exchange(1) != 0) {
        // Another thread is writing the report; it ends the process when done.
        const timespec pause{1, 0};
        for (;;)
            nanosleep(&pause, nullptr);
    }
    const int savedErrno = errno;
    if (g_state.reportFd >= 0) {
        dbghelp::CrashFacts facts{};
        dbghelp::FillFactsFromSignal(sig, info, static_cast<ucontext_t*>(context), facts);
        dbghelp::WriteReport(g_state.reportFd, g_state.title, facts, static_cast<ucontext_t*>(context));
        fsync(g_state.reportFd);
        close(g_state.reportFd);
        g_state.reportFd = -1;
    }
    CopyLogFile();
    RestorePrevious();
    errno = savedErrno;
    // A fault returns to the faulting instruction and meets the earlier handler (or the
    // default action); a sent signal, or a trap that already moved past its instruction, is
    // raised again.
    if (info == nullptr || info->si_code <= 0 || sig == SIGTRAP)
        raise(sig);
}

} // namespace

bool DbgArmCrashReport(const char* reportPath, const char* title, const char* logPath, const char* logCopyPath)
{
    if (!reportPath || !*reportPath)
        return false;
    DbgDisarmCrashReport();
    const int fd = open(reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    g_state.reportFd = fd;
    CopyText(g_state.title, sizeof(g_state.title), title);
    CopyText(g_state.logPath, sizeof(g_state.logPath), logPath);
    CopyText(g_state.logCopyPath, sizeof(g_state.logCopyPath), logCopyPath);

    // The first backtrace loads the unwinder; doing it now keeps the handler from allocating.
    void* frames[4];
    backtrace(frames, 4);

    stack_t stack{};
    stack.ss_sp = g_altStack;
    stack.ss_size = sizeof(g_altStack);
    sigaltstack(&stack, nullptr);

    struct sigaction action{};
    action.sa_sigaction = &FatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &action, &g_state.previous[i]);
    g_inHandler = 0;
    g_state.armed = true;
    return true;
}

void DbgDisarmCrashReport()
{
    if (!g_state.armed)
        return;
    RestorePrevious();
    if (g_state.reportFd >= 0)
        close(g_state.reportFd);
    g_state.reportFd = -1;
    g_state.armed = false;
}

BOOL DbgWriteReport(const char* reportPath, const char* title, const EXCEPTION_POINTERS* pointers)
{
    if (!reportPath || !*reportPath)
        return FALSE;
    const int fd = open(reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return FALSE;
    dbghelp::CrashFacts facts{};
    dbghelp::FillFactsFromPointers(pointers, facts);
    const ucontext_t* context = pointers ? reinterpret_cast<const ucontext_t*>(pointers->ContextRecord) : nullptr;
    dbghelp::WriteReport(fd, title ? title : "", facts, context);
    const bool ok = fsync(fd) == 0;
    close(fd);
    return ok ? TRUE : FALSE;
}

BOOL DbgCreatePrivateFolder(const char* path)
{
    if (!path || !*path)
        return FALSE;
    std::string p(path);
    for (char& c : p)
        if (c == '\\')
            c = '/';
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    for (size_t i = 1; i <= p.size(); ++i) {
        if (i < p.size() && p[i] != '/')
            continue;
        const std::string part = p.substr(0, i);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return FALSE;
    }
    struct stat st{};
    if (stat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return FALSE;
    if (st.st_uid == geteuid() && (st.st_mode & 0777) != 0700)
        chmod(p.c_str(), 0700);
    return TRUE;
}
