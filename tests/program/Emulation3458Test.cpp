// The 3458A emulation on the whole instrument: the program powered on with
// the GPIB port in the 3458A language, and a controller on the far end of the
// board's bus socket.
#include "EmulationOnTheBus.h"
#include "RemoteControlFixture.h"

#include <QDirIterator>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

namespace {

using namespace Testing;

// The binary output formats: the bytes of an item and whether it is an
// integer or an IEEE real.
struct BinaryFormat
{
    const char* name;
    std::size_t size;
    bool isReal;
};

const BinaryFormat BINARY_FORMATS[] = {{"SINT", 2, false}, {"DINT", 4, false}, {"SREAL", 4, true}, {"DREAL", 8, true}};

// An item as sent, most significant byte first; integers are sign-extended
// from the item's width.
double itemValue(const std::string& item, const BinaryFormat& format)
{
    std::uint64_t bits = 0;
    for (const char byte : item)
        bits = bits << 8 | static_cast<unsigned char>(byte);
    if (format.isReal && format.size == 4) {
        const std::uint32_t narrow = std::uint32_t(bits);
        float single = 0;
        std::memcpy(&single, &narrow, sizeof single);
        return single;
    }
    if (format.isReal) {
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    const unsigned shift = unsigned(64 - 8 * format.size);
    return double(std::int64_t(bits << shift) >> shift);
}

class Emulation3458 : public EmulationOnTheBus
{
protected:
    void SetUp() override { powerOnInLanguage("2", "ID?"); }
};

// The settings a controller sets and reads back after a reset and a preset,
// in the NORM form and in the ALPHA form, where each answer carries its
// header.
TEST_F(Emulation3458, SettingsReadBackInTheirNumericAndWordForms)
{
    const struct {
        const char* line;
        const char* norm;
        const char* alpha;
    } rows[] = {
        {"ID?", "HP3458A", "HP3458A"},
        {"END ALWAYS;END?", "2", "END ALWAYS"},
        {"DCV 10;FUNC?", "1,10", "FUNC DCV,10"},
        {"OHMF 10E3;RANGE?", "1.0E4", "RANGE 1.0E4"},
        {"NPLC 6;NPLC?", "6.00000000E+00", "NPLC 6.00000000E+00"},
        {"TARM HOLD;TARM?", "4", "TARM HOLD"},
        {"TRIG SGL;TRIG?", "4", "TRIG HOLD"},
        {"NRDGS 1,AUTO;NRDGS?", "1,1", "NRDGS 1,AUTO"},
        {"AZERO ON;AZERO?", "0", "AZERO OFF"},
        {"MATH OFF;MATH?", "0,0", "MATH OFF,OFF"},
        {"DELAY 0.5;DELAY?", "500.000000E-03", "DELAY 500.000000E-03"},
        {"OFORMAT SREAL;OFORMAT?", "4", "OFORMAT SREAL"},
        {"OFORMAT ASCII;QFORMAT?", "1", "QFORMAT ALPHA"},
        {"ERRSTR?", "0,\"NO ERROR\"", "ERRSTR 0,\"NO ERROR\""},
    };
    for (const char* format : {"QFORMAT NORM", "QFORMAT ALPHA"}) {
        const bool alpha = std::string(format) == "QFORMAT ALPHA";
        send("RESET;PRESET NORM");
        send(format);
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(format) + ": " + row.line);
            EXPECT_EQ(query(row.line), alpha ? row.alpha : row.norm);
        }
    }
}

