#include "LinkRelay.h"
#include "RemoteControlFixture.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <regex>
#include <sstream>
#include <vector>

namespace {

using namespace Testing;

// One reading in NR3, the whole answer.
const std::regex ONE_READING("[+-][0-9]\\.[0-9]+E[+-][0-9]+\n");
const char* const NOT_A_NUMBER = "+9.91E+37\n";
const char* const NO_ERROR = "+0,\"No error\"\n";

// The program under remote control of a socket client.
class MeasurementCommands : public NativeCommandSet
{
protected:
    void SetUp() override
    {
        NativeCommandSet::SetUp();
        if (HasFatalFailure())
            return;
        m_client.send("SYST:REM\n");
    }

    void expectError(const std::string& line, const std::string& error)
    {
        m_client.send(line);
        EXPECT_EQ(query("SYST:ERR?\n"), error) << line;
        EXPECT_EQ(query("SYST:ERR?\n"), NO_ERROR) << line;
    }

    // The packed formats and the bytes of their items.
    struct PackedFormat
    {
        const char* name;
        std::size_t itemSize;
    };
    static constexpr PackedFormat PACKED_FORMATS[] = {{"PACK,2", 2}, {"PACK,4", 4}};

    // The `count` items of the block READ? answers in a packed format, most
    // significant byte first, sign-extended from the item's width.
    std::vector<double> readPackedItems(std::size_t count, PackedFormat const& format)
    {
        // A definite-length block: #, the count of length digits, the
        // length, the items and the line end.
        m_client.send("READ?\n");
        const std::string block = m_client.readUntil([](const std::string& got) {
            const std::size_t digits = got.size() >= 2 ? std::size_t(got[1] - '0') : 0;
            return digits > 0 && digits < 10 && got.size() >= 2 + digits
                   && got.size() > 2 + digits + std::stoul(got.substr(2, digits));
        });
        std::vector<double> items;
        EXPECT_GE(block.size(), 3u) << block;
        if (block.size() < 3 || block[0] != '#') {
            ADD_FAILURE() << "no block: " << block;
            return items;
        }
        const std::size_t digits = std::size_t(block[1] - '0');
        const std::size_t length = std::stoul(block.substr(2, digits));
        EXPECT_EQ(length, count * format.itemSize);
        EXPECT_EQ(block.size(), 2 + digits + length + 1);
        for (std::size_t at = 2 + digits; at + format.itemSize <= 2 + digits + length; at += format.itemSize) {
            std::uint64_t bits = 0;
            for (std::size_t byte = 0; byte < format.itemSize; ++byte)
                bits = bits << 8 | static_cast<unsigned char>(block[at + byte]);
            const unsigned shift = unsigned(64 - 8 * format.itemSize);
            items.push_back(double(std::int64_t(bits << shift) >> shift));
        }
        return items;
    }

    // Every item over the scale is the reading of the text list in its place:
    // the text is rounded to its last digit, the item to its step.
    static void expectItemsAsText(std::vector<double> const& items, double scale, std::string const& list)
    {
        std::istringstream text(list);
        for (double const item : items) {
            std::string reading;
            ASSERT_TRUE(std::getline(text, reading, ','));
            const std::size_t point = reading.find('.');
            const std::size_t exponent = reading.find('E');
            ASSERT_TRUE(point != std::string::npos && exponent != std::string::npos && point < exponent) << reading;
            const double lastDigit = std::pow(10.0, std::stoi(reading.substr(exponent + 1)) - int(exponent - point - 1));
            EXPECT_NEAR(item * scale, std::stod(reading), std::max(scale, lastDigit / 2))
                << "item " << item << " scale " << scale;
        }
    }

    // A read of `count` readings after `before`; then `change` in the packed
    // format and the scale asked before the change's first reading: the
    // items of the next read over it are the readings of the text read after
    // it.
    void expectItemsOverTheScaleAskedFirst(PackedFormat const& format, std::string const& before,
                                           std::string const& change, std::size_t count = 1)
    {
        m_client.send("FORM ASC;:" + before + "\n");
        query("READ?\n");
        m_client.send(std::string("FORM ") + format.name + ";:" + change + "\n");
        const double scale = std::stod(query("FORM:SCAL?\n"));
        const std::vector<double> items = readPackedItems(count, format);
        m_client.send("FORM ASC\n");
        expectItemsAsText(items, scale, query("READ?\n"));
    }

