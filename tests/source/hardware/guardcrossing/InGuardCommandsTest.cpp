#include "Errors.h"
#include "InstrumentException.h"
#include "guardcrossing/InGuardCommands.h"
#include "support/RecordingScreen.h"
#include "support/TemporaryRoot.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

using namespace Kestrune;

namespace {

struct CommandBytes
{
    unsigned short type;
    double value;
    char const* wire;
};

// One value of every command with its wire bytes, check bytes included.
const CommandBytes s_commandBytes[] = {
    {SEND_BEGIN_TOKEN, 0, "08 07 06 05 04 03 02 01 F1 01 EE F9"},
    {SEND_END_TOKEN, 0, "08 09 0A 0B 0C 0D 0E 0F F2 01 9A 15"},
    {MODEL_NUMBER_QUERY, 0, "00 00 00 00 00 00 00 00 AF 01 EE 60"},
    {SELF_TEST_STEP_LIST_QUERY, 0, "00 00 00 00 00 00 00 00 BF 01 BE 80"},
    {ADJUST_STEPS_LIST_QUERY, 0, "00 00 00 00 00 00 00 00 CF 01 8E A0"},
    {INGUARD_TEMPERATURE_QUERY, 0, "00 00 00 00 00 00 00 00 EF 01 2E E0"},
    {LINE_FREQUENCY_QUERY, 0, "00 00 00 00 00 00 00 00 FF 01 FD 01"},
    {FIRMWARE_UPDATE_FINISH, 0, "00 00 00 00 00 00 00 00 FF 0E E3 0E"},
    {APERTURE_TIME, 0.1, "9A 99 99 99 99 99 B9 3F 12 10 67 E2"},
    {COUNTER_GATE_TIME, -1.0, "00 00 00 00 00 00 F0 BF 31 10 98 75"},
    {COUNTER_TRIGGER_LEVEL, 2.5, "00 00 00 00 00 00 04 40 32 10 34 45"},
    {FRONT_INPUT_DELAY, 0.001, "FC A9 F1 D2 4D 62 50 3F A1 10 69 3A"},
    {REAR_INPUT_DELAY, 0.1, "9A 99 99 99 99 99 B9 3F A2 10 B5 04"},
    {TRIGGER_LAYER_DELAY, -1.0, "00 00 00 00 00 00 F0 BF 14 12 EB 3D"},
    {TRIGGER_LAYER_TIMER, 2.5, "00 00 00 00 00 00 04 40 15 12 87 0D"},
    {SIGNAL_TRIGGER_LEVEL, 0.001, "FC A9 F1 D2 4D 62 50 3F 21 12 E6 3B"},
    {TRIGGER_LAYER_HOLDOFF, 0.1, "9A 99 99 99 99 99 B9 3F 51 12 A5 63"},
    {ADJUST_VALUE, -1.0, "00 00 00 00 00 00 F0 BF 01 16 1D 1B"},
    {CAL_QUERY, 1, "01 00 00 00 00 00 00 00 DF 21 13 EA"},
    {TRIGGER_LAYER_COUNT, 2, "02 00 00 00 00 00 00 00 12 22 6F 5A"},
    {TRIGGER_LAYER_EVENT_COUNT, 3, "03 00 00 00 00 00 00 00 13 22 61 66"},
    {CLEAR_CERTIFIED_STORES, 0, "00 00 00 00 00 00 00 00 02 26 AD 2A"},
    {COPY_CERTIFIED_STORES_TO_BASELINE, 0, "00 00 00 00 00 00 00 00 03 26 AA 2C"},
    {DATE_TIME_STAMP, 305419896, "78 56 34 12 00 00 00 00 07 26 AB 12"},
    {FIRMWARE_UPDATE_START, 1, "01 00 00 00 00 00 00 00 FF 2E 98 38"},
    {FUNCTION_CHANGE_TOKEN, 1, "01 00 00 00 00 00 00 00 01 30 91 3C"},
    {RANGE_CHANGE, 3, "03 00 00 00 00 00 00 00 11 30 4B 70"},
    {INPUT_IMPEDANCE, 999, "E7 03 00 00 00 00 00 00 13 30 51 80"},
    {SIGNAL_COUPLING, 86400, "80 51 01 00 00 00 00 00 14 30 A7 41"},
    {GUARD_SELECT, 305419896, "78 56 34 12 00 00 00 00 15 30 6D 38"},
    {INPUT_SOURCE_CHANGE_TOKEN, 1, "01 00 00 00 00 00 00 00 16 30 52 66"},
    {RMS_FILTER_SELECT, 2, "02 00 00 00 00 00 00 00 21 30 26 86"},
    {AC_BANDWIDTH_SELECT, 3, "03 00 00 00 00 00 00 00 22 30 18 92"},
    {COUNTER_COUPLING, 999, "E7 03 00 00 00 00 00 00 34 30 ED C2"},
    {COUNTER_FILTER, 86400, "80 51 01 00 00 00 00 00 35 30 44 83"},
    {COUNTER_INPUT_PATH, 305419896, "78 56 34 12 00 00 00 00 36 30 0A 7A"},
    {EXT_REF_CLOCK_SELECT, 1, "01 00 00 00 00 00 00 00 3F 30 D6 B8"},
    {INPUT_SENSE_CHANGE_TOKEN, 2, "02 00 00 00 00 00 00 00 51 30 95 E6"},
    {CURRENT_DRIVE, 3, "03 00 00 00 00 00 00 00 52 30 87 F2"},
    {OHMS_FILTER_SELECT, 999, "E7 03 00 00 00 00 00 00 53 30 90 01"},
    {DIGITIZE_LOW_PASS_FILTER, 86400, "80 51 01 00 00 00 00 00 61 30 BF DB"},
    {TRIGGER_MODEL_SELECT, 305419896, "78 56 34 12 00 00 00 00 71 30 58 F0"},
    {ZERO_REQUEST, 1, "01 00 00 00 00 00 00 00 81 30 10 3D"},
    {LIVE_TRIGGER, 2, "02 00 00 00 00 00 00 00 F3 31 AB 2D"},
    {READY_FOR_MORE, 0, "00 00 00 00 00 00 00 00 F4 31 BE 1B"},
    {TRIGGER_LAYER_SELECT, 999, "E7 03 00 00 00 00 00 00 01 32 83 5E"},
    {TRIGGER_EVENT_SOURCE, 86400, "80 51 01 00 00 00 00 00 11 32 AC 3D"},
    {SIGNAL_TRIGGER_SLOPE, 305419896, "78 56 34 12 00 00 00 00 22 32 42 54"},
    {SIGNAL_TRIGGER_COUPLING, 1, "01 00 00 00 00 00 00 00 23 32 27 82"},
    {SIGNAL_TRIGGER_FILTER, 2, "02 00 00 00 00 00 00 00 24 32 19 8E"},
    {EXTERNAL_TRIGGER_EDGE, 3, "03 00 00 00 00 00 00 00 31 32 E6 B2"},
    {INITIATE_CONTINUOUS, 999, "E7 03 00 00 00 00 00 00 41 32 C2 DE"},
    {TIMESTAMP_CONTROL, 86400, "80 51 01 00 00 00 00 00 01 33 DA 1E"},
    {TRIGGER_OUTPUT_SELECT, 305419896, "78 56 34 12 00 00 00 00 02 33 A0 15"},
    {HIGH_SPEED_MODE, 1, "01 00 00 00 00 00 00 00 0F 33 61 5B"},
    {LINE_FREQUENCY_SELECT, 2, "02 00 00 00 00 00 00 00 01 34 7E 4A"},
    {ADJUST_POINT, 3, "03 00 00 00 00 00 00 00 04 36 66 5C"},
    {ACTIVE_STORE, 999, "E7 03 00 00 00 00 00 00 05 36 6F 6A"},
    {APPLY_CAL_CORRECTION, 86400, "80 51 01 00 00 00 00 00 06 36 C5 2B"},
    {MODEL_NUMBER_SELECT, 305419896, "78 56 34 12 00 00 00 00 11 36 6D 36"},
    {SELF_TEST_STEP, 1, "01 00 00 00 00 00 00 00 01 37 83 43"},
    {SELF_TEST_LIMITS, 2, "02 00 00 00 00 00 00 00 02 37 75 4F"},
    {FIRMWARE_LINE, 3, "03 00 00 00 00 00 00 00 FE FE E3 1B"},
    {OPERATION_COMPLETE_TOKEN, 0, "00 00 00 00 00 00 00 00 FF FF FF 00"},
};

} // namespace

