#pragma once

#include "UpdateInfo.h"

#include <map>
#include <string>
#include <vector>

// Reading an operation's keys from its section, and turning the package's
// paths into paths of this system once they are checked.
namespace Quarl::update {

// One key of an operation's section: the longest value accepted, the code
// for a longer one, and the code when it is needed but absent (0: optional).
struct KeySpec
{
    char const* name;
    std::size_t limit;
    int tooLong;
    int missing = 0;
    bool boolean = false;
};

class SectionKeys
{
public:
    bool has(std::string const& name) const;
    std::string value(std::string const& name) const;
    // "true" or "false" in any case; `byDefault` when absent.
    bool flag(std::string const& name, bool byDefault) const;
    void set(std::string const& name, std::string const& value);

private:
    std::map<std::string, std::string> m_values;
};

// Records `code` as the run's error; false.
bool failed(UpdateInfo& info, int code);

// Looks the keys up in table order; then the needed ones are tested in the
// same order.
bool readKeys(UpdateInfo& info, std::string const& section, std::vector<KeySpec> const& specs,
    SectionKeys& keys);

// A folder and a file name of the package, joined below the run's root once
// both mean what they say; false otherwise.
bool packagePath(SectionKeys const& keys, char const* folder, char const* name, std::string& path);
// An absolute path of the package below the run's root.
bool packageFolder(std::string const& folder, std::string& path);

} // namespace Quarl::update
