// Nanoseconds per program message on the full native table: the indexed
// matcher beside the plain walk through every entry. The "allocations"
// counter is the number of heap allocations per message.
#include "ScpiReference.h"
#include "native_table.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

std::atomic<unsigned long> allocationCount{0};

const char* const messages[] = {
    "*IDN?",
    "TRIG:SOUR BUS",
    "VOLT:RANG 10 mV",
    "MEAS:VOLT:DC? 10,0.001",
    "SENS:VOLT:DC:RANG 10;NPLC 1;:TRIG:SOUR BUS",
    "SENS:VOLT:DC:RANGX 10",
};

template <typename Matcher, typename Parse>
void parseMessages(benchmark::State& state, Matcher* matcher, Parse parse)
{
    const char* message = messages[state.range(0)];
    const size_t length = strlen(message);
    char buffer[128];
    strParam params[SCPI_MAX_PARAMS];
    unsigned int suffixes[SCPI_MAX_SUFFIXES];
    unsigned char suffixCount = 0;
    unsigned short index = 0;
    state.SetLabel(message);
    // The first message builds the indexes; that is not what is measured.
    memcpy(buffer, message, length + 1);
    char* line = buffer;
    while (parse(matcher, &line, 1, &index, params, &suffixCount, suffixes) != SCPI_END_OF_MESSAGE) {
    }
    const unsigned long allocationsBefore = allocationCount;
    for (auto _ : state) {
        memcpy(buffer, message, length + 1);
        line = buffer;
        unsigned char reset = 1;
        short code = 0;
        while ((code = parse(matcher, &line, reset, &index, params, &suffixCount, suffixes)) != SCPI_END_OF_MESSAGE) {
            reset = 0;
            benchmark::DoNotOptimize(code);
        }
    }
    state.counters["allocations"] =
        benchmark::Counter(double(allocationCount - allocationsBefore), benchmark::Counter::kAvgIterations);
}

void indexed(benchmark::State& state)
{
    SCPI_Matcher matcher;
    SCPI_MatcherInit(&matcher, &SCPI_NativeTable);
    parseMessages(state, &matcher, SCPI_Parse);
}
BENCHMARK(indexed)->DenseRange(0, 5);

void reference(benchmark::State& state)
{
    ReferenceMatcher matcher;
    matcher.table = &SCPI_NativeTable;
    parseMessages(state, &matcher, REF_Parse);
}
BENCHMARK(reference)->DenseRange(0, 5);

} // namespace

void* operator new(size_t size)
{
    ++allocationCount;
    if (void* p = malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }

BENCHMARK_MAIN();
