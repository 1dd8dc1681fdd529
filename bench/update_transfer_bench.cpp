// Installing one file from the stick: copy, both hashes and the install
// steps, and the skip of a file that is already installed.
#include "Hashes.h"
#include "Operations.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using namespace Quarl::update;

// Stands in for the system calls of an update: mounting answers 0 without doing anything, and
// sleeping returns at once, so no waiting time enters the figures.
class NoSystem : public System
{
public:
    int mount(std::string const&, std::string const&, std::string const&, unsigned long) override { return 0; }
    int unmount(std::string const&) override { return 0; }
    void sleep(std::chrono::seconds) override {}
};

// A root of its own with one file of `size` bytes on the stick and a
// description that transfers it.
class TransferBench
{
public:
    // The description names its paths without the temporary root, while the files are created
    // below it. KESTRUNE_ROOT therefore has to be set before a transfer runs.
    TransferBench(std::size_t size, bool noUpdateSame) : m_info(m_system, Limits())
    {
        char folder[] = "/tmp/kestrune-update-bench-XXXXXX";
        m_root = ::mkdtemp(folder);
        ::setenv("KESTRUNE_ROOT", m_root.c_str(), 1);
        std::filesystem::create_directories(m_root + "/mnt/firmware");
        std::filesystem::create_directories(m_root + "/home/Kestrune/bin");
        std::string content(size, '\0');
        // Fills the file with varying bytes instead of one repeated value: the first three are
        // 0x00, 0xEF and 0xDE.
        for (std::size_t i = 0; i < size; ++i)
            content[i] = static_cast<char>((i * 2654435761u) >> 11);
        // The stream is a temporary that closes at the end of this statement, so the whole file is
        // written before it is hashed.
        std::ofstream(m_root + "/mnt/firmware/image.bin", std::ios::binary) << content;
        std::string md5, sha256;
        MD5Hash(m_root + "/mnt/firmware/image.bin", md5);
        SHA256Hash(m_root + "/mnt/firmware/image.bin", sha256);
        ParseAuxInfo("App\nOperation = TransferFile\nSrcDir = /mnt/firmware\nSrcFile = image.bin\n"
                     "InterimDir = /home/Kestrune/tmp\nInterimFile = image.new\nDestDir = /home/Kestrune/bin\n"
                     "DestFile = image.bin\nBackupDir = /home/Kestrune/bin\nBackupFile = image.bak\n"
                     "DestNoExist = true\nMD5Hash = "
                + md5 + "\nSHA256Hash = " + sha256 + "\nNoUpdateSame = " + (noUpdateSame ? "true" : "false") + "\n",
            m_info.description);
    }
    ~TransferBench()
    {
        ::unsetenv("KESTRUNE_ROOT");
        std::filesystem::remove_all(m_root);
    }

    // "App" must match the section name on the first line of the description.
    bool transfer() { return TransferFile("App", m_info); }

private:
    // Must stay declared before m_info, which is constructed from it; members are built in order
    // of declaration.
    NoSystem m_system;
    UpdateInfo m_info;
    std::string m_root;
};

void transferFile(benchmark::State& state)
{
    // The argument is in MiB: 16 becomes 16777216 bytes.
    std::size_t const size = static_cast<std::size_t>(state.range(0)) << 20;
    TransferBench bench(size, false);
    // Only the first iteration finds no installed file; with NoUpdateSame false, the later ones
    // install the same content over it again.
    for (auto _ : state) {
        if (!bench.transfer())
            state.SkipWithError("transfer failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(transferFile)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();

void skipSameFile(benchmark::State& state)
{
    std::size_t const size = static_cast<std::size_t>(state.range(0)) << 20;
    TransferBench bench(size, true);
    // Installs the file outside the timed loop, so that the timed calls find it already in place.
    bench.transfer();
    for (auto _ : state) {
        if (!bench.transfer())
            state.SkipWithError("skip failed");
    }
    // The rate is the size of the skipped file over the time taken to skip it, not a copying
    // speed.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(skipSameFile)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