// A number selects NUM for 0 and NORM for any other: only the word ALPHA
// adds headers.
TEST_F(Emulation3458, AQueryFormatNumberSelectsNumOrNorm)
{
    const struct {
        const char* line;
        const char* answer;
    } rows[] = {
        {"QFORMAT 0", "0"}, {"QFORMAT ALPHA", "QFORMAT ALPHA"}, {"QFORMAT 2", "1"},
        {"QFORMAT 1", "1"}, {"QFORMAT 7", "1"},                 {"QFORMAT", "1"},
        {"QFORMAT NUM", "0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        send(row.line);
        EXPECT_EQ(query("QFORMAT?"), row.answer);
    }
}

TEST_F(Emulation3458, ErrorsAreReportedWithTheCommandThatCausedThem)
{
    send("CAL? 72");
    EXPECT_EQ(query("ERRSTR?"), "103,\"SYNTAX -- CAL? 72   Expected command header.\"");
    EXPECT_EQ(query("ERRSTR?"), "0,\"NO ERROR\"");
    // Numbers that would index past a fixed table are refused.
    for (const char* line : {"TARM 9", "TARM 0", "MATH 2", "MATH 7", "MATH 15", "MATH 24", "SMATH 16,1",
                             "SMATH 0,1", "LFILTER 2", "RATIO 3", "FSOURCE 4", "FSOURCE 1", "TRIG TIMER",
                             "NRDGS 5,SGL", "RQS 256", "NDIG 9", "LFREQ 70", "PRESET 3"}) {
        SCOPED_TRACE(line);
        send(line);
        EXPECT_NE(query("ERR?"), "0");
    }
    for (const char* line : {"TARM 8", "MATH 23", "SMATH 15,1", "LFILTER 1", "RATIO 0", "FSOURCE 7", "TRIG 1",
                             "NRDGS 5,2", "RQS 255", "NDIG 3", "LFREQ 400", "MEM OFF", "ACAL 4", "END 5"}) {
        SCOPED_TRACE(line);
        send(line);
        EXPECT_EQ(query("ERR?"), "0");
    }
    EXPECT_EQ(query("NDIG?"), "4");
}

// A frequency source number past the AC functions (9 or more) is ignored: no
// error, and the source stays as it was.
TEST_F(Emulation3458, AFrequencySourceNumberPastTheFunctionsIsIgnored)
{
    send("FSOURCE ACDCV");
    ASSERT_EQ(query("ERR?;FSOURCE?"), "0;3");
    for (const char* line : {"FSOURCE 9", "FSOURCE 12", "FSOURCE 9.5", "FSOURCE 1E3"}) {
        SCOPED_TRACE(line);
        send(line);
        EXPECT_EQ(query("ERR?;FSOURCE?"), "0;3");
    }
}

// A reset and every preset leave math off in the instrument: MATH? reports
// no operation after them, whichever operations were in force.
TEST_F(Emulation3458, MathReportedAfterAResetOrPresetIsOff)
{
    const struct {
        const char* math;
        const char* reported;
    } operations[] = {{"MATH STAT", "14,0"}, {"MATH OFF,STAT", "0,14"}, {"MATH SCALE,PFAIL", "13,11"}};
    for (const char* reset : {"RESET", "PRESET NORM", "PRESET FAST", "PRESET DIG"}) {
        for (const auto& operation : operations) {
            SCOPED_TRACE(std::string(reset) + " after " + operation.math);
            send(operation.math);
            ASSERT_EQ(query("ERR?;MATH?"), std::string("0;") + operation.reported);
            send(reset);
            EXPECT_EQ(query("MATH?"), "0,0");
        }
    }
}

// The error register has no bit for what the instrument does not emulate.
// NRDGS does not report its count: a count it cannot take leaves the count
// as it was, and the line goes on.
TEST_F(Emulation3458, FailuresTheErrorTableLacksRecordNothing)
{
    for (const char* line : {"MEM FIFO", "MEM", "RMEM 1", "MMATH STAT", "TERM REAR", "CAL", "DIAGNOST", "SWEEP 0,5"}) {
        SCOPED_TRACE(line);
        send(line);
        EXPECT_EQ(query("ERR?"), "0");
        EXPECT_EQ(query("ERRSTR?"), "0,\"NO ERROR\"");
    }
    send("NRDGS 4,AUTO");
    for (const char* line : {"NRDGS 0", "NRDGS -1", "NRDGS 20000000,AUTO"}) {
        SCOPED_TRACE(line);
        send(std::string(line) + ";TARM HOLD");
        EXPECT_EQ(query("ERR?"), "0");
        EXPECT_EQ(query("TARM?"), "4");
        send("TARM AUTO");
    }
    EXPECT_EQ(query("NRDGS?"), "4,1");
}

// Answers end as readings do: CR LF, with END on the LF.
TEST_F(Emulation3458, AnswersEndInCarriageReturnAndLineFeed)
{
    for (const char* line : {"ID?", "ERRSTR?", "FUNC?", "STB?"}) {
        SCOPED_TRACE(line);
        send(line);
        const gpibio::BusRead answer = gpibio::readToEnd(*m_bus, READ_WAIT_MS);
        EXPECT_TRUE(answer.end);
        ASSERT_GE(answer.bytes.size(), 3u);
        EXPECT_EQ(answer.bytes.substr(answer.bytes.size() - 2), "\r\n");
        EXPECT_EQ(answer.bytes.find_first_of("\r\n"), answer.bytes.size() - 2);
    }
}

// SRQ raises the service request command bit (4), and with it enabled the
// request for service (64), as STB? in the same line shows. Each later change
// of the status byte takes 4 back, and 64 with it once no enabled bit is
// left: the answer to STB?, reading the error that raised the request. A
// change of the instrument's own (a reading's) may come between, so SRQ is
// sent again until STB? shows it alone.
TEST_F(Emulation3458, ServiceRequestBitsLastUntilTheNextChange)
{
    const struct {
        const char* enable;
        const char* answer;
    } rows[] = {{"RQS 4", "68"}, {"RQS 0", "4"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.enable);
        send("CSB");
        send(row.enable);
        EXPECT_TRUE(QTest::qWaitFor([&] { return query("SRQ;STB?") == row.answer; }, EVENT_DEADLINE_MS));
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_bus->serialPoll() == 0; }, EVENT_DEADLINE_MS));
    }

    send("CSB");
    send("RQS 32");
    send("FOO");
    // Polled only once the error is there: a poll still pending when the
    // request comes takes it back.
    constexpr int ERROR_REQUEST = 64 | 32;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (std::stoi(query("STB?")) & ERROR_REQUEST) == ERROR_REQUEST; },
                                EVENT_DEADLINE_MS));
    EXPECT_EQ(m_bus->serialPoll() & ERROR_REQUEST, ERROR_REQUEST);
    EXPECT_EQ(query("ERR?"), "8");
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_bus->serialPoll() == 0; }, EVENT_DEADLINE_MS));
    send("CSB");
    EXPECT_EQ(query("STB?"), "0");
}

