// The non-volatile store's group files and scripts as found on the disk: any
// file is loaded without a crash, and what was loaded, once saved, loads
// back the same.
//
// Input: the first byte picks the file; the rest is its content.
#include "nv.h"
#include "ScratchFolder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

void check(bool condition, const char* what)
{
    if (!condition) {
        fprintf(stderr, "%s\n", what);
        abort();
    }
}

const char* const FILES[] = {
    "/home/Kestrune/nv/REMSETUP.yml", "/home/Kestrune/nv/GENSETUP.yml", "/home/Kestrune/nv/CALDATE.yml",
    "/home/Kestrune/nv/SERNUM.yml",   "/home/Kestrune/nv/OPTIONS.yml",  "/home/Kestrune/nv/CALPASS.yml",
    "/home/Kestrune/nv/FACTORYPASS.yml", "/home/Kestrune/config/ipenet", "/home/Kestrune/config/setmac",
};
constexpr unsigned FILE_COUNT = sizeof FILES / sizeof FILES[0];

std::string s_root;

std::vector<std::string> everyValue()
{
    std::vector<std::string> values;
    for (unsigned item = 0; item < nv::NV_ITEM_COUNT; ++item)
        values.push_back(nv::print(nv::NV_ITEM(item), nv::CURRENT));
    return values;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    s_root = Fuzzing::scratchFolder("kestrune-nv-fuzz");
    nv::setRoot(s_root);
    nv::setMacDefault("02:4B:53:00:00:01");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    std::filesystem::remove_all(s_root + "/home");
    std::filesystem::create_directories(s_root + "/home/Kestrune/nv");
    std::filesystem::create_directories(s_root + "/home/Kestrune/config");
    std::ofstream(s_root + FILES[data[0] % FILE_COUNT], std::ios::binary)
        .write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));

    nv::init();
    const std::vector<std::string> loaded = everyValue();
    check(nv::save(nv::EVERYTHING_GROUP, nv::CURRENT), "values loaded from a file cannot be saved");
    check(nv::init(), "a saved store does not load");
    check(everyValue() == loaded, "values change when saved and loaded again");
    return 0;
}
