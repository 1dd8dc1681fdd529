#ifndef SCPI_KEYWORD_INDEX_H
#define SCPI_KEYWORD_INDEX_H

// The index of a list of keywords in SCPI notation (a command table's headers
// or the alternatives of a choice list): a trie over every spelling a keyword
// accepts (each optional node present or left out, each keyword in its short
// or its long form, a numeric suffix place as one symbol). Input is walked
// through it one character at a time with a small set of live states, so the
// cost of a match depends on the text, not on the number of keywords; the
// keywords that end where the text ends come out in list order.

#include "scpi_types.h"

#include <mutex>
#include <vector>

enum enKeywordType { KEYWORD_HEADER = 0, KEYWORD_CHOICE = 1 };

struct SCPI_IndexNode {
    uint32_t firstEdge;
    uint16_t edgeCount;
    uint16_t hasSuffixEdge;
};

struct SCPI_IndexEdge {
    uint16_t symbol; // a byte value (letters upper case), or a suffix place or a quote of a choice
    uint32_t target;
};

struct SCPI_KeywordIndex {
    std::once_flag built;
    enKeywordType type = KEYWORD_HEADER;
    // Nodes are numbered as the spellings were laid down, so the nodes of one
    // spelling and their edges (sorted by symbol per node) sit side by side.
    std::vector<SCPI_IndexNode> nodes;
    std::vector<SCPI_IndexEdge> edges;
    std::vector<uint32_t> entryBegin; // per node: its keywords in entries[entryBegin[n], entryBegin[n + 1])
    std::vector<uint16_t> entries;
};

// One live position in the trie, with the numeric suffixes met on the way.
struct SCPI_IndexState {
    uint32_t node;
    bool inSuffix;          // digits may still extend the last suffix
    bool suffixHasDigits;
    bool suffixOverflow;    // a suffix went beyond 32 bits
    unsigned char suffixCount; // may pass SCPI_MAX_SUFFIXES: too many suffixes
    uint32_t suffixes[SCPI_MAX_SUFFIXES];
};

enum { SCPI_MAX_INDEX_STATES = 16 };

struct SCPI_IndexWalk {
    SCPI_IndexState states[SCPI_MAX_INDEX_STATES];
    unsigned count;
};

// Build the index once, from a table's `count` headers or from a choices text
// (alternatives joined by '|'); later calls return at once. Safe to call from
// several threads.
void SCPI_IndexBuildHeaders(SCPI_KeywordIndex* index, const char* const* keywords, unsigned count);
void SCPI_IndexBuildChoices(SCPI_KeywordIndex* index, const char* choices);

void SCPI_IndexStart(SCPI_IndexWalk* walk);
void SCPI_IndexCopy(SCPI_IndexWalk* to, const SCPI_IndexWalk* from);
// Reads one character of the text.
void SCPI_IndexStep(const SCPI_KeywordIndex* index, SCPI_IndexWalk* walk, unsigned char c);
// Ends the text: closes open suffixes; the states left are the places where
// the text ends.
void SCPI_IndexFinish(const SCPI_KeywordIndex* index, SCPI_IndexWalk* walk);

// The keywords whose spelling ends where the walk's text ended, in list order,
// each with the state it was reached through.
struct SCPI_IndexCandidates {
    const SCPI_KeywordIndex* index;
    const SCPI_IndexWalk* walk;
    uint32_t cursor[SCPI_MAX_INDEX_STATES];
    int last;
};

void SCPI_IndexCandidatesBegin(SCPI_IndexCandidates* candidates, const SCPI_KeywordIndex* index,
                               const SCPI_IndexWalk* walk);
bool SCPI_IndexCandidatesNext(SCPI_IndexCandidates* candidates, unsigned short* entry,
                              const SCPI_IndexState** state);

#endif
