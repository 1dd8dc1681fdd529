// One tick of the analyze function at its limit: 50000 readings taken from
// the measurement queue with their time offsets into the chart, which rounds
// them as shown and scales itself once. Must stay well inside its 1 s tick.
#include "AnalyzeOperation.h"
#include "primary/ranges/DevorizeRanges.h"
#include "primary/ranges/RangeFactories.h"
#include "queue/MeasurementQueue.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace Kestrune;

namespace {

void BM_AnalyzeTick(benchmark::State& state)
{
    const unsigned count = AnalyzeOperation::READINGS_PER_TICK;
    MeasurementQueue queue;
    queue.initialize();
    queue.setPrimaryFunction(FunctionManager::FN_DCV);
    for (unsigned i = 0; i < count; ++i)
        queue.push(1.0 + (i % 1000) * 1e-3);
    AnalyzeOperation operation;
    AnalyzeChartAdapter& chart = operation.getTrendChartModel();
    std::unique_ptr<DevorizeRanges> pRanges(dcvRangeFactory());
    pRanges->setRangeFromValue(10.0);
    chart.setRanges(pRanges.get());
    for (auto _ : state) {
        chart.reset();
        queue.resetReadCursor();
        double value = 0.0;
        double offset = 0.0;
        double elapsed = 0.0;
        while (queue.nextPrimaryMeasurementWithTimestamp(value, offset)) {
            elapsed += offset;
            chart.appendTimestamp(elapsed);
            chart.appendPoint(value);
        }
        chart.autoOnceVerticalRange();
        benchmark::DoNotOptimize(chart.getVerticalMax());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AnalyzeTick)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