    // The `count` readings READ? answers as text, then in each packed format:
    // every item over the scale the format query reports is the reading the
    // text carries.
    void expectPackedItemsAsText(std::size_t count)
    {
        for (PackedFormat const& format : PACKED_FORMATS) {
            SCOPED_TRACE(format.name);
            m_client.send("FORM ASC\n");
            const std::string text = query("READ?\n");
            m_client.send(std::string("FORM ") + format.name + "\n");
            const std::vector<double> items = readPackedItems(count, format);
            expectItemsAsText(items, std::stod(query("FORM:SCAL?\n")), text);
        }
        m_client.send("FORM ASC\n");
        EXPECT_EQ(query("SYST:ERR?\n"), NO_ERROR);
    }
};

TEST_F(MeasurementCommands, ConfigureSetsRangeAndResolutionThatTheQueryReports)
{
    const std::string tenVolts = "\"VOLT +1.0E+1,+1.0E-7\"\n";
    EXPECT_EQ(query("CONF:VOLT 10,1E-7;:CONF?\n"), tenVolts);
    // A negative DC range is taken by its magnitude.
    EXPECT_EQ(query("CONF:VOLT 100,1E-5;:CONF?\n"), "\"VOLT +1.0E+2,+1.0E-5\"\n");
    EXPECT_EQ(query("CONF:VOLT -10,1E-7;:CONF?\n"), tenVolts);
    EXPECT_EQ(query("SYST:ERR?\n"), NO_ERROR);

    // An AC range has no sign: refused, nothing changes.
    expectError("CONF:VOLT:AC -10\n", "-224,\"Illegal parameter value\"\n");
    EXPECT_EQ(query("CONF?\n"), tenVolts);
}

// Each CONFigure form, and what CONFigure? reports after it.
TEST_F(MeasurementCommands, ConfigureFormsAndTheirReports)
{
    struct Case {
        const char* configure;
        const char* report;
    };
    const Case cases[] = {
        {"CONF:FREQ DEF,0.1", "\"FREQ +1.0E-1\"\n"},
        {"CONF:PER DEF,MAX", "\"PER +1.0E+0\"\n"},
        {"CONF:TEMP:TC K", "\"TEMP:TC K,+1.0E-1\"\n"},
        {"CONF:TEMP:FRTD DEF,DEF,0.01", "\"TEMP:FRTD +1.0E-2\"\n"},
        {"CONF:TEMP:RTD", "\"TEMP:RTD +1.0E-1\"\n"},
        {"CONF:RES 1000", "\"RES +1.0E+3,+1.0E-4\"\n"},
        // The finest step of the range being set.
        {"CONF:CURR:AC 1,MIN", "\"CURR:AC +1.0E+0,+1.0E-7\"\n"},
        {"CONF:POW", "\"POW\"\n"},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(query(std::string(c.configure) + ";:CONF?\n"), c.report) << c.configure;
        EXPECT_EQ(query("SYST:ERR?\n"), NO_ERROR) << c.configure;
    }
    expectError("CONF:VOLT 10,-1\n", "-224,\"Illegal parameter value\"\n");
    EXPECT_EQ(query("CONF?\n"), "\"POW\"\n");
}

TEST_F(MeasurementCommands, InitiateFetchAbortAndTheSourceSelector)
{
    const std::string reading = query("INIT;FETC?\n");
    EXPECT_TRUE(std::regex_match(reading, ONE_READING)) << reading;
    // Without a new initiation the same readings are sent again.
    EXPECT_EQ(query("FETC?\n"), reading);
    EXPECT_EQ(query("FETC? 6\n"), NOT_A_NUMBER);
    EXPECT_EQ(query("SYST:ERR?\n"), "-222,\"Data out of range;Parameter suffix out of range\"\n");
    m_client.send("ABOR\n");
    EXPECT_EQ(query("SYST:ERR?\n"), NO_ERROR);

    // A refused range answers the undefined value and queues its error.
    EXPECT_EQ(query("MEAS:VOLT:AC? -1\n"), NOT_A_NUMBER);
    EXPECT_EQ(query("SYST:ERR?\n"), "-224,\"Illegal parameter value\"\n");
}

TEST_F(MeasurementCommands, ReadTakesOneReadingOfTheInguard)
{
    const std::string reading = query("READ?\n");
    EXPECT_TRUE(std::regex_match(reading, ONE_READING)) << reading;
    EXPECT_EQ(query("SYST:ERR?\n"), NO_ERROR);

    // The source selector runs from 1 to 5; the query still answers.
    EXPECT_EQ(query("READ? 6\n"), NOT_A_NUMBER);
    EXPECT_EQ(query("SYST:ERR?\n"), "-222,\"Data out of range;Parameter suffix out of range\"\n");
}

// Switching math on or off sends the inguard its settings again; a reading
// asked for right after still comes, with the math in force.
TEST_F(MeasurementCommands, ReadRightAfterMathIsSwitchedAnswers)
{
    m_client.send("CALC:MATH:CFAC 500\n");
    for (int round = 0; round < 8; ++round) {
        EXPECT_EQ(query("CALC:MATH:CFAC:STAT 1;:READ?\n"), "+2.500000E+1\n") << round;
        EXPECT_EQ(query("CALC:MATH:CFAC:STAT 0;:READ?\n"), "+5.250000E+2\n") << round;
    }
    EXPECT_EQ(query("SYST:ERR?\n"), NO_ERROR);
}

// With the RF power sensor's fake plugged in as scripts/run plugs it.
class MeasurementCommandsWithSensor : public MeasurementCommands
{
protected:
    void SetUp() override
    {
        qputenv("KESTRUNE_RF_SENSOR", "plugged");
        MeasurementCommands::SetUp();
    }

    void TearDown() override
    {
        MeasurementCommands::TearDown();
        qunsetenv("KESTRUNE_RF_SENSOR");
    }
};

// "LREading" makes the reading the instrument took last the factor or the
// power reference, whoever asked for it: the one READ? has just answered,
// which the screen shows only at its next refresh, or never with the display
// off. The configuration change before READ? leaves the screen no reading to
// fall back on.
TEST_F(MeasurementCommandsWithSensor, LastReadingFactorsTakeTheReadingReadJustAnswered)
{
    const struct
    {
        const char* configure;
        std::string parameter;
    } rows[] = {
        {"CONF:VOLT:DC 1", "CALC:MATH:CFAC"},
        {"CONF:VOLT:DC 10", "CALC:MATH:CFAC"},
        {"CONF:VOLT:DC 1", "CALC:MATH:ZFAC"},
        {"CONF:VOLT:DC 10", "CALC:MATH:ZFAC"},
        {"CONF:POW", "POW:REL:REF"},
    };
    for (const char* display : {"ON", "OFF"}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string("display ") + display + ", " + row.configure + ", " + row.parameter);
            // A value no reading has, so that one left in place shows.
            m_client.send(row.parameter + " -10\n");
            m_client.send(std::string("DISP ") + display + ";:" + row.configure + "\n");
            const std::string reading = query("READ?\n");
            ASSERT_TRUE(std::regex_match(reading, ONE_READING)) << reading;
            EXPECT_EQ(query(row.parameter + " LRE;:SYST:ERR?\n"), NO_ERROR);
            EXPECT_EQ(std::stod(query(row.parameter + "?\n")), std::stod(reading));
        }
    }
}

