/*
 * Turns a program message into table entries, one command per call. SCPI_Parse cuts a command off
 * the line and hands it to ParseSingleCommand, which splits it into header and parameters, walks
 * the header through the table's keyword index and tries the matching entries until one also
 * accepts the parameters. The matcher carries the tree position from one command to the next, so
 * SCPI_MatcherInit has to run before the other calls that take a matcher. String and block
 * parameters point into the caller's line, which has to outlive them.
 */
#include "scpi_matcher.h"

#include <climits>

namespace {

constexpr unsigned MAX_COMMAND_LENGTH = 65535;

// Only a strictly greater progress replaces the record, so of two candidates that fail equally far
// the first keeps its code.
void noteFailure(SCPI_Attempt* attempt, int progress, short code)
{
    if (progress > attempt->progress) {
        attempt->progress = progress;
        attempt->code = code;
    }
}

} // namespace

void SCPI_MatcherInit(SCPI_Matcher* matcher, const SCPI_Table* table)
{
    matcher->table = table;
    ResetCommandTree(matcher);
}

// Reselecting the active table keeps the tree position. The comparison reads matcher->table, so
// the matcher must already be initialised.
void SCPI_SelectTable(SCPI_Matcher* matcher, const SCPI_Table* table)
{
    if (matcher->table != table)
        SCPI_MatcherInit(matcher, table);
}

void ResetCommandTree(SCPI_Matcher* matcher)
{
    SCPI_IndexStart(&matcher->path);
}

short SCPI_NextCommand(char** line, char** command, unsigned* length)
{
    char* p = *line;
    while (*p == ';' || SCPI_IsWhitespace(*p))
        ++p;
    *line = p;
    // The line has already moved past the separators, so it rests on the NUL and another call
    // gives the same result.
    if (!*p)
        return SCPI_END_OF_MESSAGE;
    const unsigned n = SCPI_CommandLength(p);
    *command = p;
    *length = n;
    *line = p + n;
    return n > MAX_COMMAND_LENGTH ? SCPI_ERR_SYNTAX : SCPI_OK;
}

void SCPI_CutCommand(char* command, unsigned length, unsigned char resetTree, SCPI_CommandParts* parts)
{
    parts->fromRoot = resetTree != 0;
    if (length > 0 && command[0] == ':') {
        ++command;
        --length;
        parts->fromRoot = true;
    }
    parts->header = command;
    parts->headerLength = LenOfKeywords(command, length);
    parts->common = parts->headerLength > 0 && command[0] == '*';
    GetParamsInfo(command, length, parts->headerLength, &parts->count, &parts->params, &parts->paramsLength);
}

unsigned LenOfKeywords(const char* input, unsigned length)
{
    unsigned i = 0;
    while (i < length && !SCPI_IsWhitespace(input[i]))
        ++i;
    return i;
}

void GetParamsInfo(char* input, unsigned length, unsigned headerLength, unsigned char* count, char** params,
                   unsigned* paramsLength)
{
    *params = input + headerLength;
    *paramsLength = length - headerLength;
    // Counted in a wider type and capped at the end, because wrapping would let 256 parameters
    // pass for none.
    unsigned n = 0;
    // "VOLT 1,2" has length 8 and header length 4: the first scan stops at the comma at 6, the
    // second starts at 7 and stops at 8, so n is 2.
    if (headerLength < length) {
        SCPI_ParamScan scan;
        scan.stop = headerLength;
        do {
            SCPI_ScanParam(input, length, scan.stop + (n > 0 ? 1 : 0), &scan);
            ++n;
        } while (scan.stop < length && input[scan.stop] == ',');
        // "VOLT 1," reaches this point with n = 2, so the empty parameter after a trailing comma
        // is counted.
        if (n == 1 && scan.start == length)
            n = 0; // only blanks
    }
    *count = static_cast<unsigned char>(n > UCHAR_MAX ? UCHAR_MAX : n);
}

// Slots are required up to the last one not marked optional. With optional, required, optional
// slots, used is 3 and required is 2, so counts 2 and 3 fit and 1 does not.
short MatchesParamsCount(const strSpecCommand* spec, unsigned char count)
{
    unsigned used = 0;
    unsigned required = 0;
    while (used < SCPI_MAX_PARAMS && spec->slots[used].type != PARAM_ABSENT) {
        if (!(spec->slots[used].optional & 1))
            required = used + 1;
        ++used;
    }
    return count >= required && count <= used ? SCPI_OK : SCPI_ERR_PARAM_COUNT;
}

void SCPI_AttemptBegin(SCPI_Attempt* attempt)
{
    attempt->progress = 0;
    attempt->code = SCPI_ERR_SYNTAX;
}

