#include "calculations/MinMaxTree.h"
#include "calculations/Prt.h"
#include "calculations/Thermocouple.h"

#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK_MAIN();
