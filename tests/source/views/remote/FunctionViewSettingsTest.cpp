// The counter, temperature, RF power and external shunt settings of the
// remote function view on the whole instrument: the view's operations called
// from a thread of their own (they wait for the GUI thread to run their
// actions), and their native commands from a socket client.
#include "NativeInstrumentFixture.h"

#include "FunctionManager.h"
#include "RemoteFunctionView.h"
#include "RemoteManager.h"
#include "primary/CounterOperation.h"
#include "primary/PrtOperation.h"
#include "primary/RfPowerOperation.h"
#include "primary/ThermocoupleOperation.h"
#include "setup/ShuntPropertyList.h"
#include "support/RegisterFiles.h"
#include "support/ShuntSamples.h"

using namespace Kestrune;

namespace {

// Compared whole with what ask() returns, so it carries the closing newline. Reading SYST:ERR?
// takes the entry off the queue, so a check against this text also shows that nothing is left over
// from earlier commands.
const std::string NO_ERROR = "+0,\"No error\"\n";
// Shares the number -221 with the answer for a missing shunt index, so the text after the
// semicolon is what tells the two refusals apart.
const std::string UNSUPPORTED = "-221,\"Settings conflict;The selected function does not support this operation\"\n";

// powerOn() is left to each test instead of a SetUp(), because the simulated inguard's model
// number has to be chosen before the instrument starts. The command tests add connectClient(); the
// view tests need no socket.
class FunctionViewSettings : public Testing::NativeInstrumentFixture
{
protected:
    // Fetched after powerOn() in the tests that use it. Operations that wait for the GUI thread go
    // through remotely(), while the model's getters are read directly on the test's thread.
    RemoteFunctionView* view() const { return RemoteManager::functionConfiguration(); }
};

// ------------------------------------------------------------ the view

TEST_F(FunctionViewSettings, CounterThresholdsActOnThePathTheSelectorNames)
{
    powerOn();
    RemoteFunctionView* functions = view();
    CounterOperation* counter = CounterOperation::instance();

    // Selector 0 is the BNC input, 1 the ACV path and 2 the ACI path. Only path 1 is set, so the
    // zeros read from the other two show that the write did not spill over.
    EXPECT_GE(remotely([&] { return functions->setCounterThreshold(1, 50.0); }), 0);
    EXPECT_EQ(remotely([&] { return functions->counterThresholdAsString(1); }), "+5.0E+1");
    EXPECT_EQ(remotely([&] { return functions->counterThresholdAsString(0); }), "+0.0E+0");
    EXPECT_EQ(counter->acvThreshold(), 50.0);
    EXPECT_EQ(counter->aciThreshold(), 0.0);

    // Outside the limits: 5 V at the BNC input, 200 % on the AC paths.
    EXPECT_EQ(remotely([&] { return functions->setCounterThreshold(0, 6.0); }), MR_OUTSIDE_LIMITS);
    EXPECT_EQ(remotely([&] { return functions->setCounterThreshold(2, 300.0); }), MR_OUTSIDE_LIMITS);
    // A refused value leaves the old threshold in place.
    EXPECT_EQ(counter->rearBncThreshold(), 0.0);

    EXPECT_EQ(remotely([&] { return functions->minimumCounterThresholdAsString(0); }), "-5.0E+0");
    EXPECT_EQ(remotely([&] { return functions->minimumCounterThresholdAsString(1); }), "-2.0E+2");
    EXPECT_EQ(remotely([&] { return functions->minimumCounterThresholdAsString(2); }), "-2.0E+2");
    // Selector 7 names no path of its own here and is answered with the AC limit of 200 %, not the
    // 5 V of the BNC input.
    EXPECT_EQ(remotely([&] { return functions->maximumCounterThresholdAsString(7); }), "+2.0E+2");

    EXPECT_GE(remotely([&] { return functions->setMaximumCounterThreshold(2); }), 0);
    EXPECT_EQ(counter->aciThreshold(), 200.0);
    // Path 1 still holds the 50 set at the start, so the 0 read back is a real change made by the
    // default.
    EXPECT_GE(remotely([&] { return functions->setDefaultCounterThreshold(1); }), 0);
    EXPECT_EQ(counter->acvThreshold(), 0.0);
}

TEST_F(FunctionViewSettings, CounterChoicesAndGateTimeReachTheCounter)
{
    powerOn();
    RemoteFunctionView* functions = view();
    CounterOperation* counter = CounterOperation::instance();

    EXPECT_GE(remotely([&] { return functions->setCounterBandwidthLimitState(true); }), 0);
    EXPECT_EQ(counter->counterBandwidthLimit(), CounterOperation::BANDWIDTH_LIMIT_ON);
    EXPECT_TRUE(remotely([&] { return functions->isCounterBandwidthLimitEnabled(); }));

    // Choices go in as list positions and come back as keywords: coupling 1 is DC, source 2 is
    // ACI, impedance 1 is HIGH. Reordering a list would change what a stored or sent index means.
    EXPECT_GE(remotely([&] { return functions->setCounterCoupling(1); }), 0);
    EXPECT_EQ(remotely([&] { return functions->counterCouplingAsString(); }), "DC");
    EXPECT_GE(remotely([&] { return functions->setCounterInputSignalSource(2); }), 0);
    EXPECT_EQ(counter->counterInputPath(), CounterOperation::PATH_ACI_SIGNAL);
    EXPECT_EQ(remotely([&] { return functions->counterInputSignalSourceAsString(); }), "ACI");
    EXPECT_GE(remotely([&] { return functions->setCounterInputImpedance(1); }), 0);
    EXPECT_EQ(remotely([&] { return functions->counterInputImpedanceAsString(); }), "HIGH");

    EXPECT_GE(remotely([&] { return functions->setCounterGateTime(0.01); }), 0);
    EXPECT_EQ(remotely([&] { return functions->counterGateTimeAsString(); }), "+1.0E-2");
    // The view takes seconds, but the model holds one of a set of fixed gates: the maximum lands
    // on GATE_1_S. The minimum and default below are just asked for, so they do not change the
    // gate.
    EXPECT_GE(remotely([&] { return functions->setMaximumCounterGateTime(); }), 0);
    EXPECT_EQ(counter->gateTime(), CounterOperation::GATE_1_S);
    EXPECT_EQ(remotely([&] { return functions->minimumCounterGateTimeAsString(); }), "+1.0E-4");
    EXPECT_EQ(remotely([&] { return functions->defaultCounterGateTimeAsString(); }), "+1.0E-1");
}

TEST_F(FunctionViewSettings, TemperatureSettingsKeepThermocoupleAndPrtApart)
{
    powerOn();
    RemoteFunctionView* functions = view();

    // The index follows the view's own list, not the alphabet: 9 is K while 0 is J.
    EXPECT_GE(remotely([&] { return functions->setThermocoupleType(9); }), 0);
    EXPECT_EQ(ThermocoupleOperation::instance()->thermocoupleType(), 'K');
    EXPECT_EQ(remotely([&] { return functions->thermocoupleTypeAsString(); }), "K");
    EXPECT_GE(remotely([&] { return functions->setThermocoupleType(0); }), 0);
    EXPECT_EQ(remotely([&] { return functions->thermocoupleTypeAsString(); }), "J");

    // The two units are set to different values, with the PRT last: were they one setting, the
    // thermocouple would answer C as well instead of F.
    EXPECT_GE(remotely([&] { return functions->setThermocoupleUnits(2); }), 0);
    EXPECT_GE(remotely([&] { return functions->setPrtUnits(1); }), 0);
    EXPECT_EQ(remotely([&] { return functions->prtUnitsAsString(); }), "C");
    EXPECT_EQ(remotely([&] { return functions->thermocoupleUnitsAsString(); }), "F");

    EXPECT_GE(remotely([&] { return functions->setThermocoupleSecondaryState(false); }), 0);
    EXPECT_EQ(ThermocoupleOperation::instance()->secondaryReadingState(), ThermocoupleOperation::SECONDARY_READING_OFF);
    EXPECT_FALSE(remotely([&] { return functions->isThermocoupleSecondaryStateEnabled(); }));

    EXPECT_GE(remotely([&] { return functions->setPrtReferenceZero(0); }), 0);
    EXPECT_EQ(PrtOperation::instance()->probeResistance(), PrtOperation::PROBE_25_OHM);
    EXPECT_EQ(remotely([&] { return functions->prtReferenceZeroAsString(); }), "25");
}

TEST_F(FunctionViewSettings, RfAveragingIsAnsweredAsTheCountTheSensorAverages)
{
    powerOn();
    RemoteFunctionView* functions = view();

    // A count the sensor does not offer is accepted and lowered to one it does: 100 becomes 64,
    // held as index 7. The answer therefore gives the count in use, not the number sent, and 0
    // selects AUTO.
    EXPECT_GE(remotely([&] { return functions->setPowerSensorAveraging(100); }), 0);
    EXPECT_EQ(RfPowerOperation::instance()->measurementAverageAsIndex(), 7);
    EXPECT_EQ(remotely([&] { return functions->powerSensorAveragingAsString(); }), "64");
    EXPECT_GE(remotely([&] { return functions->setPowerSensorAveraging(0); }), 0);
    EXPECT_EQ(remotely([&] { return functions->powerSensorAveragingAsString(); }), "AUTO");

    EXPECT_GE(remotely([&] { return functions->setPowerSensorMeasurementUnit(2); }), 0);
    EXPECT_EQ(remotely([&] { return functions->powerSensorMeasurementUnitAsString(); }), "VRMS");
    // With no sensor the identity is still a string answer, so NONE comes inside quotes.
    EXPECT_EQ(remotely([&] { return functions->powerSensorIdentityAsString(); }), "\"NONE\"");
}

TEST_F(FunctionViewSettings, ShuntRecordsAndPointsInTheirTextForms)
{
    powerOn();
    RemoteFunctionView* functions = view();

    ShuntData record;
    record.AssetNumber = QStringLiteral("A1");
    record.Manufacturer = QStringLiteral("M");
    record.Model = QStringLiteral("X");
    record.SerialNumber = QStringLiteral("S1");
    record.ResistanceValue = 0.1;
    record.MaximumCurrent = 10.0;
    record.PowerRefLevel = 1.0;
    // The record holds the coefficient in parts per million, and the text gives it as a plain
    // fraction: 20 is answered as 20 x 1E-6 = +2.00000000E-5.
    record.PowerCoefficient = 20.0;
    const std::string description = "\"A1\",\"M\",\"X\",\"S1\",+1.0E-1,+1.00000000E+1,+1.0E+0,+2.00000000E-5";
    EXPECT_EQ(functions->formatShuntDescription(record), description);
    // A list row starts with the index and has the maximum current straight after the asset
    // number; resistance, power level and coefficient are left out.
    EXPECT_EQ(functions->formatShuntList(record, 0), "0,\"A1\",+1.00000000E+1,\"M\",\"X\",\"S1\"");
    // A string answer doubles a quote inside the text.
    EXPECT_EQ(functions->formatShuntList(Testing::sampleShunt(QStringLiteral("A\"1"), 1.0), 4).substr(0, 9),
              "4,\"A\"\"1\",");

    // Beside the immediate shunt, two of the user's: three records.
    EXPECT_GE(remotely([&] { return functions->addShunt(record); }), 0);
    // The immediate shunt holds index 0, so A1 is read at 1 and B2 at 2, and 3 is the first index
    // past the end.
    EXPECT_GE(remotely([&] { return functions->addShunt(Testing::sampleShunt(QStringLiteral("B2"), 5.0)); }), 0);
    EXPECT_EQ(remotely([&] { return functions->shuntCountAsString(); }), "3");

    std::string text;
    // A missing index gives both an error code and the text NONE, so a caller has something to
    // send as its answer even when the lookup fails.
    EXPECT_EQ(remotely([&] { return functions->indexedShuntDescriptionAsString(text, 3); }),
              ShuntPropertyList::SHUNT_NOT_AVAILABLE);
    EXPECT_EQ(text, "NONE");
    EXPECT_EQ(remotely([&] { return functions->indexedShuntDescriptionAsString(text, 1); }), 0);
    EXPECT_EQ(text, description);
    ShuntData read;
    EXPECT_EQ(remotely([&] { return functions->indexedShuntDescription(read, 2); }), 0);
    EXPECT_EQ(read.AssetNumber, QStringLiteral("B2"));

    EXPECT_GE(remotely([&] { return functions->setShuntListOrder(2); }), 0);
    EXPECT_EQ(remotely([&] { return functions->shuntlistOrderAsString(); }), "MCUR");

    // Points are added to the selected shunt and read on it.
    EXPECT_EQ(remotely([&] { return functions->selectShunt(3); }), ShuntPropertyList::SHUNT_NOT_AVAILABLE);
    EXPECT_GE(remotely([&] { return functions->selectShunt(1); }), 0);
    EXPECT_EQ(remotely([&] { return functions->selectedShuntAsString(); }), "1");
    // Differences use the same scale as the power coefficient: -12 is answered as -1.20000000E-5,
    // beside the frequency of 1000.
    EXPECT_GE(remotely([&] { return functions->addShuntAcDcDifference({1000.0, -12.0}); }), 0);
    EXPECT_EQ(remotely([&] { return functions->shuntAcDcDifferenceCountAsString(); }), "1");
    EXPECT_EQ(remotely([&] { return functions->formatShuntAcDcDifferenceAsString(0); }),
              "0,+1.00000000E+3,-1.20000000E-5");
    // Past the last point the formatter reports no error: it repeats the index asked for and fills
    // in zeros. A caller that must tell this from a real point has to check the count first.
    EXPECT_EQ(remotely([&] { return functions->formatShuntAcDcDifferenceAsString(4); }),
              "4,+0.00000000E+0,+0.00000000E+0");
    EXPECT_GE(remotely([&] { return functions->removeShuntAcDcDifference(0); }), 0);
    EXPECT_EQ(remotely([&] { return functions->shuntAcDcDifferenceCount(); }), 0u);

    // Index 0 is refused with a code of its own, so the list keeps at least the immediate shunt.
    // Removing index 2 then takes the count from three to two.
    EXPECT_EQ(remotely([&] { return functions->removeShunt(0); }),
              ShuntPropertyList::IMMEDIATE_SHUNT_NOT_DELETABLE);
    EXPECT_GE(remotely([&] { return functions->removeShunt(2); }), 0);
    EXPECT_EQ(remotely([&] { return functions->shuntCount(); }), 2u);
}

// ------------------------------------------------------------ the commands

TEST_F(FunctionViewSettings, FrequencyAndPeriodCommandsShareTheCounter)
{
    powerOn();
    connectClient();

    // Settings are sent under one header and read under the other, in both directions, which fails
    // if FREQ and PER keep separate copies.
    m_client.send("FREQ:COUP DC\n");
    EXPECT_EQ(ask("PER:COUP?\n"), "DC\n");
    m_client.send("PER:ROUT:BNC:THR MIN\n");
    EXPECT_EQ(ask("FREQ:ROUT:BNC:THR?\n"), "-5.0E+0\n");
    // A leading colon restarts from the root of the command tree. The message holds two queries,
    // so their answers come back on one line joined by a semicolon: 50 for the voltage path, an
    // untouched 0 for the current path.
    EXPECT_EQ(ask("FREQ:ROUT:VOLT:THR 50;:PER:ROUT:VOLT:THR?;:FREQ:ROUT:CURR:THR?\n"), "+5.0E+1;+0.0E+0\n");
    EXPECT_EQ(ask("FREQ:ROUT:CURR:THR? MAX\n"), "+2.0E+2\n");
    // Without a leading colon the second command continues at the level of the one before it, so
    // BWL? is read as FREQ:BWL?.
    EXPECT_EQ(ask("FREQ:BWL ON;BWL?\n"), "1\n");
    EXPECT_EQ(ask("PER:ROUT:SIGN ACV;SIGN?\n"), "ACV\n");
    EXPECT_EQ(ask("FREQ:ROUT:BNC:IMP HIGH;IMP?\n"), "HIGH\n");

    // GATE? MIN answers the limit and leaves the gate time alone.
    EXPECT_EQ(ask("FREQ:GATE 0.01;GATE? MIN;GATE?\n"), "+1.0E-4;+1.0E-2\n");
    // Errors queue oldest first, so this one look covers the commands sent since the client
    // connected.
    EXPECT_EQ(ask("SYST:ERR?\n"), NO_ERROR);

    m_client.send("FREQ:GATE\n");
    EXPECT_EQ(ask("SYST:ERR?\n"), "-104,\"Data type error;Wrong type of parameter(s)\"\n");
    m_client.send("FREQ:ROUT:CURR:THR 300\n");
    EXPECT_EQ(ask("SYST:ERR?\n"), "-222,\"Data out of range\"\n");
    // 300 lies beyond the 200 % limit, and the model keeps its earlier value instead of clamping
    // to the limit.
    EXPECT_EQ(CounterOperation::instance()->aciThreshold(), 0.0);
}

// A counter setting the hardware refuses is reported, not answered as done.
TEST_F(FunctionViewSettings, ACounterRegisterThatRefusesTheSettingIsReported)
{
    powerOn();
    connectClient();
    // The counter is made the active function and seen enabled before its register is watched, so
    // the coupling commands below reach a running counter.
    ASSERT_GE(FunctionManager::instance()->setFrequencyCounter(), 0);
    ASSERT_TRUE(waitFor([] { return CounterOperation::instance()->isEnabled(); }));

    Testing::RegisterFiles registers(root);
    registers.record(5);
    m_client.send("FREQ:COUP DC\n");
    // This answer also shows that the command sent before it has been carried out, so the
    // recording can be read next.
    EXPECT_EQ(ask("SYST:ERR?\n"), NO_ERROR);
    // The accepted setting must leave a trace in register 5. Otherwise blocking that register
    // below would prove nothing about coupling.
    EXPECT_FALSE(registers.take(5).isEmpty());

    registers.makeUnwritable(5);
    m_client.send("FREQ:COUP AC\n");
    EXPECT_NE(ask("SYST:ERR?\n"), NO_ERROR);
    // The refused AC is not kept: the query still answers the last coupling the hardware took.
    EXPECT_EQ(ask("FREQ:COUP?\n"), "DC\n");
}

TEST_F(FunctionViewSettings, TemperatureCommandsShareThePrtSettings)
{
    powerOn();
    connectClient();

    EXPECT_EQ(ask("TEMP:TC:TYPE K;TYPE?\n"), "K\n");
    m_client.send("TEMP:TC:UNIT CEL;:TEMP:RTD:UNIT FAR\n");
    // FRTD reads what was set under RTD, while the thermocouple keeps its own unit. The keywords
    // CEL and FAR are answered in the short forms C and F.
    EXPECT_EQ(ask("TEMP:FRTD:UNIT?;:TEMP:TC:UNIT?\n"), "F;C\n");
    m_client.send("TEMP:RTD:RES:R0 25\n");
    EXPECT_EQ(ask("TEMP:TRTD:RES:R0?\n"), "25\n");
    EXPECT_EQ(ask("TEMP:TC:SEC OFF;SEC?\n"), "0\n");
    EXPECT_EQ(ask("SYST:ERR?\n"), NO_ERROR);
}

TEST_F(FunctionViewSettings, ShuntCommandsBuildAndListTheRecords)
{
    powerOn();
    connectClient();

    // Before any shunt is added, the list already holds the immediate one: index 0, empty texts
    // and 1 A.
    EXPECT_EQ(ask("XCUR:SHUN:LIST?\n"), "0,\"\",+1.00000000E+0,\"\",\"\",\"\"\n");
    EXPECT_EQ(ask("XCUR:AC:SHUN:DIFF?\n"), "NONE\n");

    // The coefficient is kept in whole parts per million, so 1.2E-6 is read back as 1E-6.
    m_client.send("XCUR:SHUN:ADD \"A1\",\"M\",\"X\",\"S1\",0.1,10,1,1.2E-6\n");
    EXPECT_EQ(ask("XCUR:SHUN? 1\n"), "\"A1\",\"M\",\"X\",\"S1\",+1.0E-1,+1.00000000E+1,+1.0E+0,+1.00000000E-6\n");
    EXPECT_EQ(ask("XCUR:AC:SHUN:LIST?\n"),
              "0,\"\",+1.00000000E+0,\"\",\"\",\"\";1,\"A1\",+1.00000000E+1,\"M\",\"X\",\"S1\"\n");
    // COUN? includes the immediate shunt, hence 2 after a single ADD. Once a shunt is picked,
    // XCUR:SHUN? without an index describes that one.
    EXPECT_EQ(ask("XCUR:SHUN:PICK 1;PICK?;COUN?\n"), "1;2\n");
    EXPECT_EQ(ask("XCUR:SHUN?\n"), "\"A1\",\"M\",\"X\",\"S1\",+1.0E-1,+1.00000000E+1,+1.0E+0,+1.00000000E-6\n");
    EXPECT_EQ(ask("SYST:ERR?\n"), NO_ERROR);

    // Past the list: "NONE", then the index error.
    EXPECT_EQ(ask("XCUR:SHUN? 99\n"), "NONE\n");
    EXPECT_EQ(ask("SYST:ERR?\n"), "-221,\"Settings conflict;Shunt index is not available\"\n");

    // Index 0 is the immediate shunt: only its resistance and current count.
    m_client.send("XCUR:SHUN:MOD 0,\"\",\"\",\"\",\"\",0.2,5,0,0\n");
    EXPECT_EQ(ask("SYST:ERR?\n"), NO_ERROR);
    EXPECT_EQ(ask("XCUR:SHUN? 0\n"), "\"\",\"\",\"\",\"\",+2.0E-1,+5.00000000E+0,+0.0E+0,+0.00000000E+0\n");
    // The empty asset name accepted for index 0 is refused for a user's shunt.
    m_client.send("XCUR:SHUN:MOD 1,\"\",\"M\",\"X\",\"S1\",0.1,10,1,0\n");
    EXPECT_EQ(ask("SYST:ERR?\n"), "-224,\"Illegal parameter value;Invalid shunt asset name\"\n");
    // A parameter that fails to parse is a syntax error.
    m_client.send("XCUR:SHUN:ADD \"B2\",\"M\",\"X\",\"S2\",0.1,10,1,\"x\"\n");
    EXPECT_EQ(ask("SYST:ERR?\n"), "-102,\"Syntax error\"\n");
    // Neither the refused change nor the failed ADD left a record behind.
    EXPECT_EQ(ask("XCUR:SHUN:COUN?\n"), "2\n");

    // The fraction of a part per million is cut off towards zero, not rounded: -12.5 becomes -12
    // and 1.9 becomes 1.
    m_client.send("XCUR:AC:SHUN:DIFF:ADD 1000,-0.0000125;ADD 10000,0.0000019\n");
    EXPECT_EQ(ask("XCUR:AC:SHUN:DIFF:COUN?;:XCUR:AC:SHUN:DIFF?\n"), "2;0,+1.00000000E+3,-1.20000000E-5;1,+1.00000000E+4,+1.00000000E-6\n");
    m_client.send("XCUR:AC:SHUN:DIFF:REM 0\n");
    // The remaining point moves up to index 0, so a client removing several points must not rely
    // on the old indexes.
    EXPECT_EQ(ask("XCUR:AC:SHUN:DIFF?\n"), "0,+1.00000000E+4,+1.00000000E-6\n");

    m_client.send("XCUR:SHUN:SORT SER\n");
    EXPECT_EQ(ask("XCUR:AC:SHUN:SORT?\n"), "SER\n");
    m_client.send("XCUR:SHUN:REM 1\n");
    EXPECT_EQ(ask("XCUR:SHUN:COUN?\n"), "1\n");
    EXPECT_EQ(ask("SYST:ERR?\n"), NO_ERROR);
}

TEST_F(FunctionViewSettings, RfPowerCommandsOnA6170A)
{
    powerOn();
    connectClient();

    EXPECT_EQ(ask("POW:AVER 100;AVER?\n"), "64\n");
    EXPECT_EQ(ask("POW:AVER AUTO;AVER?\n"), "AUTO\n");
    // Has to come before POW:UNIT VRMS: the same -10 is refused further down, once the unit is
    // volts.
    EXPECT_EQ(ask("POW:REL:REF -10;REF?\n"), "-1.0E+1\n");
    EXPECT_EQ(ask("POW:UNIT VRMS;UNIT?\n"), "VRMS\n");
    EXPECT_EQ(ask("POW:REL REL;REL?\n"), "REL\n");
    // Without a sensor the reference frequency is its default.
    EXPECT_EQ(ask("POW:FREQ?\n"), "+5.0E+7\n");
    EXPECT_EQ(ask("POW:IDEN?\n"), "\"NONE\"\n");
    EXPECT_EQ(ask("SYST:ERR?\n"), NO_ERROR);

    // The model's refusals are the commands' results: -10 V RMS, 1 THz.
    m_client.send("POW:REL:REF -10\n");
    EXPECT_EQ(ask("SYST:ERR?\n"), "-222,\"Data out of range\"\n");
    m_client.send("POW:FREQ 1E12\n");
    EXPECT_EQ(ask("SYST:ERR?\n"), "-222,\"Data out of range\"\n");
    for (const char* line : {"POW:AVER\n", "POW:REL:REF\n"}) {
        m_client.send(line);
        EXPECT_EQ(ask("SYST:ERR?\n"), "-104,\"Data type error;Wrong type of parameter(s)\"\n") << line;
    }
}

// A 6130A has neither the RF power function nor the shunt functions: their
// settings are refused, and their queries still answer so that a waiting
// client is not left hanging.
TEST_F(FunctionViewSettings, RfPowerAndShuntCommandsOnA6130AAreRefusedButQueriesAnswer)
{
    // Set before powerOn(), so that the instrument starts with this model.
    inguard.setModelNumber(1);
    powerOn();
    connectClient();

    // Queries with a text answer give NONE, those with a number give +9.91E+37, the value SCPI
    // reserves for "not a number", so a client can still parse the answer as the type it expects.
    const struct
    {
        const char* query;
        const char* answer;
    } refusedQueries[] = {
        {"POW:AVER?\n", "NONE\n"},          {"POW:UNIT?\n", "NONE\n"},         {"POW:REL?\n", "NONE\n"},
        {"POW:IDEN?\n", "NONE\n"},          {"POW:FREQ?\n", "+9.91E+37\n"},    {"POW:REL:REF?\n", "+9.91E+37\n"},
        {"XCUR:SHUN?\n", "NONE\n"},         {"XCUR:SHUN:LIST?\n", "NONE\n"},   {"XCUR:AC:SHUN:DIFF?\n", "NONE\n"},
        {"XCUR:SHUN:SORT?\n", "NONE\n"},    {"XCUR:SHUN:COUN?\n", "+9.91E+37\n"}, {"XCUR:SHUN:PICK?\n", "+9.91E+37\n"},
        {"XCUR:AC:SHUN:DIFF:COUN?\n", "+9.91E+37\n"},
    };
    for (const auto& row : refusedQueries) {
        EXPECT_EQ(ask(row.query), row.answer) << row.query;
        // Read after each query, so that one row's error cannot be taken for the next row's.
        EXPECT_EQ(ask("SYST:ERR?\n"), UNSUPPORTED) << row.query;
    }

    m_client.send("POW:AVER 16\n");
    EXPECT_EQ(ask("SYST:ERR?\n"), UNSUPPORTED);
    // The refusal comes before the model is touched: the averaging index is still 0, and below the
    // list still counts just the immediate shunt.
    EXPECT_EQ(RfPowerOperation::instance()->measurementAverageAsIndex(), 0);
    m_client.send("XCUR:SHUN:ADD \"A1\",\"M\",\"X\",\"S1\",0.1,10,1,0\n");
    EXPECT_EQ(ask("SYST:ERR?\n"), UNSUPPORTED);
    EXPECT_EQ(ShuntPropertyList::instance()->totalNumberOfShunts(), 1);
}

} // namespace
