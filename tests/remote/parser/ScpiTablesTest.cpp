// The generated native table holds what its data files say, with the rows
// whose slots differ from the first transcription.
#include "SingleCommandCases.h"
#include "native_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

TEST(ScpiTables, TheNativeTableIsGeneratedFromItsDataFile)
{
    std::ifstream tsv(KESTRUNE_SOURCE_DIR "/remote/parser/tables/native.tsv");
    ASSERT_TRUE(tsv.good());
    unsigned rows = 0;
    for (std::string line; std::getline(tsv, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string index, header, slots;
        std::getline(fields, index, '\t');
        std::getline(fields, header, '\t');
        std::getline(fields, slots, '\t');
        ASSERT_EQ(std::stoul(index), rows);
        EXPECT_EQ(SSpecCmdKeywordsKestrune[rows], header);
        const unsigned listed = slots.empty() ? 0 : 1 + unsigned(std::count(slots.begin(), slots.end(), ','));
        unsigned used = 0;
        while (used < SCPI_MAX_PARAMS && sSpecCommandKestrune[rows].slots[used].type != PARAM_ABSENT)
            ++used;
        EXPECT_EQ(used, listed) << header;
        ++rows;
    }
    EXPECT_EQ(rows, 558u);
    EXPECT_EQ(SCPI_NativeTable.count, rows);
    EXPECT_STREQ(SSpecCmdKeywordsKestrune[rows], "");
}

TEST(ScpiTables, CurrentResolutionsTakeAmperesAndTheCalibrationDateUpToThreeValues)
{
    expectSingleCommands(&SCPI_NativeTable, {
                                                {"CURR:RES 1 mA", 0, 232},
                                                {"CURR:RES 1 OHM", SCPI_ERR_INVALID_UNIT, 0},
                                                {"XCUR:RES 1 uA", 0, 469},
                                                {"XCUR:RES 1 KOHM", SCPI_ERR_INVALID_UNIT, 0},
                                                {"CAL:DATE 2020,1,1", 0, 91},
                                                {"CAL:DATE", 0, 91},
                                                {"CAL:DATE 2020,1,1,1", SCPI_ERR_PARAM_COUNT, 0},
                                            });
}
