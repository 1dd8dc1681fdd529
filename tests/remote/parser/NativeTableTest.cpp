// The native table's dispatch columns, the spellings each header answers to,
// the choice lists the MIN/MAX/DEF reader relies on, and the printed table.
#include "native_dispatch.h"
#include "native_table_dump.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Checks the static tables of the native language against each other without starting an engine.
// One entry number indexes the keywords, the parameter slots and the dispatch columns, so an entry
// added to one table has to be added to the others at the same place. The tests compare chosen
// rows, run generated spellings of every header through the real matcher, and look at the choice
// lists and the printed table. HeaderSpellings and requiredParameters build the lines for the
// matcher.
struct CitedEntry {
    unsigned short index;
    const char* header;
    const char* handler; // "-" for none
    CommandPass pass;
    // Its meaning follows pass: a function for PASS_FUNCTION, a language number for PASS_LANGUAGE,
    // and 0 in the other rows.
    short constant;
};

// The first and last entry of each range other command groups address by
// index, and entries inside them that share a handler or pass a constant.
TEST(NativeTable, CitedEntriesCarryTheirHeadersHandlersAndConstants)
{
    // The indexes are written out, so an entry inserted or removed ahead of a row shifts that row
    // and fails the test.
    const CitedEntry entries[] = {
        {0, "*CLS", "command_handle_CLS", PASS_NOTHING, 0},
        {10, "*PUD", "command_handle_PUD", PASS_NOTHING, 0},
        {18, "*WAI", "command_handle_WAI", PASS_NOTHING, 0},
        {20, "ARM[:SEQuence]:LAYer#:COUNt", "command_handle_ARM_SEQ_LAY_COUN", PASS_SUFFIXES, 0},
        {22, "ARM[:SEQuence]:LAYer#:COUPling", "command_handle_TRIG_SEQ_COUPLE", PASS_NOTHING, 0},
        {43, "ARM[:SEQuence]:LAYer#:TIMer?", "command_handle_ARM_SEQ_LAY_TIMEQRY", PASS_SUFFIXES, 0},
        {91, "CALibration:DATE", "-", PASS_NOTHING, 0},
        {92, "CALibration:DATE?", "-", PASS_NOTHING, 0},
        {93, "CALibration:RECord", "-", PASS_NOTHING, 0},
        {113, "CONFigure[:SCALar]:CAPacitance", "command_handle_CONF", PASS_FUNCTION, REMOTE_FN_CAPACITANCE},
        {129, "DISPlay[:STATe]", "command_handle_DISP", PASS_NOTHING, 0},
        {151, "L1", "setRemoteEmulation", PASS_LANGUAGE, 0},
        {152, "L2", "setRemoteEmulation", PASS_LANGUAGE, 1},
        {153, "L3", "setRemoteEmulation", PASS_LANGUAGE, 2},
        {164, "MEASure[:SCALar]:TEMPerature[:TRANsducer]:TCouple?", "command_handle_MEAS", PASS_FUNCTION,
         REMOTE_FN_THERMOCOUPLE},
        {191, "ROUTe:TOUTput:SLOPe?", "command_handle_ROUT_TOUT_SLOPQRY", PASS_NOTHING, 0},
        // Both aperture entries of RESistance work on 2-wire resistance.
        {317, "[SENSe:]RESistance:APERture", "command_handle_SENS_FUNC_APER", PASS_FUNCTION,
         REMOTE_FN_TWO_WIRE_OHMS},
        {318, "[SENSe:]RESistance:APERture?", "command_handle_SENS_FUNC_APERQRY", PASS_FUNCTION,
         REMOTE_FN_TWO_WIRE_OHMS},
        {485, "STATus:OPERation:CONDition?", "command_handle_STAT_OPER_CONDQRY", PASS_NOTHING, 0},
        {511, "SYSTem:ERRor[:NEXT]?", "command_handle_SYST_ERRQRY", PASS_NOTHING, 0},
        {528, "TRIGger[:SEQuence]:COUNt", "command_handle_TRIG_SEQ_COUN", PASS_NOTHING, 0},
        {530, "TRIGger[:SEQuence]:COUPling", "command_handle_TRIG_SEQ_COUPLE", PASS_NOTHING, 0},
        {557, "DUMMY?", "command_handle_DUMMYQRY", PASS_NOTHING, 0},
    };
    for (const CitedEntry& e : entries) {
        SCOPED_TRACE(e.index);
        EXPECT_STREQ(SSpecCmdKeywordsKestrune[e.index], e.header);
        const NativeDispatchEntry& entry = sDispatchKestrune[e.index];
        // The dispatch entry holds a position in NativeHandlerNames, not the name itself.
        EXPECT_STREQ(NativeHandlerNames[entry.handler], e.handler);
        EXPECT_EQ(entry.pass, e.pass);
        EXPECT_EQ(entry.constant, e.constant);
    }
}

