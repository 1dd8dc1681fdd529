#include "UpdateText.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Quarl::update;

namespace {

struct LineCall
{
    int result;
    std::string text;
    int skipped;
};

struct LineCase
{
    char const* name;
    std::string input;
    std::size_t size;
    int flags;
    std::vector<LineCall> calls;
};

constexpr int BOTH = SKIP_BLANK_LINES | SKIP_COMMENT_LINES;

std::vector<LineCase> lineCases()
{
    std::string const x300(300, 'x');
    std::string const x255(255, 'x');
    return {
        { "plain lines", "abc\ndef", 256, 0, { { 3, "abc", 0 }, { 3, "def", 0 }, { LINE_END_OF_FILE, "", 0 } } },
        { "empty file", "", 256, 0, { { LINE_END_OF_FILE, "", 0 } } },
        { "empty line inside", "\nx\n", 256, 0, { { 0, "", 0 }, { 1, "x", 0 }, { LINE_END_OF_FILE, "", 0 } } },
        { "carriage returns", "a\r\nb\r", 256, 0, { { 1, "a", 0 }, { 1, "b", 0 } } },
        { "tab in column 3", "ab\tc", 256, 0, { { 9, "ab      c", 0 } } },
        { "tab at the start", "\tx", 256, 0, { { 9, "        x", 0 } } },
        { "trailing blanks", "val  \t \n", 256, 0, { { 3, "val", 0 } } },
        { "blank kept without skipping", "   \nx", 256, 0, { { 0, "", 0 }, { 1, "x", 0 } } },
        { "blank and comments skipped", "  \n# c\n  ; d\nval\n", 256, BOTH, { { 3, "val", 3 } } },
        { "comment kept without skipping", "# c\n", 256, SKIP_BLANK_LINES, { { 3, "# c", 0 } } },
        { "only skipped lines", "#a\n\n", 256, BOTH, { { LINE_END_OF_FILE, "", 2 } } },
        { "300 characters in 256", x300 + "\nok", 256, BOTH, { { LINE_TOO_LONG, "", 0 }, { 2, "ok", 0 } } },
        { "long comment skipped", "#" + x300 + "\nok", 256, BOTH, { { 2, "ok", 1 } } },
        { "255 characters fit", x255 + "\n", 256, 0, { { 255, x255, 0 } } },
        { "blanks past the end dropped", x255 + "   \t  \n", 256, 0, { { 255, x255, 0 } } },
        { "one character too many", x255 + "y\n", 256, 0, { { LINE_TOO_LONG, "", 0 } } },
    };
}

} // namespace

TEST(UpdateText, NextlineReadsLinesByTheRules)
{
    for (LineCase const& testCase : lineCases()) {
        SCOPED_TRACE(testCase.name);
        std::unique_ptr<FILE, decltype(&std::fclose)> file(
            testCase.input.empty() ? std::tmpfile()
                                   : fmemopen(const_cast<char*>(testCase.input.data()), testCase.input.size(), "r"),
            std::fclose);
        ASSERT_TRUE(file);
        std::vector<char> buffer(testCase.size);
        for (LineCall const& call : testCase.calls) {
            int skipped = -1;
            int const result = nextline(file.get(), buffer.data(), buffer.size(), testCase.flags, &skipped);
            EXPECT_EQ(call.result, result);
            if (result >= 0) {
                EXPECT_EQ(call.text, std::string(buffer.data()));
            }
            EXPECT_EQ(call.skipped, skipped);
        }
    }
}

TEST(UpdateText, NextlineReportsAReadError)
{
    // Reading a folder fails on the first character.
    std::unique_ptr<FILE, decltype(&std::fclose)> folder(std::fopen("/", "r"), std::fclose);
    ASSERT_TRUE(folder);
    char buffer[16];
    EXPECT_EQ(LINE_READ_ERROR, nextline(folder.get(), buffer, sizeof buffer, 0, nullptr));
}

TEST(UpdateText, CommaListsSplitAndTrim)
{
    struct Case
    {
        std::string text;
        bool ok;
        std::vector<std::string> entries;
    } const cases[] = {
        { "A,B", true, { "A", "B" } },
        { " A , B ", true, { "A", "B" } },
        { "A,B,,C", true, { "A", "B", "", "C" } },
        { "A,B,", true, { "A", "B" } },
        { ",", true, { "" } },
        { "A", true, { "A" } },
        { "", false, {} },
    };
    for (Case const& testCase : cases) {
        SCOPED_TRACE(testCase.text);
        std::vector<std::string> entries { "stale" };
        EXPECT_EQ(testCase.ok, mklist1(testCase.text, ',', entries));
        EXPECT_EQ(testCase.entries, entries);
    }
}

TEST(UpdateText, FirstWordAndRest)
{
    struct Case
    {
        std::string text, first, rest;
    } const cases[] = {
        { "KEY value here", "KEY", " value here" },
        { "  (Gain(1) 2", "  (Gain", "(1) 2" },
        { "\tName\tx", "\tName", "\tx" },
        { "word", "word", "" },
        { "", "", "" },
    };
    for (Case const& testCase : cases) {
        std::string first, rest;
        SplitString(testCase.text, " \t(", first, rest);
        EXPECT_EQ(testCase.first, first) << testCase.text;
        EXPECT_EQ(testCase.rest, rest) << testCase.text;
    }
}

TEST(UpdateText, ItemLinesSplitAtTheFirstEqualsSign)
{
    struct Case
    {
        std::string line, name, value;
        std::size_t size;
        bool fits;
    } const cases[] = {
        { "key=value", "key", "value", 64, true },
        { " key \t=  value ", "key", "value", 64, true },
        { "key = a=b", "key", "a=b", 64, true },
        { "= only value", "", "only value", 64, true },
        { "name =", "name", "", 64, true },
        { "longname = longvalue", "lon", "lon", 4, false },
    };
    for (Case const& testCase : cases) {
        std::string name, value;
        EXPECT_EQ(testCase.fits, nvline(testCase.line, name, testCase.size, value, testCase.size)) << testCase.line;
        EXPECT_EQ(testCase.name, name) << testCase.line;
        EXPECT_EQ(testCase.value, value) << testCase.line;
    }
}
