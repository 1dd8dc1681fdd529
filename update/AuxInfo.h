#pragma once

#include <string>
#include <vector>

// The package description "firmware/AuxInfo.txt": named sections of
// name = value items, and the run order its "SectionList" section gives.
namespace Quarl::update {

struct AuxItem
{
    std::string name;
    std::string value;
};

struct AuxSection
{
    std::string name;
    std::vector<AuxItem> items;
};

class AuxInfo
{
public:
    std::vector<AuxSection> sections;
};

// Limits of the files read before anything else of a package is trusted.
constexpr std::size_t MAX_DESCRIPTION_BYTES = 1024 * 1024;
constexpr std::size_t MAX_SIGNATURE_BYTES = 1024;
// Most section names a run list may hold, and most groups nested in it.
constexpr std::size_t MAX_RUN_LIST_NAMES = 4096;
constexpr std::size_t MAX_RUN_LIST_DEPTH = 64;

// Parses description bytes; false, with nothing kept, on an over-long line,
// an item before the first section or a read error.
bool ParseAuxInfo(std::string const& bytes, AuxInfo& info);

// Reads the description and its signature once, verifies those bytes with
// the public key and then parses them. Returns 0, the signature failure
// (668), the unreadable-description failure (610) or the too-large one (643).
int LoadAuxInfo(std::string const& descriptionPath, std::string const& signaturePath,
    std::string const& keyPath, AuxInfo& info);

// Looks `key` up in the first section named `section`. False only when the
// key is there but its value has `size` characters or more; otherwise true,
// with `found` telling whether `value` was set.
bool GetAuxInfo(AuxInfo const& info, std::string const& section, std::string const& key,
    std::string& value, std::size_t size, bool& found);

// Expands the run order from `key` of `section`: an entry that is itself a
// key of the section is replaced in place by its entries, any other entry
// is a section name. False on an over-long or empty group, a group met again
// inside its own expansion, groups nested deeper than MAX_RUN_LIST_DEPTH, or
// more than MAX_RUN_LIST_NAMES names.
bool BuildSectionList(AuxInfo const& info, std::string const& section, std::string const& key,
    std::vector<std::string>& list);

} // namespace Quarl::update
