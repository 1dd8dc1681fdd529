/*
 * Reads lines from a stream and cuts them into names, values and list entries. Only space and tab
 * count as blank, since IsWhiteSpace decides it for the trimming, blank and comment tests alike.
 * The functions keep no state between calls; nextline just moves the file position on.
 */
#include "UpdateText.h"

#include <cstring>

namespace Quarl::update {

namespace {

constexpr int TAB_WIDTH = 8;

std::string trimmed(std::string const& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsWhiteSpace(text[begin]))
        ++begin;
    while (end > begin && IsWhiteSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// Copies `text` into `target`, cut to size - 1 characters; false when cut.
bool fitted(std::string const& text, std::string& target, std::size_t size)
{
    // The limit counts a terminator, as for a char buffer: size 4 takes "abc" whole but cuts
    // "abcd" to "abc".
    if (text.size() < size) {
        target = text;
        return true;
    }
    target = text.substr(0, size > 0 ? size - 1 : 0);
    return false;
}

} // namespace

bool IsWhiteSpace(char ch)
{
    return ch == ' ' || ch == '\t';
}

bool IsBlank(char const* text)
{
    return text == nullptr || *SkipSpaces(text) == '\0';
}

bool iscomm(char const* text)
{
    if (text == nullptr)
        return false;
    char const first = *SkipSpaces(text);
    return first == '#' || first == ';';
}

char const* SkipSpaces(char const* text)
{
    while (IsWhiteSpace(*text))
        ++text;
    return text;
}

bool CharInList(char ch, char const* set)
{
    // strchr also matches the terminator of the set, so a null character must be ruled out first.
    return ch != '\0' && std::strchr(set, ch) != nullptr;
}

bool AllDigits(std::string const& text)
{
    if (text.empty())
        return false;
    for (char const ch : text) {
        if (ch < '0' || ch > '9')
            return false;
    }
    return true;
}

int nextline(FILE* file, char* buffer, std::size_t size, int flags, int* count)
{
    if (count != nullptr)
        *count = 0;
    if (file == nullptr || buffer == nullptr || size == 0)
        return LINE_READ_ERROR;
    for (;;) {
        std::size_t length = 0;
        bool tooLong = false;
        int ch = 0;
        while ((ch = std::fgetc(file)) != EOF && ch != '\n') {
            if (ch == '\r')
                continue;
            // A tab fills up to the next multiple of 8: at length 3 it becomes 5 spaces, at length
            // 8 a full 8.
            int spaces = ch == '\t' ? TAB_WIDTH - static_cast<int>(length % TAB_WIDTH) : 1;
            char const written = ch == '\t' ? ' ' : static_cast<char>(ch);
            for (; spaces > 0; --spaces) {
                // One place stays free for the terminator. Only a dropped non-blank character
                // makes the line too long; blanks past the end would be trimmed anyway. The loop
                // still reads to the newline, so the next call starts on a fresh line.
                if (length + 1 < size)
                    buffer[length++] = written;
                else if (!IsWhiteSpace(static_cast<char>(ch)))
                    tooLong = true;
                else
                    break;
            }
        }
        buffer[length] = '\0';
        if (ch == EOF && std::ferror(file))
            return LINE_READ_ERROR;
        // A last line without a newline still has length above 0 here and is returned; the end is
        // reported by the following call.
        if (ch == EOF && length == 0)
            return LINE_END_OF_FILE;
        bool const blank = IsBlank(buffer);
        if ((blank && (flags & SKIP_BLANK_LINES)) || (!blank && iscomm(buffer) && (flags & SKIP_COMMENT_LINES))) {
            if (count != nullptr)
                ++*count;
            continue;
        }
        if (tooLong)
            return LINE_TOO_LONG;
        while (length > 0 && IsWhiteSpace(buffer[length - 1]))
            buffer[--length] = '\0';
        return static_cast<int>(length);
    }
}

bool nvline(std::string const& line, std::string& name, std::size_t nameSize,
    std::string& value, std::size_t valueSize)
{
    std::size_t const equals = line.find('=');
    std::string const left = trimmed(line.substr(0, equals));
    // Without an equals sign the whole line is the name and the value is empty. "a = b=c" gives
    // "a" and "b=c".
    std::string const right = equals == std::string::npos ? std::string() : trimmed(line.substr(equals + 1));
    bool const nameFits = fitted(left, name, nameSize);
    bool const valueFits = fitted(right, value, valueSize);
    return nameFits && valueFits;
}

bool mklist1(std::string const& text, char separator, std::vector<std::string>& list)
{
    list.clear();
    if (text.empty())
        return false;
    std::size_t begin = 0;
    // For "a,,b," the entries are "a", "" and "b": after the last comma begin equals the size, so
    // the loop ends without a further entry.
    while (begin < text.size()) {
        std::size_t end = text.find(separator, begin);
        if (end == std::string::npos)
            end = text.size();
        list.push_back(trimmed(text.substr(begin, end - begin)));
        begin = end + 1;
    }
    return true;
}

void SplitString(std::string const& text, char const* separators, std::string& first,
    std::string& rest)
{
    // Leading separators stay in the first part: "  ab cd" split at spaces gives "  ab" and " cd".
    // Both parts joined always give the text back.
    std::size_t end = 0;
    while (end < text.size() && CharInList(text[end], separators))
        ++end;
    while (end < text.size() && !CharInList(text[end], separators))
        ++end;
    first = text.substr(0, end);
    rest = text.substr(end);
}

} // namespace Quarl::update