// Volts left behind by a function change, a reading on its way or the range
// confirmed for the volts' last settings, must not lend their range to the
// temperature that follows: its readings keep the temperature's resolution.
TEST_F(MeasurementCommands, AFunctionChangeKeepsTheRangeOfTheNewFunction)
{
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(query("CONF:VOLT 1000;:READ?\n"), "+5.250000E+2\n") << round;
        m_client.send("CONF:TEMP:TC\n");
        EXPECT_EQ(query("READ?\n"), "+2.50E+1\n") << round;
        m_client.send("CONF:VOLT 1000\n");
        m_client.send("CONF:TEMP:TC\n");
        EXPECT_EQ(query("READ?\n"), "+2.50E+1\n") << round;
    }
    EXPECT_EQ(query("SYST:ERR?\n"), NO_ERROR);
}

TEST_F(MeasurementCommands, MeasureAnswersAgainOnTheFunctionItSetUp)
{
    for (const char* line : {"MEAS:TEMP:TC?\n", "MEAS:TEMP:RTD?\n", "MEAS:VOLT?\n"}) {
        for (int round = 0; round < 3; ++round) {
            const std::string reading = query(line);
            EXPECT_TRUE(std::regex_match(reading, ONE_READING)) << line << round << ": " << reading;
        }
    }
    EXPECT_EQ(query("SYST:ERR?\n"), NO_ERROR);
}

TEST_F(MeasurementCommands, MeasureWithDefaultRangeAndResolutionAnswersOneReading)
{
    // As generic SCPI meter drivers send it.
    const std::string reading = query("MEAS:VOLT:DC? DEF,DEF\n");
    EXPECT_TRUE(std::regex_match(reading, ONE_READING)) << reading;
    EXPECT_EQ(query("SYST:ERR?\n"), NO_ERROR);
    const std::string configuration = query("CONF?\n");
    EXPECT_EQ(configuration.rfind("\"VOLT ", 0), 0u) << configuration;
}

// Refused in local: no value a script could take for a reading, only the
// error.
TEST_F(MeasurementCommands, ReadingQueriesInLocalAnswerNothingAndQueueTheirError)
{
    m_client.send("SYST:LOC\n");
    for (const char* line : {"READ?\n", "TALK?\n", "MEAS:VOLT:DC?\n"}) {
        m_client.send(line);
        EXPECT_EQ(query("SYST:ERR?\n"), "-201,\"Invalid while in local\"\n") << line;
    }
}

// Each READ? and each INIT of the digitizer takes a capture of its own.
TEST_F(MeasurementCommands, EachReadOfTheDigitizerAnswersACapture)
{
    const std::regex SAMPLES("[+-][0-9]\\.[0-9]+E[+-][0-9]+(,[+-][0-9]\\.[0-9]+E[+-][0-9]+)*\n");
    m_client.send("FUNC \"DIG\"\n");
    for (const char* line : {"READ?\n", "READ?\n", "READ?\n", "INIT;FETC?\n", "INIT;FETC?\n"}) {
        const std::string capture = query(line);
        EXPECT_TRUE(std::regex_match(capture, SAMPLES)) << line << capture.substr(0, 80);
    }
    EXPECT_EQ(query("SYST:ERR?\n"), NO_ERROR);
}

// A frequency of 5.5 Hz applied to the inputs.
class CounterReadings : public MeasurementCommands
{
protected:
    CounterReadings() { simulatorOptions = QStringList{QStringLiteral("--value"), QStringLiteral("5.5")}; }
};

// The counter's gate time sets the resolution of its readings: no range of
// the function measured before reaches them, whichever query fetches them.
TEST_F(CounterReadings, KeepTheCountersResolutionAfterAnyOtherFunction)
{
    const std::string frequency = "+5.500000E+0\n";
    const std::string period = "+1.818182E-1\n";
    ASSERT_EQ(query("MEAS:FREQ?\n"), frequency);
    for (const char* before : {"MEAS:RES? 1E9\n", "MEAS:CAP? 10\n", "MEAS:VOLT? 1000\n", "MEAS:CURR:AC? 1E-5\n"}) {
        query(before);
        EXPECT_EQ(query("MEAS:FREQ?\n"), frequency) << before;
        EXPECT_EQ(query("READ?\n"), frequency) << before;
        EXPECT_EQ(query("FETC?\n"), frequency) << before;
        query(before);
        EXPECT_EQ(query("MEAS:PER?\n"), period) << before;
    }
    EXPECT_EQ(query("SYST:ERR?\n"), NO_ERROR);
}

// Packed items carry the readings the text list carries, over the scale the
// format query reports: the scale of the range the counter ranged each
// frequency to, not that of the range in force before the first reading.
TEST_F(CounterReadings, PackedItemsCarryTheFrequencyOverTheReportedScale)
{
    m_client.send("CONF:FREQ;:TRIG:COUN 3\n");
    expectPackedItemsAsText(3);
}

