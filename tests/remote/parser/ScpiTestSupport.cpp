/*
 * Splits a program message into commands with either the indexed matcher or the reference, turns
 * the results into text and reports where the two differ. Both parsers run through one loop, so
 * they get the same reset flag and fresh buffers for each command. Results hold pointers into the
 * message they were parsed from, so each parse has its own copy, which must outlive the
 * comparison. The random generator walks a table's keyword specs and choice lists to build
 * messages that are mostly plausible and sometimes broken.
 */
#include "ScpiTestSupport.h"
#include "native_table.h"

#include <cstring>
#include <set>
#include <sstream>

namespace {

// Calls parse until it returns SCPI_END_OF_MESSAGE. A command that fails is recorded with its code
// and the loop goes on, so the parser has to move line forward on errors too.
template <typename Parse>
std::vector<ParsedCommand> parseAll(std::string& message, Parse parse)
{
    std::vector<ParsedCommand> commands;
    // The parser gets a writable pointer into the caller's string, and the string parameters it
    // returns point there as well; changing or destroying message afterwards invalidates them.
    char* line = &message[0];
    // Only the first command starts from the root. The later ones pass reset 0 and so may continue
    // the command tree left by the one before.
    for (unsigned char reset = 1;; reset = 0) {
        ParsedCommand command;
        strParam params[SCPI_MAX_PARAMS];
        unsigned int suffixes[SCPI_MAX_SUFFIXES];
        unsigned char suffixCount = 0;
        command.code = parse(&line, reset, &command.index, params, &suffixCount, suffixes);
        if (command.code == SCPI_END_OF_MESSAGE)
            return commands;
        // The output buffers are copied for a successful command only; after an error suffixes and
        // params stay empty.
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
    // Offsets replace pointers because the two parses work on separate copies of the message,
    // where equal results have different addresses.
    std::ostringstream out;
    out << "type " << p.type;
    switch (p.type) {
    case PARAM_NUMERIC:
        // The casts here and below make small integer types print as numbers; a character type
        // would go to the stream as a character.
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
    // For a failed command the code is the whole description, so two matchers that fail with the
    // same code agree whatever else they left behind.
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
    // Compares the commands both sides have; a difference in number has already been noted above,
    // so surplus commands are not described one by one.
    for (size_t i = 0; i < indexed.size() && i < reference.size(); ++i) {
        const std::string a = describe(indexed[i], indexedText);
        const std::string b = describe(reference[i], referenceText);
        if (a != b)
            out << "command " << i << ": index gives " << a << "\n    reference gives " << b << "\n";
    }
    return out.str();
}

const SCPI_Table* detailedNativeTable()
{
    // Built once, on the first call, as a copy with detailedErrors set. SCPI_NativeTable itself
    // stays as it is, and the returned pointer is valid for the rest of the run.
    static const SCPI_Table detailed = [] {
        SCPI_Table table = SCPI_NativeTable;
        table.detailedErrors = true;
        return table;
    }();
    return &detailed;
}

std::string differencesOnMessage(const SCPI_Table* table, const std::string& message)
{
    // Both matchers start fresh for each message, so no command tree carries over from an earlier
    // call.
    SCPI_Matcher matcher;
    SCPI_MatcherInit(&matcher, table);
    ReferenceMatcher reference;
    reference.table = table;
    std::string indexedText = message;
    std::string referenceText = message;
    const auto indexed = parseMessage(&matcher, indexedText);
    const auto expected = parseMessageWithReference(&reference, referenceText);
    return compareParses(indexed, indexedText, expected, referenceText);
}

RandomMessages::RandomMessages(const SCPI_Table* table, unsigned seed) : m_table(table), m_random(seed)
{
    // The set holds addresses, so a list shared by several slots is split only once and its words
    // do not gain weight in the random choice.
    std::set<const char*> lists;
    for (unsigned i = 0; i < table->count; ++i) {
        for (const strSpecSlot& slot : table->commands[i].slots) {
            if (slot.type == PARAM_CHAR_DATA)
                lists.insert(static_cast<const strSpecParam*>(slot.attributes)->choices);
        }
    }
    for (const char* list : lists) {
        // Cuts the list at each bar: "MIN|MAX" gives MIN and MAX. The last word has no bar after
        // it and takes the rest of the string.
        for (const char* p = list;;) {
            const char* end = strchr(p, '|');
            m_alternatives.emplace_back(p, end ? size_t(end - p) : strlen(p));
            if (!end)
                break;
            p = end + 1;
        }
    }
}

// Turns a spec into one spelling of it. Capitals are the short form and small letters the
// remainder of the long form, so "CURRent" comes out as CURR or CURRENT, in mixed case.
std::string RandomMessages::spell(const char* spec, size_t length, bool choice)
{
    static const char* const suffixes[] = {"", "", "0", "1", "2", "10", "007", "4294967295", "4294967296",
                                           "99999999999999999999"};
    std::string out;
    bool longForm = chance(50);
    for (size_t i = 0; i < length; ++i) {
        const char c = spec[i];
        if (c == '[') {
            // Half the time an optional part is skipped. The inner loop stops on the closing
            // bracket and the outer ++i steps past it; when the part is kept, both brackets are
            // dropped without output.
            if (chance(50)) {
                while (i < length && spec[i] != ']')
                    ++i;
            }
        } else if (c == ']') {
        } else if (c >= 'a' && c <= 'z') {
            if (longForm)
                out += chance(50) ? char(c - 32) : c;
        } else if (c == '#') {
            // Two of the ten entries are empty, so about a fifth of the headers omit the suffix.
            // 4294967295 is the largest 32-bit value and 4294967296 the first that overflows it.
            out += suffixes[m_random() % (sizeof suffixes / sizeof suffixes[0])];
        } else if (c == '"' && choice) {
            // Each quote is drawn separately, so the opening and closing ones may not match.
            out += chance(50) ? '"' : '\'';
        } else {
            // A colon starts a new keyword, which draws its own long or short form.
            if (c == ':')
                longForm = chance(50);
            out += (c >= 'A' && c <= 'Z' && chance(30)) ? char(c + 32) : c;
        }
    }
    return out;
}

std::string RandomMessages::parameter()
{
    // Includes separators inside strings and blocks: "#15a;b,c" announces five bytes and has them,
    // while "#15ab" announces five and has two.
    static const char* const fixed[] = {
        "1", "-2.5E3", "#HFF", "#B102", "10 mV", "10mV", "1 MOHM", "1 MA", "2.5 V", "1E44", "1E-44",
        "1E99999999999", "0.5", "0.4", "ON", "OFF", "MIN", "MAX", "DEF", "'it''s'", "\"a;b\"", "'open",
        "#15a;b,c", "#15ab", "#0rest;of,it", "(1,2)", "1)", "", " ", "4294967296", "-16", "\xFF",
        "12345678901234567890123", ".", "#H", "1 XV", "2020"};
    switch (m_random() % 3) {
    case 0:
        return fixed[m_random() % (sizeof fixed / sizeof fixed[0])];
    case 1: {
        const std::string& alternative = m_alternatives[m_random() % m_alternatives.size()];
        return spell(alternative.data(), alternative.size(), true);
    }
    default:
        // The cast to int comes before the subtraction, which would wrap in unsigned arithmetic;
        // the result lies between -1000 and 1000.
        return std::to_string(int(m_random() % 2001) - 1000) + (chance(30) ? "." + std::to_string(m_random() % 1000) : "");
    }
}

std::string RandomMessages::command()
{
    const char* spec = m_table->keywords[m_random() % m_table->count];
    std::string out = chance(10) ? ":" : "";
    out += spell(spec, strlen(spec), false);
    // Draws 0 to 3 parameters without looking at the entry's slots, so too few and too many both
    // occur.
    const unsigned params = m_random() % 4;
    for (unsigned i = 0; i < params; ++i)
        out += (i == 0 ? " " : chance(20) ? " , " : ",") + parameter();
    return mutate(out);
}

std::string RandomMessages::mutate(std::string text)
{
    static const char typos[] = ":?*#[]aZ09 ;,'\"()\xE9";
    // An empty text is left alone, as the remainder by its size below would divide by zero.
    if (!text.empty() && chance(10)) {
        const size_t at = m_random() % text.size();
        switch (m_random() % 3) {
        case 0:
            text.erase(at, 1);
            break;
        case 1:
            // The -1 keeps the array's terminating NUL out of the draw.
            text.insert(at, 1, typos[m_random() % (sizeof typos - 1)]);
            break;
        default:
            text.resize(at);
            break;
        }
    }
    return text;
}

std::string RandomMessages::next()
{
    std::string message;
    const unsigned commands = 1 + m_random() % 4;
    for (unsigned i = 0; i < commands; ++i) {
        // A doubled semicolon puts an empty command between two others.
        if (i > 0)
            message += chance(10) ? ";;" : ";";
        message += chance(10) ? std::string("*CLS") : command();
    }
    return message;
}
