// The TRIGger, ARM and initiation commands against the whole program over TCP.
#include "RemoteControlFixture.h"
#include "support/RegisterFiles.h"

#include <chrono>
#include <regex>
#include <vector>

namespace {

using namespace Testing;

class TriggerCommands : public NativeCommandSet
{
protected:
    // The rear trigger input's threshold register.
    static constexpr int THRESHOLD_REGISTER = 7;

    void SetUp() override
    {
        registers.setValue(THRESHOLD_REGISTER, RegisterFiles::bytes({0}));
        NativeCommandSet::SetUp();
        if (!HasFatalFailure())
            m_client.send("SYST:REM\n");
    }

    std::string nextError() { return query("SYST:ERR?\n"); }
    // The first error a line leaves in the queue.
    std::string errorOf(const std::string& line)
    {
        m_client.send(line);
        return nextError();
    }

    RegisterFiles registers{root};
};

const char* const NO_ERROR = "+0,\"No error\"\n";

TEST_F(TriggerCommands, CountsAndDelaysReachTheirLayers)
{
    EXPECT_EQ(query("TRIG:COUN 5;COUN?\n"), "5\n");
    EXPECT_EQ(query("ARM:LAY2:DEL 0.5;DEL?\n"), "+5.000E-1\n");
    // Layer 0 of ARM is the TRIGger layer; a LAYer without digits is layer 1.
    EXPECT_EQ(query("ARM:LAY0:COUN 10;:TRIG:COUN?\n"), "10\n");
    EXPECT_EQ(query("ARM:LAY:COUN 7;:ARM:LAY1:COUN?;:ARM:LAY2:COUN?\n"), "7;1\n");
    EXPECT_EQ(nextError(), NO_ERROR);
}

TEST_F(TriggerCommands, ASuffixPastTheLayersIsRefusedBeforeAnythingElse)
{
    EXPECT_EQ(errorOf("ARM:LAY3:COUN 10\n"), "-130,\"Suffix error\"\n");
    EXPECT_EQ(query("ARM:LAY2:COUN?\n"), "1\n");
    // Shared settings still check the suffix; COUPling does not read it.
    EXPECT_EQ(errorOf("ARM:LAY5:FILT ON\n"), "-130,\"Suffix error\"\n");
    EXPECT_EQ(query("ARM:LAY7:COUP AC;:TRIG:COUP?\n"), "AC\n");
    EXPECT_EQ(nextError(), NO_ERROR);
}

TEST_F(TriggerCommands, ExternalEdgeKeepsOrTakesTheSignalType)
{
    EXPECT_EQ(query("TRIG:EXT POS,BIP;EXT?\n"), "POS,BIP\n");
    EXPECT_EQ(registers.value(THRESHOLD_REGISTER), RegisterFiles::bytes({1}));
    EXPECT_EQ(query("TRIG:EXT NEG;EXT?\n"), "NEG,BIP\n");
    EXPECT_EQ(query("ARM:LAY1:EXT POS,TTL;:TRIG:EXT?\n"), "POS,TTL\n");
    EXPECT_EQ(nextError(), NO_ERROR);
    EXPECT_EQ(registers.value(THRESHOLD_REGISTER), RegisterFiles::bytes({0}));
}

// The threshold the edge needs cannot be written: the command reports it and
// the edge stays.
TEST_F(TriggerCommands, AnEdgeTheHardwareRefusesIsReported)
{
    registers.makeUnwritable(THRESHOLD_REGISTER);
    EXPECT_EQ(errorOf("TRIG:EXT POS,BIP\n"), "-310,\"System error;Undefined error encountered\"\n");
    EXPECT_EQ(query("TRIG:EXT?\n"), "NEG,TTL\n");
}

TEST_F(TriggerCommands, EpochStartAnswersNoneUntilSet)
{
    EXPECT_EQ(query("INIT:EPOC:STAR?\n"), "NONE\n");
    EXPECT_EQ(query("INIT:EPOC:STAR 2037,12,31,23,59,59;STAR?\n"), "2037,12,31,23,59,59\n");
    EXPECT_EQ(errorOf("INIT:EPOC:STOP 2038,1,1,0,0,0\n"), "-222,\"Data out of range\"\n");
    EXPECT_EQ(query("INIT:EPOC:STOP?\n"), "NONE\n");
}

TEST_F(TriggerCommands, SharedSettingsAndTheirRefusals)
{
    EXPECT_EQ(query("TRIG:SOUR BUS;SOUR?;:ARM:LAY1:SOUR TIM;SOUR?\n"), "BUS;TIM\n");
    EXPECT_EQ(query("TRIG:SLOP NEG;SLOP?;LEV 100;LEV?\n"), "NEG;+1.00E+2\n");
    EXPECT_EQ(query("TRIG:FILT ON;FILT?;:INIT:CONT ON;CONT?\n"), "1;1\n");
    EXPECT_EQ(nextError(), NO_ERROR);
    EXPECT_EQ(errorOf("TRIG:LEV 201\n"), "-222,\"Data out of range\"\n");
    EXPECT_EQ(errorOf("TRIG:COUN 0\n"), "-222,\"Data out of range\"\n");
    EXPECT_EQ(query("TRIG:COUN?\n"), "1\n");
}

TEST_F(TriggerCommands, EachSettingAnswersWhatWasSet)
{
    struct Row {
        const char* line;
        const char* answer;
    };
    const Row rows[] = {
        {"TRIG:DEL:AUTO OFF;AUTO?;:TRIG:DEL 0.25;DEL?\n", "0;+2.500E-1\n"},
        {"ARM:LAY1:DEL:AUTO OFF;AUTO?;:ARM:LAY2:DEL:AUTO?\n", "0;1\n"},
        {"TRIG:ECO 3;ECO?;:ARM:LAY2:ECO 4;ECO?;:ARM:LAY1:ECO?\n", "3;4;1\n"},
        {"TRIG:TIM 2.5;TIM?;:ARM:LAY1:TIM 0.125;TIM?\n", "+2.50000000E+0;+1.25000000E-1\n"},
        {"TRIG:HOLD 5;HOLD?;HOLD:AUTO OFF;AUTO?\n", "+5.0E+0;0\n"},
        {"ARM:LAY2:LEV -50;LEV?;FILT ON;FILT?;:TRIG:LEV?\n", "-5.00E+1;1;-5.00E+1\n"},
        {"ARM:LAY1:SLOP NEG;:TRIG:SLOP?;:ARM:LAY2:COUP AC;COUP?\n", "NEG;AC\n"},
        {"TRIG:RES;:TRIG:COUN?;SOUR?;HOLD:AUTO?\n", "1;IMM;1\n"},
        {"INIT:CONT OFF;CONT?\n", "0\n"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(query(row.line), row.answer) << row.line;
    EXPECT_EQ(nextError(), NO_ERROR);
    // The numbers' MINimum and MAXimum words have no value.
    for (const char* line : {"TRIG:DEL MIN\n", "TRIG:TIM MAX\n", "ARM:LAY2:LEV MINIMUM\n"})
        EXPECT_EQ(errorOf(line), "-104,\"Data type error;Parameter is not a numeric type\"\n") << line;
    EXPECT_EQ(query("TRIG:DEL 0.75;DEL? MIN;LEV 20;LEV? MAX\n"), "+7.500E-1;+2.00E+1\n");
}

TEST_F(TriggerCommands, SoftwareTriggersOfEachLayerAreTakenByTheInguard)
{
    EXPECT_EQ(errorOf("TRIG:IMM;SIGN;:ARM:LAY1:IMM;:ARM:LAY2:SIGN\n"), NO_ERROR);
    EXPECT_EQ(errorOf("ARM:LAY3:IMM\n"), "-130,\"Suffix error\"\n");
}

// The simulated inguard makes readings as fast as the link takes them: any
// reading its trigger settings should hold back would be there at once.
class TriggeredReadings : public TriggerCommands
{
protected:
    void SetUp() override
    {
        simulatorOptions = QStringList{QStringLiteral("--rate"), QStringLiteral("1000000")};
        TriggerCommands::SetUp();
        if (!HasFatalFailure())
            setUpTriggers("INIT:CONT OFF");
    }

    // Waits until the inguard has the settings.
    void setUpTriggers(const std::string& settings) { ASSERT_EQ(query(settings + ";*OPC?\n"), "1\n") << settings; }

    // Each bus trigger is acknowledged by the inguard before the next line
    // is taken: the readings an earlier one let through are stored by then.
    void busTriggers(int count)
    {
        for (int i = 0; i < count; ++i)
            m_client.send("*TRG\n");
    }

    // The readings stored since the initiation: asking for one more than
    // `count` must bring the undefined value after `count` readings.
    void expectStored(int count)
    {
        const std::string answer = query("FNOW? " + std::to_string(count + 1) + "\n");
        const std::regex exactly("([+-][0-9]\\.[0-9]+E[+-][0-9]+,){" + std::to_string(count) + "}\\+9\\.91E\\+37\n");
        EXPECT_TRUE(std::regex_match(answer, exactly)) << count << " readings expected: " << answer;
    }
};

// Nothing is read before a bus trigger; it takes one reading after the
// event count of triggers, until the trigger count is read.
TEST_F(TriggeredReadings, BusTriggersTakeTheirReadingsUpToTheCount)
{
    setUpTriggers("TRIG:SOUR BUS;COUN 2;ECO 2");
    m_client.send("INIT\n");
    expectStored(0);
    busTriggers(3);
    expectStored(1);

    m_client.send("INIT\n");
    busTriggers(5);
    expectStored(2);
    EXPECT_EQ(nextError(), NO_ERROR);
}

// An immediate source reads the counts of every layer once per initiation.
TEST_F(TriggeredReadings, AnImmediateSourceStopsAfterTheCountsOfEveryLayer)
{
    setUpTriggers("TRIG:SOUR IMM;COUN 3;:ARM:LAY1:COUN 2");
    const std::string six = query("INIT;FETC?\n");
    EXPECT_TRUE(std::regex_match(six, std::regex("([+-][0-9]\\.[0-9]+E[+-][0-9]+,){5}[+-][0-9]\\.[0-9]+E[+-][0-9]+\n")))
        << six;
    // A round trip through the inguard that no layer waits for.
    busTriggers(1);
    expectStored(6);
}

// A fetch waits only for readings its run can still deliver: after whatever
// ends or voids the run, or with none initiated, it answers at once.
class FetchesOfEndedRuns : public TriggerCommands
{
protected:
    void SetUp() override
    {
        simulatorOptions = QStringList{QStringLiteral("--value"), QStringLiteral("1.2345")};
        TriggerCommands::SetUp();
    }

    struct Row
    {
        std::string name;
        // After *RST and *CLS; *OPC? follows.
        std::string setup;
        // Sent one by one; a query waits for its answer, *OPC? for its 1.
        std::vector<std::string> lines;
        std::string fetch;
        // The whole answer, when the row knows it.
        const char* answer;
        // The first error the row leaves, when it knows it.
        const char* error;
    };

    // A line of text, or a whole definite-length block and its line end.
    static bool isWholeAnswer(const std::string& got)
    {
        if (got.size() < 2 || got[0] != '#')
            return got.find('\n') != std::string::npos;
        const std::size_t digits = std::size_t(got[1] - '0');
        return got.size() >= 2 + digits && got.size() > 2 + digits + std::stoul(got.substr(2, digits));
    }

    void run(Row const& row)
    {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(query("*RST;*CLS;:SYST:REM;:" + row.setup + ";*OPC?\n"), "1\n");
        for (std::string const& line : row.lines) {
            if (line == "*OPC?") {
                ASSERT_EQ(query(line + "\n"), "1\n") << line;
            } else if (line.back() == '?') {
                ASSERT_FALSE(query(line + "\n").empty()) << line;
            } else {
                m_client.send(line + "\n");
            }
        }
        m_client.send(row.fetch + "\n");
        const std::string answer = m_client.readUntil(isWholeAnswer, Testing::deadline(std::chrono::seconds(1)));
        if (!isWholeAnswer(answer)) {
            ADD_FAILURE() << row.fetch << " waits; got \"" << answer << '"';
            // Leaving ends the wait; the next row starts on a new link.
            m_client.close();
            ASSERT_TRUE(QTest::qWaitFor([&] { return m_client.connect(m_port); }, EVENT_DEADLINE_MS));
            return;
        }
        if (row.answer != nullptr) {
            EXPECT_EQ(answer, row.answer);
        }
        if (row.error != nullptr) {
            EXPECT_EQ(nextError(), row.error);
        }
    }
};

// A change while INIT waits for bus triggers, or takes its readings by
// itself, ends the run: the triggers after it are ignored and FETC? answers
// with what it has.
TEST_F(FetchesOfEndedRuns, AChangeDuringTheRunEndsItsWait)
{
    const char* const changes[] = {
        "VOLT:RANG 100", "TRIG:COUN 2", "ABOR", "CONF:RES 1000", "FUNC \"VOLT:AC\"", "VOLT:NPLC 2",
        "VOLT:IMP 1M", "ARM:LAY1:COUN 2", "FORM PACK,4", "*RST", "SYST:PRES", "TRIG:SOUR IMM",
    };
    for (const char* source : {"BUS", "IMM"}) {
        for (const char* change : changes) {
            run({std::string(source) + ", " + change, std::string("CONF:VOLT:DC 10;:TRIG:SOUR ") + source + ";COUN 3",
                 {"INIT", change, "*OPC?", "*TRG", "*TRG", "*TRG", "*OPC?"}, "FETC?", nullptr, nullptr});
        }
    }
}

// A reading query holds the port until its readings come, and the *TRG (or
// TRIG:IMM) they wait for under a bus (or held) trigger queues behind it: the
// query is refused at once. FETC? after INIT waits for the readings of the
// triggers its run has had, once they are all it takes; until then it is
// refused, and the run goes on to take the triggers that follow.
TEST_F(FetchesOfEndedRuns, AReadingQueryUnderABusOrHeldTriggerIsATriggerDeadlock)
{
    const char* const deadlock = "-214,\"Trigger deadlock\"\n";
    const Row rows[] = {
        {"read", "TRIG:SOUR BUS", {}, "READ?", "+9.91E+37\n", deadlock},
        {"read, arm layer 1 on the bus", "ARM:LAY1:SOUR BUS", {}, "READ?", "+9.91E+37\n", deadlock},
        {"read, arm layer 2 on the bus", "ARM:LAY2:SOUR BUS", {}, "READ?", "+9.91E+37\n", deadlock},
        {"talk", "TRIG:SOUR BUS", {}, "TALK?", "+9.91E+37\n", deadlock},
        {"fetch", "TRIG:SOUR BUS", {"INIT"}, "FETC?", "+9.91E+37\n", deadlock},
        {"fetch, arm layer 2 on the bus", "ARM:LAY2:SOUR BUS", {"INIT"}, "FETC?", "+9.91E+37\n", deadlock},
        {"fetch of three after one trigger", "TRIG:SOUR BUS;COUN 3", {"INIT", "*TRG"}, "FETC?", "+9.91E+37\n",
         deadlock},
        {"fetch after one trigger of two events", "TRIG:SOUR BUS;ECO 2", {"INIT", "*TRG"}, "FETC?",
         "+9.91E+37\n", deadlock},
        {"fetch after one trigger of an arm layer's two passes", "ARM:LAY1:SOUR BUS;COUN 2", {"INIT", "*TRG"},
         "FETC?", "+9.91E+37\n", deadlock},
        {"initiation and its trigger", "TRIG:SOUR BUS", {"INIT", "*TRG"}, "FETC?", nullptr, NO_ERROR},
        {"initiation and its three triggers", "TRIG:SOUR BUS;COUN 3", {"INIT", "*TRG", "*TRG", "*TRG"}, "FETC?",
         nullptr, NO_ERROR},
        {"fetch refused, then the trigger", "TRIG:SOUR BUS", {"INIT", "FETC?", "*TRG"}, "FETC?", nullptr,
         deadlock},
        // A held layer waits for TRIG:IMM or ARM:LAY#:IMM, which queue behind
        // the query as *TRG does.
        {"read, held", "TRIG:SOUR HOLD", {}, "READ?", "+9.91E+37\n", deadlock},
        {"read, arm layer 1 held", "ARM:LAY1:SOUR HOLD", {}, "READ?", "+9.91E+37\n", deadlock},
        {"talk, held", "TRIG:SOUR HOLD", {}, "TALK?", "+9.91E+37\n", deadlock},
        {"fetch, held", "TRIG:SOUR HOLD", {"INIT"}, "FETC?", "+9.91E+37\n", deadlock},
        {"fetch, arm layer 1 held", "ARM:LAY1:SOUR HOLD", {"INIT"}, "FETC?", "+9.91E+37\n", deadlock},
        {"initiation and its immediate trigger", "TRIG:SOUR HOLD", {"INIT", "TRIG:IMM"}, "FETC?", nullptr,
         NO_ERROR},
    };
    for (Row const& row : rows)
        run(row);
}

TEST_F(FetchesOfEndedRuns, FetchesWithNoRunToWaitFor)
{
    const char* const stale = "-230,\"Data corrupt or stale\"\n";
    const char* const ignored = "-211,\"Trigger ignored\"\n";
    const Row rows[] = {
        // A count lowered while the readings come by themselves.
        {"count lowered", "TRIG:SOUR IMM;COUN 30", {"INIT", "TRIG:COUN 2"}, "FETC?", nullptr, nullptr},
        // A bus trigger with nothing initiated is refused and leaves nothing
        // pending.
        {"trigger after reset", "TRIG:SOUR BUS", {"*TRG"}, "FETC?", "+9.91E+37\n", ignored},
        {"trigger after abort", "TRIG:SOUR BUS", {"INIT", "ABOR", "*TRG"}, "FETC?", "+9.91E+37\n", ignored},
        // A run that has taken all its readings is over for a reset or an
        // abort as well.
        {"trigger after a completed run and a reset", "TRIG:SOUR BUS",
         {"INIT", "*TRG", "FETC?", "*RST", "*TRG"}, "FETC?", "+9.91E+37\n", ignored},
        {"trigger after a completed run and an abort", "TRIG:SOUR BUS",
         {"INIT", "*TRG", "FETC?", "ABOR", "*TRG"}, "FETC?", nullptr, ignored},
        // An abort with nothing running answers as the reset alone does.
        {"abort", "TRIG:SOUR IMM", {"ABOR"}, "FETC?", "+9.91E+37\n", stale},
        // Every configuration returns the trigger to its defaults.
        {"frequency under bus", "TRIG:SOUR BUS;COUN 3", {}, "MEAS:FREQ?", nullptr, nullptr},
        {"period under bus", "TRIG:SOUR BUS;COUN 3", {}, "MEAS:PER?", nullptr, nullptr},
    };
    for (Row const& row : rows)
        run(row);
    EXPECT_EQ(query("CONF:FREQ;:TRIG:SOUR BUS;COUN 3;:CONF:PER;:TRIG:SOUR?;COUN?\n"), "IMM;1\n");
}

} // namespace