// The basic shunt of 0.8 ohm and a 0.1 ohm one for up to 20 A that the shunt
// file keeps; with no signal applied the inputs read half the full scale of
// the voltage range in use.
class ShuntReadings : public MeasurementCommands
{
protected:
    void SetUp() override
    {
        root.write(QStringLiteral("/home/Kestrune/nv/Shunt.json"),
                   "{ \"Shunts\": [{\"Id\": 0, \"IsImmediate\": true, \"ResistanceValue\": 0.8, \"MaximumCurrent\": 1.0},"
                   " {\"Id\": 1, \"AssetNumber\": \"A1\", \"ResistanceValue\": 0.1, \"MaximumCurrent\": 20.0}] }");
        MeasurementCommands::SetUp();
    }
};

// Packed items carry the shunt's current over the scale of the current's
// range, the one its text is written on, not over a row of the current's
// ranges that the inguard's voltage range names.
TEST_F(ShuntReadings, PackedItemsCarryTheShuntCurrentOverTheReportedScale)
{
    for (const char* function : {"XCUR", "XCUR:AC"}) {
        for (const char* shunt : {"0", "1"}) {
            SCOPED_TRACE(std::string(function) + ", shunt " + shunt);
            // A configuration takes the basic shunt: another one is picked after it.
            m_client.send(std::string("CONF:") + function + ";:TRIG:COUN 3\n");
            ASSERT_EQ(query(std::string("XCUR:SHUN:PICK ") + shunt + ";PICK?\n"), std::string(shunt) + "\n");
            expectPackedItemsAsText(3);
        }
    }
}

// The simulated inguard behind a relay that can damage one frame.
class ReadingsOverADamagedLink : public MeasurementCommands
{
protected:
    void SetUp() override
    {
        // Readings as fast as the relay passes them on: a run of ten takes
        // no time worth waiting for.
        simulatorOptions = QStringList{QStringLiteral("--value"), QStringLiteral("1.2345"), QStringLiteral("--rate"),
                                       QStringLiteral("200")};
        inguardLink = QStringLiteral("/dev/inguard-sim");
        programEnvironment.insert(QStringLiteral("KESTRUNE_INGUARD_ANSWER_MS"), QString::number(answerTime.count()));
        MeasurementCommands::SetUp();
    }

    // The inguard's answers, and a run's readings past their own time, are
    // awaited for a second, not for their natural time.
    std::chrono::milliseconds answerTime{1000};

    std::string answerLine(const std::string& line)
    {
        m_client.send(line);
        return m_client.readUntil([](const std::string& got) { return got.find('\n') != std::string::npos; },
                                  Testing::deadline(std::chrono::seconds(10)));
    }

    // Every error queued, up to the end of the queue.
    std::vector<std::string> errors()
    {
        std::vector<std::string> queued;
        for (std::string error = query("SYST:ERR?\n"); error != NO_ERROR && queued.size() < 20;
             error = query("SYST:ERR?\n"))
            queued.push_back(error);
        return queued;
    }

    void inguardStarted(QString const& link) override
    {
        const QString device = root.file(QStringLiteral("/dev/ttyS2"));
        QFile::remove(device);
        ASSERT_TRUE(QFile::link(relay.programPath(), device));
        ASSERT_TRUE(relay.connect(link));
    }

    LinkRelay relay;
};

// A frame READ? awaits fails its check bytes and is skipped: the reading, or
// the inguard's answer to the trigger, never comes, and READ? answers all the
// same, at once. The next READ? answers the reading.
TEST_F(ReadingsOverADamagedLink, AFrameLostOnTheLinkEndsTheWaitForIt)
{
    const std::regex appliedVolts("\\+1\\.2345[0-9]*E\\+0\n");
    const std::string first = query("CONF:VOLT:DC 10;:READ?\n");
    ASSERT_TRUE(std::regex_match(first, appliedVolts)) << first;

    const struct {
        const char* name;
        LinkRelay::Frame frame;
    } lost[] = {{"reading", LinkRelay::SINGLE_READING}, {"trigger answer", LinkRelay::TRIGGER_RESPONSE}};
    int damaged = 0;
    for (const auto& row : lost) {
        SCOPED_TRACE(row.name);
        relay.damageNext(row.frame);
        m_client.send("READ?\n");
        const std::string answer = m_client.readUntil(
            [](const std::string& got) { return got.find('\n') != std::string::npos; },
            Testing::deadline(std::chrono::seconds(5)));
        EXPECT_TRUE(std::regex_match(answer, ONE_READING)) << "READ? waits on; got \"" << answer << '"';
        EXPECT_EQ(relay.framesDamaged(), ++damaged);

        const std::string next = query("READ?\n");
        EXPECT_TRUE(std::regex_match(next, appliedVolts)) << next;
    }
}

