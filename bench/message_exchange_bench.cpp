// *STB? round trips through the input ring, the parser thread, the output
// ring and the scripted GPIB port.
#include "FakePort.h"
#include "RemoteStatus.h"
#include "StubLanguage.h"
#include "rings.h"
#include "umsgx.h"

#include <benchmark/benchmark.h>

static void BM_StbRoundTrip(benchmark::State& state)
{
    Uregister_language(REMLANG_NATIVE, &stub::language());
    FakePort port(REMPORT_GPIB);
    Uinit_msgx();
    Iclear_ibuf();
    Iclear_obuf();
    RemoteStatus::instance().clear();
    for (auto _ : state) {
        port.write("*STB?\n");
        const std::string answer = port.read();
        if (answer.empty())
            state.SkipWithError("no answer");
        benchmark::DoNotOptimize(answer);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StbRoundTrip)->UseRealTime();

BENCHMARK_MAIN();
