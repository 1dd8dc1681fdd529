#ifndef SCPI_MATCHER_H
#define SCPI_MATCHER_H

// The SCPI matcher: cuts the next command off a program message, finds the
// first entry of the active command table whose header, parameter count and
// parameters fit, and keeps the command tree between the commands of one
// message.

#include "scpi_keyword_index.h"
#include "scpi_params.h"

// One language's command table. Entry i is keywords[i] with the slots commands[i].
struct SCPI_Table {
    const char* const* keywords;    // headers in keyword notation, ended by ""
    const strSpecCommand* commands;
    unsigned short count;
    bool detailedErrors;            // report why a command failed; otherwise always a syntax error
    SCPI_KeywordIndex* index;       // built on first use
};

// The matcher of one parser thread: the active table and the command tree.
struct SCPI_Matcher {
    const SCPI_Table* table;
    SCPI_IndexWalk path; // where the previous command's header stood after its last colon
};

void SCPI_MatcherInit(SCPI_Matcher* matcher, const SCPI_Table* table);
// Selects the active table; a different table starts from the root.
void SCPI_SelectTable(SCPI_Matcher* matcher, const SCPI_Table* table);
void ResetCommandTree(SCPI_Matcher* matcher);

// Parses the next command of the NUL-terminated line and advances past it: 0
// with the entry's index, parameters and suffixes, SCPI_END_OF_MESSAGE when no
// command is left, or a negative error code.
short SCPI_Parse(SCPI_Matcher* matcher, char** line, unsigned char resetTree, unsigned short* index,
                 strParam* params, unsigned char* suffixCount, unsigned int* suffixes);
short ParseSingleCommand(SCPI_Matcher* matcher, char* command, unsigned length, unsigned char resetTree,
                         unsigned short* index, strParam* params, unsigned char* suffixCount,
                         unsigned int* suffixes);

// The steps every matcher of these tables shares.

// Skips leading ';' and blanks and cuts the next command off the line: 0,
// SCPI_END_OF_MESSAGE when none is left, or SCPI_ERR_SYNTAX for a command
// longer than 65535 characters (the line still moves past all of it).
short SCPI_NextCommand(char** line, char** command, unsigned* length);
// A command cut into its parts.
struct SCPI_CommandParts {
    char* header;          // after a leading colon, which is taken off
    unsigned headerLength; // to the first blank
    char* params;
    unsigned paramsLength;
    unsigned char count;   // of parameters
    bool fromRoot;         // a leading colon or the reset asks for the root of the tree
    bool common;           // a common command, outside the tree
};
void SCPI_CutCommand(char* command, unsigned length, unsigned char resetTree, SCPI_CommandParts* parts);
// The header runs to the first blank.
unsigned LenOfKeywords(const char* input, unsigned length);
void GetParamsInfo(char* input, unsigned length, unsigned headerLength, unsigned char* count, char** params,
                   unsigned* paramsLength);
short MatchesParamsCount(const strSpecCommand* spec, unsigned char count);

// The failure of the candidate that got furthest, so that the error names
// what was wrong with the command the user most likely meant.
struct SCPI_Attempt {
    int progress; // 0 no candidate; 1 suffix; 2 parameter count; 3 + slot: that parameter
    short code;
};

void SCPI_AttemptBegin(SCPI_Attempt* attempt);
// Tries one entry whose header matched with the given suffixes: 0 and the
// parameters and suffixes, or the failure recorded in `attempt`.
short SCPI_TryCandidate(const SCPI_Table* table, unsigned short entry, const uint32_t* headerSuffixes,
                        unsigned headerSuffixCount, bool suffixOverflow, char* params, unsigned paramsLength,
                        unsigned char count, strParam* out, unsigned char* suffixCount, unsigned int* suffixes,
                        SCPI_ChoiceMatcher matchChoice, SCPI_Attempt* attempt);
short SCPI_AttemptResult(const SCPI_Table* table, const SCPI_Attempt* attempt);

#endif