// The inguard's answer to the begin of a function change is lost whole: the
// list is given up, and until a list completes again no reading can be
// counted on. Each reading query answers at once that it has none; the next
// configuration puts the link back in step.
TEST_F(ReadingsOverADamagedLink, AListWhoseBeginAnswerIsLostLeavesNoReadingQueryWaiting)
{
    ASSERT_EQ(query("CONF:VOLT:DC 10;*OPC?\n"), "1\n");
    relay.dropNext(LinkRelay::RESPONSE_BEGIN);
    m_client.send("CONF:RES\n");
    for (const char* read : {"READ?\n", "READ?\n", "INIT;FETC?\n"}) {
        SCOPED_TRACE(read);
        ASSERT_EQ(answerLine(read), NOT_A_NUMBER) << "the query waits on";
    }
    EXPECT_EQ(relay.framesDamaged(), 1);
    const std::vector<std::string> queued = errors();
    EXPECT_EQ(std::count(queued.begin(), queued.end(), "-230,\"Data corrupt or stale\"\n"), 3)
        << testing::PrintToString(queued);

    const std::regex appliedVolts("\\+1\\.2345[0-9]*E\\+0\n");
    const std::string next = query("CONF:VOLT:DC 10;:READ?\n");
    EXPECT_TRUE(std::regex_match(next, appliedVolts)) << next;
}

// A reading lost whole on the link: nothing says it is missing, but the run
// never gets its count. Once the readings have stopped for longer than the
// run's take, the run ends and READ?, or FETC? after INIT, answers with the
// readings that came. The next run takes all of its readings.
TEST_F(ReadingsOverADamagedLink, AReadingLostWholeEndsItsRun)
{
    ASSERT_EQ(query("CONF:VOLT:DC 10;:VOLT:APER MIN;:ARM:LAY2:COUN 10;*OPC?\n"), "1\n");
    const std::string reading = "\\+1\\.2345[0-9]*E\\+0";
    const std::regex allButTheLost("(" + reading + ",){9}\\+9\\.91E\\+37\n");
    const std::regex allTen("(" + reading + ",){9}" + reading + "\n");
    int dropped = 0;
    for (const char* read : {"READ?\n", "INIT;FETC?\n"}) {
        SCOPED_TRACE(read);
        relay.dropNext(LinkRelay::SINGLE_READING);
        const std::string answer = answerLine(read);
        ASSERT_TRUE(std::regex_match(answer, allButTheLost)) << "got \"" << answer << '"';
        EXPECT_EQ(relay.framesDamaged(), ++dropped);
        EXPECT_EQ(errors(), std::vector<std::string>{"-230,\"Data corrupt or stale\"\n"});

        const std::string next = query("READ?\n");
        EXPECT_TRUE(std::regex_match(next, allTen)) << next;
    }
}

// The start of the new function's readings is lost after a function
// change: the change goes on once the inguard's answer time has passed, not
// at the remote action's 30 s limit, whichever command made it, and the
// reading query after it answers in that bound, a reading of the new
// function or, while the link is out of step, the not-a-number value with
// -230, never -200. Once the link is whole again the next query answers its
// reading.
TEST_F(ReadingsOverADamagedLink, AFunctionChangeWhoseStartIsLostEndsInTheAnswerTime)
{
    const std::regex appliedVolts("\\+1\\.2345[0-9]*E\\+0\n");
    for (const char* change : {"*RST;:SYST:REM;:CONF:VOLT:DC 10;:READ?\n", "FUNC 'VOLT';:VOLT:RANG 10;:READ?\n",
                               "MEAS:VOLT:DC? 10\n"}) {
        SCOPED_TRACE(change);
        ASSERT_EQ(query("*RST;*CLS;:SYST:REM;:CONF:RES;*OPC?\n"), "1\n");
        relay.dropNext(LinkRelay::FUNCTION_START);
        const auto start = std::chrono::steady_clock::now();
        m_client.send(change);
        // Past the action limit, so that a change held to it still shows its
        // answer.
        const std::string answer = m_client.readUntil(
            [](const std::string& got) { return got.find('\n') != std::string::npos; }, std::chrono::seconds(45));
        const auto took = std::chrono::steady_clock::now() - start;
        relay.repair();
        EXPECT_LT(took, answerTime * 3 / 2 + std::chrono::seconds(8)) << "held to the action limit";
        const bool isReading = std::regex_match(answer, appliedVolts);
        EXPECT_TRUE(isReading || answer == NOT_A_NUMBER) << answer;
        EXPECT_EQ(errors(), isReading ? std::vector<std::string>{}
                                      : std::vector<std::string>{"-230,\"Data corrupt or stale\"\n"})
            << answer;

        const std::string next = answerLine("CONF:RES;:MEAS:VOLT:DC? 10\n");
        EXPECT_TRUE(std::regex_match(next, appliedVolts)) << next;
    }
}

// The inguard given longer to answer than the remote action's 30 s limit.
class ALinkSlowToAnswer : public ReadingsOverADamagedLink
{
protected:
    void SetUp() override
    {
        answerTime = std::chrono::seconds(35);
        ReadingsOverADamagedLink::SetUp();
    }
};

// The answer to the begin of the list of MEAS? is lost: the list is given up
// in the answer time and MEAS? answers then, with the list's error, not cut
// short at the action limit (-200) while the list still waits. The first
// query once the link is whole again answers at once.
TEST_F(ALinkSlowToAnswer, AListWhoseBeginAnswerIsLostEndsInTheAnswerTime)
{
    ASSERT_EQ(query("CONF:VOLT:DC 1;*OPC?\n"), "1\n");
    relay.dropNext(LinkRelay::RESPONSE_BEGIN);
    m_client.send("MEAS:VOLT:DC? 10\n");
    const std::string answer = m_client.readUntil(
        [](const std::string& got) { return got.find('\n') != std::string::npos; }, answerTime * 2);
    relay.repair();
    EXPECT_EQ(answer, NOT_A_NUMBER);
    const std::vector<std::string> queued = errors();
    EXPECT_EQ(std::count(queued.begin(), queued.end(), "-200,\"Execution error;Operation aborted\"\n"), 0)
        << testing::PrintToString(queued);

    const auto repaired = std::chrono::steady_clock::now();
    const std::string next = answerLine("CONF:VOLT:DC 10;:READ?\n");
    EXPECT_TRUE(std::regex_match(next, std::regex("\\+1\\.2345[0-9]*E\\+0\n"))) << next;
    EXPECT_LT(std::chrono::steady_clock::now() - repaired, std::chrono::seconds(10));
}

