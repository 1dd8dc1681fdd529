#include "AuxInfo.h"

#include <gtest/gtest.h>

using namespace Quarl::update;

namespace {

// Sections and items in file order, written "[name] key=value ...".
std::string layout(AuxInfo const& info)
{
    std::string text;
    for (AuxSection const& section : info.sections) {
        text += "[" + section.name + "]";
        for (AuxItem const& item : section.items)
            text += " " + item.name + "=" + item.value;
    }
    return text;
}

AuxInfo parsed(std::string const& bytes)
{
    AuxInfo info;
    EXPECT_TRUE(ParseAuxInfo(bytes, info)) << bytes;
    return info;
}

} // namespace

TEST(AuxInfo, LinesBecomeSectionsAndItems)
{
    struct Case
    {
        char const* name;
        std::string bytes;
        bool ok;
        std::string layout;
    } const cases[] = {
        { "only comments and blanks", "# a\n\n  ; b\n \t \n", true, "" },
        { "empty file", "", true, "" },
        { "items with and without blanks", "S\na=b\n  a  =  b  \n", true, "[S] a=b a=b" },
        { "further equals signs", "S\nk = v=w\n", true, "[S] k=v=w" },
        { "empty name and value", "S\n=\n", true, "[S] =" },
        { "section name trimmed at the end only", "  Name \t\nk=v\n", true, "[  Name] k=v" },
        { "tabs expanded", "S\nk\t=a\tb\n", true, "[S] k=a      b" },
        { "carriage returns dropped", "S\r\nk=v\r\n", true, "[S] k=v" },
        { "comment inside a section", "S\n# k=v\nk=w\n", true, "[S] k=w" },
        { "repeated names kept", "S\nk=1\nk=2\nS\nk=3\n", true, "[S] k=1 k=2[S] k=3" },
        { "255 characters fit", "S\nk=" + std::string(253, 'v') + "\n", true, "[S] k=" + std::string(253, 'v') },
        { "item before any section", "k=v\nS\n", false, "" },
        { "256-character line", "S\nk=" + std::string(254, 'v') + "\n", false, "" },
        { "512-character line", "S\nk=" + std::string(510, 'v') + "\n", false, "" },
        { "long comment is fine", "S\n#" + std::string(600, 'c') + "\nk=v\n", true, "[S] k=v" },
    };
    for (Case const& testCase : cases) {
        AuxInfo info;
        info.sections.push_back(AuxSection { "stale", {} });
        EXPECT_EQ(testCase.ok, ParseAuxInfo(testCase.bytes, info)) << testCase.name;
        EXPECT_EQ(testCase.layout, layout(info)) << testCase.name;
    }
}

TEST(AuxInfo, LookupTakesTheFirstMatchAndKeepsItsLimit)
{
    AuxInfo const info = parsed("S\nk63=" + std::string(63, 'a') + "\nk64=" + std::string(64, 'b')
        + "\nk=first\nk=second\nS\nk=other section\nx=only later\n");
    struct Case
    {
        char const* section;
        char const* key;
        bool ok;
        bool found;
        std::string value;
    } const cases[] = {
        { "S", "k63", true, true, std::string(63, 'a') },
        { "S", "k64", false, true, "untouched" },
        { "S", "k", true, true, "first" },
        { "S", "x", true, false, "untouched" },
        { "S", "K", true, false, "untouched" },
        { "T", "k", true, false, "untouched" },
    };
    for (Case const& testCase : cases) {
        std::string value = "untouched";
        bool found = !testCase.found;
        EXPECT_EQ(testCase.ok, GetAuxInfo(info, testCase.section, testCase.key, value, 64, found)) << testCase.key;
        EXPECT_EQ(testCase.found, found) << testCase.key;
        EXPECT_EQ(testCase.value, value) << testCase.key;
    }
}

TEST(AuxInfo, RunOrderExpandsGroupsInPlace)
{
    std::string deep = "SectionList\nSequence = G1, G1\n";
    for (int level = 1; level < 12; ++level)
        deep += "G" + std::to_string(level) + " = G" + std::to_string(level + 1) + ", G" + std::to_string(level + 1) + "\n";
    std::string const full = deep + "G12 = x\n";        // 2^12 names
    std::string const tooMany = deep + "G12 = x, y\n"; // 2^13 names
    // Sequence and `groups` groups below it, each holding the next.
    auto const chain = [](int groups) {
        std::string text = "SectionList\nSequence = G1\n";
        for (int level = 1; level < groups; ++level)
            text += "G" + std::to_string(level) + " = G" + std::to_string(level + 1) + "\n";
        return text + "G" + std::to_string(groups) + " = x\n";
    };
    int const deepest = static_cast<int>(MAX_RUN_LIST_DEPTH) - 1;

    using Names = std::vector<std::string>;
    struct Case
    {
        char const* name;
        std::string bytes;
        bool ok;
        Names list;
    } const cases[] = {
        { "group in place", "SectionList\nSequence = G, C\nG = B, A\n", true, { "B", "A", "C" } },
        { "adjacent commas", "SectionList\nSequence = A, B,, C\n", true, { "A", "B", "", "C" } },
        { "comma at the end", "SectionList\nSequence = A, B,\n", true, { "A", "B" } },
        { "no SectionList", "Other\nSequence = A\n", true, { "Sequence" } },
        { "no Sequence", "SectionList\nOther = A\n", true, { "Sequence" } },
        { "group used twice", "SectionList\nSequence = G, G\nG = A\n", true, { "A", "A" } },
        { "diamond", "SectionList\nSequence = L, R\nL = D\nR = D, E\nD = x\n", true, { "x", "x", "E" } },
        { "empty group", "SectionList\nSequence = G\nG =\n", false, {} },
        { "direct cycle", "SectionList\nSequence = A, G\nG = B, G\n", false, {} },
        { "indirect cycle", "SectionList\nSequence = G\nG = H\nH = A, G\n", false, {} },
        { "back to Sequence", "SectionList\nSequence = A, Sequence\n", false, {} },
        { "cycle adding no names", "SectionList\nSequence = G\nG = H\nH = G\n", false, {} },
        { "groups nested as deep as allowed", chain(deepest), true, { "x" } },
        { "one group deeper", chain(deepest + 1), false, {} },
        // Under the description's size limit, far beyond any stack.
        { "60000 groups deep", chain(60000), false, {} },
        { "4096 names", full, true, Names(4096, "x") },
        { "more than 4096 names", tooMany, false, {} },
    };
    for (Case const& testCase : cases) {
        AuxInfo const info = parsed(testCase.bytes);
        Names list { "stale" };
        EXPECT_EQ(testCase.ok, BuildSectionList(info, "SectionList", "Sequence", list)) << testCase.name;
        EXPECT_EQ(testCase.list, list) << testCase.name;
    }
}
