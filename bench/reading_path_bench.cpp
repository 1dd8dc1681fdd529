// Cost of one reading on the I/O thread: the function's processor, the math
// chain and the running statistics, in nanoseconds per reading.
#include "calculations/MathCalculation.h"
#include "calculations/StatisticsCalculation.h"
#include "measurement/AcMeasurement.h"
#include "measurement/DcMeasurement.h"
#include "measurement/ShuntMeasurement.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace Kestrune;

namespace {

constexpr int SAMPLES = 4096;

std::vector<double> readings()
{
    std::vector<double> values(SAMPLES);
    for (int i = 0; i < SAMPLES; ++i)
        values[size_t(i)] = 10.0 + 1e-6 * (i % 97);
    return values;
}

void configure(MathCalculation& math, benchmark::State const& state)
{
    math.setMathActivated(true);
    math.setScaling(2.0, 0.5, 4.0, true);
    math.setAveraging(MathCalculation::AVERAGING_TYPE(state.range(0)), 16);
    math.setUnitConversionActivated(state.range(1) != 0);
    math.setReferenceType(MathCalculation::DBM_50_OHM);
}

// Argument 0: averaging none, block, rolling; argument 1: dBm conversion off or on.
void BM_DcReadingPath(benchmark::State& state)
{
    MathCalculation math;
    configure(math, state);
    StatisticsCalculation statistics;
    DcvMeasurement processor(&math);
    std::vector<double> const values = readings();
    size_t i = 0;
    for (auto _ : state) {
        MeasurementData const data = processor.processMeasurement(values[i++ % SAMPLES]);
        if (math.addToQueue())
            statistics.addMeasurement(data.values[MeasurementData::PRIMARY].value());
        benchmark::DoNotOptimize(statistics);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DcReadingPath)->ArgsProduct({{0, 1, 2}, {0, 1}});

void BM_AcReadingPath(benchmark::State& state)
{
    MathCalculation math;
    configure(math, state);
    StatisticsCalculation statistics;
    AcvMeasurement processor(&math);
    processor.setSecondaryMethod(Measurement::CREST_FACTOR);
    std::vector<double> const values = readings();
    size_t i = 0;
    for (auto _ : state) {
        double const rms = values[i++ % SAMPLES];
        InGuardMessage::EXTENDED_MEASUREMENT const message{rms, 50.0, 1.5 * rms, -1.4 * rms, quint32(i)};
        MeasurementData const data = processor.processMeasurement(message);
        if (math.addToQueue())
            statistics.addMeasurement(data.values[MeasurementData::PRIMARY].value());
        benchmark::DoNotOptimize(statistics);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AcReadingPath)->ArgsProduct({{0, 2}, {0, 1}});

// A shunt with AC-DC points and a power rating; argument 0: corrections off or on.
ShuntData benchShunt(int points)
{
    ShuntData shunt;
    shunt.ResistanceValue = 0.8;
    shunt.PowerRefLevel = 1.0;
    shunt.PowerCoefficient = 40.0;
    for (int i = 0; i < points; ++i)
        shunt.AcDcDifferences.append({1e3 * (i + 1), double(10 * i)});
    return shunt;
}

void BM_DcShuntReadingPath(benchmark::State& state)
{
    MathCalculation math;
    DciShuntMeasurement processor(&math);
    processor.setShuntData(benchShunt(0));
    processor.setShuntCorrections(state.range(0) != 0);
    processor.setSecondaryMethod(Measurement::POWER_UNCERTAINTY);
    std::vector<double> const values = readings();
    size_t i = 0;
    for (auto _ : state) {
        MeasurementData const data = processor.processMeasurement(values[i++ % SAMPLES] * 0.04);
        benchmark::DoNotOptimize(data);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DcShuntReadingPath)->Arg(0)->Arg(1);

// Argument 0: corrections off or on; argument 1: number of AC-DC points.
void BM_AcShuntReadingPath(benchmark::State& state)
{
    MathCalculation math;
    AciShuntMeasurement processor(&math);
    processor.setShuntData(benchShunt(int(state.range(1))));
    processor.setShuntCorrections(state.range(0) != 0);
    processor.setSecondaryMethod(Measurement::CREST_FACTOR);
    std::vector<double> const values = readings();
    size_t i = 0;
    for (auto _ : state) {
        double const rms = values[i++ % SAMPLES] * 0.04;
        InGuardMessage::EXTENDED_MEASUREMENT const message{rms, 5e3 + double(i % 1000), 1.5 * rms, -1.4 * rms,
                                                           quint32(i)};
        MeasurementData const data = processor.processMeasurement(message);
        benchmark::DoNotOptimize(data);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AcShuntReadingPath)->ArgsProduct({{0, 1}, {0, 2, 32}});

} // namespace

BENCHMARK_MAIN();
