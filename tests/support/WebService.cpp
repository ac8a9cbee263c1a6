// The HTTPS test service for client tests: certificates, process, control path and teardown.
#include "support/WebService.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <random>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace bxtest {

namespace {

constexpr int kStartBoundMs = 20000;       // certificates, or the service printing its port
constexpr int kStopBoundMs = 5000;         // SIGTERM to exit, before SIGKILL
constexpr const char* kOtherName = "other-name.invalid";   // the other certificate's only name

// Gives 32 hexadecimal digits, 128 bits, so each WebService object has its own control key.
std::string randomKey()
{
    std::random_device device;
    std::string key;
    const char* digits = "0123456789abcdef";
    for (int i = 0; i < 32; ++i)
        key += digits[device() % 16];
    return key;
}

// Starts the program with standard output on a pipe whose read end is returned in `out`; the
// child gets SIGTERM when this process dies, so a crashed test leaves no service behind.
pid_t spawn(const std::vector<std::string>& args, int& out)
{
    // The pointers borrow the strings in args, which outlive the exec. The array is built before
    // fork because the child of a program with several threads should not allocate memory.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int fds[2];
    // With O_CLOEXEC neither end leaks into another child started meanwhile, which could hold the
    // pipe open. The copy dup2 makes on standard output lacks the flag and survives the exec.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The parent may have died between fork and prctl, in which case its death signal would
        // never come; a changed parent id shows that.
        if (getppid() != parent)
            _exit(127);
        dup2(fds[1], STDOUT_FILENO);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the test program.
        _exit(127);
    }
    // The parent must drop its write end, or reading would never see end of file after the child
    // exits.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return -1;
    }
    out = fds[0];
    return pid;
}

// Waits up to boundMs for the child; true with its exit status in `status`.
bool waitBounded(pid_t pid, int boundMs, int& status)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    for (;;) {
        // The child is looked at before the clock, so one that has already ended is reported even
        // when the bound has just passed.
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return true;
        if (done < 0 && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Reads what the child prints until a line ends or the bound passes.
std::string readLine(int fd, int boundMs)
{
    std::string line;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (line.find('\n') == std::string::npos) {
        // The time left is worked out anew each round, so output arriving in pieces cannot stretch
        // the bound.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            break;
        pollfd p{fd, POLLIN, 0};
        int ready = poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char buffer[256];
        ssize_t n = read(fd, buffer, sizeof buffer);
        // Zero means the child closed its output; whatever came so far is returned, without a line
        // end.
        if (n <= 0)
            break;
        line.append(buffer, static_cast<size_t>(n));
    }
    return line;
}

std::string jsonText(const Json::Value& value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

} // namespace

WebService::WebService(Certificate certificate, std::string listenAddress)
    : m_certificate(certificate)
    , m_controlKey(randomKey())
{
    // When either step fails, m_pid or m_port keeps a value that makes running() false, and m_why
    // holds the reason.
    if (makeCertificates())
        start(certificate, listenAddress);
}

WebService::~WebService()
{
    // The problems come over the control path, so they must be fetched while the service still
    // runs, before stop().
    if (running()) {
        Json::Value problems = takeProblems();
        for (const Json::Value& v : problems["violations"])
            ADD_FAILURE() << "request-shape violation: " << v.asString();
        for (const Json::Value& e : problems["errors"])
            ADD_FAILURE() << "web-service error: " << e.asString();
    }
    stop();
}

bool WebService::makeCertificates()
{
    // One throwaway CA per test program: made in its own temporary folder on first use, and
    // removed with it when the program ends.
    static std::mutex lock;
    static std::unique_ptr<TempDir> shared;
    // Held during the whole making, so a second service starting at the same time waits and then
    // finds the finished folder.
    std::lock_guard<std::mutex> hold(lock);
    if (shared) {
        m_certificates = shared->path();
        m_ca = m_certificates / "ca.pem";
        return true;
    }
    auto folder = std::make_unique<TempDir>();
    int out = -1;
    pid_t pid = spawn({BX_PYTHON3, BX_WEB_SERVICE_SCRIPT, "certs", folder->str()}, out);
    if (pid < 0) {
        m_why = "cannot start " BX_PYTHON3;
        return false;
    }
    close(out);
    int status = 0;
    if (!waitBounded(pid, kStartBoundMs, status)) {
        kill(pid, SIGKILL);
        // Reaps the killed child before the return deletes its folder, so nothing is still writing
        // there.
        waitpid(pid, &status, 0);
        m_why = "making the test certificates took too long";
        return false;
    }
    // A program that could not be executed also ends here, with spawn's status 127.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        m_why = "making the test certificates failed";
        return false;
    }
    // Kept only after success; a failed attempt leaves shared empty, and the next WebService tries
    // again.
    shared = std::move(folder);
    m_certificates = shared->path();
    m_ca = m_certificates / "ca.pem";
    return true;
}

bool WebService::start(Certificate certificate, const std::string& listenAddress)
{
    std::string name = certificate == Certificate::Loopback ? "server" : "other";
    int out = -1;
    m_pid = spawn({BX_PYTHON3, BX_WEB_SERVICE_SCRIPT, "serve", "--cert", (m_certificates / (name + ".pem")).string(),
                   "--key", (m_certificates / (name + ".key")).string(), "--control-key", m_controlKey, "--host",
                   listenAddress},
                  out);
    if (m_pid < 0) {
        m_why = "cannot start the web service";
        return false;
    }
    std::string line = readLine(out, kStartBoundMs);
    close(out);
    // rfind from position 0 is a prefix test. For "port 40123" atoi starts at offset 5 and gives
    // 40123; any other line leaves m_port at 0.
    if (line.rfind("port ", 0) == 0)
        m_port = std::atoi(line.c_str() + 5);
    if (m_port <= 0) {
        m_why = "the web service did not say its port: \"" + line + "\"";
        stop();
        return false;
    }
    return true;
}

void WebService::stop()
{
    // Makes a repeated call harmless, as when the destructor follows a failed start.
    if (m_pid <= 0)
        return;
    int status = 0;
    // This call has already reaped a service that ended early, so its process id may be reused and
    // must not be signalled below. The status is the raw wait value: exit code 1 shows as 256.
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        ADD_FAILURE() << "the web service ended by itself before the test stopped it (status " << status << ")";
        m_pid = -1;
        m_port = 0;
        return;
    }
    kill(m_pid, SIGTERM);
    if (!waitBounded(m_pid, kStopBoundMs, status)) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, &status, 0);
    }
    m_pid = -1;
    m_port = 0;
}

