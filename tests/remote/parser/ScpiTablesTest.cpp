// The generated tables hold what their data files say, with the native rows
// whose slots differ from the first transcription.
#include "SingleCommandCases.h"
#include "em3458_table.h"
#include "em4470_table.h"
#include "native_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

// What each language's generated table must hold of its data file.
struct GeneratedTable {
    const char* file;
    const SCPI_Table* table;
    unsigned rows;
    // Takes the row number through the dispatch table to the name array, so a row bound to the
    // wrong handler shows up as a differing name.
    const char* (*handlerName)(unsigned index);
};

const GeneratedTable GENERATED_TABLES[] = {
    {"native", &SCPI_NativeTable, 558,
     [](unsigned index) { return NativeHandlerNames[sDispatchKestrune[index].handler]; }},
    {"em4470", &SCPI_4470Table, 90,
     [](unsigned index) { return Em4470HandlerNames[sDispatch4470[index].handler]; }},
    {"em3458", &SCPI_3458Table, 152,
     [](unsigned index) { return Em3458HandlerNames[sDispatch3458[index].handler]; }},
};

} // namespace

// Reads the tab-separated data file beside the generated table, one data row per table entry;
// blank lines and lines starting with # do not count as rows.
TEST(ScpiTables, EachLanguagesTableIsGeneratedFromItsDataFile)
{
    for (const GeneratedTable& generated : GENERATED_TABLES) {
        SCOPED_TRACE(generated.file);
        std::ifstream tsv(KESTRUNE_SOURCE_DIR "/remote/parser/tables/" + std::string(generated.file) + ".tsv");
        ASSERT_TRUE(tsv.good());
        unsigned rows = 0;
        for (std::string line; std::getline(tsv, line);) {
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream fields(line);
            std::string index, header, slots, handler;
            std::getline(fields, index, '\t');
            std::getline(fields, header, '\t');
            std::getline(fields, slots, '\t');
            std::getline(fields, handler, '\t');
            // The index column has to run 0, 1, 2 without a gap, since rows also serves as the
            // subscript for the table lookups below.
            ASSERT_EQ(std::stoul(index), rows);
            EXPECT_EQ(generated.table->keywords[rows], header);
            // The slots column is a comma-separated list: an empty field means 0 slots, and two
            // commas mean 3.
            const unsigned listed =
                slots.empty() ? 0 : 1 + unsigned(std::count(slots.begin(), slots.end(), ','));
            unsigned used = 0;
            // Used slots come first, so the count ends at the first PARAM_ABSENT. The bound comes
            // first in the test because a row may fill all SCPI_MAX_PARAMS slots and have no
            // absent one.
            while (used < SCPI_MAX_PARAMS && generated.table->commands[rows].slots[used].type != PARAM_ABSENT)
                ++used;
            EXPECT_EQ(used, listed) << header;
            EXPECT_EQ(generated.handlerName(rows), handler) << header;
            ++rows;
        }
        EXPECT_EQ(rows, generated.rows);
        EXPECT_EQ(generated.table->count, rows);
        // The keyword list holds one entry more than count, an empty string that marks its end.
        EXPECT_STREQ(generated.table->keywords[rows], "");
    }
}

TEST(ScpiTables, CurrentResolutionsTakeAmperesAndTheCalibrationDateUpToThreeValues)
{
    // The detailed table is needed here to tell a wrong unit from a wrong parameter count.
    // CAL:DATE passes with no value and with three, and a fourth gives the count error.
    expectSingleCommands(detailedNativeTable(), {
                                                {"CURR:RES 1 mA", 0, 232},
                                                {"CURR:RES 1 OHM", SCPI_ERR_INVALID_UNIT, 0},
                                                {"XCUR:RES 1 uA", 0, 469},
                                                {"XCUR:RES 1 KOHM", SCPI_ERR_INVALID_UNIT, 0},
                                                {"CAL:DATE 2020,1,1", 0, 91},
                                                {"CAL:DATE", 0, 91},
                                                {"CAL:DATE 2020,1,1,1", SCPI_ERR_PARAM_COUNT, 0},
                                            });
}
