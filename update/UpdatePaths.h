#pragma once

#include <string>

namespace Quarl::update {

// Every fixed path of the updater ("/mnt", "/home/Kestrune/...", "/sys/...",
// "/proc/...", "/sbin/reboot") goes through here, so that a whole run can be
// redirected below the folder named by KESTRUNE_ROOT (unset or empty: the
// real root). Nothing else redirects a path.
class Paths
{
public:
    static std::string root();
    static std::string resolve(std::string const& fixedPath);
};

} // namespace Quarl::update