// Every entry whose header carries a numeric suffix and whose handler is
// layer-specific passes the suffixes; shared trigger handlers do not.
TEST(NativeTable, SuffixesArePassedOnlyByArmLayerEntries)
{
    // Entries with another pass are skipped, even if their header has a suffix: entry 22,
    // ARM[:SEQuence]:LAYer#:COUPling, passes nothing and is not looked at.
    for (unsigned i = 0; i < SCPI_NativeTable.count; ++i) {
        if (sDispatchKestrune[i].pass != PASS_SUFFIXES)
            continue;
        SCOPED_TRACE(i);
        EXPECT_NE(std::strchr(SSpecCmdKeywordsKestrune[i], '#'), nullptr);
        EXPECT_NE(std::strstr(NativeHandlerNames[sDispatchKestrune[i].handler], "ARM_SEQ_LAY"), nullptr);
    }
}

// Spellings of one header in keyword notation.
class HeaderSpellings {
public:
    // Cuts the header into parts at its brackets: ARM[:SEQuence]:LAYer#:COUNt becomes ARM, the
    // optional :SEQuence and :LAYer#:COUNt.
    explicit HeaderSpellings(const std::string& header)
    {
        // Group 1 is the text inside a pair of brackets, group 2 a run outside them; whether group
        // 1 matched is what marks a part optional. Nested brackets are not handled.
        static const std::regex part(R"(\[([^\]]*)\]|([^\[]+))");
        for (auto it = std::sregex_iterator(header.begin(), header.end(), part); it != std::sregex_iterator(); ++it)
            m_parts.push_back({(*it)[1].matched ? (*it)[1].str() : (*it)[2].str(), (*it)[1].matched});
    }

    // Each optional node in or out, in long form, short form and lower case.
    std::vector<std::string> all() const
    {
        unsigned optional = 0;
        for (const Part& p : m_parts)
            optional += p.optional;
        std::vector<std::string> spellings;
        // Each bit of mask stands for one optional part. Two optional parts give four masks and so
        // twelve spellings; a header without any gives three. Mask 0 leaves all optional parts out
        // and comes first.
        for (unsigned mask = 0; mask < (1u << optional); ++mask) {
            std::string notation;
            // Counts optional parts only: for a required part the condition below is settled
            // before bit++ is reached, so the part uses up no bit of the mask.
            unsigned bit = 0;
            for (const Part& p : m_parts)
                if (!p.optional || (mask >> bit++) & 1)
                    notation += p.text;
            const std::string longForm = spell(notation, false);
            spellings.push_back(longForm);
            // For a header such as *CLS this equals the long form; repeats are kept, so every mask
            // adds exactly three spellings.
            spellings.push_back(spell(notation, true));
            std::string lower = longForm;
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            spellings.push_back(lower);
        }
        return spellings;
    }

private:
    // The text keeps its colon but not its brackets, so parts can be joined as they stand.
    struct Part {
        std::string text;
        bool optional;
    };

