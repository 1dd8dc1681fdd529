// READ? of 10^3 to 10^6 readings over one loopback TCP link: the Ethernet
// transport, the message exchange, the stub language with a READ? command,
// and the remote measurement fetch over a reading source that hands out
// prepared readings. The trigger action is answered at once on the parser
// thread. Reports readings per second and bytes per second for ASCII, packed
// 16-bit and packed 32-bit.
#include "Loopback.h"
#include "RemoteManager.h"
#include "RemoteSettings.h"
#include "StubLanguage.h"
#include "enettask.h"
#include "remmain.h"
#include "setup/RemotePorts.h"
#include "umsgx.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace Kestrune;

namespace {

class PreparedReadings : public ReadingSource
{
public:
    unsigned expectedMeasurements() const override { return count; }
    unsigned measurementsQueued() const override { return count; }
    unsigned runNumber() const override { return 0; }
    unsigned configurationNumber() const override { return 0; }
    void restartMeasurements() override { m_cursor = 0; }
    void clearMeasurements() override { restartMeasurements(); }
    // Every reading is there before the fetch: its run has completed.
    unsigned latestTriggerRun() const override { return 1; }
    TriggerRun::STATE triggerRunState(unsigned) const override { return TriggerRun::COMPLETE; }
    bool hasConfigurationReading() const override { return true; }
    bool nextMeasurement(std::string& text) override
    {
        if (m_cursor >= count)
            return false;
        ++m_cursor;
        text = "+1.23456789E+0";
        return true;
    }
    bool nextMeasurement(double& value) override
    {
        if (m_cursor >= count)
            return false;
        value = 1.23456789 + m_cursor++;
        return true;
    }
    bool nextMeasurement(unsigned char* out, unsigned& length) override
    {
        double value = 0;
        return nextMeasurement(value, out, length);
    }
    bool nextMeasurement(double& value, unsigned char* out, unsigned& length) override
    {
        if (!nextMeasurement(value))
            return false;
        std::memcpy(out, &value, sizeof value);
        length = sizeof value;
        return true;
    }
    bool nextTimestamp(std::string& text) override { return nextMeasurement(text); }
    unsigned rawMeasurements(unsigned char** data, unsigned) override
    {
        *data = nullptr;
        return 0;
    }
    void resetReadCursor() override { m_cursor = 0; }
    RemoteFormattedReading::BINARY_SCALING reconfigureMeasurements(unsigned, RemotePorts::DATA_FORMAT,
                                                                   bool swapped) override
    {
        m_cursor = 0;
        return {1e-3, 0, false, swapped, {0, 0}};
    }
    // Not used by READ?.
    void formatPrimaryMeasurementFor4470(std::string& text) override { text.clear(); }
    void formatSecondaryMeasurementFor4470(std::string& text) override { text.clear(); }
    unsigned measurementItemSize() const override { return sizeof(double); }
    uint64_t unusedMemory() const override { return 0; }
    bool isTriggerTooFast() const override { return false; }
    short setupSyncMode(unsigned char, bool) override { return 0; }
    short activateSyncMode(bool) override { return 0; }

    unsigned count = 0;

private:
    unsigned m_cursor = 0;
};

// Reads one whole answer: a line, or a definite-length block and its line end.
std::size_t readAnswer(int fd, std::vector<char>& buffer)
{
    std::size_t got = 0;
    std::size_t wanted = 0;
    for (;;) {
        if (buffer.size() - got < 65536)
            buffer.resize(buffer.size() * 2);
        const ssize_t n = ::recv(fd, buffer.data() + got, buffer.size() - got, 0);
        if (n <= 0)
            return 0;
        got += std::size_t(n);
        if (wanted == 0 && buffer[0] == '#' && got >= 2) {
            const std::size_t digits = std::size_t(buffer[1] - '0');
            if (got >= 2 + digits)
                wanted = 2 + digits + std::strtoul(std::string(buffer.data() + 2, digits).c_str(), nullptr, 10) + 1;
        }
        if (wanted != 0 ? got >= wanted : buffer[got - 1] == '\n')
            return got;
    }
}

struct Remote
{
    Remote()
    {
        RemoteSettings::install(&settings);
        port = reservedPort.number();
        settings.setValue(nv::REM_PORT, REMPORT_ETHERNET, true);
        settings.setValue(nv::REM_ENET_PORT, port, true);
        ENETset_listen_address("127.0.0.1");
        Udcas_settle_ms = 0;
        Uregister_language(REMLANG_NATIVE, &stub::language());
        RemotePorts::m_pInstance = &ports;
        RemoteManager::m_pInstance = new RemoteManager;
        RemoteManager::measurementConfiguration()->setReadingSource(&readings);
        // The trigger is accepted at once, on the parser thread.
        QObject::connect(RemoteManager::m_pInstance, &RemoteManager::remoteAction, [](CMD_ACTION_PTR pAction) {
            pAction->completion()->complete(QVariant::fromValue<short>(MR_OK));
            delete pAction;
        });
        stub::setExtraCommand("READ?", [](const std::string&) -> short {
            if (short refused = stub::queryPreamble())
                return refused;
            RemoteMeasurement* pMeasurement = RemoteManager::measurementConfiguration();
            return pMeasurement->initiateRead() ? pMeasurement->fetchMeasurementsAsynchronously(1) : -32626;
        });
        REMinitTask(nullptr);
        fd = loopback::connectTo(port, false);
    }
    ~Remote()
    {
        ::close(fd);
        REMstopTask();
        stub::setExtraCommand("READ?", nullptr);
        delete RemoteManager::m_pInstance;
        RemoteManager::m_pInstance = nullptr;
        RemotePorts::m_pInstance = nullptr;
        RemoteSettings::install(nullptr);
    }

    MemoryRemoteSettings settings;
    RemotePorts ports;
    PreparedReadings readings;
    loopback::ReservedPort reservedPort;
    unsigned short port = 0;
    int fd = -1;
};

void BM_ReadOverTcp(benchmark::State& state)
{
    Remote remote;
    if (remote.fd < 0) {
        state.SkipWithError("no connection");
        return;
    }
    remote.readings.count = unsigned(state.range(0));
    const int format = int(state.range(1));
    RemoteManager::portConfiguration()->setDataFormat(format == 0, format == 1 ? 2 : 4);
    std::vector<char> buffer(1 << 20);
    std::size_t bytes = 0;
    for (auto _ : state) {
        static const char query[] = "READ?\n";
        if (::send(remote.fd, query, sizeof query - 1, MSG_NOSIGNAL) != sizeof query - 1) {
            state.SkipWithError("link lost");
            break;
        }
        const std::size_t got = readAnswer(remote.fd, buffer);
        if (got == 0) {
            state.SkipWithError("link lost");
            break;
        }
        bytes += got;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
    state.SetBytesProcessed(int64_t(bytes));
    state.SetLabel(format == 0 ? "ASCII" : format == 1 ? "PACK" : "PACK,4");
}
BENCHMARK(BM_ReadOverTcp)
    ->ArgsProduct({{1000, 10000, 100000, 1000000}, {0, 1, 2}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
