#include "AuxInfo.h"

#include "Signature.h"
#include "UpdateErrors.h"
#include "UpdateText.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace Quarl::update {

namespace {

constexpr std::size_t DESCRIPTION_LINE_SIZE = 256;
constexpr std::size_t GROUP_VALUE_SIZE = 512;

using Stream = std::unique_ptr<FILE, decltype(&std::fclose)>;

bool parseLines(FILE* file, AuxInfo& info)
{
    char buffer[DESCRIPTION_LINE_SIZE];
    int length = 0;
    while ((length = nextline(file, buffer, sizeof buffer, SKIP_BLANK_LINES | SKIP_COMMENT_LINES, nullptr)) >= 0) {
        std::string const line(buffer, static_cast<std::size_t>(length));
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

bool expand(AuxInfo const& info, std::string const& section, std::string const& key,
    std::vector<std::string>& path, std::vector<std::string>& list)
{
    std::string value;
    bool found = false;
    if (!GetAuxInfo(info, section, key, value, GROUP_VALUE_SIZE, found))
        return false;
    if (!found) {
        if (list.size() >= MAX_RUN_LIST_NAMES)
            return false;
        list.push_back(key);
        return true;
    }
    std::vector<std::string> entries;
    if (std::find(path.begin(), path.end(), key) != path.end() || !mklist1(value, ',', entries))
        return false;
    path.push_back(key);
    for (std::string const& entry : entries) {
        if (!expand(info, section, entry, path, list))
            return false;
    }
    path.pop_back();
    return true;
}

} // namespace

bool ParseAuxInfo(std::string const& bytes, AuxInfo& info)
{
    info.sections.clear();
    if (bytes.empty())
        return true;
    Stream file(::fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "r"), std::fclose);
    bool const parsed = file && parseLines(file.get(), info);
    if (!parsed)
        info.sections.clear();
    return parsed;
}

int LoadAuxInfo(std::string const& descriptionPath, std::string const& signaturePath,
    std::string const& keyPath, AuxInfo& info)
{
    info.sections.clear();
    std::string description;
    if (!ReadBytesFromFile(descriptionPath, MAX_DESCRIPTION_BYTES, description))
        return DESCRIPTION_UNREADABLE;
    std::string signature;
    PublicKey const key = ReadPublicKey(keyPath);
    if (!key || !ReadBytesFromFile(signaturePath, MAX_SIGNATURE_BYTES, signature)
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
    found = true;
    if (item->value.size() >= size)
        return false;
    value = item->value;
    return true;
}

bool BuildSectionList(AuxInfo const& info, std::string const& section, std::string const& key,
    std::vector<std::string>& list)
{
    std::vector<std::string> path;
    list.clear();
    bool const built = expand(info, section, key, path, list);
    if (!built)
        list.clear();
    return built;
}

} // namespace Quarl::update