// A value the model refuses is reported: the rest of the line is not run.
TEST_F(Emulation3458, ValuesTheModelRefusesEndTheLine)
{
    const struct {
        const char* setting;
        bool refused;
    } rows[] = {
        {"LEVEL 1000", true},
        {"LEVEL 0", false},
        {"NRDGS 2,AUTO", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.setting);
        send("TARM AUTO");
        send(std::string(row.setting) + ";TARM HOLD");
        EXPECT_EQ(query("TARM?"), row.refused ? "1" : "4");
    }
}

// After a reset and a return to the 3458A language, TARM? reports the
// automatic arm the model has again, not the single arm given before.
TEST_F(Emulation3458, TheArmReportedAfterAResetIsTheAutomaticOne)
{
    m_bus->setRen(true);
    send("TARM SGL");
    EXPECT_EQ(query("TARM?"), "3");
    send("L1");
    send("*RST");
    send("L3");
    // A query the model answers waits until the return to remote is done.
    EXPECT_FALSE(query("NPLC?").empty());
    EXPECT_EQ(query("TARM?"), "1");
}

TEST_F(Emulation3458, PresetsLeaveTheirMeasuringSetups)
{
    send("RESET;PRESET FAST");
    EXPECT_EQ(query("ERR?"), "0");
    EXPECT_EQ(query("FUNC?;ARANGE?;OFORMAT?;NPLC?"), "1,10;0;3;1.00000000E+00");

    send("PRESET DIG");
    EXPECT_EQ(query("ERR?"), "0");
    EXPECT_EQ(query("NRDGS?;OFORMAT?;RANGE?"), "256,6;2;10");
    EXPECT_EQ(query("SWEEP?"), "20.0000000E-06,256");

    // PRESET alone names no preset: it is refused and changes nothing.
    send("PRESET");
    EXPECT_EQ(query("ERRSTR?"), "106,\"OUT OF RANGE\"");
    EXPECT_EQ(query("NRDGS?;OFORMAT?;RANGE?"), "256,6;2;10");

    send("PRESET NORM");
    EXPECT_EQ(query("ERR?"), "0");
    EXPECT_EQ(query("FUNC?;ARANGE?;OFORMAT?;NPLC?"), "1,1.0E3;1;1;1.00000000E+00");
}

// MATH NULL and SMATH without a value take the present reading: while a
// trigger layer holds, none would come, so nothing waits for one. MATH
// leaves its operation as it was; SMATH reports that no reading came.
TEST_F(Emulation3458, MathOnThePresentReadingDoesNotWaitWhileHeld)
{
    send("RESET;PRESET NORM");
    for (const char* hold : {"TARM HOLD", "TRIG HOLD", "TARM SGL"}) {
        SCOPED_TRACE(hold);
        send(hold);
        send("MATH NULL");
        EXPECT_EQ(query("ID?"), "HP3458A");
        EXPECT_EQ(query("ERR?;MATH?"), "0;0,0");
        send("SMATH OFFSET");
        EXPECT_EQ(query("ERRSTR?"), "102,\"TRIGGER TOO FAST\"");
        send("TARM AUTO;TRIG AUTO");
    }
    send("MATH NULL");
    EXPECT_EQ(query("ERR?;MATH?"), "0;9,0");
}

// AUTO and -1 select a counter function with auto-ranging, as the command
// alone does, whatever function was in force.
TEST_F(Emulation3458, TheCounterFunctionsTakeAutoRanging)
{
    for (const char* function : {"FREQ", "PER"}) {
        send(std::string("RESET;") + function);
        const std::string alone = query("FUNC?");
        for (const char* range : {" AUTO", ",AUTO", " -1", " AUTO,0.001"}) {
            const std::string line = function + std::string(range);
            SCOPED_TRACE(line);
            send("DCV 10");
            send(line);
            EXPECT_EQ(query("ERR?"), "0");
            EXPECT_EQ(query("FUNC?"), alone);
        }
    }
}

