// The three command languages as the parser thread takes a line: the 3458A
// line formatter first for that language, then the matcher over the
// language's table, and every parameter of each matched command read through
// every typed extraction the handlers use.
//
// Input: the first byte picks the language (0 native, 1 4470A, 2 3458A) and
// the longest quoted string read; the rest is split at newlines into lines.
#include "em3458_table.h"
#include "em4470_table.h"
#include "native_table.h"
#include "par_3458_lineformatter.h"
#include "parser_extract.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void check(bool condition, const char* what)
{
    if (!condition) {
        fprintf(stderr, "%s\n", what);
        abort();
    }
}

void extractEveryWay(strParam* params, unsigned char maximum)
{
    for (unsigned char index = 0; index < SCPI_MAX_PARAMS; ++index) {
        bool b = false;
        Parser::extractValue(params, &b, index);
        unsigned int u = 0;
        const short unsignedCode = Parser::extractValue(params, &u, index);
        int i = 0;
        const short signedCode = Parser::extractValue(params, &i, index);
        check(unsignedCode != 0 || signedCode != 0 || unsigned(i) == u || i < 0, "whole numbers read differently");
        double d = 0;
        Parser::extractValue(params, &d, index);
        unsigned int optional = 7;
        Parser::extractOptionalValue(params, &optional, index);
    }
    double d = 0;
    const char* which = nullptr;
    Parser::extractNumberOrMinMixDef(params, &d, which);
    Parser::extractOptionalNumberOrMinMixDef(params, &d, which);
    Parser::extractOptionalMinMaxDef(params, which);
    // Exactly the room the handlers give, so that a write past it is caught.
    std::vector<char> text(std::size_t(maximum) + 1, 'x');
    if (Parser::extractQuotedString(params, text.data(), maximum) == 0)
        check(memchr(text.data(), '\0', text.size()) != nullptr, "a quoted string is not terminated");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 8192)
        return 0;
    const SCPI_Table* const tables[] = {&SCPI_NativeTable, &SCPI_4470Table, &SCPI_3458Table};
    const unsigned language = (data[0] & 3) % 3;
    const unsigned char maximum = data[0] >> 2;
    SCPI_Table table = *tables[language];
    table.detailedErrors = true;
    SCPI_Matcher matcher;
    SCPI_MatcherInit(&matcher, &table);

    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    for (std::size_t start = 0; start <= input.size();) {
        std::size_t end = input.find('\n', start);
        if (end == std::string::npos)
            end = input.size();
        std::string line = input.substr(start, end - start).c_str();
        start = end + 1;
        if (language == 2) {
            std::string formatted;
            const std::size_t limit = parser::F3458_LINE_LIMIT;
            if (parser::F3458_LineFormatter(line.c_str(), formatted, limit) != 0) {
                check(formatted.empty(), "a refused line left text behind");
                continue;
            }
            check(formatted.size() <= limit, "a formatted line is longer than the buffer");
            check(!formatted.empty() && formatted.back() == ';', "a formatted line does not end its command");
            line = formatted;
        }
        char* cursor = &line[0];
        for (unsigned char reset = 1;; reset = 0) {
            unsigned short index = 0;
            strParam params[SCPI_MAX_PARAMS];
            unsigned int suffixes[SCPI_MAX_SUFFIXES];
            unsigned char suffixCount = 0;
            const short code = SCPI_Parse(&matcher, &cursor, reset, &index, params, &suffixCount, suffixes);
            check(cursor >= line.data() && cursor <= line.data() + line.size(), "the cursor left the line");
            if (code == SCPI_END_OF_MESSAGE)
                break;
            if (code != SCPI_OK)
                continue;
            check(index < table.count, "a matched entry outside the table");
            check(suffixCount <= SCPI_MAX_SUFFIXES, "more suffixes than room");
            extractEveryWay(params, maximum);
        }
    }
    return 0;
}
