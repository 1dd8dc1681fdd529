#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace Fuzzing {

// A fresh folder under /tmp for one fuzzing run, removed with everything in
// it when the run ends (libFuzzer ends a run through exit()). Only a crash,
// whose input is kept elsewhere, leaves it behind.
inline std::string const& scratchFolder(char const* name)
{
    static std::string s_folder;
    if (s_folder.empty()) {
        std::string pattern = std::string("/tmp/") + name + "-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        s_folder = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(s_folder, ignored);
        });
    }
    return s_folder;
}

} // namespace Fuzzing