// What the link loses while a reading query waits, the reading counts the
// loss applies to, and the trigger delay before each reading. A lost reading
// is noticed only once the run has had the time it may take: the delay
// gives it that time while the simulated inguard sends its readings at once.
struct LinkDamage
{
    const char* name;
    void (*arm)(LinkRelay&);
    std::vector<unsigned> counts;
    std::chrono::milliseconds delay;
};

const LinkDamage LINK_DAMAGES[] = {
    {"TriggerAnswer", [](LinkRelay& relay) { relay.dropNext(LinkRelay::TRIGGER_RESPONSE); }, {1, 10}, {}},
    {"RangeReport", [](LinkRelay& relay) { relay.dropNext(LinkRelay::RANGE_REPORT); }, {1, 10}, {}},
    {"OneReadingOfTen", [](LinkRelay& relay) { relay.dropNext(LinkRelay::SINGLE_READING, 4); }, {10},
     std::chrono::milliseconds(1500)},
    {"AllReadings", [](LinkRelay& relay) { relay.dropEvery(LinkRelay::SINGLE_READING); }, {1, 10},
     std::chrono::milliseconds(1500)},
};

// Every reading query after a range change (from 1 V, where the applied
// 1.2345 V overloads, to 10 V), with a frame of the inguard lost on the link.
class AWaitOnADamagedLink : public ReadingsOverADamagedLink, public testing::WithParamInterface<LinkDamage>
{
protected:
    // The bound of the wait: the readings' time and the inguard's answer
    // time. The answer comes within a tenth more (the silence is looked at
    // ten times in the bound); half as much again and a few seconds leave
    // room for a loaded machine, and stay below the wait that counts its
    // bound again after a reading (twice the bound) and the remote action's
    // 30 s limit.
    std::chrono::milliseconds bound(unsigned count) const
    {
        const std::chrono::milliseconds waited = GetParam().delay * count + answerTime;
        return waited * 3 / 2 + std::chrono::seconds(4);
    }

    struct Query
    {
        const char* line;
        // The readings the query can be set to take.
        unsigned largestCount;
    };
    static constexpr Query QUERIES[] = {
        {"VOLT:RANG 10;:READ?\n", 10},
        {"VOLT:RANG 10;:INIT;FETC?\n", 10},
        // The measure query sets the trigger to its defaults: one reading.
        {"MEAS:VOLT:DC? 10\n", 1},
    };

    // The whole answer line and how long it took; the wait goes past the
    // action limit, so that a query held to it still shows its answer.
    std::string timedAnswer(std::string const& line, std::chrono::steady_clock::duration& took)
    {
        const auto start = std::chrono::steady_clock::now();
        m_client.send(line);
        const std::string answer = m_client.readUntil(
            [](const std::string& got) { return got.find('\n') != std::string::npos; }, std::chrono::seconds(45));
        took = std::chrono::steady_clock::now() - start;
        return answer;
    }

    static std::vector<std::string> items(std::string answer)
    {
        if (!answer.empty() && answer.back() == '\n')
            answer.pop_back();
        std::vector<std::string> split;
        std::istringstream list(answer);
        for (std::string item; std::getline(list, item, ',');)
            split.push_back(item);
        return split;
    }

    std::string setup(unsigned count) const
    {
        const double delay = std::chrono::duration<double>(GetParam().delay).count();
        const std::string delaySetting =
            delay > 0.0 ? ":TRIG:DEL:AUTO OFF;:TRIG:DEL " + std::to_string(delay) + ";" : std::string();
        return "*RST;*CLS;:SYST:REM;:CONF:VOLT:DC 1;:VOLT:APER MIN;" + delaySetting
               + ":TRIG:COUN " + std::to_string(count) + ";*OPC?\n";
    }

    void expectWithinBound(std::chrono::steady_clock::duration took, unsigned count) const
    {
        const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(took);
        EXPECT_LT(milliseconds, bound(count)) << "answered after " << milliseconds.count() << " ms";
    }
};

// The query answers in the bound of the wait that the lost frame ends: the
// readings' time and the inguard's answer time, not the action limit. It
// answers as many items as it asked for, each a reading of the range chosen
// or the not-a-number value in place of one that never came (-230, not
// -214 or -200). Once the link is whole again the next query answers its
// readings at once.
TEST_P(AWaitOnADamagedLink, EndsInItsBound)
{
    const std::regex reading("\\+1\\.2345[0-9]*E\\+0");
    const std::string notANumber = "+9.91E+37";
    LinkDamage const& damage = GetParam();
    for (Query const& read : QUERIES) {
        for (unsigned count : damage.counts) {
            if (count > read.largestCount)
                continue;
            SCOPED_TRACE(std::string(read.line) + " of " + std::to_string(count));
            ASSERT_EQ(query(setup(count)), "1\n");
            damage.arm(relay);
            std::chrono::steady_clock::duration took{};
            const std::string answer = timedAnswer(read.line, took);
            relay.repair();
            expectWithinBound(took, count);
            const std::vector<std::string> answered = items(answer);
            EXPECT_EQ(answered.size(), count) << answer;
            const auto missing = std::count(answered.begin(), answered.end(), notANumber);
            for (std::string const& item : answered)
                EXPECT_TRUE(item == notANumber || std::regex_match(item, reading)) << answer;
            EXPECT_EQ(errors(), missing > 0 ? std::vector<std::string>{"-230,\"Data corrupt or stale\"\n"}
                                            : std::vector<std::string>{})
                << answer;

            const auto repaired = std::chrono::steady_clock::now();
            ASSERT_EQ(query(setup(count)), "1\n");
            const std::string next = timedAnswer(read.line, took);
            expectWithinBound(std::chrono::steady_clock::now() - repaired, count);
            const std::vector<std::string> nextItems = items(next);
            EXPECT_EQ(nextItems.size(), count) << next;
            for (std::string const& item : nextItems)
                EXPECT_TRUE(std::regex_match(item, reading)) << next;
        }
    }
}

