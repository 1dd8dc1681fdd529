// Throughput of remote ports: BIG? answers through the USBTMC port, from the
// parser thread through the function driver to the host simulator, and
// through the GPIB port, from the parser thread through the GPIB task and the
// fake board to its controller side (target 5 MB/s; a real bus does about 1).
#include "FakeFunctionFs.h"
#include "FakeGpibBoard.h"
#include "FakePort.h"
#include "GadgetControl.h"
#include "RemoteSettings.h"
#include "RemoteStatus.h"
#include "StubLanguage.h"
#include "UsbHostSimulator.h"
#include "UsbTmc.h"
#include "gpibtask.h"
#include "remmain.h"
#include "rings.h"
#include "umsgx.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <thread>

// A temporary KESTRUNE_ROOT with the remote settings in memory, for one run.
class BenchRoot
{
public:
    // A failed mkdtemp leaves m_root empty. made() then returns false and the destructor undoes
    // nothing, so a benchmark must test made() before it relies on the root or the settings.
    explicit BenchRoot(benchmark::State& state)
    {
        // A writable array, because mkdtemp replaces the six X characters in place.
        char root[] = "/tmp/kestrune-portbenchXXXXXX";
        if (!mkdtemp(root)) {
            state.SkipWithError("no temporary root");
            return;
        }
        m_root = root;
        setenv("KESTRUNE_ROOT", root, 1);
        RemoteSettings::install(&settings);
    }
    ~BenchRoot()
    {
        if (m_root.empty())
            return;
        // The settings are a member and die right after this body, so the installed pointer has to
        // be withdrawn here.
        RemoteSettings::install(nullptr);
        unsetenv("KESTRUNE_ROOT");
        std::system(("rm -rf " + m_root).c_str());
    }
    bool made() const { return !m_root.empty(); }

    MemoryRemoteSettings settings;

private:
    std::string m_root;
};

// Runs the port's task on a thread of its own and plays the host on this one. The fakes are
// locals, so the task must be joined before they are withdrawn and destroyed.
static void BM_UsbtmcBigAnswer(benchmark::State& state)
{
    BenchRoot root(state);
    if (!root.made())
        return;
    MemoryRemoteSettings& settings = root.settings;
    functionfs::RecordingGadgetControl gadget;
    functionfs::FakeFunctionFs functionFs;
    functionfs::GadgetControl::install(&gadget);
    functionfs::FunctionFsFiles::install(&functionFs);
    usbtmc488_set_settle_scale(0);
    usb::usbStartSettleMs = 0;
    usb::usbCablePollMs = 10;
    Uregister_language(REMLANG_NATIVE, &stub::language());
    {
        FakePort hub(REMPORT_USBTMC);
        Uinit_msgx();
        Iclear_ibuf();
        Iclear_obuf();
        RemoteStatus::instance().clear();
        usb::Identity identity;
        identity.vendorId = 0x1234;
        identity.productId = 0x0001;
        usb::USBportRem.setIdentity(identity);
        std::thread task([] { usb::USBTMCentry(); });
        UsbHostSimulator host(functionFs);
        // There is no return here: after SkipWithError the timed loop runs zero times, and control
        // still reaches the join. Leaving the block with a joinable thread would terminate the
        // process.
        if (!functionFs.waitInitWrites(2, std::chrono::seconds(10)) || !host.enable())
            state.SkipWithError("the port did not start");
        const unsigned int size = static_cast<unsigned int>(state.range(0));
        const std::string command = "BIG? " + std::to_string(size) + "\n";
        std::uint8_t tag = 1;
        std::size_t bytes = 0;
        for (auto _ : state) {
            // The query goes out under the old tag and the read gets the next one: 1 and then 2 in
            // the first iteration.
            host.sendOut(command, tag++);
            for (const auto& transfer : host.readMessage(tag, 16384))
                bytes += transfer.payload.size();
            tag = static_cast<std::uint8_t>(tag + 8);
        }
        state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
        // Selecting another port comes before the join because nothing else here tells the task to
        // end.
        settings.setValue(nv::REM_PORT, REMPORT_GPIB, false);
        task.join();
    }
    functionfs::FunctionFsFiles::install(nullptr);
    functionfs::GadgetControl::install(nullptr);
}
// The work is done on other threads, so the rate is taken from wall-clock time; the CPU time of
// this thread would miss most of it.
BENCHMARK(BM_UsbtmcBigAnswer)->Arg(60000)->UseRealTime();

static void BM_GpibBigAnswer(benchmark::State& state)
{
    BenchRoot root(state);
    if (!root.made())
        return;
    MemoryRemoteSettings& settings = root.settings;
    settings.setValue(nv::REM_ADDR, 22, false);
    gpibio::FakeGpibBoard board;
    gpibio::installBoard(&board);
    gpib::GPIB_settle_ms = 0;
    Uregister_language(REMLANG_NATIVE, &stub::language());
    gpib::GPIBregisterWithHub();
    REMinitTask(nullptr);
    // What the bus holds when the task starts is dropped: the first answer
    // shows the port is live.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Up to 100 queries are tried. If none is answered, the first timed read fails and reports
        // "no answer".
        board.write("*IDN?\n", true, 1000);
        if (gpibio::readToEnd(board, 50).end)
            break;
    }
    const unsigned int size = static_cast<unsigned int>(state.range(0));
    const std::string command = "BIG? " + std::to_string(size) + "\n";
    std::size_t bytes = 0;
    for (auto _ : state) {
        board.write(command, true, 10000);
        const gpibio::BusRead answer = gpibio::readToEnd(board, 10000);
        // An answer without its end stops the run before its bytes are counted, so the rate holds
        // complete answers only.
        if (!answer.end) {
            state.SkipWithError("no answer");
            break;
        }
        bytes += answer.bytes.size();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    // The tasks are stopped before the board is withdrawn, since the board is a local that they
    // may still be using.
    gpib::GPIBstopTask();
    REMstopTask();
    REMsetPortTaskStarter(REMPORT_GPIB, nullptr);
    gpibio::installBoard(nullptr);
}
BENCHMARK(BM_GpibBigAnswer)->Arg(60000)->UseRealTime();

BENCHMARK_MAIN();
