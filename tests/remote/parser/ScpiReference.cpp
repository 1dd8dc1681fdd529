/*
 * Finds the entry for a command by comparing its full header with every table entry in order,
 * without an index. REF_Parse cuts off the next command, puts the remembered path before its
 * header and hands each entry whose pattern fits to SCPI_TryCandidate, together with
 * REF_MatchChoice for the choice parameters. Headers and choices share one pattern walk,
 * REF_KeywordsMatchSpec. The path in the matcher is the state kept between calls, so the commands
 * of a message must be parsed in order.
 */
#include "ScpiReference.h"

#include <cstring>

namespace {

bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Folds ASCII letters only, whatever the locale; other bytes stay as they are and cannot turn into
// a letter.
char upper(char c) { return isLower(c) ? char(c - 32) : c; }

bool sameCharacter(char spec, char input, enKeywordType type)
{
    if (type == KEYWORD_CHOICE && spec == '"')
        return input == '"' || input == '\'';
    return upper(spec) == upper(input);
}

} // namespace

// In the pattern, lower case letters are the optional rest of a long form, brackets enclose an
// optional node and # takes a numeric suffix. The caller must preset the count, the overflow flag
// and the tree position, as they are only changed from there. After a false result they may hold
// leftovers.
bool REF_KeywordsMatchSpec(const char* spec, unsigned specLength, const char* input, unsigned inputLength,
                           enKeywordType type, uint32_t* suffixes, unsigned* suffixCount, bool* suffixOverflow,
                           int* treePosition)
{
    unsigned s = 0;
    unsigned i = 0;
    bool lowerMatched = false; // of the current keyword
    // What to restore when an optional node turns out not to be there.
    bool inNode = false;
    unsigned nodeInput = 0;
    bool nodeLowerMatched = false;
    unsigned nodeSuffixCount = 0;
    bool nodeSuffixOverflow = false;
    int nodeTreePosition = -1;
    // Treats the node as absent: the input goes back to where the node began and the pattern goes
    // on behind the closing bracket. Only one state is saved, so optional nodes cannot nest.
    auto skipNode = [&] {
        i = nodeInput;
        lowerMatched = nodeLowerMatched;
        *suffixCount = nodeSuffixCount;
        *suffixOverflow = nodeSuffixOverflow;
        *treePosition = nodeTreePosition;
        while (s < specLength && spec[s] != ']')
            ++s;
        if (s < specLength)
            ++s;
        inNode = false;
    };
    while (s < specLength) {
        const char c = spec[s];
        if (c == '[') {
            inNode = true;
            nodeInput = i;
            nodeLowerMatched = lowerMatched;
            nodeSuffixCount = *suffixCount;
            nodeSuffixOverflow = *suffixOverflow;
            nodeTreePosition = *treePosition;
            ++s;
        } else if (c == ']') {
            inNode = false;
            ++s;
        } else if (c == '#') {
            uint64_t value = 0;
            bool digits = false;
            for (; i < inputLength && isDigit(input[i]); ++i) {
                digits = true;
                // Adding stops once the value exceeds 32 bits, so it cannot wrap round to a small
                // number, but the remaining digits are still consumed.
                if (!*suffixOverflow)
                    value = value * 10 + unsigned(input[i] - '0');
                if (value > UINT32_MAX)
                    *suffixOverflow = true;
            }
            if (*suffixCount < SCPI_MAX_SUFFIXES)
                suffixes[*suffixCount] = digits ? uint32_t(value) : 1;
            // Counts on even when the array is full, so the count can exceed the entries stored.
            ++*suffixCount;
            ++s;
        } else if (isLower(c)) {
            if (i < inputLength && upper(input[i]) == upper(c)) {
                lowerMatched = true;
                ++i;
                ++s;
            } else if (!lowerMatched) {
                while (s < specLength && isLower(spec[s]))
                    ++s; // the short form
            } else if (inNode) {
                skipNode();
            } else {
                // For CURRent, the input CURRe matches the first optional letter and then lacks
                // the n, so neither form fits.
                return false; // a partial long form
            }
        } else if (i < inputLength && sameCharacter(c, input[i], type)) {
            if (c == ':') {
                *treePosition = int(i);
                lowerMatched = false;
            }
            ++i;
            ++s;
        } else if (inNode) {
            skipNode();
        } else {
            return false;
        }
    }
    return i == inputLength;
}