void PrintTo(LinkDamage const& damage, std::ostream* out)
{
    *out << damage.name;
}

INSTANTIATE_TEST_SUITE_P(LostFrames, AWaitOnADamagedLink, testing::ValuesIn(LINK_DAMAGES),
                         [](testing::TestParamInfo<LinkDamage> const& info) { return std::string(info.param.name); });

// A voltage range that lets more current through the basic shunt than the
// 2.02 A row its largest current of 1 A shows: the packed items carry those
// readings as the text does, not as the overload item.
TEST_F(ShuntReadings, PackedItemsCarryAShuntCurrentBeyondTheShuntsRow)
{
    for (const char* function : {"XCUR", "XCUR:AC"}) {
        SCOPED_TRACE(function);
        m_client.send(std::string("CONF:") + function + " 10;:TRIG:COUN 3\n");
        m_client.send("FORM ASC\n");
        const double reading = std::stod(query("READ?\n"));
        ASSERT_GT(reading, 2.02);
        ASSERT_LT(reading, 9e37);
        expectPackedItemsAsText(3);
    }
}

// 5.5 applied to the inputs of every function. A shunt of 1 ohm for up to
// 10 A shows the 5.5 A it lets through on the row of its largest current;
// the basic shunt's 6.875 A and the 55 A of 0.1 ohm for up to 1 A lie beyond
// theirs, which the voltage range lets through.
class ScaleBeforeTheFirstReading : public MeasurementCommands
{
protected:
    void SetUp() override
    {
        simulatorOptions = QStringList{QStringLiteral("--value"), QStringLiteral("5.5")};
        root.write(QStringLiteral("/home/Kestrune/nv/Shunt.json"),
                   "{ \"Shunts\": [{\"Id\": 0, \"IsImmediate\": true, \"ResistanceValue\": 0.8, \"MaximumCurrent\": 1.0},"
                   " {\"Id\": 1, \"AssetNumber\": \"A1\", \"ResistanceValue\": 1.0, \"MaximumCurrent\": 10.0},"
                   " {\"Id\": 2, \"AssetNumber\": \"A2\", \"ResistanceValue\": 0.1, \"MaximumCurrent\": 1.0}] }");
        MeasurementCommands::SetUp();
    }
};

// A client asks the scale once it has configured, then multiplies the items
// the next read brings by it: the scale answers for the new function from the
// moment it is configured, not for the one read before it.
TEST_F(ScaleBeforeTheFirstReading, IsTheScaleOfTheItemsTheNextReadBrings)
{
    // A configuration takes the basic shunt: another one is picked after it.
    const char* const functions[] = {"VOLT 10", "RES", "FREQ", "PER", "XCUR;:XCUR:SHUN:PICK 1", "XCUR"};
    for (PackedFormat const& format : PACKED_FORMATS) {
        for (const char* before : functions) {
            for (const char* after : functions) {
                SCOPED_TRACE(std::string(format.name) + ", " + before + " then " + after);
                expectItemsOverTheScaleAskedFirst(format, std::string("CONF:") + before, std::string("CONF:") + after);
            }
        }
    }
    EXPECT_EQ(query("SYST:ERR?\n"), NO_ERROR);
}

// A configuration takes the basic shunt, also after another one was picked in
// the same function: the readings are the basic shunt's current, as PICK?
// says, and a reset measures with it as well.
TEST_F(ScaleBeforeTheFirstReading, AConfigurationMeasuresWithTheBasicShunt)
{
    for (const char* configure : {"CONF:XCUR", "CONF:XCUR:AC", "*RST;:SYST:REM;:CONF:XCUR"}) {
        SCOPED_TRACE(configure);
        // 5.5 V across 1 ohm, then across 0.8 ohm.
        ASSERT_EQ(query("CONF:XCUR;:XCUR:SHUN:PICK 1;PICK?\n"), "1\n");
        ASSERT_NEAR(std::stod(query("READ?\n")), 5.5, 1e-3);
        m_client.send(std::string(configure) + "\n");
        EXPECT_EQ(query("XCUR:SHUN:PICK?\n"), "0\n");
        EXPECT_NEAR(std::stod(query("READ?\n")), 6.875, 1e-3);
    }
    EXPECT_EQ(query("SYST:ERR?\n"), NO_ERROR);
}

