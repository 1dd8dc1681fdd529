#include "ScpiTestSupport.h"

#include <sstream>

namespace {

template <typename Parse>
std::vector<ParsedCommand> parseAll(std::string& message, Parse parse)
{
    std::vector<ParsedCommand> commands;
    char* line = &message[0];
    for (unsigned char reset = 1;; reset = 0) {
        ParsedCommand command;
        strParam params[SCPI_MAX_PARAMS];
        unsigned int suffixes[SCPI_MAX_SUFFIXES];
        unsigned char suffixCount = 0;
        command.code = parse(&line, reset, &command.index, params, &suffixCount, suffixes);
        if (command.code == SCPI_END_OF_MESSAGE)
            return commands;
        if (command.code == SCPI_OK) {
            command.suffixes.assign(suffixes, suffixes + suffixCount);
            command.params.assign(params, params + SCPI_MAX_PARAMS);
        }
        commands.push_back(command);
    }
}

// A parameter as text, with pointers into the message given as offsets.
std::string describe(const strParam& p, const std::string& text)
{
    std::ostringstream out;
    out << "type " << p.type;
    switch (p.type) {
    case PARAM_NUMERIC:
        out << " " << (p.numeric.negative ? "-" : "") << p.numeric.mantissa << "E"
            << (p.numeric.exponentNegative ? "-" : "") << unsigned(p.numeric.exponent) << " unit "
            << p.numeric.unit;
        break;
    case PARAM_BOOLEAN:
        out << " " << unsigned(p.boolean);
        break;
    case PARAM_CHAR_DATA:
        out << " " << unsigned(p.charData.index) << " of " << p.charData.choices;
        break;
    case PARAM_QUOTED_STRING:
    case PARAM_UNQUOTED_STRING:
        out << " at " << (p.string.text - text.data()) << " length " << p.string.length << " delimiter "
            << int(p.string.delimiter) << " doubled " << p.string.doubledQuotes;
        break;
    case PARAM_BLOCK:
        out << " at " << (reinterpret_cast<const char*>(p.block.data) - text.data()) << " length "
            << p.block.length;
        break;
    default:
        break;
    }
    return out.str();
}

std::string describe(const ParsedCommand& c, const std::string& text)
{
    std::ostringstream out;
    out << "code " << c.code;
    if (c.code == SCPI_OK) {
        out << " entry " << c.index << " suffixes";
        for (unsigned s : c.suffixes)
            out << " " << s;
        for (const strParam& p : c.params)
            out << "; " << describe(p, text);
    }
    return out.str();
}

} // namespace

std::vector<ParsedCommand> parseMessage(SCPI_Matcher* matcher, std::string& message)
{
    return parseAll(message, [matcher](char** line, unsigned char reset, unsigned short* index, strParam* params,
                                       unsigned char* count, unsigned int* suffixes) {
        return SCPI_Parse(matcher, line, reset, index, params, count, suffixes);
    });
}

std::vector<ParsedCommand> parseMessageWithReference(ReferenceMatcher* matcher, std::string& message)
{
    return parseAll(message, [matcher](char** line, unsigned char reset, unsigned short* index, strParam* params,
                                       unsigned char* count, unsigned int* suffixes) {
        return REF_Parse(matcher, line, reset, index, params, count, suffixes);
    });
}

std::string compareParses(const std::vector<ParsedCommand>& indexed, const std::string& indexedText,
                          const std::vector<ParsedCommand>& reference, const std::string& referenceText)
{
    std::ostringstream out;
    if (indexed.size() != reference.size())
        out << indexed.size() << " commands against " << reference.size() << "\n";
    for (size_t i = 0; i < indexed.size() && i < reference.size(); ++i) {
        const std::string a = describe(indexed[i], indexedText);
        const std::string b = describe(reference[i], referenceText);
        if (a != b)
            out << "command " << i << ": index gives " << a << "\n    reference gives " << b << "\n";
    }
    return out.str();
}
