#include "UpdatePaths.h"

#include <cstdlib>

namespace Quarl::update {

std::string Paths::root()
{
    // Not taken from the environment of a program running with raised privileges.
    char const* value = ::secure_getenv("KESTRUNE_ROOT");
    std::string root = value != nullptr ? value : "";
    while (!root.empty() && root.back() == '/')
        root.pop_back();
    return root;
}

std::string Paths::resolve(std::string const& fixedPath)
{
    return root() + fixedPath;
}

} // namespace Quarl::update