// RMATH answers each register's text, by word and by number: the limits, the
// math constants, the dB reference and the extremes as the 4470A answers
// them. A line that already holds RMATH? is refused and answers nothing.
TEST_F(Emulation3458, MathRegistersAnswerTheirTexts)
{
    // The percent reference 8 is the divisor 8 and the subtracted 800.
    send("RESET;PRESET NORM;SMATH PERC,8");
    ASSERT_EQ(query("ERR?"), "0");
    const struct {
        const char* name;
        const char* text;
    } registers[] = {
        {"DEGREE", "\" \""},
        {"LOWER", "-1.99999999E+15"},
        // No statistics yet: the 4470A's no-reading value.
        {"MAX", "+2.0000000E+37"},
        {"MEAN", "+0.000000E+0"},
        {"MIN", "+2.0000000E+37"},
        {"NSAMP", "+0.000000E+0"},
        {"OFFSET", "+8.00000000E+2"},
        {"PERC", "+1.000E+2"},
        {"REF", "+8.00000000E+0"},
        {"RES", "+1.00000000E+0"},
        {"SCALE", "+8.00000000E+2"},
        {"SDEV", "+0.000000E+0"},
        {"UPPER", "+1.99999999E+15"},
        {"HIRES", "\" \""},
        {"PFAILNUM", "\" \""},
    };
    int number = 0;
    for (const auto& reg : registers) {
        ++number;
        SCOPED_TRACE(reg.name);
        EXPECT_EQ(query(std::string("RMATH ") + reg.name), reg.text);
        EXPECT_EQ(query("RMATH " + std::to_string(number)), reg.text) << number;
    }
    for (const char* line : {"RMATH 0", "RMATH 16"})
        EXPECT_EQ(query(line), "") << line;
    send("QFORMAT ALPHA");
    EXPECT_EQ(query("RMATH RES"), "RMATH +1.00000000E+0");
    EXPECT_EQ(query("RMATH"), "RMATH \" \"");
    send("QFORMAT NORM");
    send("RMATH? MEAN");
    EXPECT_EQ(query("ERR?"), "8");
}

// FUNC? names the function the presets and the reset leave in force.
TEST_F(Emulation3458, TheFunctionReportedIsTheOneInForce)
{
    const struct {
        const char* before;
        const char* line;
        const char* answer;
    } rows[] = {
        {"ACV", "PRESET 1", "1,1.0E3"},
        {"OHMF 10E3", "PRESET FAST", "1,10"},
        {"ACI", "RESET", "1,10"},
        {"DSDC 10", "NDIG 5", "12,10"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.before);
        send(row.before);
        send(row.line);
        EXPECT_EQ(query("FUNC?"), row.answer);
    }
}

// OFORMAT? answers the format readings are sent in: a reset sends them as
// ASCII, whatever format was chosen before it.
TEST_F(Emulation3458, TheOutputFormatReportedIsTheOneInUse)
{
    for (const char* before : {"PRESET DIG", "OFORMAT DREAL", "PRESET FAST"}) {
        SCOPED_TRACE(before);
        send(before);
        ASSERT_NE(query("OFORMAT?"), "1");
        send("RESET");
        EXPECT_EQ(query("OFORMAT?;MFORMAT?;ISCALE?"), "1;1;1.00000000E+00");
        send("QFORMAT ALPHA");
        EXPECT_EQ(query("OFORMAT?"), "OFORMAT ASCII");
        send("QFORMAT NORM");
    }
}

// Each preset routes the input to the front terminals, which a reset keeps.
TEST_F(Emulation3458, PresetsSelectTheFrontTerminals)
{
    for (const char* preset : {"PRESET NORM", "PRESET FAST", "PRESET DIG"}) {
        SCOPED_TRACE(preset);
        send("RATIO ON");
        ASSERT_EQ(query("RATIO?"), "1");
        send(preset);
        EXPECT_EQ(query("RATIO?;TERM?"), "0;1");
    }
}

// The controller here is the bus's system controller: it holds remote enable
// asserted, so the instrument made to talk without a query sends a reading.
// The simulated inguard streams one known value.
class Emulation3458Readings : public Emulation3458
{
protected:
    void SetUp() override
    {
        simulatorOptions += QStringList{QStringLiteral("--value"), QStringLiteral("1.25")};
        Emulation3458::SetUp();
        m_bus->setRen(true);
    }

    gpibio::BusRead plainRead() { return gpibio::readToEnd(*m_bus, READ_WAIT_MS); }

    // ISCALE?: a real format's scale (the full scale over the format's
    // largest value) is subnormal on ranges below 2.2, which stod refuses.
    double scaleAnswered()
    {
        const std::string text = query("ISCALE?");
        char* end = nullptr;
        const double scale = std::strtod(text.c_str(), &end);
        EXPECT_TRUE(!text.empty() && *end == '\0') << text;
        return scale;
    }

