#ifndef SCPI_TEST_SUPPORT_H
#define SCPI_TEST_SUPPORT_H

// Runs whole program messages through the indexed matcher and the reference
// and records what each command gave.

#include "ScpiReference.h"

#include <string>
#include <vector>

struct ParsedCommand {
    short code = 0;
    unsigned short index = 0;
    std::vector<unsigned> suffixes;
    std::vector<strParam> params; // the nine records, on success
};

// Every command of `message`, the first from the root, as the parser thread does.
std::vector<ParsedCommand> parseMessage(SCPI_Matcher* matcher, std::string& message);
std::vector<ParsedCommand> parseMessageWithReference(ReferenceMatcher* matcher, std::string& message);

// Empty when both agree on every command, else what differed.
std::string compareParses(const std::vector<ParsedCommand>& indexed, const std::string& indexedText,
                          const std::vector<ParsedCommand>& reference, const std::string& referenceText);

#endif
