// The 4470A command set on the whole instrument, driven over the fake GPIB
// board: fixed answers, status, the commands without options.
#include "Emulation4470Fixture.h"

#include "InputsOperation.h"
#include "MathOperation.h"
#include "MeasurementStatus.h"
#include "primary/AdjustOperation.h"
#include "primary/PrtOperation.h"
#include "primary/SelfTestOperation.h"
#include "setup/Capabilities.h"
#include "setup/DateAndTime.h"
#include "setup/GlobalSetupOperation.h"
#include "setup/TriggerSetupOperation.h"

#include <QDate>

#include <chrono>
#include <future>
#include <string>

using namespace Kestrune;

namespace {

using Testing::Emulation4470OnTheInstrument;

strParam choice(unsigned char index)
{
    strParam param{};
    param.type = PARAM_CHAR_DATA;
    param.charData.index = index;
    return param;
}

strParam on()
{
    strParam param{};
    param.type = PARAM_BOOLEAN;
    param.boolean = 1;
    return param;
}

unsigned short indexOf(const std::string& keyword)
{
    unsigned short index = 0;
    while (SSpecCmdKeywords4470[index][0] != '\0' && keyword != SSpecCmdKeywords4470[index])
        ++index;
    return index;
}

// The settings whose model call fails report the view's code, not success:
// the command runs on a thread of its own while this (GUI) thread serves no
// action, so each action it hands over stays unacknowledged and its wait is
// aborted.
TEST_F(Emulation4470OnTheInstrument, SettingsReportTheViewsRefusal)
{
    const struct {
        const char* keyword;
        strParam param;
    } rows[] = {
        {"GUARD", choice(1)}, {"GATE", choice(0)},  {"LIMIT", on()},       {"MUL_M", on()},
        {"SUB_C", on()},      {"DIV_Z", on()},      {"DB", on()},          {"DB_REF", choice(1)},
        {"AVG", choice(1)},   {"AVG", choice(3)},   {"AVG", choice(4)},    {"ACV", choice(2)},
    };
    RemoteManager::setActionTimeLimit(20);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.keyword);
        const unsigned short index = indexOf(row.keyword);
        ASSERT_LT(index, SCPI_4470Table.count);
        strParam params[SCPI_MAX_PARAMS] = {row.param};
        auto result = std::async(std::launch::async, [&] { return dispatch_4470_commands(index, params); });
        ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_EQ(result.get(), RemoteManager::MR_OPERATION_ABORTED);
    }
    RemoteManager::setActionTimeLimit(RemoteManager::ACTION_TIME_LIMIT_MS);
    // The late actions run now and are answered to nobody.
    EXPECT_EQ(query("*OPC?\n"), "1\n");
}

TEST_F(Emulation4470OnTheInstrument, IdentityAndFixedAnswers)
{
    const Capabilities* capabilities = Capabilities::m_pInstance;
    EXPECT_EQ(query("*IDN?\n"), "Quarl,4470A," + capabilities->serialNumber().toStdString() + ","
                                    + capabilities->devOrizeVersion().toStdString() + "\n");
    // The answer waits on the bus: a serial poll shows a message available.
    constexpr int MESSAGE_AVAILABLE = 0x10;
    ASSERT_EQ(m_board.write("*OPT?\n", true, READ_WAIT_MS), 6);
    EXPECT_TRUE(waitFor([this] { return (m_board.serialPoll() & MESSAGE_AVAILABLE) != 0; }));
    EXPECT_EQ(readAnswer(), "4470A/01\n");
    // The instrument's task clears the bit once it sees the answer taken.
    EXPECT_TRUE(waitFor([this] { return (m_board.serialPoll() & MESSAGE_AVAILABLE) == 0; }));
    EXPECT_EQ(query("PRT?\n"), "\"Default probe    \"\n");
    EXPECT_EQ(query("EXQ?\n"), "1026\n");
    EXPECT_EQ(query("MESE 255;MESE?\n"), "255\n");
    send("MESE 256\n");
    EXPECT_EQ(query("EXQ?\n"), "1013\n");
    EXPECT_EQ(std::stoi(query("MESR?\n")) & 32, 32);
    EXPECT_EQ(query("DEVTN? READING\n"), "+1.99999999E+37\n");
    EXPECT_EQ(query("CAL?\n"), "0\n");
    EXPECT_EQ(query("DDQ?\n"), "0\n");
    EXPECT_EQ(query("CHSE? ADC\n"), "0.0\n");
    esr();
}