    // A trigger's `count` readings taken after `before`; then `change` in
    // the binary format and ISCALE? asked before the change's first reading:
    // the items of the next trigger over it are the readings the ASCII
    // format sends for the trigger after it.
    void expectTheItemsOverTheScaleAskedFirst(const BinaryFormat& format, const std::string& before,
                                              const std::string& change, std::size_t count = 1)
    {
        send("OFORMAT ASCII;" + before + ";TRIG SGL");
        textReadings(count);
        send(std::string("OFORMAT ") + format.name + ";" + change);
        const double scale = scaleAnswered();
        send("TRIG SGL");
        // The items may come in one read or in several.
        std::string items;
        for (gpibio::BusRead read = plainRead(); !read.bytes.empty(); read = plainRead()) {
            items += read.bytes;
            if (items.size() >= count * format.size)
                break;
        }
        ASSERT_EQ(items.size(), count * format.size);
        send("OFORMAT ASCII;TRIG SGL");
        const std::vector<double> readings = textReadings(count);
        ASSERT_EQ(readings.size(), count);
        for (std::size_t at = 0; at < count; ++at) {
            const double item = itemValue(items.substr(at * format.size, format.size), format);
            EXPECT_NEAR(item * scale, readings[at], std::max(scale, 1e-6 * std::fabs(readings[at])));
        }
    }

    // The next `count` readings in ASCII, each in a read of its own.
    std::vector<double> textReadings(std::size_t count)
    {
        std::vector<double> readings;
        for (std::size_t reading = 0; reading < count; ++reading) {
            const std::string text = plainRead().bytes;
            if (text.empty())
                break;
            readings.push_back(std::stod(text));
        }
        return readings;
    }
};

// A query sent while readings stream is answered, not met with a reading.
TEST_F(Emulation3458Readings, AQueryIsAnsweredWhileReadingsArrive)
{
    send("RESET;PRESET NORM");
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(query("TARM?"), "1");
    }
}

// A single trigger takes a reading that a read without a query gets: ASCII
// text ending in CR LF, or one 8-byte real item, each with END.
TEST_F(Emulation3458Readings, ASingleTriggerGivesAReadingToAPlainRead)
{
    send("RESET;PRESET NORM;END ALWAYS");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        send("TRIG SGL");
        const gpibio::BusRead text = plainRead();
        EXPECT_TRUE(text.end);
        EXPECT_EQ(text.bytes, "1.250000000E+00\r\n");
    }

    send("OFORMAT DREAL");
    send("TRIG SGL");
    const gpibio::BusRead item = plainRead();
    EXPECT_TRUE(item.end);
    ASSERT_EQ(item.bytes.size(), 8u);
    // Most significant byte first; the item is the reading over the scale.
    std::uint64_t bits = 0;
    for (const char byte : item.bytes)
        bits = bits << 8 | static_cast<unsigned char>(byte);
    double scaled = 0;
    std::memcpy(&scaled, &bits, sizeof scaled);
    const double scale = scaleAnswered();
    EXPECT_NEAR(scaled * scale, 1.25, 1e-6);
}

// TARM SGL with a count arms that many times: NRDGS readings for each arm,
// then the arm holds again.
TEST_F(Emulation3458Readings, ASingleArmWithACountTakesThatManyArmCycles)
{
    send("RESET;PRESET NORM;END ALWAYS;TARM HOLD;NRDGS 2");
    send("TARM SGL,2");
    for (int reading = 0; reading < 4; ++reading) {
        SCOPED_TRACE(reading);
        const gpibio::BusRead text = plainRead();
        EXPECT_TRUE(text.end);
        EXPECT_EQ(text.bytes, "1.250000000E+00\r\n");
    }
    EXPECT_EQ(gpibio::readToEnd(*m_bus, 2000).bytes, "");
    EXPECT_EQ(query("TARM?;ERR?"), "3;0");
}

// A bus trigger takes a reading as TRIG SGL does, and is no error.
TEST_F(Emulation3458Readings, ABusTriggerTakesAReadingWithoutAnError)
{
    send("RESET;PRESET NORM;END ALWAYS;TRIG HOLD");
    m_bus->trigger();
    const gpibio::BusRead text = plainRead();
    EXPECT_TRUE(text.end);
    EXPECT_EQ(text.bytes, "1.250000000E+00\r\n");
    EXPECT_EQ(query("ERR?"), "0");
}

// A device clear empties the output: the readings an arm took that no read
// has taken yet go with it, the one the instrument holds ready for the next
// read among them, in ASCII and in binary. The next arm's readings come as
// before.
TEST_F(Emulation3458Readings, ADeviceClearTakesTheReadingsNotYetRead)
{
    const struct {
        const char* format;
        std::size_t itemSize;
    } formats[] = {{"ASCII", std::string("1.250000000E+00\r\n").size()}, {"DINT", 4}};
    // One item, also of a format that sends END only with the last reading.
    auto readItem = [this](std::size_t size) {
        std::string item;
        for (gpibio::BusRead part; item.size() < size; item += part.bytes) {
            part = m_bus->read(unsigned(size - item.size()), READ_WAIT_MS);
            if (part.timedOut)
                break;
        }
        return item;
    };
    send("RESET;PRESET NORM;END ALWAYS;TARM HOLD;NRDGS 4");
    for (const auto& format : formats) {
        SCOPED_TRACE(format.format);
        send(std::string("OFORMAT ") + format.format);
        for (int arm = 0; arm < 2; ++arm) {
            SCOPED_TRACE(arm);
            send("TARM SGL");
            ASSERT_TRUE(QTest::qWaitFor([&] { return query("MCOUNT?") == "4"; }, EVENT_DEADLINE_MS));
            ASSERT_EQ(readItem(format.itemSize).size(), format.itemSize);
            m_bus->clear();
            EXPECT_EQ(gpibio::readToEnd(*m_bus, 2000).bytes, "");
            EXPECT_EQ(query("ERR?"), "0");
        }
    }
}

