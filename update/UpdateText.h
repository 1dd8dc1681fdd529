#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

// Text routines of the updater: the line reader of its description and
// configuration files and the splitters of their lines.
namespace Quarl::update {

// nextline() flags.
constexpr int SKIP_BLANK_LINES = 0x01;
constexpr int SKIP_COMMENT_LINES = 0x02;

// nextline() results below 0.
constexpr int LINE_END_OF_FILE = -1;
constexpr int LINE_TOO_LONG = -2;
constexpr int LINE_READ_ERROR = -3;

// Reads the next line of `file` into `buffer` (at most size - 1 characters,
// tabs expanded to 8 columns, carriage returns dropped, trailing blanks
// removed) and returns its length, skipping blank and comment lines as
// `flags` ask; `count` (may be null) receives the number skipped.
int nextline(FILE* file, char* buffer, std::size_t size, int flags, int* count);

bool IsWhiteSpace(char ch);
bool IsBlank(char const* text);
bool iscomm(char const* text);
char const* SkipSpaces(char const* text);
bool CharInList(char ch, char const* set);
bool AllDigits(std::string const& text);

// Splits an item line at its first equals sign into a trimmed name and
// value; false when either has `size` characters or more (it is then cut).
bool nvline(std::string const& line, std::string& name, std::size_t nameSize,
    std::string& value, std::size_t valueSize);

// Splits `text` at every `separator` into trimmed entries; adjacent
// separators give an empty entry, one at the very end gives none. False for
// an empty text.
bool mklist1(std::string const& text, char separator, std::vector<std::string>& list);

// `first` is the leading run of separators plus what follows up to the next
// separator; `rest` is everything from that separator on.
void SplitString(std::string const& text, char const* separators, std::string& first,
    std::string& rest);

} // namespace Quarl::update
