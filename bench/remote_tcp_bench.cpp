// *STB? round trips over one loopback TCP link into the Ethernet transport,
// the message exchange and the stub language. The client reads everything
// there is on each wake-up. Reports round trips per second and the median
// and 99th percentile of one round trip.
#include "Loopback.h"
#include "RemoteSettings.h"
#include "StubLanguage.h"
#include "enettask.h"
#include "remmain.h"
#include "umsgx.h"

#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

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
    const loopback::ReservedPort reservedPort;
    const unsigned short port = reservedPort.number();
    settings.setValue(nv::REM_PORT, REMPORT_ETHERNET, true);
    settings.setValue(nv::REM_ENET_PORT, port, true);
    ENETset_listen_address("127.0.0.1");
    Udcas_settle_ms = 0;
    Uregister_language(REMLANG_NATIVE, &stub::language());
    REMinitTask(nullptr);
    const int fd = loopback::connectTo(port, true);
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