// Readings four a second: a clear comes while an arm's set is still being
// taken.
class Emulation3458SlowReadings : public Emulation3458Readings
{
protected:
    void SetUp() override
    {
        simulatorOptions = QStringList{QStringLiteral("--rate"), QStringLiteral("4")};
        Emulation3458Readings::SetUp();
    }

    // Whether any reading is taken within the time the rest of a set of four
    // would take.
    bool takesAReading()
    {
        return QTest::qWaitFor([this] { return query("MCOUNT?") != "0"; }, 2000);
    }
};

// A device clear ends an arm's set still being taken: none of its readings
// reaches a read after the clear, whether it came from a single arm or a
// single trigger. Where the instrument arms and triggers by itself, readings
// go on after the clear.
TEST_F(Emulation3458SlowReadings, ADeviceClearEndsTheSetBeingTaken)
{
    const struct {
        const char* setup;
        const char* start;
    } sets[] = {{"TARM HOLD;TRIG AUTO;NRDGS 4", "TARM SGL"}, {"TARM AUTO;TRIG HOLD;NRDGS 4", "TRIG SGL"}};
    for (const auto& set : sets) {
        SCOPED_TRACE(set.start);
        send(std::string("RESET;PRESET NORM;END ALWAYS;") + set.setup);
        ASSERT_EQ(query("ERR?"), "0");
        send(set.start);
        ASSERT_EQ(plainRead().bytes, "1.250000000E+00\r\n");
        m_bus->clear();
        EXPECT_FALSE(takesAReading());
        EXPECT_EQ(gpibio::readToEnd(*m_bus, 500).bytes, "");
        EXPECT_EQ(query("ERR?"), "0");
    }
    for (const char* trigger : {"TRIG AUTO", "TRIG SYN"}) {
        SCOPED_TRACE(trigger);
        send(std::string("RESET;PRESET NORM;END ALWAYS;TARM AUTO;") + trigger);
        ASSERT_EQ(plainRead().bytes, "1.250000000E+00\r\n");
        m_bus->clear();
        EXPECT_EQ(plainRead().bytes, "1.250000000E+00\r\n");
    }
}

// MATH NULL takes the present reading as its offset. MATH OFF ends every
// operation, and another first operation ends the one before it: the readings
// after either carry the input again, not the offset taken off it.
TEST_F(Emulation3458Readings, TheNullEndsWithMathOffAndWithAnotherOperation)
{
    for (const auto& [line, math] : {std::pair{"MATH OFF", "0,0"}, std::pair{"MATH STAT", "14,0"}}) {
        SCOPED_TRACE(line);
        send("RESET;PRESET NORM;END ALWAYS;DCV;MATH NULL");
        ASSERT_EQ(query("ERR?;MATH?"), "0;9,0");
        EXPECT_NEAR(std::stod(plainRead().bytes), 0.0, 1e-6);
        send(line);
        ASSERT_EQ(query("ERR?;MATH?"), std::string("0;") + math);
        for (int reading = 0; reading < 2; ++reading) {
            SCOPED_TRACE(reading);
            EXPECT_EQ(plainRead().bytes, "1.250000000E+00\r\n");
        }
    }
}

// MATH STAT gathers statistics on the readings taken under it, also after a
// preset that stopped them: RMATH NSAMP counts them.
TEST_F(Emulation3458Readings, StatisticsCountTheReadingsUnderMathStat)
{
    for (const char* reset : {"RESET", "PRESET NORM", "PRESET FAST"}) {
        SCOPED_TRACE(reset);
        send(std::string(reset) + ";OFORMAT ASCII;END ALWAYS;TRIG HOLD;MATH STAT");
        ASSERT_EQ(query("ERR?;MATH?"), "0;14,0");
        for (int reading = 0; reading < 3; ++reading) {
            send("TRIG SGL");
            ASSERT_EQ(plainRead().bytes, "1.250000000E+00\r\n");
        }
        EXPECT_EQ(query("RMATH NSAMP"), "+3.000000E+0");
    }
}

// The simulated inguard reads as fast as the link takes the readings: an arm
// of several readings has taken them all by the time the first is read.
class Emulation3458FastReadings : public Emulation3458Readings
{
protected:
    void SetUp() override
    {
        simulatorOptions = QStringList{QStringLiteral("--value"), QStringLiteral("1.25"), QStringLiteral("--rate"),
                                       QStringLiteral("1000000")};
        Emulation3458::SetUp();
        m_bus->setRen(true);
    }
};

