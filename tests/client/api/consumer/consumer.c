/* A small program built against the installed Norvask package. With a data folder as its
   argument it also checks that a service port that accepts connections and never answers (no
   TLS handshake, no reply) holds initialisation, login and the games list no longer than their
   phase budgets, shortened here through the environment. */
#define _POSIX_C_SOURCE 200809L
#include <Norvask.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

static double Now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

/* Each call against the stalled port: a few phases of 0.3 s each, far below the default 30 s. */
static const double kBoundSeconds = 6.0;

static int Bounded(const char* what, double started, int failed)
{
    const double took = Now() - started;
    if (took > kBoundSeconds || !failed) {
        fprintf(stderr, "%s against a stalled port: %s after %.1f s\n", what, failed ? "failed" : "succeeded", took);
        return 0;
    }
    return 1;
}

static int StalledPort(const char* dataFolder)
{
    /* Listening is enough: the system completes the TCP handshake, nobody ever reads. */
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in address;
    socklen_t length = sizeof address;
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (listener < 0 || bind(listener, (struct sockaddr*)&address, sizeof address) != 0 || listen(listener, 16) != 0
        || getsockname(listener, (struct sockaddr*)&address, &length) != 0) {
        perror("stalled port");
        return 0;
    }
    char port[16];
    snprintf(port, sizeof port, "%u", (unsigned)ntohs(address.sin_port));
    const char* const proxies[] = {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"};
    for (size_t i = 0; i < sizeof proxies / sizeof proxies[0]; ++i)
        unsetenv(proxies[i]);
    setenv("NORVASK_SERVICE_HOST", "127.0.0.1", 1);
    setenv("NORVASK_SERVICE_PORT", port, 1);
    setenv("NORVASK_TIMEOUT_MS", "300", 1);

    _QPL_AppDataExA data;
    memset(&data, 0, sizeof data);
    data.Size = sizeof data;
    data.ApplicationName = "Consumer";
    data.ClientName = "Consumer";
    data.Version = "1.0.0";
    data.DataFolder = dataFolder;
    data.TitleID = 77;
    data.GetApplicationInfoAtStart = 1;
    int ok = 1;
    double started = Now();
    ok &= Bounded("initialisation", started, QPLInitializeClientExA("BXTEST0001", "app-secret", &data) == 0);
    started = Now();
    ok &= Bounded("login", started, QPLClientLoginA("hattie", "s3cret") == 0);
    _QPL_GameDataExA* games = NULL;
    uint32_t count = 0;
    started = Now();
    ok &= Bounded("games list", started, QPLGetAvailableGamesListExA(&games, &count) == 0);
    started = Now();
    QPLUninitializeClient();
    ok &= Bounded("shut-down", started, 1);
    close(listener);
    return ok;
}

int main(int argc, char** argv)
{
    _QPL_TournamentDataA tournament = {0};
    if (QPLGetMaxCharactersPerAccount() != 1 || QPLFreeTournamentDataA(&tournament) != 1
        || QPLFreeStringA(NULL) != 0)
        return 1;
    if (argc > 1 && !StalledPort(argv[1]))
        return 1;
    puts("norvask consumer ok");
    return 0;
}
