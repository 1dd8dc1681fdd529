// *STB? round trips over one loopback TCP link into the Ethernet transport,
// the message exchange and the stub language. The client reads everything
// there is on each wake-up. Reports round trips per second and the median
// and 99th percentile of one round trip.
#include "RemoteSettings.h"
#include "StubLanguage.h"
#include "enettask.h"
#include "remmain.h"
#include "umsgx.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

unsigned short freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

int connectTo(unsigned short port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int attempt = 0; attempt < 5000; ++attempt) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            const int on = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            return fd;
        }
        ::close(fd);
        ::poll(nullptr, 0, 1);
    }
    return -1;
}

bool roundTrip(int fd)
{
    static const char query[] = "*STB?\n";
    if (::send(fd, query, sizeof query - 1, MSG_NOSIGNAL) != sizeof query - 1)
        return false;
    char bytes[256];
    for (;;) {
        const ssize_t n = ::recv(fd, bytes, sizeof bytes, 0);
        if (n <= 0)
            return false;
        if (std::memchr(bytes, '\n', static_cast<std::size_t>(n)))
            return true;
    }
}

void BM_StbRoundTripOverTcp(benchmark::State& state)
{
    MemoryRemoteSettings settings;
    RemoteSettings::install(&settings);
    const unsigned short port = freePort();
    settings.setValue(nv::REM_PORT, REMPORT_ETHERNET, true);
    settings.setValue(nv::REM_ENET_PORT, port, true);
    ENETset_listen_address("127.0.0.1");
    Udcas_settle_ms = 0;
    Uregister_language(REMLANG_NATIVE, &stub::language());
    REMinitTask(nullptr);
    const int fd = connectTo(port);
    if (fd < 0) {
        state.SkipWithError("no connection");
        REMstopTask();
        return;
    }
    std::vector<double> micros;
    micros.reserve(1 << 20);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!roundTrip(fd)) {
            state.SkipWithError("link lost");
            break;
        }
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    ::close(fd);
    REMstopTask();
    RemoteSettings::install(nullptr);
    if (micros.empty())
        return;
    std::sort(micros.begin(), micros.end());
    state.SetItemsProcessed(static_cast<int64_t>(micros.size()));
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
}
BENCHMARK(BM_StbRoundTripOverTcp)->MinTime(2.0)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