// Readings taken under the null that no read has taken yet go with it: after
// MATH OFF or another operation the reads bring the input again, not a
// backlog of readings with the offset taken off. The change reaches the
// readings an instant after its answer: a read or two may come before.
TEST_F(Emulation3458FastReadings, ReadingsHeldFromUnderTheNullGoWithIt)
{
    constexpr int READS_BEFORE_THE_CHANGE_LANDS = 3;
    for (const char* line : {"MATH OFF", "MATH STAT"}) {
        SCOPED_TRACE(line);
        send("RESET;PRESET NORM;END ALWAYS;DCV;MATH NULL");
        ASSERT_EQ(query("ERR?;MATH?"), "0;9,0");
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::stod(plainRead().bytes) == 0.0; }, EVENT_DEADLINE_MS));
        send(line);
        std::vector<std::string> reads;
        for (int reading = 0; reading < READS_BEFORE_THE_CHANGE_LANDS + 2; ++reading)
            reads.push_back(plainRead().bytes);
        const auto input = std::find(reads.begin(), reads.end(), "1.250000000E+00\r\n");
        EXPECT_LE(input - reads.begin(), READS_BEFORE_THE_CHANGE_LANDS) << ::testing::PrintToString(reads);
        EXPECT_TRUE(std::all_of(input, reads.end(), [](std::string const& read) { return read == "1.250000000E+00\r\n"; }))
            << ::testing::PrintToString(reads);
    }
}

// A driver reads ISCALE? once after OFORMAT: the scale it reports is the one
// the items that follow are sent with.
TEST_F(Emulation3458Readings, TheScaleReportedAfterAFormatChangeIsTheOneItemsAreSentWith)
{
    send("RESET;PRESET NORM;END ALWAYS;TRIG HOLD");
    for (const BinaryFormat& format : BINARY_FORMATS) {
        SCOPED_TRACE(format.name);
        send(std::string("OFORMAT ") + format.name);
        const double scale = scaleAnswered();
        send("TRIG SGL");
        const gpibio::BusRead item = plainRead();
        ASSERT_EQ(item.bytes.size(), format.size);
        EXPECT_NEAR(itemValue(item.bytes, format) * scale, 1.25, 1e-3);
    }
}

// A math result goes out in every binary format over a scale that holds it:
// the item times ISCALE? is the reading the ASCII format sends. The first
// reading after math goes on or off goes over the scale of its own
// configuration, and the scale then reported holds for the next reading.
TEST_F(Emulation3458Readings, MathResultsGoOutOverTheScaleOfTheirOwnRange)
{
    // 1.25 V is -87.5 percent of 10 V.
    send("RESET;PRESET NORM;END ALWAYS;TRIG HOLD;DCV 10;SMATH PERC,10;MATH PERC");
    send("TRIG SGL");
    ASSERT_EQ(plainRead().bytes, "-8.750000000E+01\r\n");
    for (const BinaryFormat& format : BINARY_FORMATS) {
        SCOPED_TRACE(format.name);
        for (const auto& [math, reading] : {std::pair{"MATH PERC", -87.5}, std::pair{"MATH OFF", 1.25}}) {
            SCOPED_TRACE(math);
            send(std::string("OFORMAT ") + format.name + ";" + math);
            double scale = 0;
            for (const char* which : {"first", "next"}) {
                SCOPED_TRACE(which);
                send("TRIG SGL");
                const gpibio::BusRead item = plainRead();
                ASSERT_EQ(item.bytes.size(), format.size);
                if (scale == 0)
                    scale = scaleAnswered();
                EXPECT_NEAR(itemValue(item.bytes, format) * scale, reading, std::max(scale, 1e-6 * std::fabs(reading)));
                EXPECT_EQ(scaleAnswered(), scale);
            }
        }
    }
}

// A driver asks ISCALE? once it has chosen the function, then multiplies the
// items of the next readings by it: the scale answers for the function in
// force from the moment it is chosen, not for the one read before it.
TEST_F(Emulation3458Readings, TheScaleAskedBeforeTheFirstReadingOfAFunctionIsThatOfItsItems)
{
    const char* const functions[] = {"DCV 10", "OHM", "FREQ", "PER"};
    send("RESET;PRESET NORM;END ALWAYS;TRIG HOLD");
    for (const BinaryFormat& format : BINARY_FORMATS) {
        if (format.isReal)
            continue;
        for (const char* before : functions) {
            for (const char* after : functions) {
                SCOPED_TRACE(std::string(format.name) + ", " + before + " then " + after);
                expectTheItemsOverTheScaleAskedFirst(format, before, after);
            }
        }
    }
    EXPECT_EQ(query("ERR?"), "0");
}

