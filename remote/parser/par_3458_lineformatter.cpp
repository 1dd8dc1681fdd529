#include "par_3458_lineformatter.h"

#include "RemoteTypes.h"

namespace parser {
namespace {

// The two query words a 3458A program writes without their question mark.
const char RMATH_COMMAND[] = "RMATH";
const char RSTATE_COMMAND[] = "RSTATE";

std::string s_lastCommand;

// Case is folded in ASCII only: bytes above 127 pass unchanged.
char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool isBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isQuote(char c)
{
    return c == '"' || c == '\'';
}

// The line upper case, except for quoted text, which the controller meant as written.
std::string foldCase(const char* line)
{
    std::string folded;
    char quote = 0;
    for (const char* p = line; *p; ++p) {
        char c = *p;
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (isQuote(c)) {
            quote = c;
        } else {
            c = upper(c);
        }
        folded += c;
    }
    return folded;
}

// The word is the query written without its question mark, or with it: that
// one gets a second, so the matcher refuses it as an unknown header.
bool takesQuestionMark(const std::string& word, const std::string& command)
{
    return word == command || word == command + '?';
}

std::string trimmed(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// Rewrites one command starting at `at`; returns where the next begins (past its ';').
std::size_t formatCommand(const std::string& line, std::size_t at, std::string& out)
{
    const std::size_t size = line.size();
    while (at < size && isBlank(line[at]))
        out += line[at++];
    const std::size_t wordStart = at;
    while (at < size && !isBlank(line[at]) && line[at] != ',' && line[at] != ';' && !isQuote(line[at]))
        out += line[at++];
    const std::string word = line.substr(wordStart, at - wordStart);
    if (takesQuestionMark(word, RMATH_COMMAND) || takesQuestionMark(word, RSTATE_COMMAND))
        out += '?';
    // The first blank or comma after the word separates it from its parameters.
    bool separated = false;
    while (at < size) {
        const char c = line[at++];
        if (isQuote(c)) {
            const std::size_t close = line.find(c, at);
            const std::size_t end = close == std::string::npos ? size : close + 1;
            out += c;
            out.append(line, at, end - at);
            at = end;
            continue;
        }
        if (c == ';') {
            out += c;
            break;
        }
        if (c == ',' && !separated) {
            out += ' ';
        } else {
            out += c;
        }
        if (c == ',' || c == ' ')
            separated = true;
    }
    return at;
}

} // namespace

short F3458_LineFormatter(const char* line, std::string& formatted, std::size_t limit)
{
    formatted.clear();
    const std::string folded = foldCase(line);
    s_lastCommand = trimmed(folded);
    // A stray blank or comma before the first word would otherwise be taken for its separator.
    const std::size_t start = !folded.empty() && (folded[0] == ' ' || folded[0] == ',') ? 1 : 0;
    std::string out;
    out.reserve(folded.size() + 8);
    for (std::size_t at = start; at < folded.size();)
        at = formatCommand(folded, at, out);
    out += ';';
    if (out.size() > limit)
        return UERR_COMMAND_BUFFER_OVERFLOW;
    formatted = std::move(out);
    return 0;
}

std::string F3458_lastCommand()
{
    return s_lastCommand;
}

} // namespace parser
