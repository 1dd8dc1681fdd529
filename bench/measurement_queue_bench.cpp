// Throughput of the measurement queue: readings pushed into typed records,
// values written as NR3 texts, and a remote text fetch of stored readings.
#include "queue/MeasurementQueue.h"
#include "queue/QueryResponse.h"

#include <benchmark/benchmark.h>

using namespace Kestrune;

namespace {

constexpr unsigned RUN_LENGTH = 1000000;

// Readings through the DC voltage processor into typed records; the run is
// restarted out of the timing before the store would fill.
void BM_PushReadings(benchmark::State& state)
{
    MeasurementQueue queue;
    queue.initialize();
    queue.setPrimaryFunction(FunctionManager::FN_DCV);
    double value = 1.0;
    for (auto _ : state) {
        queue.push(value);
        value += 1e-6;
        if (queue.numberOfMeasurements() >= RUN_LENGTH) {
            state.PauseTiming();
            queue.restart(0);
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PushReadings);

void BM_FormatNR3(benchmark::State& state)
{
    QueryResponse response;
    response.setResolution(Resolution(6, NumericUnit::MILLI));
    double value = 0.0012345;
    for (auto _ : state) {
        benchmark::DoNotOptimize(response.toNR3(value));
        value += 1.37e-7;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatNR3);

// A remote text fetch: one stored reading read back and written as NR3.
void BM_FetchNR3(benchmark::State& state)
{
    MeasurementQueue queue;
    queue.initialize();
    queue.setPrimaryFunction(FunctionManager::FN_DCV);
    std::string text;
    for (auto _ : state) {
        queue.push(1.2345678);
        queue.nextMeasurement(text);
        benchmark::DoNotOptimize(text);
        if (queue.numberOfMeasurements() >= RUN_LENGTH) {
            state.PauseTiming();
            queue.restart(0);
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FetchNR3);

} // namespace

BENCHMARK_MAIN();