TEST(InGuardCommands, EveryCommandBuildsItsWireBytes)
{
    std::set<unsigned short> covered;
    for (CommandBytes const& row : s_commandBytes) {
        SCOPED_TRACE(testing::Message() << std::hex << row.type);
        const std::optional<InGuardMessage> message = InGuardCommands::build(row.type, row.value);
        ASSERT_TRUE(message.has_value());
        EXPECT_EQ(message->bytes().toHex(' ').toUpper(), QByteArray(row.wire));
        EXPECT_TRUE(InGuardMessage::isValidMessage(message->buffer()));
        covered.insert(row.type);
    }
    // The table above covers the whole catalogue and nothing else.
    for (unsigned type = 0; type <= 0xFFFF; ++type)
        EXPECT_EQ(InGuardCommands::find(static_cast<unsigned short>(type)) != nullptr, covered.count(type) == 1);
}

TEST(InGuardCommands, RefusesWhatCannotGoOnTheLine)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        unsigned short type;
        double value;
    } refused[] = {
        {RESPONSE_BEGIN, 0},          // the inguard's, not a command
        {0x0000, 0},                  // no such type
        {FUNCTION_CHANGE_TOKEN, -1},  // selectors are unsigned
        {RANGE_CHANGE, 1.5},          // and whole
        {TRIGGER_LAYER_COUNT, 4294967296.0},
        {DATE_TIME_STAMP, nan},
    };
    for (auto const& row : refused)
        EXPECT_FALSE(InGuardCommands::build(row.type, row.value).has_value()) << std::hex << row.type << " " << row.value;

    EXPECT_TRUE(InGuardCommands::build(TRIGGER_LAYER_COUNT, 4294967295.0).has_value());
    // A double payload carries any value, automatic delays included.
    EXPECT_EQ(InGuardCommands::build(TRIGGER_LAYER_DELAY, -1.0)->payloadAsDouble(), -1.0);
}

