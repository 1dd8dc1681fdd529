// Readings streamed by the simulated inguard with no rate limit, through a
// pseudo-terminal and the guard-crossing port's reader, into the queue with
// DC volts active and statistics on: the processor, math, statistics and the
// reading store all run. Reports readings per second, that rate as a multiple
// of what the link can carry, and the longest gap between two readings.
// The link runs at 115200 baud (about 960 single readings per second); the
// goal is at least 50 times the link's rate for single readings and blocks.
//
//   guard_crossing_stream_bench [--seconds=30] [benchmark options]
#include "InguardSimulator.h"
#include "PseudoTerminal.h"
#include "guardcrossing/GuardCrossingPort.h"
#include "guardcrossing/MeasurementQueueSink.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

using namespace Kestrune;
using Clock = std::chrono::steady_clock;

namespace {

int s_seconds = 30;

// A gap this long between two readings counts as a stall.
constexpr auto STALL = std::chrono::milliseconds(100);

// 115200 baud, ten bits a byte.
constexpr double LINK_BYTES_PER_SECOND = 11520.0;
constexpr int RECORDS_PER_BLOCK = 4;

// Bytes on the line per reading: a 12-byte message, or a block's header, its
// 16-byte records and its two check bytes shared by its records.
double lineBytesPerReading(simulation::InguardSimulator::READING_KIND kind)
{
    if (kind == simulation::InguardSimulator::BULK)
        return (InGuardMessage::SIZE + 16.0 * RECORDS_PER_BLOCK + 2.0) / RECORDS_PER_BLOCK;
    return InGuardMessage::SIZE;
}

// Hands every reading to the queue, counting them and timing the gaps.
class TimingSink : public MeasurementQueueSink
{
public:
    using MeasurementQueueSink::MeasurementQueueSink;

    void push(double reading) override
    {
        MeasurementQueueSink::push(reading);
        arrived(1);
    }
    void push(InGuardMessage::TIMESTAMPED_MEASUREMENT const& reading) override
    {
        MeasurementQueueSink::push(reading);
        arrived(1);
    }

    void arrived(unsigned count)
    {
        const Clock::time_point now = Clock::now();
        if (readings != 0) {
            const auto gap = now - last;
            longestGap = std::max(longestGap, gap);
            if (gap >= STALL)
                ++stalls;
        }
        last = now;
        readings += count;
    }

    quint64 readings = 0;
    quint64 stalls = 0;
    Clock::time_point last;
    Clock::duration longestGap{0};
};

void BM_StreamReadings(benchmark::State& state)
{
    QTemporaryDir root;
    qputenv("KESTRUNE_ROOT", root.path().toLocal8Bit());
    simulation::PseudoTerminal terminal;
    const QString device = root.filePath(QStringLiteral("dev/ttyS2"));
    QDir().mkpath(QFileInfo(device).absolutePath());
    if (!terminal.isOpen() || !QFile::link(terminal.slavePath(), device)) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    simulation::InguardSimulator simulator(terminal.master());
    const auto kind = simulation::InguardSimulator::READING_KIND(state.range(0));
    simulator.setReadingKind(kind);
    simulator.setBulkRecords(RECORDS_PER_BLOCK);
    simulator.setReadingInterval(std::chrono::microseconds(0));
    simulator.start();

    auto queue = QSharedPointer<MeasurementQueue>::create();
    queue->initialize();
    // The real path: a function whose processor runs, and statistics.
    queue->setPrimaryFunction(FunctionManager::FN_DCV);
    queue->enableStatistics(true);
    auto sink = QSharedPointer<TimingSink>::create(queue);
    GuardCrossingPort port(sink);
    if (!port.initialize()) {
        state.SkipWithError("port did not open");
        return;
    }
    port.startComms();
    QEventLoop loop;
    QObject::connect(&port, &GuardCrossingPort::transactionComplete, &loop, &QEventLoop::quit);
    port.onBeginHardwareUpdate();
    port.onEndHardwareUpdate();
    loop.exec();
    simulator.setStreaming(true);

    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        QTimer::singleShot(s_seconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(elapsed);
        const double rate = double(sink->readings) / elapsed;
        state.counters["readings_per_s"] = rate;
        state.counters["link_multiple"] = rate / (LINK_BYTES_PER_SECOND / lineBytesPerReading(kind));
        // Readings the processor and statistics took in; the store may fill
        // up on a long run.
        state.counters["statistics_count"] = double(queue->getStatsSummary(false).count);
        state.counters["stored"] = double(queue->numberOfMeasurements());
        state.counters["longest_gap_ms"] = std::chrono::duration<double, std::milli>(sink->longestGap).count();
        state.counters["stalls"] = double(sink->stalls);
    }
    simulator.stop();
    qunsetenv("KESTRUNE_ROOT");
}

// Argument: the reading kind (0 single, 4 64-bit blocks of four records).
BENCHMARK(BM_StreamReadings)
    ->Arg(simulation::InguardSimulator::SINGLE)
    ->Arg(simulation::InguardSimulator::BULK)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--seconds=", 10) == 0)
            s_seconds = std::max(1, std::atoi(argv[i] + 10));
        else
            arguments.push_back(argv[i]);
    }
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
