// The native dispatcher: the handlers it runs, the entries that do nothing,
// and the indexes past the table.
#include "NativeFixture.h"
#include "native_dispatch.h"

#include <string>
#include <vector>

namespace {

// Handlers that other command groups build; until then their commands answer
// -31746. Names without the command_handle_ prefix, in table order. A handler
// that is built comes off this list.
const std::vector<std::string> WAITING_HANDLERS = {
    "TSTQRY", "ABORT", "ARM_SEQ_LAY_COUN", "ARM_SEQ_LAY_COUNQRY", "TRIG_SEQ_COUPLE", "TRIG_SEQ_COUPLEQRY",
    "ARM_SEQ_LAY_DEL", "ARM_SEQ_LAY_DELQRY", "ARM_SEQ_LAY_DEL_AUTO", "ARM_SEQ_LAY_DEL_AUTOQRY",
    "ARM_SEQ_LAY_ECOUN", "ARM_SEQ_LAY_ECOUNQRY", "TRIG_SEQ_EXT", "TRIG_SEQ_EXTQRY", "ARM_SEQ_LAY_FILT",
    "ARM_SEQ_LAY_FILTQRY", "ARM_SEQ_LAY_IMM", "ARM_SEQ_LAY_LEV", "ARM_SEQ_LAY_LEVQRY", "ARM_SEQ_LAY_SIGNAL",
    "TRIG_SEQ_SLOPE", "TRIG_SEQ_SLOPEQRY", "ARM_SEQ_LAY_SOURCE", "ARM_SEQ_LAY_SOURCEQRY", "ARM_SEQ_LAY_TIME",
    "ARM_SEQ_LAY_TIMEQRY", "CALC_AVER_COUN", "CALC_AVER_COUNQRY", "CALC_AVER_STAT", "CALC_AVER_STATQRY",
    "CALC_AVER_TCON", "CALC_AVER_TCONQRY", "CALC_LIM_CLEAR", "CALC_LIM_FAILQRY", "CALC_LIM_LOW",
    "CALC_LIM_LOWQRY", "CALC_LIM_LOW_STAT", "CALC_LIM_LOW_STATQRY", "CALC_LIM_STAT", "CALC_LIM_STATQRY",
    "CALC_LIM_UPP", "CALC_LIM_UPPQRY", "CALC_LIM_UPP_STAT", "CALC_LIM_UPP_STATQRY", "CALC_MATH_CFAC",
    "CALC_MATH_CFACQRY", "CALC_MATH_CFAC_STAT", "CALC_MATH_CFAC_STATQRY", "CALC_MATH_MFAC", "CALC_MATH_MFACQRY",
    "CALC_MATH_MFAC_STAT", "CALC_MATH_MFAC_STATQRY", "CALC_MATH_MUN", "CALC_MATH_MUNQRY", "CALC_MATH_MUN_STAT",
    "CALC_MATH_MUN_STATQRY", "CALC_MATH_RES", "CALC_MATH_STAT", "CALC_MATH_STATQRY", "CALC_MATH_ZFAC",
    "CALC_MATH_ZFACQRY", "CALC_MATH_ZFAC_STAT", "CALC_MATH_ZFAC_STATQRY", "CALC_SST_AVERQRY",
    "CALC_SST_COUNQRY", "CALC_SST_MAXQRY", "CALC_SST_MINQRY", "CALC_SST_SDEVQRY", "CALC_SST_SPANQRY",
    "CALC_SST_STAT", "CALC_SST_STATQRY", "CAL_SEC_CLEAR", "CAL_COPY_BASE", "CAL_SECQRY", "CAL_SEC_EXIT",
    "CAL_SEC_PASSWORD", "CAL_SER", "CAL_SERQRY", "CAL_STOR_CORR", "CAL_STOR_CORRQRY", "CAL_STOR_COUNQRY",
    "CAL_STOR_DATEQRY", "CAL_STOR_DUMPQRY", "CAL_STOR", "CAL_STORQRY", "CAL_TARG_DESQRY", "CAL_TARG_INPQRY",
    "CAL_TARG_STEP", "CAL_TARG_VAL", "CAL_TARG_VALQRY", "CAL_STOR_TRIGQRY", "CONFQRY", "CONF", "COUNTER_CONF",
    "TEMP_PRT_CONF", "TEMP_TC_CONF", "DISP", "DISPQRY", "DISP_BRIG", "DISP_BRIGQRY", "DISP_CMAP_SCH",
    "DISP_CMAP_SCHQRY", "DISP_DTIM", "DISP_DTIMQRY", "FETCQRY", "FNOWQRY", "FORMAT_BORDER", "FORMAT_BORDERQRY",
    "FORMAT_DATA", "FORMAT_DATAQRY", "FORMAT_SCALEQRY", "INIT", "INIT_CONT", "INIT_CONTQRY", "INIT_EPOC_STAR",
    "INIT_EPOC_STARQRY", "INIT_EPOC_STOP", "INIT_EPOC_STOPQRY", "MEAS", "MEM_LOC",
    "MEM_LOCQRY", "READQRY", "INP_FDEL", "INP_FDELQRY", "INP_FDEL_AUTO_STAT", "INP_FDEL_AUTO_STATQRY",
    "INP_GUAR", "INP_GUARQRY", "INP_RDEL", "INP_RDELQRY", "INP_RDEL_AUTO_STAT", "INP_RDEL_AUTO_STATQRY",
    "ROUT_INP_SCAN_CALC", "ROUT_INP_SCAN_CALCQRY", "INP_TERM", "INP_TERMQRY", "ROUT_TOUT", "ROUT_TOUTQRY",
    "ROUT_TOUT_ONC", "ROUT_TOUT_SLOP", "ROUT_TOUT_SLOPQRY", "SENS_CAP_LOWI", "SENS_CAP_LOWIQRY",
    "SENS_FUNC_RANG", "SENS_FUNC_RANGQRY", "SENS_FUNC_RANG_AUTO", "SENS_FUNC_RANG_AUTOQRY", "SENS_FUNC_RES",
    "SENS_FUNC_RESQRY", "SENS_AC_COUN_BLIM", "SENS_AC_COUN_BLIMQRY", "SENS_AC_COUN_COUP",
    "SENS_AC_COUN_COUPQRY", "SENS_CURR_AC_COUP", "SENS_CURR_AC_COUPQRY", "SENS_AC_FILT", "SENS_AC_FILTQRY",
    "SENS_AC_GAT", "SENS_AC_GATQRY", "SENS_AC_GAT_AUTO", "SENS_AC_GAT_AUTOQRY", "SENS_AC_SEC", "SENS_AC_SECQRY",
    "SENS_AC_SEC_METH", "SENS_AC_SEC_METHQRY", "SENS_FUNC_APER", "SENS_FUNC_APERQRY", "SENS_FUNC_APER_MODE",
    "SENS_FUNC_APER_MODEQRY", "SENS_FUNC_NPLC", "SENS_FUNC_NPLCQRY", "SENS_DIG_CURR_COUP",
    "SENS_DIG_CURR_COUPQRY", "SENS_DIG_FILT", "SENS_DIG_FILTQRY", "SENS_DIG_VOLT_COUP_SIG",
    "SENS_DIG_VOLT_COUP_SIGQRY", "SENS_COUNTER_BWL", "SENS_COUNTER_BWLQRY", "SENS_COUNTER_COUP",
    "SENS_COUNTER_COUPQRY", "SENS_COUNTER_GATE", "SENS_COUNTER_GATEQRY", "SENS_COUNTER_ROUT_BNC_IMP",
    "SENS_COUNTER_ROUT_BNC_IMPQRY", "SENS_COUNTER_ROUT_BNC_THR", "SENS_COUNTER_ROUT_BNC_THRQRY",
    "SENS_COUNTER_ROUT_CURR_THR", "SENS_COUNTER_ROUT_CURR_THRQRY", "SENS_COUNTER_ROUT_SIGN",
    "SENS_COUNTER_ROUT_SIGNQRY", "SENS_COUNTER_ROUT_VOLT_THR", "SENS_COUNTER_ROUT_VOLT_THRQRY", "SENS_RES_FILT",
    "SENS_RES_FILTQRY", "SENS_FRES_LOI", "SENS_FRES_LOIQRY", "SENS_FRES_MODE", "SENS_FRES_MODEQRY", "SENS_FUNC",
    "SENS_FUNCQRY", "SENS_POW_AVER", "SENS_POW_AVERQRY", "SENS_POW_FREQ", "SENS_POW_FREQQRY",
    "SENS_POW_IDENQRY", "SENS_POW_REL", "SENS_POW_RELQRY", "SENS_POW_REF", "SENS_POW_REFQRY", "SENS_POW_UNIT",
    "SENS_POW_UNITQRY", "SENS_RES_LOI", "SENS_RES_LOIQRY", "SENS_RES_MODE", "SENS_RES_MODEQRY",
    "SENS_TEMP_PRT_RZERO", "SENS_TEMP_PRT_RZEROQRY", "TEMP_UNITS", "TEMP_UNITSQRY", "SENS_TEMP_TC_SEC",
    "SENS_TEMP_TC_SECQRY", "SENS_TEMP_TC_TYPE", "SENS_TEMP_TC_TYPEQRY", "SENS_AC_BWIDTH", "SENS_AC_BWIDTHQRY",
    "AC_COUP_SIGN", "AC_COUP_SIGNQRY", "INP_IMPEDANCE", "INP_IMPEDANCEQRY", "SENS_XCUR_SHUNQRY",
    "SENS_XCUR_SHUN_ADD", "SENS_XCUR_SHUN_COUNQRY", "SENS_XCUR_SHUN_DIFFQRY", "SENS_XCUR_SHUN_DIFF_ADD",
    "SENS_XCUR_SHUN_DIFF_COUNQRY", "SENS_XCUR_SHUN_DIFF_REM", "SENS_XCUR_SHUN_LISTQRY", "SENS_XCUR_SHUN_MOD",
    "SENS_XCUR_SHUN_PICK", "SENS_XCUR_SHUN_PICKQRY", "SENS_XCUR_SHUN_REM", "SENS_XCUR_SHUN_SORT",
    "SENS_XCUR_SHUN_SORTQRY", "SENS_XCUR_DC_SEC", "SENS_XCUR_DC_SECQRY", "SENS_ZCLEARQRY", "SENS_ZEROQRY",
    "SYST_COMM_ENABLE", "SYST_COMM_GPIB_ADDR", "SYST_COMM_GPIB_ADDRQRY", "SYST_COMM_LAN_CONT",
    "SYST_COMM_LAN_CONTQRY", "SYST_COMM_LAN_DHCP", "SYST_COMM_LAN_DHCPQRY", "SYST_COMM_LAN_GATE",
    "SYST_COMM_LAN_GATEQRY", "SYST_COMM_LAN_IP", "SYST_COMM_LAN_IPQRY", "SYST_COMM_LAN_MAC",
    "SYST_COMM_LAN_MACQRY", "SYST_COMM_LAN_SMASK", "SYST_COMM_LAN_SMASKQRY", "SYST_DATE", "SYST_DATEQRY",
    "SYST_LFR", "SYST_LFRQRY", "SYST_LFR_AUTO", "SYST_LFR_AUTOQRY", "SYST_MLEVQRY", "SYST_TEMPQRY", "SYST_TIME",
    "SYST_TIMEQRY", "SYST_TIME_TIMER", "SYST_TIME_TIMERQRY", "TALKQRY", "TRIG_SEQ_COUN", "TRIG_SEQ_COUNQRY",
    "TRIG_SEQ_DEL", "TRIG_SEQ_DELQRY", "TRIG_SEQ_DEL_AUTO", "TRIG_SEQ_DEL_AUTOQRY", "TRIG_SEQ_ECOUN",
    "TRIG_SEQ_ECOUNQRY", "TRIG_SEQ_FILT", "TRIG_SEQ_FILTQRY", "TRIG_SEQ_HOLD", "TRIG_SEQ_HOLDQRY",
    "TRIG_SEQ_HOLD_AUTO", "TRIG_SEQ_HOLD_AUTOQRY", "TRIG_SEQ_IMM", "TRIG_SEQ_LEV", "TRIG_SEQ_LEVQRY",
    "TRIG_SEQ_RES", "TRIG_SEQ_SIGNAL", "TRIG_SEQ_SOUR", "TRIG_SEQ_SOURQRY", "TRIG_SEQ_TIME", "TRIG_SEQ_TIMEQRY",
    "DUMMYQRY",
};

// Gives the name as WAITING_HANDLERS spells it, so command_handle_ABORT becomes ABORT. The id
// indexes the name table directly and must stay below NATIVE_HANDLER_COUNT.
std::string shortName(NativeHandlerId id)
{
    const std::string name = NativeHandlerNames[id];
    const std::string prefix = "command_handle_";
    // A name without the prefix is returned whole, so it shows up in the comparison as it is
    // instead of losing its first characters. A name shorter than the prefix simply compares
    // unequal.
    return name.compare(0, prefix.size(), prefix) == 0 ? name.substr(prefix.size()) : name;
}

// Collects the ids whose slot still holds the shared placeholder and compares them with the list.
// This works in both directions: a handler that gets built fails the test until its name is
// removed, and a slot that loses its handler fails it too. The result depends on other tests
// leaving the process-wide table as they found it.
TEST(NativeDispatch, HandlersOfOtherCommandGroupsAnswerOperationUnavailable)
{
    std::vector<std::string> waiting;
    strParam params[SCPI_MAX_PARAMS] = {};
    // The count runs as a plain number and is cast back to the id type, because an enumeration has
    // no increment of its own. NH_NONE is left out, as the list has no name for it.
    for (unsigned id = NH_NONE + 1; id < NATIVE_HANDLER_COUNT; ++id) {
        const NativeHandler handler = Parser::nativeHandler(NativeHandlerId(id));
        if (handler != Parser::command_handle_unavailable)
            continue;
        waiting.push_back(shortName(NativeHandlerId(id)));
        // The placeholder is called directly with cleared parameters, so the code checked is its
        // own return value, before the engine turns it into a queued error.
        EXPECT_EQ(handler(NativeCall{params, nullptr, 0, 0}), -31746);
    }
    // Vectors compare element by element, so a name in the wrong place fails as well as one that
    // is missing or extra.
    EXPECT_EQ(waiting, WAITING_HANDLERS);
}

// The result 0 means that nothing ran and no error is reported. It differs from a command whose
// handler is still waiting, which gives -31746, as the last check shows with index 129.
TEST(NativeDispatch, EntriesWithoutHandlerAndIndexesPastTheTableDoNothing)
{
    strParam params[SCPI_MAX_PARAMS] = {};
    unsigned int suffixes[SCPI_MAX_SUFFIXES] = {};
    // 65535 is the largest value an unsigned short can hold, so the index has to be checked
    // against the table size before it is used.
    for (unsigned short index : {91, 92, 93, 558, 559, 65535})
        EXPECT_EQ(dispatch_6170_commands(index, params, suffixes, 0), 0) << index;
    // DISPlay[:STATe] waits for its handler.
    EXPECT_EQ(dispatch_6170_commands(129, params, suffixes, 0), -31746);
}

short answerSeven(const NativeCall&)
{
    // A value that neither an entry without handler (0) nor the placeholder (-31746) returns, so a
    // 7 shows that this function ran.
    return 7;
}

// One call carries a valid entry, a null handler and an id past the table. The valid entry takes
// effect, and the other two leave the table unchanged without spoiling it.
TEST(NativeDispatch, InstalledHandlersReplaceTheirIdsOnlyAndNullOrPastTheTableIsIgnored)
{
    // Both handlers are fetched before the install: this one to show that the null entry did not
    // clear the slot, the other to put back at the end.
    const NativeHandler before = Parser::nativeHandler(NH_CLS);
    const NativeHandler talk = Parser::nativeHandler(NH_TALKQRY);
    Parser::installNativeHandlers({{NH_TALKQRY, answerSeven},
                                   {NH_CLS, nullptr},
                                   {NativeHandlerId(NATIVE_HANDLER_COUNT), answerSeven}});
    strParam params[SCPI_MAX_PARAMS] = {};
    // The handler is fetched from the table and called, which shows both that the slot changed and
    // that what it holds can run.
    EXPECT_EQ(Parser::nativeHandler(NH_TALKQRY)(NativeCall{params, nullptr, 0, 0}), 7);
    EXPECT_EQ(Parser::nativeHandler(NH_CLS), before);
    // This id was not in the installed list and keeps its placeholder, so an install touches only
    // the ids it names.
    EXPECT_EQ(Parser::nativeHandler(NH_READQRY), Parser::command_handle_unavailable);
    // The table is the process's: the next test finds it as the parser has it.
    Parser::installNativeHandlers({{NH_TALKQRY, talk}});
}

// Sends messages through the whole engine, where the code a handler returns becomes a queued
// error. The tests above call the handlers and the dispatcher directly and see the bare code.
class NativeDispatchOnTheEngine : public NativeFixture
{
};

// An error from one command ends the line. DISP OFF returns -31746 from the placeholder, and the
// *ESE? after the semicolon is not run.
TEST_F(NativeDispatchOnTheEngine, AWaitingHandlerQueuesOperationUnavailableAndDropsTheRestOfTheLine)
{
    command("DISP OFF;*ESE?\n");
    // An answer here, even 0, would mean that *ESE? had run after the error.
    EXPECT_EQ(m_port->sent(), "");
    EXPECT_EQ(nextError(), "-200,\"Execution Error;Operation unavailable in this context\"\n");
    // The dropped part of the line adds no error of its own, so the queue held just the one.
    EXPECT_EQ(nextError(), "+0,\"No error\"\n");
}

// The number passed on is one less than the digit of the command: L1 gives 0, L2 gives 1 and L3
// gives 2.
TEST_F(NativeDispatchOnTheEngine, LanguageCommandsPassTheirLanguage)
{
    // L2 is sent twice because a repeated request must be passed on again, not swallowed as
    // already in effect. The three commands also show that a language request does not end the
    // line.
    command("L2;L2;L3\n");
    command("L1\n");
    // The list keeps the order of the requests across both messages: 1, 1, 2 from the first and 0
    // from the second.
    EXPECT_EQ(m_services.languages, (std::vector<int>{1, 1, 2, 0}));
    EXPECT_EQ(nextError(), "+0,\"No error\"\n");
}

TEST_F(NativeDispatchOnTheEngine, TheEndOfAMessageIsNeverReported)
{
    Parse_ERR(-32758);
    // *CLS runs first and empties the queue, so an error found afterwards could only come from the
    // two empty commands behind it. An empty command between semicolons is therefore accepted in
    // silence.
    command("*CLS;;\n");
    EXPECT_EQ(nextError(), "+0,\"No error\"\n");
}

} // namespace