short REF_MatchChoice(const strSpecParam* record, const char* text, unsigned length, unsigned char* index,
                      unsigned int* suffixes, unsigned char* suffixCount)
{
    const char* alternative = record->choices;
    // Place holders are counted as well, so the index is the position in the written list.
    for (unsigned number = 0;; ++number) {
        const char* end = strchr(alternative, '|');
        const unsigned altLength = unsigned(end ? end - alternative : strlen(alternative));
        uint32_t found[SCPI_MAX_SUFFIXES];
        unsigned foundCount = 0;
        bool overflow = false;
        int tree = -1;
        const bool placeHolder = altLength == 1 && alternative[0] == '~';
        if (!placeHolder
            && REF_KeywordsMatchSpec(alternative, altLength, text, length, KEYWORD_CHOICE, found, &foundCount,
                                     &overflow, &tree)) {
            if (overflow)
                return SCPI_ERR_SUFFIX;
            // The suffixes of a choice are appended to those already there, so the limit applies
            // to the sum.
            if (*suffixCount + foundCount > SCPI_MAX_SUFFIXES)
                return SCPI_ERR_TOO_MANY_SUFFIXES;
            for (unsigned i = 0; i < foundCount; ++i)
                suffixes[(*suffixCount)++] = found[i];
            *index = static_cast<unsigned char>(number);
            return SCPI_OK;
        }
        if (!end)
            return SCPI_ERR_SYNTAX;
        alternative = end + 1;
    }
}

short REF_Parse(ReferenceMatcher* matcher, char** line, unsigned char resetTree, unsigned short* index,
                strParam* params, unsigned char* suffixCount, unsigned int* suffixes)
{
    char* command = nullptr;
    unsigned length = 0;
    const short code = SCPI_NextCommand(line, &command, &length);
    if (code != SCPI_OK)
        return code;
    SCPI_CommandParts parts;
    SCPI_CutCommand(command, length, resetTree, &parts);
    // The path is dropped before any matching, so it stays empty even if this command fails.
    if (parts.fromRoot)
        matcher->path.clear();
    const std::string full =
        (parts.common ? std::string() : matcher->path) + std::string(parts.header, parts.headerLength);

    const SCPI_Table* table = matcher->table;
    SCPI_Attempt attempt;
    SCPI_AttemptBegin(&attempt);
    for (unsigned short entry = 0; entry < table->count; ++entry) {
        uint32_t found[SCPI_MAX_SUFFIXES];
        unsigned foundCount = 0;
        bool overflow = false;
        int tree = -1;
        const char* spec = table->keywords[entry];
        if (!REF_KeywordsMatchSpec(spec, unsigned(strlen(spec)), full.data(), unsigned(full.size()),
                                   KEYWORD_HEADER, found, &foundCount, &overflow, &tree))
            continue;
        if (SCPI_TryCandidate(table, entry, found, foundCount, overflow, parts.params, parts.paramsLength,
                              parts.count, params, suffixCount, suffixes, REF_MatchChoice, &attempt)
            == SCPI_OK) {
            *index = entry;
            // Keeps the header up to and including its last colon: ARM:LAY2:COUN has it at 8,
            // which leaves ARM:LAY2: for a following DEL. Common commands and failed ones do not
            // get here and leave the path as it is.
            if (!parts.common)
                matcher->path = tree >= 0 ? full.substr(0, size_t(tree) + 1) : std::string();
            return SCPI_OK;
        }
    }
    return SCPI_AttemptResult(table, &attempt);
}