TEST(InGuardCommands, CatalogueSaysHowEachIsSent)
{
    EXPECT_EQ(InGuardCommands::find(APERTURE_TIME)->sent, InGuardCommands::LIST);
    EXPECT_EQ(InGuardCommands::find(LIVE_TRIGGER)->sent, InGuardCommands::LIVE);
    EXPECT_EQ(InGuardCommands::find(READY_FOR_MORE)->sent, InGuardCommands::PORT);
    EXPECT_EQ(InGuardCommands::find(OPERATION_COMPLETE_TOKEN)->sent, InGuardCommands::NEVER);
}

TEST(InGuardCommands, FunctionCodes)
{
    const struct
    {
        InGuardCommands::INGUARD_FUNCTION function;
        char const* payload;
    } codes[] = {
        {InGuardCommands::NEUTRAL, "00 00 00 00"},
        {InGuardCommands::RESISTANCE_HIGH_VOLTAGE, "07 00 00 00"},
        {InGuardCommands::SELF_TEST, "12 00 00 00"},
        {InGuardCommands::FIRMWARE_UPDATE_MODE, "E7 03 00 00"},
    };
    for (auto const& code : codes) {
        const InGuardMessage message = *InGuardCommands::build(FUNCTION_CHANGE_TOKEN, code.function);
        EXPECT_EQ(message.bytes().left(4).toHex(' ').toUpper(), QByteArray(code.payload));
        EXPECT_EQ(message.bytes().mid(4, 4), QByteArray(4, '\0'));
    }
}

TEST(InGuardCommands, LiveTriggerCodes)
{
    const quint32 expected[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 14, 16};
    for (int event = 0; event < 16; ++event)
        EXPECT_EQ(InGuardCommands::liveTriggerCode(event), expected[event]) << event;
    for (int event : {-1, 16, 1000})
        EXPECT_EQ(InGuardCommands::liveTriggerCode(event), 0u) << event;
}

TEST(InGuardCommands, DateTimeStampDropsTheFraction)
{
    const QDateTime midnight(QDate(2026, 12, 14), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(InGuardCommands::dateTimeStampSeconds(midnight.addMSecs(999)), quint32(midnight.toSecsSinceEpoch()));
    EXPECT_EQ(InGuardCommands::dateTimeStampSeconds(QDateTime(QDate(1969, 12, 31), QTime(23, 0), Qt::UTC)), 0u);
    const InGuardMessage stamp = *InGuardCommands::build(DATE_TIME_STAMP, InGuardCommands::dateTimeStampSeconds(midnight));
    EXPECT_EQ(stamp.payloadAsLong(), quint32(midnight.toSecsSinceEpoch()));
}

// What the relays send goes through the reporting builder: a value the
// catalogue refuses is posted, never dropped in silence.
TEST(InGuardCommands, ARefusalIsReported)
{
    Testing::TemporaryRoot root; // for the log
    Testing::RecordingScreen screen;
    InstrumentException::attach(&screen);
    InstrumentException::flushPendingNonFatalErrors();
    postClearError();
    EXPECT_TRUE(InGuardCommands::buildOrReport(RANGE_CHANGE, 3));
    EXPECT_FALSE(InGuardCommands::buildOrReport(RANGE_CHANGE, 2.5));
    QCoreApplication::processEvents();
    ASSERT_EQ(screen.errors.size(), 1);
    EXPECT_TRUE(screen.errors.at(0).contains(QStringLiteral("0x%1 (2.5)").arg(int(RANGE_CHANGE), 4, 16, QLatin1Char('0'))))
        << screen.errors.at(0).toStdString();

    postClearError();
    EXPECT_FALSE(InGuardCommands::buildOrReport(RESPONSE_END)) << "not a command";
    QCoreApplication::processEvents();
    InstrumentException::attach(nullptr);
    EXPECT_EQ(screen.errors.size(), 2);
}
