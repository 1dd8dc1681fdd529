/*
 * Loads a signed package description and answers two questions from it: which value a key has, and
 * which sections run in what order. LoadAuxInfo reads the bytes, checks their signature and only
 * then hands them to ParseAuxInfo, which fills AuxInfo with sections and items in file order.
 * GetAuxInfo and BuildSectionList read that result without changing it, and where names repeat,
 * both take the first match.
 */
#include "AuxInfo.h"

#include "Signature.h"
#include "UpdateErrors.h"
#include "UpdateText.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace Quarl::update {

namespace {

constexpr std::size_t DESCRIPTION_LINE_SIZE = 256;
constexpr std::size_t GROUP_VALUE_SIZE = 512;

using Stream = std::unique_ptr<FILE, decltype(&std::fclose)>;

bool parseLines(FILE* file, AuxInfo& info)
{
    char buffer[DESCRIPTION_LINE_SIZE];
    int length = 0;
    // A negative result ends the loop, and the return below accepts only the end of the file, so
    // other causes fail the parse.
    while ((length = nextline(file, buffer, sizeof buffer, SKIP_BLANK_LINES | SKIP_COMMENT_LINES, nullptr)) >= 0) {
        std::string const line(buffer, static_cast<std::size_t>(length));
        // A line without '=' opens a section, and the items after it belong to that section until
        // the next such line.
        if (line.find('=') == std::string::npos) {
            info.sections.push_back(AuxSection { line, {} });
            continue;
        }
        if (info.sections.empty())
            return false;
        AuxItem item;
        nvline(line, item.name, DESCRIPTION_LINE_SIZE, item.value, DESCRIPTION_LINE_SIZE);
        info.sections.back().items.push_back(std::move(item));
    }
    return length == LINE_END_OF_FILE;
}

// The run order's groups: the first value of each key of the section, found
// once so that every lookup during the expansion is a single step.
std::unordered_map<std::string, std::string> groupsOf(AuxInfo const& info, std::string const& section)
{
    // emplace keeps the first of repeated keys, in line with GetAuxInfo. A missing section gives
    // an empty map, which makes every key a plain section name.
    std::unordered_map<std::string, std::string> groups;
    auto const named = std::find_if(info.sections.begin(), info.sections.end(),
        [&section](AuxSection const& candidate) { return candidate.name == section; });
    if (named != info.sections.end()) {
        for (AuxItem const& item : named->items)
            groups.emplace(item.name, item.value);
    }
    return groups;
}

// Expands groups on a stack of its own, so a deep chain of groups costs no
// call depth; the groups being expanded are the ones a cycle would meet.
class RunListBuilder
{
public:
    // The list is held by reference and must outlive the builder; names are appended to it.
    RunListBuilder(AuxInfo const& info, std::string const& section, std::vector<std::string>& list)
        : m_groups(groupsOf(info, section))
        , m_list(list)
    {
    }

    bool build(std::string const& key)
    {
        // The top of m_open is the group in progress. With all = base,app and app = ui,net,
        // build("all") lists base, opens app above all, lists ui and net, then closes both.
        bool built = enter(key);
        while (built && !m_open.empty()) {
            Group& group = m_open.back();
            if (group.next == group.entries.size()) {
                // Once closed, a group may appear again under a later entry; only open ones count
                // as a cycle. The erase must come before pop_back, which destroys group.key.
                m_opened.erase(group.key);
                m_open.pop_back();
                continue;
            }
            // Taken as a copy, with next already advanced, because enter may push onto m_open and
            // leave the group reference dangling.
            std::string const entry = group.entries[group.next++];
            built = enter(entry);
        }
        return built;
    }

private:
    struct Group
    {
        std::string key;
        std::vector<std::string> entries;
        std::size_t next = 0;
    };

    // A section name goes on the list; a group is opened for its entries.
    bool enter(std::string const& key)
    {
        auto const group = m_groups.find(key);
        if (group == m_groups.end()) {
            if (m_list.size() >= MAX_RUN_LIST_NAMES)
                return false;
            m_list.push_back(key);
            return true;
        }
        Group opened { key, {} };
        // The value is split only after the cheaper tests pass. With 64 groups open, a 65th is
        // refused.
        if (group->second.size() >= GROUP_VALUE_SIZE || m_open.size() >= MAX_RUN_LIST_DEPTH
            || m_opened.count(key) != 0 || !mklist1(group->second, ',', opened.entries))
            return false;
        m_opened.insert(key);
        m_open.push_back(std::move(opened));
        return true;
    }

    std::unordered_map<std::string, std::string> const m_groups;
    std::vector<std::string>& m_list;
    std::vector<Group> m_open;
    // Holds the keys of the groups in m_open, so a cycle is found without walking the stack; the
    // two must change together.
    std::unordered_set<std::string> m_opened;
};

} // namespace

bool ParseAuxInfo(std::string const& bytes, AuxInfo& info)
{
    info.sections.clear();
    // An empty description is valid and has no sections. It is handled here because fmemopen may
    // refuse a buffer of size 0.
    if (bytes.empty())
        return true;
    // The cast only satisfies fmemopen's signature; mode "r" does not write to the bytes.
    Stream file(::fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "r"), std::fclose);
    bool const parsed = file && parseLines(file.get(), info);
    if (!parsed)
        info.sections.clear();
    return parsed;
}

int LoadAuxInfo(std::string const& descriptionPath, std::string const& signaturePath,
    std::string const& keyPath, AuxInfo& info)
{
    // Cleared first, so that no failure leaves sections from an earlier load.
    info.sections.clear();
    std::string description;
    switch (ReadBytesFromFile(descriptionPath, MAX_DESCRIPTION_BYTES, description)) {
    case ReadResult::Unreadable:
        return DESCRIPTION_UNREADABLE;
    case ReadResult::TooLarge:
        return DESCRIPTION_TOO_LARGE;
    case ReadResult::Read:
        break;
    }
    std::string signature;
    // A missing key, an unreadable or too large signature and a failed check all give the same
    // code.
    PublicKey const key = ReadPublicKey(keyPath);
    if (!key || ReadBytesFromFile(signaturePath, MAX_SIGNATURE_BYTES, signature) != ReadResult::Read
        || !VerifyIt(description, signature, key.get()))
        return SIGNATURE_FAILED;
    return ParseAuxInfo(description, info) ? NO_ERROR : DESCRIPTION_UNREADABLE;
}

bool GetAuxInfo(AuxInfo const& info, std::string const& section, std::string const& key,
    std::string& value, std::size_t size, bool& found)
{
    found = false;
    auto const named = std::find_if(info.sections.begin(), info.sections.end(),
        [&section](AuxSection const& candidate) { return candidate.name == section; });
    if (named == info.sections.end())
        return true;
    auto const item = std::find_if(named->items.begin(), named->items.end(),
        [&key](AuxItem const& candidate) { return candidate.name == key; });
    if (item == named->items.end())
        return true;
    // Set before the length test, so a caller can tell a value that is too long from a missing
    // one. A size of 8 admits up to 7 characters.
    found = true;
    if (item->value.size() >= size)
        return false;
    value = item->value;
    return true;
}

bool BuildSectionList(AuxInfo const& info, std::string const& section, std::string const& key,
    std::vector<std::string>& list)
{
    list.clear();
    // A key that names no group yields a list of just that key. On failure the names gathered so
    // far are dropped.
    bool const built = RunListBuilder(info, section, list).build(key);
    if (!built)
        list.clear();
    return built;
}

} // namespace Quarl::update
