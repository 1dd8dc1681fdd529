// Nanoseconds per program message on the full native table: the indexed
// matcher beside the plain walk through every entry; then the same figure on
// the two emulations' tables, the 3458A lines with their line formatter. The
// "allocations" counter is the number of heap allocations per message.
#include "ScpiReference.h"
#include "em3458_table.h"
#include "em4470_table.h"
#include "native_table.h"
#include "par_3458_lineformatter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

// Counted by the operator new at the end of the file, which serves the whole program. It is atomic
// because any thread may allocate.
std::atomic<unsigned long> allocationCount{0};

// Picked by the benchmark argument, so DenseRange(0, 5) below must change with the number of
// entries here.
const char* const messages[] = {
    "*IDN?",
    "TRIG:SOUR BUS",
    "VOLT:RANG 10 mV",
    "MEAS:VOLT:DC? 10,0.001",
    "SENS:VOLT:DC:RANG 10;NPLC 1;:TRIG:SOUR BUS",
    "SENS:VOLT:DC:RANGX 10",
};

const char* const messages4470[] = {
    "DCV 15, RESL7",
    "RDG?",
    "OHMS FOUR_WR, 1000;TRG_SRCE EXT",
};

const char* const messages3458[] = {
    "END ALWAYS;NDIG 8;ID?",
    "PRESET NORM;DCV;RANGE AUTO;NPLC 10.000;FIXEDZ OFF;TARM SGL,1",
    "nrdgs 256,timer;tarm,syn;rmath mean",
};

// Times one message from its first command to SCPI_END_OF_MESSAGE. The parse argument is anything
// callable like SCPI_Parse, which lets the matchers and the formatter variant share this loop.
template <typename Matcher, typename Parse>
void parseMessages(benchmark::State& state, Matcher* matcher, Parse parse, const char* message)
{
    const size_t length = strlen(message);
    // The message and its terminator must fit here, as the copies below do not check the length.
    char buffer[128];
    strParam params[SCPI_MAX_PARAMS];
    unsigned int suffixes[SCPI_MAX_SUFFIXES];
    unsigned char suffixCount = 0;
    unsigned short index = 0;
    state.SetLabel(message);
    // The first message builds the indexes; that is not what is measured.
    memcpy(buffer, message, length + 1);
    char* line = buffer;
    for (unsigned char first = 1;
         parse(matcher, &line, first, &index, params, &suffixCount, suffixes) != SCPI_END_OF_MESSAGE;)
        first = 0;
    // Read after the warm-up pass, so the allocations that build the indexes are left out.
    const unsigned long allocationsBefore = allocationCount;
    for (auto _ : state) {
        // The parser gets writable text and moves the line pointer, so each iteration starts from
        // a fresh copy and a pointer set back to its start.
        memcpy(buffer, message, length + 1);
        line = buffer;
        unsigned char reset = 1;
        short code = 0;
        // Other codes, errors included, do not end the loop. "SENS:VOLT:DC:RANG 10;NPLC
        // 1;:TRIG:SOUR BUS" holds three commands: the first call has reset 1, the later ones 0.
        while ((code = parse(matcher, &line, reset, &index, params, &suffixCount, suffixes)) != SCPI_END_OF_MESSAGE) {
            reset = 0;
            benchmark::DoNotOptimize(code);
        }
    }
    // kAvgIterations divides by the iteration count: 2000 allocations in 1000 iterations show as
    // 2.
    state.counters["allocations"] =
        benchmark::Counter(double(allocationCount - allocationsBefore), benchmark::Counter::kAvgIterations);
}

void indexed(benchmark::State& state)
{
    SCPI_Matcher matcher;
    SCPI_MatcherInit(&matcher, &SCPI_NativeTable);
    parseMessages(state, &matcher, SCPI_Parse, messages[state.range(0)]);
}
BENCHMARK(indexed)->DenseRange(0, 5);

// Takes the same messages under the same arguments as indexed, so the rows can be compared one to
// one.
void reference(benchmark::State& state)
{
    ReferenceMatcher matcher;
    matcher.table = &SCPI_NativeTable;
    parseMessages(state, &matcher, REF_Parse, messages[state.range(0)]);
}
BENCHMARK(reference)->DenseRange(0, 5);

void emulation4470(benchmark::State& state)
{
    SCPI_Matcher matcher;
    SCPI_MatcherInit(&matcher, &SCPI_4470Table);
    parseMessages(state, &matcher, SCPI_Parse, messages4470[state.range(0)]);
}
BENCHMARK(emulation4470)->DenseRange(0, 2);

// The parser thread formats each 3458A line once, then matches its commands.
void emulation3458(benchmark::State& state)
{
    SCPI_Matcher matcher;
    SCPI_MatcherInit(&matcher, &SCPI_3458Table);
    const char* line = messages3458[state.range(0)];
    std::string formatted;
    // On the first call of a message the cursor is moved from the copy in parseMessages to the
    // formatted text. That string lives outside the lambda because the cursor points into it until
    // the message ends.
    auto formatAndParse = [&](SCPI_Matcher* m, char** cursor, unsigned char reset, unsigned short* index,
                              strParam* params, unsigned char* suffixCount, unsigned int* suffixes) {
        if (reset) {
            parser::F3458_LineFormatter(line, formatted);
            *cursor = &formatted[0];
        }
        return SCPI_Parse(m, cursor, reset, index, params, suffixCount, suffixes);
    };
    parseMessages(state, &matcher, formatAndParse, line);
}
BENCHMARK(emulation3458)->DenseRange(0, 2);

} // namespace

void* operator new(size_t size)
{
    // Zero bytes are requested as one, since malloc(0) may return null, which would be taken here
    // for a lack of memory.
    ++allocationCount;
    if (void* p = malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// Both forms must be replaced along with operator new, because its memory comes from malloc.
void operator delete(void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }

BENCHMARK_MAIN();