TEST_F(Emulation4470OnTheInstrument, SettingsReachTheModelAndTheirQueriesAnswerThem)
{
    const struct {
        const char* message;
        const char* answer;
    } rows[] = {
        {"HILT 5;HILT?\n", "+5.00000000E+0\n"},
        {"LOLT -2.5;LOLT?\n", "-2.50000000E+0\n"},
        {"C 1.5;C?\n", "+1.50000000E+0\n"},
        {"Z 4;Z?\n", "+4.00000000E+0\n"},
        {"DB_REF R600;DB_REF?\n", "+7.74596670E-1\n"},
        {"DB_REF UNITY;DB_REF?\n", "+1.00000000E+0\n"},
        {"BLOCK 10;COUNT?\n", "10\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.message);
        EXPECT_EQ(query(row.message), row.answer);
    }
    send("LIMIT ON;MUL_M ON;DB ON\n");
    EXPECT_TRUE(GlobalSetupOperation::instance()->areLimitsEnabled());
    EXPECT_TRUE(MathOperation::instance()->isParameterMActivated());
    send("TRG_SRCE EXT;DELAY 0.5\n");
    TriggerSetupOperation* trigger = TriggerSetupOperation::instance();
    EXPECT_EQ(trigger->triggerModel(), TriggerSetupOperation::MODEL_4470_2);
    EXPECT_DOUBLE_EQ(trigger->layerSettings(TriggerSettings::ARM_1_LAYER)->delay(), 0.5);
    send("INPUT REAR;GUARD EXT\n");
    EXPECT_EQ(InputsOperation::instance()->terminals(), InputsOperation::TERMINALS_REAR);
    EXPECT_EQ(InputsOperation::instance()->externalGuarding(), InputsOperation::GUARD_ON);
    send("PRT_CHR \"PT100\", STD_PRT, FOUR_WR\n");
    EXPECT_EQ(PrtOperation::instance()->terminalSense(), OperationBase::FOUR_WIRE);
    EXPECT_EQ(esr() & 0x3C, 0);

    // A spot frequency exists only with an AC function active.
    EXPECT_EQ(query("SPOT? 1\n"), "+1.99999999E+37\n");
    EXPECT_EQ(query("EXQ?\n"), "1008\n");
    send("SPOT? 7\n");
    EXPECT_EQ(esr() & 32, 32);
}

TEST_F(Emulation4470OnTheInstrument, SelfTestIsTheNativeOne)
{
    // This inguard has no self test: the run finds no step to measure.
    SelfTestOperation::instance()->setStepTimeout(100);
    EXPECT_EQ(query("*TST?\n"), "1\n");
    EXPECT_EQ(query("*OPT?\n"), "4470A/01\n");
}

TEST_F(Emulation4470OnTheInstrument, LineFrequencyTakesFiftyOrSixtyOnly)
{
    esr();
    send("LINEF 55\n");
    EXPECT_EQ(query("EXQ?\n"), "0\n");
    EXPECT_EQ(esr() & 32, 32);
    send("LINEF 60\n");
    EXPECT_EQ(GlobalSetupOperation::instance()->lineFrequency(), GlobalSetupOperation::LINE_FREQUENCY_60HZ);
    send("LINEF 50\n");
    EXPECT_EQ(GlobalSetupOperation::instance()->lineFrequency(), GlobalSetupOperation::LINE_FREQUENCY_50HZ);
    EXPECT_EQ(esr(), 0);
}

TEST_F(Emulation4470OnTheInstrument, BlockQueriesOutsideTheBlockAnswerNoValue)
{
    for (const char* message : {"BLOCK? 5,3\n", "BLOCK? 0,3\n", "BLOCK? 1,2\n"}) {
        SCOPED_TRACE(message);
        EXPECT_EQ(query(message), "+1.99999999E+37\n");
        EXPECT_EQ(query("EXQ?\n"), "1013\n");
    }
    EXPECT_EQ(query("COUNT?\n"), "0\n");
}

TEST_F(Emulation4470OnTheInstrument, ZeroIsRefusedWithPrtActive)
{
    send("PRT \"PT100\"\n");
    EXPECT_EQ(query("EXQ?\n"), "0\n");
    ASSERT_TRUE(waitFor([] { return FunctionManager::instance()->activePrimaryFunction() == FunctionManager::FN_PRT; }));
    EXPECT_EQ(query("ZERO?\n"), "1\n");
}

TEST_F(Emulation4470OnTheInstrument, LanguageOneAnswersInTheNativeSet)
{
    send("L1\n");
    const std::string native = RemoteManager::portConfiguration()->identity();
    EXPECT_EQ(query("*IDN?\n"), native + "\n");
}

TEST_F(Emulation4470OnTheInstrument, AveragingAndTheBlockCount)
{
    MathOperation* math = MathOperation::instance();
    send("AVG AV16\n");
    EXPECT_EQ(query("EXQ?\n"), "0\n");
    EXPECT_EQ(math->mathAverageType(), MathOperation::ROLLING);
    EXPECT_EQ(math->rollingAverageCount(), 16u);
    EXPECT_TRUE(math->isAveragingActivated());

    send("AVG BLOC_N\n");
    send("N 16\n");
    EXPECT_EQ(query("EXQ?\n"), "0\n");
    EXPECT_EQ(query("N?\n"), "16\n");
    EXPECT_EQ(math->blockAverageCount(), 16u);
    EXPECT_EQ(TriggerSetupOperation::instance()->layerSettings(TriggerSettings::TRIGGER_EVENT_LAYER)->measurementCount(),
              16u);

    send("AVG OFF\n");
    EXPECT_FALSE(math->isAveragingActivated());
}

TEST_F(Emulation4470OnTheInstrument, MathConstantsFromANumberOrTheNextReading)
{
    inguard.setReadingValues(3.0, 0.0);
    inguard.setStreaming(true);
    send("M 2.5\n");
    EXPECT_EQ(query("M?\n"), "+2.50000000E+0\n");
    send("M LAST_RDG\n");
    EXPECT_EQ(query("EXQ?\n"), "0\n");
    EXPECT_EQ(query("M?\n"), "+3.00000000E+0\n");
}

// Under the internal trigger a reading query right after a function or range
// change answers the first reading taken under the change, not the "no
// reading" value the change left: a 4470A program sends "<function>;RDG?".
TEST_F(Emulation4470OnTheInstrument, AReadingQueryRightAfterAChangeAnswersAReadingTakenUnderIt)
{
    // The simulated inguard reads a value inside the range in use.
    inguard.setReadingKind(simulation::InguardSimulator::BY_FUNCTION);
    inguard.setStreaming(true);
    const struct
    {
        const char* before;
        const char* change;
        const char* reading;
    } cases[] = {
        {"DCV 15\n", "DCV 1.5;RDG?\n", "+1.0100000E+0\n"},
        {"DCV 1.5\n", "DCV 15;RDG?\n", "+1.0100000E+1\n"},
        {"DCV 15\n", "OHMS 1000;RDG?\n", "+1.0100000E+3\n"},
        {"DCV 15\n", "ACV;RDG?\n", "+5.25000E+2\n"},
        {"DCV 15\n", "DCV 1999;X?\n", "+5.250000E+2\n"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.change);
        send(c.before);
        // The configuration before has its readings.
        ASSERT_TRUE(waitFor([this] { return query("RDG?\n").find("E+37") == std::string::npos; }));
        EXPECT_EQ(query(c.change), c.reading);
    }
}

// A group execute trigger, *TRG or the bus's, is one the 4470A takes: under
// the external trigger it takes the reading the next reading query answers;
// the internal trigger takes readings by itself and leaves it nothing to
// trigger. Neither raises an error.
TEST_F(Emulation4470OnTheInstrument, AGroupTriggerRaisesNoErrorAndTheExternalTriggerTakesTheReading)
{
    inguard.setStreaming(true);
    const struct
    {
        const char* source;
        bool isOnTheBus; // the bus's trigger, or *TRG
        double signal;
        const char* reading; // what the reading query answers after it; any reading when empty
    } rows[] = {
        {"INT", false, 2.0, ""},
        {"INT", true, 3.0, ""},
        {"EXT", false, 4.0, "+4.000000E+0\n"},
        {"EXT", true, 5.0, "+5.000000E+0\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.source) + (row.isOnTheBus ? " bus trigger" : " *TRG"));
        send(std::string("*RST;*CLS;DCV 10;TRG_SRCE ") + row.source + "\n");
        inguard.setReadingValues(row.signal, 0.0);
        if (row.isOnTheBus)
            m_board.trigger();
        else
            send("*TRG\n");
        const std::string reading = query("RDG?\n");
        if (*row.reading != '\0')
            EXPECT_EQ(reading, row.reading);
        else
            EXPECT_EQ(reading.find("E+37"), std::string::npos) << reading;
        EXPECT_EQ(query("EXQ?\n"), "0\n");
        EXPECT_EQ(esr(), 0);
    }
}

TEST_F(Emulation4470OnTheInstrument, DueDateIsOneYearAfterTheCertifiedDate)
{
    const QString dueFormat = QStringLiteral("dd/MM/yyyy");
    EXPECT_EQ(query("EXT_DUE?\n"), QDate::currentDate().addYears(1).toString(dueFormat).toStdString() + "\n");

    InGuardMessage::CAL_INFO info{};
    info.certifiedDate = QDateTime(QDate(2024, 3, 15), QTime(12, 0)).toTime_t();
    AdjustOperation::instance()->onCalInfoResponse(info);
    // Whatever form the display shows dates in.
    for (auto format : {DateAndTime::MM_DD_YYYY, DateAndTime::DD_MM_YYYY, DateAndTime::YYYY_MM_DD}) {
        SCOPED_TRACE(format);
        ASSERT_GE(DateAndTime::instance()->setDateFormat(format), 0);
        EXPECT_EQ(query("EXT_DUE?\n"), "15/03/2025\n");
    }
}

} // namespace

// The view's pure answers.
TEST(Remote4470FunctionView, DueDateAddsOneYear)
{
    EXPECT_EQ(Remote4470FunctionView::dueDateOf("15/03/2024"), "15/03/2025");
    EXPECT_EQ(Remote4470FunctionView::dueDateOf("29/02/2024"), "28/02/2025");
    const std::string nextYear = QDate::currentDate().addYears(1).toString(QStringLiteral("dd/MM/yyyy")).toStdString();
    EXPECT_EQ(Remote4470FunctionView::dueDateOf(""), nextYear);
    EXPECT_EQ(Remote4470FunctionView::dueDateOf("2024-03-15"), nextYear);
}

TEST(Remote4470FunctionView, PeakToPeakOfFiniteAndOverloadedReadings)
{
    const double overload = MeasurementStatus::scpiOverRange();
    const struct {
        double maximum;
        double minimum;
        const char* answer;
    } rows[] = {
        {3.0, 1.0, "+2.0000000E+00"},
        {overload, 1.0, "+4.0000000E+37"},
        {5.0, -overload, "+4.0000000E+37"},
        {overload, -overload, "+4.0000000E+37"},
        {MeasurementStatus::underRange(), 1.0, "+4.0000000E+37"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.answer);
        EXPECT_EQ(Remote4470FunctionView::peakToPeakAsString(row.maximum, row.minimum), row.answer);
    }
}
