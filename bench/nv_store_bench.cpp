// Saves of the remote setup group: what every *SRE or *ESE costs while
// power-on status clear is off (each writes REMSETUP through to the medium).
// The files go to a temporary folder.
#include "nv.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

static void BM_RemoteSetupSave(benchmark::State& state)
{
    char pattern[] = "/tmp/kestrune-nv-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string root = pattern;
    std::filesystem::create_directories(root + "/home/Kestrune/nv");
    nv::setRoot(root);
    nv::init();
    int mask = 0;
    for (auto _ : state) {
        if (!nv::set(nv::REM_SRE, mask++ & 0xFF, nv::CURRENT, true))
            state.SkipWithError("save failed");
    }
    state.SetItemsProcessed(state.iterations());
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_RemoteSetupSave)->UseRealTime();

BENCHMARK_MAIN();
