#ifndef SCPI_REFERENCE_H
#define SCPI_REFERENCE_H

// The plain matcher the indexed one must agree with: every entry of the table
// in order, each header walked against the text character by character, the
// command tree kept as text. Slow on purpose, and simple enough to check by eye.

#include "scpi_matcher.h"

#include <string>

struct ReferenceMatcher {
    const SCPI_Table* table = nullptr;
    std::string path; // the typed text of the tree, up to and including its last colon
};

// Walks one keyword spec against the input. On a match, the suffixes met
// (the count may pass ten) and the input position of the last colon the
// spec's colons matched (-1: none).
bool REF_KeywordsMatchSpec(const char* spec, unsigned specLength, const char* input, unsigned inputLength,
                           enKeywordType type, uint32_t* suffixes, unsigned* suffixCount, bool* suffixOverflow,
                           int* treePosition);

short REF_MatchChoice(const strSpecParam* record, const char* text, unsigned length, unsigned char* index,
                      unsigned int* suffixes, unsigned char* suffixCount);

short REF_Parse(ReferenceMatcher* matcher, char** line, unsigned char resetTree, unsigned short* index,
                strParam* params, unsigned char* suffixCount, unsigned int* suffixes);

#endif
