// The updater's package description and configuration files as a stick may
// hold them. A description is parsed and every item, section and run list of
// it looked up without a crash. A configuration update with any package and
// installed files either refuses them or writes a merged file that a second
// run leaves as it is.
//
// Input: the first byte picks the file kind (even: description, odd:
// configuration); for a configuration the rest is the package's file, a NUL,
// and the installed file.
#include "AuxInfo.h"
#include "Operations.h"
#include "ScratchFolder.h"
#include "UpdateInfo.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace Quarl::update;

namespace {

void check(bool condition, const char* what)
{
    if (!condition) {
        fprintf(stderr, "%s\n", what);
        abort();
    }
}

class NoSystem : public System
{
public:
    int mount(std::string const&, std::string const&, std::string const&, unsigned long) override { return 0; }
    int unmount(std::string const&) override { return 0; }
    void sleep(std::chrono::seconds) override {}
};

std::string s_root;

void write(std::string const& name, std::string const& content)
{
    std::ofstream(s_root + name, std::ios::binary | std::ios::trunc) << content;
}

std::string read(std::string const& name)
{
    std::ifstream in(s_root + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void lookUpEverything(std::string const& bytes)
{
    AuxInfo info;
    if (!ParseAuxInfo(bytes, info))
        return;
    for (AuxSection const& section : info.sections) {
        for (AuxItem const& item : section.items) {
            std::string value;
            bool found = false;
            GetAuxInfo(info, section.name, item.name, value, 512, found);
            check(found || value.empty(), "a value set for an item not found");
            std::vector<std::string> list;
            if (BuildSectionList(info, section.name, item.name, list))
                check(list.size() <= MAX_RUN_LIST_NAMES, "a run list longer than its limit");
        }
    }
}

const std::string CONFIG_SECTION = "S\nOperation = ConfigUpdate\nSrcDir = /m\nSrcFile = c\nDestDir = /d\n"
                                   "DestFile = c\nBackupDir = /d\nBackupFile = c.bak\n";

bool updateConfiguration()
{
    NoSystem system;
    UpdateInfo info(system, Limits{});
    check(ParseAuxInfo(CONFIG_SECTION, info.description), "the section does not parse");
    return ConfigUpdate("S", info);
}

void updateTwice(std::string const& bytes)
{
    const std::size_t nul = bytes.find('\0');
    const std::string package = bytes.substr(0, nul);
    const std::string installed = nul == std::string::npos ? std::string() : bytes.substr(nul + 1);
    ::unlink((s_root + "/d/c.bak").c_str());
    write("/m/c", package);
    write("/d/c", installed);
    if (!updateConfiguration())
        return;
    const std::string merged = read("/d/c");
    check(updateConfiguration(), "a merged file is refused");
    check(read("/d/c") == merged, "a second run changes the merged file");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    s_root = Fuzzing::scratchFolder("kestrune-update-fuzz");
    setenv("KESTRUNE_ROOT", s_root.c_str(), 1);
    ::mkdir((s_root + "/m").c_str(), 0755);
    ::mkdir((s_root + "/d").c_str(), 0755);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 65536)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 2 == 0)
        lookUpEverything(bytes);
    else
        updateTwice(bytes);
    return 0;
}
