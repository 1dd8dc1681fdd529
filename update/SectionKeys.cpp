/*
 * Reads a section's values into a SectionKeys according to a table of KeySpec, and turns package
 * paths into paths below the run's root. An operation calls readKeys first, then takes values,
 * flags and paths from the filled keys. Failures of readKeys go through failed(), while the path
 * functions only return false and leave the error code to their caller.
 */
#include "SectionKeys.h"

#include "AuxInfo.h"
#include "UpdateFiles.h"
#include "UpdatePaths.h"

#include "StoredFiles.h"

#include <strings.h>

namespace Quarl::update {

namespace {

bool isBoolean(std::string const& value)
{
    return ::strcasecmp(value.c_str(), "true") == 0 || ::strcasecmp(value.c_str(), "false") == 0;
}

} // namespace

bool SectionKeys::has(std::string const& name) const
{
    return m_values.count(name) != 0;
}

std::string SectionKeys::value(std::string const& name) const
{
    auto const found = m_values.find(name);
    return found != m_values.end() ? found->second : std::string();
}

bool SectionKeys::flag(std::string const& name, bool byDefault) const
{
    return has(name) ? ::strcasecmp(value(name).c_str(), "true") == 0 : byDefault;
}

void SectionKeys::set(std::string const& name, std::string const& value)
{
    m_values[name] = value;
}

bool failed(UpdateInfo& info, int code)
{
    // A later call overwrites the code of an earlier one.
    info.errorCode = code;
    return false;
}

bool readKeys(UpdateInfo& info, std::string const& section, std::vector<KeySpec> const& specs,
    SectionKeys& keys)
{
    for (KeySpec const& spec : specs) {
        std::string value;
        bool found = false;
        // A limit of 511 is passed on as 512. A boolean key with a value other than true or false
        // gets the same code as an overlong one.
        if (!GetAuxInfo(info.description, section, spec.name, value, spec.limit + 1, found)
            || (found && spec.boolean && !isBoolean(value)))
            return failed(info, spec.tooLong);
        if (found)
            keys.set(spec.name, value);
    }
    // A second pass, so that an absent key is reported only after all present values were accepted
    // and stored.
    for (KeySpec const& spec : specs) {
        if (spec.missing != 0 && !keys.has(spec.name))
            return failed(info, spec.missing);
    }
    return true;
}

// A folder link on the way would lead a write out of the root, or anywhere
// in it; a link at the file's own name is replaced, never followed.
bool packagePath(SectionKeys const& keys, char const* folder, char const* name, std::string& path)
{
    if (!checkedPath(keys.value(folder), PathRole::Directory) || !checkedPath(keys.value(name), PathRole::File)
        || storedfiles::hasLinkOnTheWay(Paths::root(), keys.value(folder)))
        return false;
    path = Paths::resolve(keys.value(folder) + "/" + keys.value(name));
    return true;
}

// Also used for whole file paths, such as those RemoveFiles deletes.
bool packageFolder(std::string const& folder, std::string& path)
{
    if (!checkedPath(folder, PathRole::Directory) || storedfiles::hasLinkOnTheWay(Paths::root(), folder))
        return false;
    path = Paths::resolve(folder);
    return true;
}

} // namespace Quarl::update