std::string WebService::origin() const
{
    const char* host = m_certificate == Certificate::Loopback ? "127.0.0.1" : kOtherName;
    return std::string("https://") + host + ":" + std::to_string(m_port);
}

HttpsRequest WebService::controlRequest(const std::string& path) const
{
    HttpsRequest request;
    request.url = origin() + path;
    request.caFile = m_ca.string();
    if (m_certificate == Certificate::OtherName)
        request.resolve = {std::string(kOtherName) + ":" + std::to_string(m_port) + ":127.0.0.1"};
    return request;
}

std::string WebService::secondOrigin() const
{
    return "https://localhost:" + std::to_string(m_port);
}

std::string WebService::serviceUrl(const std::string& form) const
{
    return origin() + "/" + form + "/2011-11-09/service.ashx";
}

Json::Value WebService::control(const std::string& name, const Json::Value& body) const
{
    HttpsRequest request = controlRequest("/control/" + name);
    request.body = jsonText(body);
    request.headers = {"Content-Type: application/json", "X-Control-Key: " + m_controlKey};
    HttpsReply reply = httpsExchange(request);
    Json::Value answer;
    std::string errors;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    // The body is parsed only after a completed exchange with status 200, so an error page is
    // reported as it came.
    if (!reply.ok() || reply.status != 200
        || !reader->parse(reply.body.data(), reply.body.data() + reply.body.size(), &answer, &errors)) {
        ADD_FAILURE() << "control " << name << " failed: " << reply.error << " status " << reply.status << " "
                      << reply.body;
        return Json::Value();
    }
    return answer;
}

Json::Value WebService::seedAccount(const std::string& login, const std::string& password,
                                    const Json::Value& players) const
{
    Json::Value account;
    account["login"] = login;
    account["password"] = password;
    account["players"] = players;
    Json::Value seed;
    seed["accounts"].append(account);
    // One account is sent, so its answer is the first entry; after a failed request the lookups
    // give null.
    return control("seed", seed)["accounts"][0];
}

void WebService::script(const std::string& operation, const Json::Value& reply) const
{
    Json::Value body = reply;
    // Set after the copy, so an "operation" member in the caller's reply is overwritten.
    body["operation"] = operation;
    control("script", body);
}

void WebService::fault(const std::string& operation, const std::string& kind, const Json::Value& options) const
{
    // The options are copied first; operation and kind then replace members of the same names.
    Json::Value body = options;
    body["operation"] = operation;
    body["kind"] = kind;
    control("fault", body);
}

Json::Value WebService::requestLog(bool clear) const
{
    Json::Value body;
    body["clear"] = clear;
    return control("log", body)["requests"];
}

Json::Value WebService::takeProblems() const
{
    Json::Value body;
    body["take"] = true;
    return control("problems", body);
}

HttpsReply WebService::post(const std::string& body, const std::string& form) const
{
    // Shares the CA and name mapping of control requests but sends no control key, and returns the
    // reply unjudged so a test can examine refusals.
    HttpsRequest request = controlRequest("/" + form + "/2011-11-09/service.ashx");
    request.body = body;
    request.headers = {"Content-Type: text/xml; charset=utf-8"};
    return httpsExchange(request);
}

} // namespace bxtest
