/*
 * Checks the translation between the numbers of the remote commands and the model, first with
 * plain tables and then on a function manager. The plain tests need no instrument: they turn
 * choice indexes into model values, model values into mnemonics, and function codes into setters,
 * including inputs beyond each table. The fixture tests change the active function, the ohms sense
 * and mode or the signal path, and then ask which function code, range table and active state the
 * helpers derive from that. They compare against tables fetched from the operations themselves.
 * The remote ports have to be installed before a test asks for the function code, because the
 * answer depends on the emulation they hold.
 */
#include "source/model/FunctionManagerFixture.h"
#include "support/Passcodes.h"

#include "Remote3458Helpers.h"
#include "RemoteHelpers.h"
#include "FormattedReading.h"
#include "primary/CounterOperation.h"
#include "primary/DigitizeOperation.h"
#include "primary/OhmsOperation.h"
#include "setup/RemotePorts.h"

#include <gtest/gtest.h>

using namespace Kestrune;
namespace H = Kestrune::RemoteHelpers;
namespace H3458 = Kestrune::Remote3458Helpers;

namespace {

// A choice index is a place in a command's list and need not equal the model's value: 2-wire ohms
// choice 1 is mode 2, and DC secondary choice 1 is 7. The trigger edge combines two choices, slope
// + 2 * level, so POS with BIP is 1 + 2 * 1 = 3. An index past the end answers MR_INV_PARAM.
TEST(RemoteHelpers, ChoiceIndexesAndValuesFollowTheTables)
{
    struct Case {
        const char* name;
        int actual;
        int expected;
    } const cases[] = {
        {"2-wire ohms choice 1 is high-voltage ohms", H::mapIndexToTwoWireOhmsMode(1), 2},
        {"DC secondary choice 1 is VOLT", H::mapIndexToDcSecondaryMeasurementType(1), 7},
        {"DC secondary choice 2 is PUNC", H::mapIndexToDcSecondaryMeasurementType(2), 8},
        {"edge NEG,TTL", H::mapIndexToExternalTriggerEdge(0, 0), 0},
        {"edge POS,TTL", H::mapIndexToExternalTriggerEdge(1, 0), 1},
        {"edge NEG,BIP", H::mapIndexToExternalTriggerEdge(0, 1), 2},
        {"edge POS,BIP", H::mapIndexToExternalTriggerEdge(1, 1), 3},
        {"ASCII whatever the length", H::mapIndexToDataFormat(true, 2), RemotePorts::FORMAT_ASCII},
        {"packed 16-bit", H::mapIndexToDataFormat(false, 2), RemotePorts::FORMAT_PACKED_16},
        {"packed 32-bit", H::mapIndexToDataFormat(false, 7), RemotePorts::FORMAT_PACKED_32},
        {"event source TIM", H::mapIndexToEventSource(8), 8},
        {"index beyond the table", H::mapIndexToEventSource(9), MR_INV_PARAM},
        {"index far beyond", H::mapIndexToApertureMode(255), MR_INV_PARAM},
    };
    // The mappings have all been made by now, while the table was built, so the loop only
    // compares. The name tells which row failed.
    for (Case const& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
}

// The mapping is not one-to-one: 2-wire modes 1 and 2 both answer HIV, so the text cannot be
// turned back into the mode. A format that only the other command set has answers an empty text,
// while a value outside a table answers NONE. Power averaging answers the count, 2 to the power of
// 16 - 1 = 32768 for value 16.
TEST(RemoteHelpers, ValuesAnswerTheirMnemonics)
{
    struct Case {
        const char* name;
        std::string actual;
        std::string expected;
    } const cases[] = {
        {"2-wire true ohms", H::mapTwoWireOhmsModeToString(1), "HIV"},
        {"2-wire high-voltage ohms", H::mapTwoWireOhmsModeToString(2), "HIV"},
        {"2-wire normal", H::mapTwoWireOhmsModeToString(0), "NORM"},
        {"DC secondary choice 1", H::mapDcSecondaryMeasurementTypeToString(1), "VOLT"},
        {"3458A-only format 3", H::mapDataFormatToString(3), ""},
        {"3458A-only format 4", H::mapDataFormatToString(4), ""},
        {"packed 32", H::mapDataFormatToString(2), "PACK,4"},
        {"line frequency value 3", H::mapLineFrequencyModeToString(3), "0"},
        {"line frequency auto", H::mapLineFrequencyModeToString(0), "1"},
        {"terminals scan", H::mapTerminalsToString(4), "SCAN"},
        {"power averaging 16", H::mapPowerAveragingToString(16), "32768"},
        {"coupling", H::mapCouplingToString(true) + H::mapCouplingToString(false), "ACDC"},
        {"temperature unit", H::mapTemperatureUnitToString(2), "F"},
        {"value beyond the table", H::mapTerminalsToString(8), "NONE"},
        {"negative value", H::mapTriggerOutputEventToString(-1), "NONE"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
    EXPECT_EQ(H::mapThermocoupleTypeToCharacter(0), 'J');
    EXPECT_EQ(H::mapThermocoupleTypeToCharacter(10), 'S');
    // This mapping answers a single character, so past its last entry, 10, it gives the null
    // character and not NONE.
    EXPECT_EQ(H::mapThermocoupleTypeToCharacter(11), '\0');
}

// A null pointer means that the code has no setter of that kind. Math and instrument setup are
// found among the secondary setters, and asking for math as a primary function gives null.
TEST(RemoteHelpers, FunctionCodesNameTheirSetters)
{
    EXPECT_EQ(H::mapToPrimaryFunction(REMOTE_FN_COUNTER_ACV), nullptr);
    EXPECT_EQ(H::mapToPrimaryFunction(REMOTE_FN_NONE), nullptr);
    EXPECT_EQ(H::mapToPrimaryFunction(REMOTE_FN_PRT), &FunctionManager::setPrt);
    EXPECT_EQ(H::mapToPrimaryFunction(REMOTE_FN_TRUE_OHMS), &FunctionManager::setFourWireTrueOhms);
    EXPECT_EQ(H::mapToPrimaryFunction(REMOTE_FN_MATH), nullptr);
    EXPECT_EQ(H::mapToSecondaryFunction(REMOTE_FN_MATH), &FunctionManager::setMath);
    EXPECT_EQ(H::mapToSecondaryFunction(REMOTE_FN_INSTRUMENT_SETUP), &FunctionManager::setInstrumentSetup);
    // PRT without a wire count has a setter, as checked above, but no operation, so a caller
    // cannot take one to imply the other.
    EXPECT_EQ(H::mapToPrimaryOperation(REMOTE_FN_PRT), nullptr);
}

TEST(RemoteHelpers, ResultsBecomeCodes)
{
    // An invalid variant, meaning no result at all, becomes a failure.
    EXPECT_EQ(H::variantToErrorCode(QVariant()), MR_FAILED);
    EXPECT_EQ(H::variantToErrorCode(QVariant::fromValue<short>(-31762)), -31762);
    EXPECT_EQ(H::variantToErrorCode(QVariant(2)), 2);
    // Text that is not a number converts to 0, which does not read as a failure. Only the invalid
    // variant does.
    EXPECT_EQ(H::variantToErrorCode(QVariant(QStringLiteral("abc"))), 0);
    EXPECT_EQ(H::inValidProgramMnemonicString(), "NONE");
}

TEST(Remote3458Helpers, IndexesAndWordsFollowTheTables)
{
    // Several words share one value here: choices 2 and 3 both give 2, and choices 0 and 4 both
    // give 3. Each pair is compared first and its value is then pinned once.
    EXPECT_EQ(H3458::mapIndexToEventSource(2), H3458::mapIndexToEventSource(3)) << "SGL and HOLD hold";
    EXPECT_EQ(H3458::mapIndexToEventSource(2), 2);
    EXPECT_EQ(H3458::mapIndexToEventSource(0), H3458::mapIndexToEventSource(4)) << "AUTO and SYN are immediate";
    EXPECT_EQ(H3458::mapIndexToEventSource(0), 3);
    EXPECT_EQ(H3458::mapIndexToTriggerOutput(6), 0) << "ONCE is off";
    // Setting, querying and naming use separate tables. Math function 7 is queried as 9 and named
    // NULL, and format 3 is queried as 4 and named SREAL, so one number cannot stand in for
    // another.
    EXPECT_EQ(H3458::mapMathFunctionToQueryIndex(7), 9);
    EXPECT_EQ(H3458::mapMathFunctionToString(7), "NULL");
    EXPECT_EQ(H3458::mapMathFunctionToString(20), "FRTD92");
    EXPECT_EQ(H3458::mapDataFormatToQueryIndex(3), 4);
    EXPECT_EQ(H3458::mapDataFormatToString(3), "SREAL");
    EXPECT_EQ(H3458::mapIndexToFilter(0), 1);
    // Two mappings for the terminals that must not be swapped: this one turns 1 into 3, while the
    // one for setting leaves 2 as it is.
    EXPECT_EQ(H3458::mapIndexToTerminals(1), 3);
    EXPECT_EQ(H3458::mapIndexToSetTerminals(2), 2);
    // An empty text is an entry of the table without a word. Beyond the end of a table the answer
    // is NONE, as below.
    EXPECT_EQ(H3458::mapEventSourceToString(8), "");
    // Outside the tables.
    EXPECT_EQ(H3458::mapMathFunctionToString(21), "NONE");
    EXPECT_EQ(H3458::mapIndexToDataFormat(5), MR_INV_PARAM);
    EXPECT_EQ(H3458::mapIndexToTriggerOutput(7), MR_INV_PARAM);
}

} // namespace

// The code of the active function, by command set.
class ActiveFunctionCodeTest : public Testing::FunctionManagerTest
{
protected:
    void SetUp() override
    {
        FunctionManagerTest::SetUp();
        // Makes the fixture's own ports the instance that the code under test finds, so a test can
        // change the emulation through m_ports.
        RemotePorts::m_pInstance = &m_ports;
    }
    void TearDown() override
    {
        // The instance is cleared while m_ports still exists, so no pointer to the destroyed
        // member is left for the next test.
        RemotePorts::m_pInstance = nullptr;
        FunctionManagerTest::TearDown();
    }
    RemotePorts m_ports;
};

// The emulation decides how 4-wire true ohms is reported. With the instrument left as it is, the
// 4470 set answers with the true ohms code and the 3458 set with the 4-wire ohms code.
TEST_F(ActiveFunctionCodeTest, OhmsAnswerByEmulationAndSense)
{
    EXPECT_EQ(H::nativeToRemoteEnumeration(), REMOTE_FN_DCV);
    changeAndConfirm([this] { return m_pManager->setTwoWireOhms(); }, FunctionManager::FN_OHMS);
    EXPECT_EQ(H::nativeToRemoteEnumeration(), REMOTE_FN_TWO_WIRE_OHMS);

    // Within ohms the sense and mode change without a function change.
    ASSERT_GE(m_pManager->setFourWireTrueOhms(), 0);
    // The change may or may not have locked the function interface. Only a locked one has a
    // transaction to complete, and the wait below covers both cases.
    if (m_pManager->isFunctionInterfaceLocked())
        m_pInguard->completeTransaction();
    ASSERT_TRUE(waitFor([this] { return !m_pManager->isFunctionInterfaceLocked(); }));
    m_ports.onEmulationChangeComplete(RemotePorts::EMULATION_4470);
    EXPECT_EQ(H::nativeToRemoteEnumeration(), REMOTE_FN_TRUE_OHMS);
    m_ports.onEmulationChangeComplete(RemotePorts::EMULATION_3458);
    EXPECT_EQ(H::nativeToRemoteEnumeration(), REMOTE_FN_FOUR_WIRE_OHMS);
    // True ohms has a function code of its own but no operation of its own: it maps to the ohms
    // operation that is active here.
    EXPECT_EQ(H::mapToPrimaryOperation(REMOTE_FN_TRUE_OHMS), m_pManager->activePrimaryOperation());
}

TEST_F(ActiveFunctionCodeTest, AdjustmentAnswersInstrumentSetup)
{
    // The passcodes have to be known before setAdjust is called with one. That call answers with a
    // structure, of which only the function change result is passed on.
    knowPasscodes();
    changeAndConfirm([this] { return m_pManager->setAdjust(Testing::FACTORY_PASSCODE).functionChangeResult; },
        FunctionManager::FN_ADJUST);
    EXPECT_EQ(H::nativeToRemoteEnumeration(), REMOTE_FN_INSTRUMENT_SETUP);
}

namespace {

// Reaches a table through the ohms operation, by sense and then by mode, and so gives an expected
// value that does not depend on the helpers under test. The pointers on the way are not checked,
// so the operation has to exist.
DevorizeRanges* rangesOf(OhmsOperation* pOhms, OperationBase::TERMINAL_SENSING sense, OhmsSenseGroup::OHMS_MODE mode)
{
    return pOhms->senseGroup(sense)->reading(mode, false)->ranges();
}

} // namespace

// Each function code addresses its own range table: the operation's, or a
// particular one of the ohms, digitize and counter tables.
TEST_F(ActiveFunctionCodeTest, FunctionCodesAddressTheirRangeTables)
{
    auto* pOhms = OhmsOperation::instance();
    auto* pDigitize = DigitizeOperation::instance();
    auto* pCounter = CounterOperation::instance();
    // The three operations are dereferenced while the cases are built, so the test stops here if
    // one of them is absent.
    ASSERT_TRUE(pOhms != nullptr && pDigitize != nullptr && pCounter != nullptr);
    using O = OperationBase;
    using M = OhmsSenseGroup;

    for (REMOTE_FUNCTION own : {REMOTE_FN_DCV, REMOTE_FN_ACV, REMOTE_FN_DCI, REMOTE_FN_ACI, REMOTE_FN_DCI_SHUNT,
             REMOTE_FN_ACI_SHUNT, REMOTE_FN_CAPACITANCE, REMOTE_FN_FREQUENCY, REMOTE_FN_PERIOD, REMOTE_FN_THERMOCOUPLE,
             REMOTE_FN_TWO_WIRE_PRT, REMOTE_FN_THREE_WIRE_PRT, REMOTE_FN_FOUR_WIRE_PRT, REMOTE_FN_RF_POWER}) {
        EXPECT_EQ(H::mapToPrimaryRanges(own), H::mapToPrimaryOperation(own)->rangingTables()) << own;
    }
    // Equal pointers could both be null, or all be one table. These two checks rule that out for
    // DCV and ACV.
    EXPECT_NE(H::mapToPrimaryRanges(REMOTE_FN_DCV), nullptr);
    EXPECT_NE(H::mapToPrimaryRanges(REMOTE_FN_DCV), H::mapToPrimaryRanges(REMOTE_FN_ACV));

    struct Case {
        REMOTE_FUNCTION function;
        DevorizeRanges* expected;
    } const cases[] = {
        {REMOTE_FN_TWO_WIRE_OHMS, rangesOf(pOhms, O::TWO_WIRE, M::NORMAL_OHMS)},
        {REMOTE_FN_FOUR_WIRE_OHMS, rangesOf(pOhms, O::FOUR_WIRE, M::NORMAL_OHMS)},
        {REMOTE_FN_DIGITIZE_VOLTAGE, pDigitize->voltageRangingTables()},
        {REMOTE_FN_DIGITIZE_CURRENT, pDigitize->currentRangingTables()},
        {REMOTE_FN_COUNTER_ACV, pCounter->acvRangingTables()},
        {REMOTE_FN_COUNTER_ACI, pCounter->aciRangingTables()},
        // The 4470A's ohms modes in the present (2-wire) sense; true ohms is 4-wire.
        {REMOTE_FN_NORMAL_OHMS, rangesOf(pOhms, O::TWO_WIRE, M::NORMAL_OHMS)},
        {REMOTE_FN_HIV_OHMS, rangesOf(pOhms, O::TWO_WIRE, M::HIGH_VOLTAGE_OHMS)},
        {REMOTE_FN_TRUE_OHMS, rangesOf(pOhms, O::FOUR_WIRE, M::TRUE_OHMS)},
        // No range table, and codes outside the list.
        {REMOTE_FN_SELF_TEST, nullptr},
        {REMOTE_FN_PRT, nullptr},
        {REMOTE_FN_INSTRUMENT_SETUP, nullptr},
        {REMOTE_FN_MATH, nullptr},
        {REMOTE_FN_NONE, nullptr},
        {REMOTE_FUNCTION(27), nullptr},
        {REMOTE_FUNCTION(-2), nullptr},
    };
    // Codes without a table and codes outside the enumeration, 27 and -2, take the same path and
    // have to give null.
    for (Case const& c : cases)
        EXPECT_EQ(H::mapToPrimaryRanges(c.function), c.expected) << c.function;
    // The expected side comes from the operation, so it would also match if two modes or senses
    // shared a table. These checks show that they do not, and that true ohms has one.
    EXPECT_NE(H::mapToPrimaryRanges(REMOTE_FN_TWO_WIRE_OHMS), H::mapToPrimaryRanges(REMOTE_FN_FOUR_WIRE_OHMS));
    EXPECT_NE(H::mapToPrimaryRanges(REMOTE_FN_NORMAL_OHMS), H::mapToPrimaryRanges(REMOTE_FN_HIV_OHMS));
    EXPECT_NE(H::mapToPrimaryRanges(REMOTE_FN_TRUE_OHMS), nullptr);
}

TEST_F(ActiveFunctionCodeTest, OhmsRangesFollowTheModeAndTheSense)
{
    auto* pOhms = OhmsOperation::instance();
    using O = OperationBase;
    using M = OhmsSenseGroup;
    // The first checks rely on this sense. High-voltage ohms takes its table from the 2-wire
    // group, while true ohms goes to the 4-wire group regardless of the sense.
    ASSERT_EQ(pOhms->terminalSense(), O::TWO_WIRE);
    EXPECT_EQ(H::ohmsRange(M::HIGH_VOLTAGE_OHMS), rangesOf(pOhms, O::TWO_WIRE, M::HIGH_VOLTAGE_OHMS));
    EXPECT_EQ(H::ohmsRange(M::TRUE_OHMS), rangesOf(pOhms, O::FOUR_WIRE, M::TRUE_OHMS)) << "true ohms is 4-wire";

    // The modes follow the present sense; a sense answers its present mode.
    ASSERT_GE(pOhms->setTerminalSense(O::FOUR_WIRE), 0);
    EXPECT_EQ(H::ohmsRange(M::NORMAL_OHMS), rangesOf(pOhms, O::FOUR_WIRE, M::NORMAL_OHMS));
    EXPECT_EQ(H::ohmsRange(M::HIGH_VOLTAGE_OHMS), rangesOf(pOhms, O::FOUR_WIRE, M::HIGH_VOLTAGE_OHMS));
    // The mode is kept for each sense. Putting the 4-wire sense into high-voltage ohms changes the
    // table answered for 4-wire, while 2-wire stays on its normal table.
    ASSERT_GE(pOhms->setMode(O::FOUR_WIRE, M::HIGH_VOLTAGE_OHMS), 0);
    EXPECT_EQ(H::ohmsRange(O::FOUR_WIRE), rangesOf(pOhms, O::FOUR_WIRE, M::HIGH_VOLTAGE_OHMS));
    EXPECT_EQ(H::ohmsRange(O::TWO_WIRE), rangesOf(pOhms, O::TWO_WIRE, M::NORMAL_OHMS));
    EXPECT_EQ(H::mapToPrimaryRanges(REMOTE_FN_FOUR_WIRE_OHMS), H::ohmsRange(O::FOUR_WIRE));

    // A mode outside the list has no table.
    EXPECT_EQ(H::ohmsRange(M::OHMS_MODE(3)), nullptr);
}

// A table is in use only while its function, sense or signal path is.
TEST_F(ActiveFunctionCodeTest, OnlyTheTableInUseIsActive)
{
    auto* pDcv = H::mapToPrimaryOperation(REMOTE_FN_DCV);
    auto* pAcv = H::mapToPrimaryOperation(REMOTE_FN_ACV);
    auto* pOhms = H::mapToPrimaryOperation(REMOTE_FN_TWO_WIRE_OHMS);
    auto* pDigitize = DigitizeOperation::instance();
    auto* pCounter = CounterOperation::instance();
    // DCV is the active function at the start. The following checks change one thing at a time:
    // another function, no operation at all, and a function code that does not belong to the
    // operation passed.
    EXPECT_TRUE(H::isActiveSetting(pDcv->rangingTables(), pDcv, REMOTE_FN_DCV));
    EXPECT_FALSE(H::isActiveSetting(pAcv->rangingTables(), pAcv, REMOTE_FN_ACV));
    EXPECT_FALSE(H::isActiveSetting(nullptr, nullptr, REMOTE_FN_DCV));
    EXPECT_FALSE(H::isActiveSetting(pDcv->rangingTables(), pDcv, REMOTE_FN_TWO_WIRE_OHMS)) << "not the ohms operation";

    changeAndConfirm([this] { return m_pManager->setTwoWireOhms(); }, FunctionManager::FN_OHMS);
    EXPECT_TRUE(H::isActiveSetting(H::mapToPrimaryRanges(REMOTE_FN_TWO_WIRE_OHMS), pOhms, REMOTE_FN_TWO_WIRE_OHMS));
    // The operation is the active one, but its present sense is 2-wire, so the 4-wire table is not
    // in use.
    EXPECT_FALSE(H::isActiveSetting(H::mapToPrimaryRanges(REMOTE_FN_FOUR_WIRE_OHMS), pOhms, REMOTE_FN_FOUR_WIRE_OHMS));
    EXPECT_FALSE(H::isActiveSetting(pDcv->rangingTables(), pDcv, REMOTE_FN_DCV));

    changeAndConfirm([this] { return m_pManager->setDigitizeVoltage(); }, FunctionManager::FN_DIGITIZE);
    EXPECT_TRUE(H::isActiveSetting(pDigitize->voltageRangingTables(), pDigitize, REMOTE_FN_DIGITIZE_VOLTAGE));
    // Voltage and current digitizing share one operation and one active function, so the signal
    // being digitized has to decide between the two tables.
    EXPECT_FALSE(H::isActiveSetting(pDigitize->currentRangingTables(), pDigitize, REMOTE_FN_DIGITIZE_CURRENT));
    EXPECT_FALSE(H::isActiveSetting(pCounter->acvRangingTables(), pCounter, REMOTE_FN_COUNTER_ACV));

    // The counter's tables are in use only on their own signal path.
    changeAndConfirm([this] { return m_pManager->setFrequencyCounter(); }, FunctionManager::FN_COUNTER);
    EXPECT_FALSE(H::isActiveSetting(pCounter->acvRangingTables(), pCounter, REMOTE_FN_COUNTER_ACV)) << "rear BNC";
    // The counter is already active, so the path alone puts the ACV table in use; the ACI table
    // stays out of use.
    ASSERT_GE(pCounter->setCounterInputPath(CounterOperation::PATH_ACV_SIGNAL), 0);
    EXPECT_TRUE(H::isActiveSetting(pCounter->acvRangingTables(), pCounter, REMOTE_FN_COUNTER_ACV));
    EXPECT_FALSE(H::isActiveSetting(pCounter->aciRangingTables(), pCounter, REMOTE_FN_COUNTER_ACI));
    // Frequency is not tied to a table here: with the counter active the answer is true even for a
    // null table.
    EXPECT_TRUE(H::isActiveSetting(nullptr, pCounter, REMOTE_FN_FREQUENCY)) << "any other code: enabled";
}
