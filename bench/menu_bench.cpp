// Cost of the measurement functions' soft keys. The first function shown at
// power-on builds all thirteen root menus and attaches the range menus of
// the functions' current states; aim: under 50 ms here, since it runs during
// the power-on. After that, showing a root menu only attaches its five keys.
#include "FunctionManagerSingletons.h"

#include "MainScreen.h"
#include "softkeys/FunctionMenus.h"
#include "softkeys/MenuManager.h"
#include "softkeys/SoftkeyManager.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace Kestrune;

static void registerResources()
{
    Q_INIT_RESOURCE(Kestrune);
}

namespace {

// The model of the larger instrument and the main screen over it.
struct Instrument {
    Instrument() { Testing::createFunctionManager(); }
    ~Instrument()
    {
        screen.reset();
        Testing::deleteFunctionManager();
    }
    std::unique_ptr<MainScreen> screen = std::make_unique<MainScreen>();
};

void BM_ColdFirstShowFunction(benchmark::State& state)
{
    Instrument instrument;
    instrument.screen->initialize();
    SoftkeyManager* keys = instrument.screen->softkeyManager();
    for (auto _ : state) {
        FunctionMenus menus(keys);
        menus.initialize();
        keys->newMenu(menus.rootMenu(FunctionManager::FN_DCV));
        state.PauseTiming();
        keys->closeMenu();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ColdFirstShowFunction)->Unit(benchmark::kMillisecond);

// Two functions in turn, so each time five other keys are attached.
void BM_WarmOpenMenuOfFiveKeys(benchmark::State& state)
{
    Instrument instrument;
    instrument.screen->initialize();
    MenuManager* menus = instrument.screen->menuManager();
    SoftkeyManager* keys = instrument.screen->softkeyManager();
    const MenuManager::MENU roots[] = {menus->primaryFunctionMenu(FunctionManager::FN_DCV),
                                       menus->primaryFunctionMenu(FunctionManager::FN_ACV)};
    int i = 0;
    for (auto _ : state)
        keys->openMenu(roots[i++ & 1], SoftkeyManager::NO_HIGHLIGHT);
    keys->closeMenu();
}
BENCHMARK(BM_WarmOpenMenuOfFiveKeys)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Nothing is written below the instrument's real folders.
    QTemporaryDir root;
    qputenv("KESTRUNE_ROOT", root.path().toLocal8Bit());
    QApplication application(argc, argv);
    registerResources();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
