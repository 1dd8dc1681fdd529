#ifndef SCPI_TEST_SUPPORT_H
#define SCPI_TEST_SUPPORT_H

// Runs whole program messages through the indexed matcher and the reference
// and records what each command gave.

#include "ScpiReference.h"

#include <random>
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

// The native table as a table that reports why a command failed: the
// matcher's failure stages, which every language reports as a syntax error.
const SCPI_Table* detailedNativeTable();

// Parses `message` with both matchers (each on its own copy) and returns what
// differed, empty when they agree.
std::string differencesOnMessage(const SCPI_Table* table, const std::string& message);

// Random program messages built from a table's headers and choice lists:
// each keyword short or long in mixed case, optional nodes in or out, suffixes
// of every size, plausible and broken parameters, and now and then a typo.
class RandomMessages {
public:
    RandomMessages(const SCPI_Table* table, unsigned seed);
    std::string next();

private:
    std::string spell(const char* spec, size_t length, bool choice);
    std::string parameter();
    std::string command();
    std::string mutate(std::string text);
    bool chance(unsigned percent) { return m_random() % 100 < percent; }

    const SCPI_Table* m_table;
    std::mt19937 m_random;
    std::vector<std::string> m_alternatives; // of every choice list the table uses
};

#endif