// Math results go over the math range that holds the function's full scale
// as its result (a shunt's: the largest current its voltage range lets
// through): the scale asked once math is on, before its first result, is the
// one its items go over.
TEST_F(ScaleBeforeTheFirstReading, OfAMathResultIsTheScaleOfItsItems)
{
    for (const char* math : {"CALC:MATH:STAT 1", "CALC:AVER 1"}) {
        for (PackedFormat const& format : PACKED_FORMATS) {
            for (const char* function :
                 {"VOLT 10", "RES", "FREQ", "XCUR;:XCUR:SHUN:PICK 1", "XCUR;:XCUR:SHUN:PICK 2"}) {
                SCOPED_TRACE(std::string(math) + ", " + format.name + ", " + function);
                expectItemsOverTheScaleAskedFirst(
                    format, std::string("CALC:MATH:STAT 0;:CALC:AVER 0;:CONF:") + function, math);
            }
        }
    }
    EXPECT_EQ(query("SYST:ERR?\n"), NO_ERROR);
}

// One value applied to the inputs.
class MathItems : public MeasurementCommands, public testing::WithParamInterface<const char*>
{
protected:
    void SetUp() override
    {
        simulatorOptions = QStringList{QStringLiteral("--value"), QString::fromLatin1(GetParam())};
        MeasurementCommands::SetUp();
    }
};

// Every math result of a configuration goes over one range known from it:
// the one that holds the function's full scale through the math, in percent
// and in decibels as well (for decibels the range of those of one step of
// the resolution too). The scale asked once math is on, before its first
// result, decodes every item of a set of three.
TEST_P(MathItems, GoOverTheScaleAskedBeforeTheFirstResult)
{
    const char* const maths[] = {
        "MFAC 2;:CALC:MATH:MFAC:STAT 1",
        "MFAC 2;:CALC:MATH:MFAC:STAT 1;:CALC:MATH:ZFAC 1E-3;:CALC:MATH:ZFAC:STAT 1",
        "CFAC 7;:CALC:MATH:CFAC:STAT 1",
        "MUN PERC;:CALC:MATH:MUN:STAT 1",
        "MFAC 3;:CALC:MATH:MFAC:STAT 1;:CALC:MATH:MUN PERC;:CALC:MATH:MUN:STAT 1",
        "MUN DB50;:CALC:MATH:MUN:STAT 1",
        "MUN DB600;:CALC:MATH:MUN:STAT 1",
        "MUN DB;:CALC:MATH:MUN:STAT 1",
        "MFAC 1E-3;:CALC:MATH:MFAC:STAT 1;:CALC:MATH:MUN DB;:CALC:MATH:MUN:STAT 1",
    };
    for (const char* math : maths) {
        for (PackedFormat const& format : PACKED_FORMATS) {
            SCOPED_TRACE(std::string(math) + ", " + format.name);
            expectItemsOverTheScaleAskedFirst(format, "*RST;:SYST:REM;:CONF:VOLT 10;:TRIG:COUN 3",
                                              std::string("CALC:MATH:") + math + ";:CALC:MATH:STAT 1", 3);
        }
    }
    EXPECT_EQ(query("SYST:ERR?\n"), NO_ERROR);
}

INSTANTIATE_TEST_SUITE_P(AppliedValues, MathItems, testing::Values("5.5", "-0.15"));

// Settings sent on the line of a reset, right behind it, whatever function
// measured before: each reads back as sent, and the reset's DC volts measure.
TEST_F(MeasurementCommands, SettingsRightAfterAResetReadBack)
{
    for (int round = 0; round < 2; ++round) {
        for (const char* before : {"VOLT 10", "VOLT:AC", "CURR", "RES", "FRES", "FREQ", "PER", "CAP", "TEMP:TC",
                                   "TEMP:RTD", "XCUR", "XCUR:AC", "POW"}) {
            SCOPED_TRACE(std::string(before) + ", round " + std::to_string(round));
            m_client.send(std::string("CONF:") + before + "\n");
            m_client.send("*RST;:SYST:REM;:VOLT:NPLC 10;:VOLT:RANG 1;:VOLT:RES 1E-6;:CALC:MATH:MFAC 3\n");
            EXPECT_EQ(query("VOLT:NPLC?;:VOLT:RANG?;:VOLT:RES?;:CALC:MATH:MFAC?;:FUNC?\n"),
                      "+1.00E+1;+1.0E+0;+1.0E-6;+3.00000000E+0;\"VOLT\"\n");
            EXPECT_EQ(query("SYST:ERR?\n"), NO_ERROR);
        }
    }
}

// 5.5 V on a thermocouple's input, past its one range.
class AnOverloadedThermocouple : public MeasurementCommands
{
protected:
    void SetUp() override
    {
        simulatorOptions = QStringList{QStringLiteral("--value"), QStringLiteral("5.5")};
        MeasurementCommands::SetUp();
    }
};

// The overload the inguard reports passes through as the temperature,
// whatever function measured before, and is no error.
TEST_F(AnOverloadedThermocouple, ReadsTheSameAfterEveryFunction)
{
    for (const char* before : {"VOLT 10", "VOLT 0.1", "CURR 1", "CURR:AC 1", "RES 100", "FRES 1000", "FREQ", "CAP",
                               "POW", "TEMP:RTD", "TEMP:FRTD", "VOLT:AC 10", "XCUR", "TEMP:TC"}) {
        SCOPED_TRACE(before);
        m_client.send(std::string("CONF:") + before + "\n");
        query("READ?\n");
        m_client.send("*CLS\n");
        EXPECT_EQ(query("MEAS:TEMP:TC?\n"), "+9.90E+37\n");
        EXPECT_EQ(query("SYST:ERR?\n"), NO_ERROR);
    }
}

} // namespace