short SCPI_TryCandidate(const SCPI_Table* table, unsigned short entry, const uint32_t* headerSuffixes,
                        unsigned headerSuffixCount, bool suffixOverflow, char* params, unsigned paramsLength,
                        unsigned char count, strParam* out, unsigned char* suffixCount, unsigned int* suffixes,
                        SCPI_ChoiceMatcher matchChoice, SCPI_Attempt* attempt)
{
    if (suffixOverflow) {
        noteFailure(attempt, 1, SCPI_ERR_SUFFIX);
        return SCPI_ERR_SUFFIX;
    }
    // This must come before the copy below, since found has room for SCPI_MAX_SUFFIXES values.
    if (headerSuffixCount > SCPI_MAX_SUFFIXES) {
        noteFailure(attempt, 1, SCPI_ERR_TOO_MANY_SUFFIXES);
        return SCPI_ERR_TOO_MANY_SUFFIXES;
    }
    const strSpecCommand* spec = &table->commands[entry];
    short code = MatchesParamsCount(spec, count);
    if (code != SCPI_OK) {
        noteFailure(attempt, 2, code);
        return code;
    }
    // Choices may add suffixes: work on a copy until the whole command fits.
    unsigned int found[SCPI_MAX_SUFFIXES];
    unsigned char foundCount = static_cast<unsigned char>(headerSuffixCount);
    for (unsigned i = 0; i < headerSuffixCount; ++i)
        found[i] = headerSuffixes[i];
    unsigned failedSlot = 0;
    code = TranslateParameters(spec, params, paramsLength, out, found, &foundCount, matchChoice, &failedSlot);
    if (code != SCPI_OK) {
        // Slots count from 0, so a bad second parameter scores 4 and outranks a candidate that
        // failed on its first with 3.
        noteFailure(attempt, 3 + int(failedSlot), code);
        return code;
    }
    for (unsigned i = 0; i < foundCount; ++i)
        suffixes[i] = found[i];
    *suffixCount = foundCount;
    return SCPI_OK;
}

short SCPI_AttemptResult(const SCPI_Table* table, const SCPI_Attempt* attempt)
{
    return table->detailedErrors ? attempt->code : short(SCPI_ERR_SYNTAX);
}

short SCPI_Parse(SCPI_Matcher* matcher, char** line, unsigned char resetTree, unsigned short* index,
                 strParam* params, unsigned char* suffixCount, unsigned int* suffixes)
{
    char* command = nullptr;
    unsigned length = 0;
    const short code = SCPI_NextCommand(line, &command, &length);
    if (code != SCPI_OK)
        return code;
    return ParseSingleCommand(matcher, command, length, resetTree, index, params, suffixCount, suffixes);
}

short ParseSingleCommand(SCPI_Matcher* matcher, char* command, unsigned length, unsigned char resetTree,
                         unsigned short* index, strParam* params, unsigned char* suffixCount,
                         unsigned int* suffixes)
{
    const SCPI_Table* table = matcher->table;
    SCPI_IndexBuildHeaders(table->index, table->keywords, table->count);
    SCPI_CommandParts parts;
    SCPI_CutCommand(command, length, resetTree, &parts);
    if (parts.fromRoot)
        ResetCommandTree(matcher);

    // Common commands stand outside the tree: matched from the root, they leave it as it is.
    SCPI_IndexWalk walk;
    if (parts.common)
        SCPI_IndexStart(&walk);
    else
        SCPI_IndexCopy(&walk, &matcher->path);
    // Starts as the position the header begins from, so a header without a colon leaves the path
    // where it was.
    SCPI_IndexWalk afterLastColon;
    SCPI_IndexCopy(&afterLastColon, &walk);
    for (unsigned i = 0; i < parts.headerLength && walk.count > 0; ++i) {
        SCPI_IndexStep(table->index, &walk, static_cast<unsigned char>(parts.header[i]));
        if (parts.header[i] == ':')
            SCPI_IndexCopy(&afterLastColon, &walk);
    }
    SCPI_IndexFinish(table->index, &walk);

    SCPI_Attempt attempt;
    SCPI_AttemptBegin(&attempt);
    SCPI_IndexCandidates candidates;
    SCPI_IndexCandidatesBegin(&candidates, table->index, &walk);
    unsigned short entry = 0;
    const SCPI_IndexState* state = nullptr;
    while (SCPI_IndexCandidatesNext(&candidates, &entry, &state)) {
        if (SCPI_TryCandidate(table, entry, state->suffixes, state->suffixCount, state->suffixOverflow,
                              parts.params, parts.paramsLength, parts.count, params, suffixCount, suffixes,
                              SCPI_MatchChoice, &attempt)
            == SCPI_OK) {
            *index = entry;
            // Saved only on success, so a failed command changes the path by no more than the
            // reset above. After SENS:VOLT:RANG the path stands behind SENS:VOLT: and a following
            // NPLC is looked up from there.
            if (!parts.common)
                SCPI_IndexCopy(&matcher->path, &afterLastColon);
            return SCPI_OK;
        }
    }
    return SCPI_AttemptResult(table, &attempt);
}
