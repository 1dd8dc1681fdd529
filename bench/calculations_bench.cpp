#include "calculations/HistogramBinning.h"
#include "calculations/MinMaxTree.h"
#include "calculations/Prt.h"
#include "calculations/Thermocouple.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

void thermocoupleConversion(benchmark::State& state)
{
    double volts = 0.0;
    for (auto _ : state) {
        double temperature = 0.0;
        benchmark::DoNotOptimize(Quarl::thermocouple::temperatureFromVoltage(
            temperature, volts, 'K', 0, 0, 0, 0, 0, 0));
        benchmark::DoNotOptimize(temperature);
        volts = volts < 50e-3 ? volts + 1.3e-6 : -5e-3;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(thermocoupleConversion);

void prtConversion(benchmark::State& state)
{
    double ohms = 20.0;
    for (auto _ : state) {
        double temperature = 0.0;
        benchmark::DoNotOptimize(Quarl::prt::temperatureFromResistance(
            temperature, ohms, 100.0, 3.9083e-3, -5.775e-7, -4.183e-12));
        benchmark::DoNotOptimize(temperature);
        ohms = ohms < 390.0 ? ohms + 0.037 : 20.0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(prtConversion);

void minMaxQuery(benchmark::State& state)
{
    constexpr unsigned int count = 10000000;
    static MinMaxTree<double> const tree = [] {
        MinMaxTree<double> filled;
        std::mt19937 random(7);
        std::normal_distribution<double> noise(0.0, 1.0);
        for (unsigned int i = 0; i < count; ++i)
            filled.append(noise(random));
        return filled;
    }();
    std::mt19937 random(11);
    std::uniform_int_distribution<unsigned int> index(0, count - 1);
    for (auto _ : state) {
        unsigned int first = index(random);
        unsigned int last = index(random);
        if (first > last)
            std::swap(first, last);
        benchmark::DoNotOptimize(tree.getMinMaxInRange(first, last));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(minMaxQuery);

// The harmonics of a digitized record: a length whose half is prime
// (1,000,018 samples) costs about what a power of two does.
void harmonics(benchmark::State& state)
{
    std::vector<double> samples(std::size_t(state.range(0)));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 2.0 + std::sin(0.01 * double(i)) + 0.1 * std::sin(0.03 * double(i));
    Kestrune::HistogramBinning binning;
    for (auto _ : state) {
        binning.calculateHarmonics(samples);
        benchmark::DoNotOptimize(binning.getTotalHarmonicsDist());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(harmonics)->Arg(1 << 20)->Arg(1000018)->Arg(131074)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
