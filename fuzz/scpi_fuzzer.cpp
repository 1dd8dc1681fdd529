// Feeds arbitrary program messages to the indexed SCPI matcher and to the
// plain reference walk and stops at the first command on which they differ,
// then reads every parameter through every accessor.
//
// Input: the first byte picks the table's error reporting (bit 0) and whether
// later messages continue the command tree (bit 1); the rest is split at
// newlines into program messages of up to 64 KiB.
#include "ScpiTestSupport.h"
#include "native_table.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void check(bool condition, const char* what)
{
    // abort() is what libFuzzer counts as a crash, so a failed check keeps the input that caused
    // it.
    if (!condition) {
        fprintf(stderr, "%s\n", what);
        abort();
    }
}

// The parameter may be of any type, so a refusal from an accessor is no error here. Values are
// checked only where the code is SCPI_OK; the other calls just have to return.
void readEveryWay(strParam* p)
{
    enParamType type = PARAM_ABSENT;
    unsigned char flags = 0;
    SCPI_ParamType(p, &type, &flags);
    enUnits unit = UNITS_NONE;
    SCPI_ParamUnits(p, &unit);
    double d = 0;
    const short doubleCode = SCPI_ParamToDouble(p, &d);
    if (doubleCode == SCPI_OK) {
        // The direct conversion must round as the library does.
        char text[64];
        // The library's answer is built from the same parsed parts: negative, mantissa 125,
        // negative exponent 2 gives "-125e-2", which strtod reads as -1.25. The comparison is
        // exact, so an error in the last bit fails.
        snprintf(text, sizeof text, "%s%llue%s%u", p->numeric.negative ? "-" : "",
                 static_cast<unsigned long long>(p->numeric.mantissa), p->numeric.exponentNegative ? "-" : "",
                 unsigned(p->numeric.exponent));
        check(d == strtod(text, nullptr), "double conversion is not correctly rounded");
    }
    unsigned long ul = 0;
    unsigned int ui = 0;
    const short ulCode = SCPI_ParamToUnsignedLong(p, &ul);
    const short uiCode = SCPI_ParamToUnsignedInt(p, &ui);
    // Both widths must accept and refuse the same numbers. Where long has 64 bits, 5000000000 must
    // be refused by both, since no unsigned int could equal it.
    check(ulCode == uiCode && (ulCode != SCPI_OK || ul == ui), "unsigned accessors disagree");
    // A minus sign may pass only when the result is 0, as for -0.
    check(ulCode != SCPI_OK || ul == 0 || !p->numeric.negative, "a negative number read as unsigned");
    long l = 0;
    int i = 0;
    const short lCode = SCPI_ParamToLong(p, &l);
    const short iCode = SCPI_ParamToInt(p, &i);
    check(lCode == iCode && (lCode != SCPI_OK || l == i), "signed accessors disagree");
    bool b = false;
    SCPI_ParamToBool(p, &b);
    unsigned char item = 0;
    SCPI_ParamToCharDataItem(p, &item);
    const char* choices = nullptr;
    SCPI_ParamToCharDataSequence(p, &choices);
    unsigned char* data = nullptr;
    unsigned short length = 0;
    SCPI_ParamToArbitraryBlock(p, &data, &length);
    char* text = nullptr;
    char delimiter = 0;
    if (SCPI_ParamToString(p, &text, &length, &delimiter) == SCPI_OK) {
        unsigned short again = 0;
        SCPI_ParamToString(p, &text, &again, &delimiter);
        check(again == length, "a string reads differently the second time");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 65536 + 1)
        return 0;
    // A copy, so that the error reporting chosen by this input does not carry over to the next
    // one. Both matchers point to it.
    SCPI_Table table = SCPI_NativeTable;
    table.detailedErrors = data[0] & 1;
    const bool continueTree = data[0] & 2;
    SCPI_Matcher matcher;
    SCPI_MatcherInit(&matcher, &table);
    ReferenceMatcher reference;
    reference.table = &table;

    const char* input = reinterpret_cast<const char*>(data + 1);
    const size_t inputSize = size - 1;
    bool first = true;
    // With <= a text ending in a newline also yields a last empty message: "A\n" is parsed as "A"
    // and then as "". An input of one byte still parses one empty message.
    for (size_t start = 0; start <= inputSize;) {
        const char* newline = static_cast<const char*>(memchr(input + start, '\n', inputSize - start));
        const size_t end = newline ? size_t(newline - input) : inputSize;
        // Each matcher gets its own writable copy, so neither can see what the other does to the
        // text.
        std::string indexedText(input + start, end - start);
        std::string referenceText = indexedText;
        char* indexedLine = &indexedText[0];
        char* referenceLine = &referenceText[0];
        // Only the first command of a message can reset the tree position; the step sets reset to
        // 0 for the rest, also after an error. The first message resets even when messages
        // continue the tree.
        for (unsigned char reset = (first || !continueTree) ? 1 : 0;; reset = 0) {
            unsigned short index[2] = {0, 0};
            strParam params[2][SCPI_MAX_PARAMS];
            unsigned int suffixes[2][SCPI_MAX_SUFFIXES];
            unsigned char counts[2] = {0, 0};
            const short a =
                SCPI_Parse(&matcher, &indexedLine, reset, &index[0], params[0], &counts[0], suffixes[0]);
            const short b =
                REF_Parse(&reference, &referenceLine, reset, &index[1], params[1], &counts[1], suffixes[1]);
            check(a == b, "the matchers return different codes");
            // The pointers run through different buffers, so their offsets are compared.
            check(indexedLine - indexedText.data() == referenceLine - referenceText.data(),
                  "the matchers stop at different places");
            if (a == SCPI_END_OF_MESSAGE)
                break;
            // After an error only code and position are compared. Parsing goes on from there, and
            // only SCPI_END_OF_MESSAGE ends the loop, so a matcher must get past a bad command.
            if (a != SCPI_OK)
                continue;
            ParsedCommand x, y;
            x.index = index[0];
            y.index = index[1];
            x.suffixes.assign(suffixes[0], suffixes[0] + counts[0]);
            y.suffixes.assign(suffixes[1], suffixes[1] + counts[1]);
            x.params.assign(params[0], params[0] + SCPI_MAX_PARAMS);
            y.params.assign(params[1], params[1] + SCPI_MAX_PARAMS);
            const std::string differences = compareParses({x}, indexedText, {y}, referenceText);
            if (!differences.empty()) {
                fprintf(stderr, "%s", differences.c_str());
                abort();
            }
            // This comes after the comparison because the accessors take the parameters by
            // non-const pointer and could change them.
            for (strParam& p : params[0])
                readEveryWay(&p);
        }
        first = false;
        // Skips the newline; after the last message it puts start beyond inputSize, which ends the
        // loop.
        start = end + 1;
    }
    return 0;
}