// Statistics leave the readings as they are and send them over the math
// range that holds the function's full scale: ISCALE? asked once MATH STAT is
// on, before its first reading, is the scale of its items.
TEST_F(Emulation3458Readings, TheScaleAskedBeforeTheFirstReadingUnderStatisticsIsThatOfItsItems)
{
    send("RESET;PRESET NORM;END ALWAYS;TRIG HOLD");
    for (const BinaryFormat& format : BINARY_FORMATS) {
        if (format.isReal)
            continue;
        for (const char* function : {"DCV 10", "OHM", "FREQ"}) {
            SCOPED_TRACE(std::string(format.name) + ", " + function);
            expectTheItemsOverTheScaleAskedFirst(format, std::string("MATH OFF;") + function, "MATH STAT");
        }
    }
    EXPECT_EQ(query("ERR?"), "0");
}

// One value applied to the inputs.
class Emulation3458MathItems : public Emulation3458Readings, public testing::WithParamInterface<const char*>
{
protected:
    void SetUp() override
    {
        simulatorOptions = QStringList{QStringLiteral("--value"), QString::fromLatin1(GetParam())};
        Emulation3458::SetUp();
        m_bus->setRen(true);
    }
};

// Every math result of a configuration goes over one range known from it:
// the one that holds the function's full scale through the math (for
// decibels the range of those of one step of the resolution too). ISCALE?
// asked once the math is on, before its first result, decodes every item of
// a trigger's three readings.
TEST_P(Emulation3458MathItems, GoOverTheScaleAskedBeforeTheFirstResult)
{
    const char* const maths[] = {
        "SMATH SCALE,2;MATH SCALE", "SMATH OFFSET,3;SMATH SCALE,1E-3;MATH SCALE", "SMATH PERC,10;MATH PERC",
        "MATH DB", "MATH DBM", "MATH STAT",
    };
    send("RESET;PRESET NORM;END ALWAYS;TRIG HOLD");
    for (const BinaryFormat& format : BINARY_FORMATS) {
        if (format.isReal)
            continue;
        for (const char* math : maths) {
            SCOPED_TRACE(std::string(format.name) + ", " + math);
            expectTheItemsOverTheScaleAskedFirst(format, "MATH OFF;DCV 10;NRDGS 3", math, 3);
        }
    }
    EXPECT_EQ(query("ERR?"), "0");
}

INSTANTIATE_TEST_SUITE_P(AppliedValues, Emulation3458MathItems, testing::Values("5.5", "-0.15"));

// Settings sent right behind a reset, on its line, go to the function the
// reset leaves in force, DC volts, whatever function was chosen before: they
// read back as sent, and FUNC? names DC volts.
TEST_F(Emulation3458Readings, SettingsRightAfterAResetGoToTheFunctionItLeaves)
{
    const char* const functions[] = {"DCV", "ACV", "ACDCV", "OHM", "OHMF", "DCI", "ACI", "FREQ", "PER", "DSDC"};
    for (int round = 0; round < 2; ++round) {
        for (const char* function : functions) {
            for (const char* reset : {"RESET", "PRESET NORM", "PRESET FAST"}) {
                SCOPED_TRACE(std::string(function) + ", then " + reset + ", round " + std::to_string(round));
                send(std::string(function) + ";" + reset + ";NDIG 5;NPLC 10");
                EXPECT_EQ(query("NDIG?;NPLC?"), "5;10.0000000E+00");
                EXPECT_EQ(query("FUNC?").substr(0, 2), "1,");
                EXPECT_EQ(query("NDIG?;NPLC?;ERR?"), "5;10.0000000E+00;0");
            }
        }
    }
}

// Command sequences as instrument drivers send them: each line goes to the
// instrument, its answer or triggered reading is read, and the error
// register is clear afterwards unless the line is marked to fail.
//   "? line"  a query: its answer is read
//   "! line"  is refused by the instrument
TEST_F(Emulation3458, DriverSequencesRunWithoutErrors)
{
    QDirIterator files(QStringLiteral(EM3458_REPLAY_DIR), {QStringLiteral("*.txt")}, QDir::Files);
    int replayed = 0;
    while (files.hasNext()) {
        const QString path = files.next();
        std::ifstream file(path.toStdString());
        std::string entry;
        while (std::getline(file, entry)) {
            if (entry.empty() || entry[0] == '#')
                continue;
            SCOPED_TRACE(path.toStdString() + ": " + entry);
            // A one-letter header with its parameter ("R AUTO") is a command, not a mark.
            const bool marked = entry.size() > 2 && (entry[0] == '?' || entry[0] == '!') && entry[1] == ' ';
            const char mark = marked ? entry[0] : ' ';
            const std::string line = mark == ' ' ? entry : entry.substr(2);
            send(line);
            if (mark == '?') {
                EXPECT_FALSE(read().empty());
            }
            // In the ALPHA format the answer carries its header.
            std::string error = query("ERR?");
            if (error.rfind("ERR ", 0) == 0)
                error.erase(0, 4);
            const std::string text = error == "0" ? std::string() : query("ERRSTR?");
            if (mark == '!') {
                EXPECT_NE(error, "0");
            } else {
                EXPECT_EQ(error, "0") << text;
            }
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 20);
}

} // namespace