    // A keyword's short form is its leading run without lower-case letters;
    // a suffix place takes 2.
    static std::string spell(const std::string& notation, bool shortForm)
    {
        std::string out;
        // Each round takes either one character of punctuation or one whole keyword, and moves i
        // itself.
        for (std::size_t i = 0; i < notation.size();) {
            if (!std::isalnum(static_cast<unsigned char>(notation[i]))) {
                out += notation[i] == '#' ? '2' : notation[i];
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < notation.size() && std::isalnum(static_cast<unsigned char>(notation[end])))
                ++end;
            for (std::size_t k = i; k < end; ++k) {
                const char c = notation[k];
                // The rest of the keyword is dropped from its first lower-case letter on: LAYer#
                // gives LAY2 in short form and LAYER2 in long form.
                if (shortForm && std::islower(static_cast<unsigned char>(c)))
                    break;
                out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
            i = end;
        }
        return out;
    }

    std::vector<Part> m_parts;
};

// A valid text for each required slot of an entry.
std::string requiredParameters(const strSpecCommand& command)
{
    std::string text;
    for (const strSpecSlot& slot : command.slots) {
        // Stops at the first slot that is absent or has the optional bit set, which relies on
        // required slots standing ahead of optional ones. An entry without required slots gets an
        // empty text.
        if (slot.type == PARAM_ABSENT || (slot.optional & 1))
            break;
        std::string value;
        switch (slot.type) {
        case PARAM_CHAR_DATA: {
            const std::string choices = static_cast<const strSpecParam*>(slot.attributes)->choices;
            // Takes the first choice in its long form, so MINimum|MAXimum gives MINIMUM. A list of
            // one word has no bar, and substr then takes the whole list.
            value = HeaderSpellings(choices.substr(0, choices.find('|'))).all().front();
            break;
        }
        case PARAM_BOOLEAN: value = "ON"; break;
        case PARAM_QUOTED_STRING: value = "'a'"; break;
        case PARAM_UNQUOTED_STRING: value = "a"; break;
        // A definite-length block: one digit of length follows, the length is 1, and the data is
        // the letter a.
        case PARAM_BLOCK: value = "#11a"; break;
        default: value = "1"; break;
        }
        // A space parts the header from the first value and commas part the rest, as in " 'a',1".
        text += (text.empty() ? " " : ",") + value;
    }
    return text;
}

TEST(NativeTable, EverySpellingOfAHeaderReachesItsOwnEntry)
{
    // Collects the lines that parsed but landed on another entry, so that one comparison at the
    // end shows them all.
    std::map<std::string, unsigned short> elsewhere;
    unsigned tried = 0;
    for (unsigned short i = 0; i < SCPI_NativeTable.count; ++i) {
        const std::string parameters = requiredParameters(sSpecCommandKestrune[i]);
        for (const std::string& spelling : HeaderSpellings(SSpecCmdKeywordsKestrune[i]).all()) {
            std::string line = spelling + parameters;
            // The parser takes the address of a pointer to writable text, so it works on line, a
            // copy made for this spelling.
            char* cursor = &line[0];
            SCPI_Matcher matcher;
            // A fresh matcher for each line keeps the header path of one spelling from affecting
            // the next.
            SCPI_MatcherInit(&matcher, &SCPI_NativeTable);
            unsigned short index = 0;
            strParam params[SCPI_MAX_PARAMS];
            unsigned char suffixCount = 0;
            unsigned int suffixes[SCPI_MAX_SUFFIXES];
            const short code = SCPI_Parse(&matcher, &cursor, 1, &index, params, &suffixCount, suffixes);
            ++tried;
            EXPECT_EQ(code, SCPI_OK) << spelling + parameters;
            // A line that fails to parse has already been reported above and leaves no index to
            // compare.
            if (code == SCPI_OK && index != i)
                elsewhere[spelling + parameters] = index;
        }
    }
    // Every entry gives at least three spellings and each optional node doubles them, so the total
    // must exceed three per entry. A table or generator that yields too little fails here.
    EXPECT_GT(tried, 3u * SCPI_NativeTable.count);
    // The order of the table leaves no spelling of one header to another entry.
    EXPECT_EQ(elsewhere, (std::map<std::string, unsigned short>{}));
}

// A handler reading MIN, MAX and DEF from a choice's position relies on
// these words standing first in that order in every list that offers them.
TEST(NativeTable, ChoiceListsWithMinimumMaximumOrDefaultListThemFirst)
{
    std::set<std::string> checked;
    // The list ends at a record with a null name.
    for (const SCPI_RecordName* r = SCPI_NativeRecordNames; r->name; ++r) {
        // Keeps names whose second letter is M, and sDefault: sMinMax goes on, sSlope is skipped.
        // The std::string makes this a comparison of text, not of pointers.
        if (r->name[1] != 'M' && r->name != std::string("sDefault"))
            continue;
        const strSpecParam* record = static_cast<const strSpecParam*>(r->attributes);
        const std::string choices = record->choices;
        // Drops records that passed by name but offer neither word.
        if (choices.find("MINimum") == std::string::npos && choices.find("DEFault") == std::string::npos)
            continue;
        checked.insert(r->name);
        if (r->name == std::string("sDefault")) {
            // DEFault alone is read by position 0 only, never as MIN.
            EXPECT_EQ(choices, "DEFault");
            continue;
        }
        // The whole list must match, so MIN is position 0, MAX 1 and, where offered, DEF 2.
        EXPECT_TRUE(choices == "MINimum|MAXimum" || choices == "MINimum|MAXimum|DEFault") << r->name;
    }
    // Naming the records shows that the filters above did not skip one; a new record of this kind
    // has to be added here.
    EXPECT_EQ(checked, (std::set<std::string>{"sDefault", "sMinMax", "sMinMaxDef", "sMinMaxDefAmps",
                                              "sMinMaxDefCap", "sMinMaxDefHertz", "sMinMaxDefNoUnits",
                                              "sMinMaxDefOhms", "sMinMaxDefSecs", "sMinMaxDefTemp",
                                              "sMinMaxDefVolts", "sMinMaxNoUnits", "sMinMaxSecs"}));
}

TEST(NativeTable, DumpReprintsEachEntryAsAMarkdownRow)
{
    std::ostringstream out;
    Parser::dumpNativeTable(out);
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Two heading lines come before the entries, so entry i stands at lines[2 + i].
    ASSERT_EQ(lines.size(), 2u + SCPI_NativeTable.count);
    EXPECT_EQ(lines[0], "| Index | Header | Slots | Handler | Case passes |");
    EXPECT_EQ(lines[1], "|---|---|---|---|---|");
    EXPECT_EQ(lines[2 + 0], "| 0 | *CLS |  | `Parser::command_handle_CLS` |  |");
    // Square brackets in the slot column mark an optional slot, and a choice slot names its
    // record.
    EXPECT_EQ(lines[2 + 30], "| 30 | ARM[:SEQuence]:LAYer#:EXTernal | choice sSlope, [choice sSignal] | "
                             "`Parser::command_handle_TRIG_SEQ_EXT` |  |");
    EXPECT_EQ(lines[2 + 42], "| 42 | ARM[:SEQuence]:LAYer#:TIMer | choice sMinMaxSecs | "
                             "`Parser::command_handle_ARM_SEQ_LAY_TIME` | suffixes |");
    // An entry without a handler is printed with the result it gives, 0.
    EXPECT_EQ(lines[2 + 91], "| 91 | CALibration:DATE | [str], [str], [str] | (none: returns 0) |  |");
    // The last column shows the constant, not the number in the header: L2 passes language 1.
    EXPECT_EQ(lines[2 + 152], "| 152 | L2 |  | `Parser::setRemoteEmulation` | language 1 |");
    EXPECT_EQ(lines[2 + 446], "| 446 | [SENSe:]XCURrent:AC:SHUNt:ADD | qstr, qstr, qstr, qstr, num sOhms, num sAmps, "
                              "num sNoUnits, num sNoUnits | `Parser::command_handle_SENS_XCUR_SHUN_ADD` |  |");
    EXPECT_EQ(lines[2 + 557], "| 557 | DUMMY? |  | `Parser::command_handle_DUMMYQRY` |  |");
}

} // namespace
