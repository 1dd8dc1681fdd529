/*
 * Exercises the digitize function, which samples either voltage or current and keeps separate
 * ranges and coupling choices for the two. The fixture turns signals from the manager, the inputs
 * and the digitizer into one ordered text log, so that a test can check what goes out between
 * "begin" and "end" and in what order. A setting made for the other input, or while another
 * function is active, is only stored and goes out when that input or function is selected. The
 * acquisition tests follow the progress bars and prompts from start to stop, and the last ones
 * cover range reports, which wait while function changes are locked.
 */
#include "source/model/FunctionManagerFixture.h"

#include "DigitizeRangeStatusAction.h"
#include "InputsOperation.h"
#include "MathOperation.h"
#include "PromptEvent.h"
#include "UiRangeHelpers.h"
#include "language/Language.h"
#include "primary/DigitizeOperation.h"
#include "primary/ranges/DevorizeRanges.h"
#include "setup/RemotePorts.h"
#include "setup/TriggerSetupOperation.h"
#include "support/RemoteEmulation.h"
#include "support/RecordingScreen.h"

#include <QSignalSpy>

using namespace Kestrune;

namespace {

// Digitize volts rows 14 (202 mV) to 18 (1050 V), inguard offset 1; digitize
// current rows 10 (20.2 µA) to 17 (30.2 A) on the 6170A, no offset.
constexpr uint8_t VOLTS_1050_V = 18;
// A volts row is its inguard index plus 12, so row 18 is sent as range 6. A current row is its
// index plus 9, so row 17 is sent as range 8 and row 15 as range 6.
constexpr uint8_t AMPS_2_A = 15;
constexpr uint8_t AMPS_30_A = 17;

class DigitizeOperationTest : public Testing::FunctionManagerTest
{
protected:
    void SetUp() override
    {
        FunctionManagerTest::SetUp();
        // Prompts raised from here on are collected in m_screen, until TearDown detaches it while
        // the member still exists.
        PromptEvent::attach(&m_screen);
        DigitizeOperation* pDigitize = digitize();
        auto record = [this](QString const& event) { m_sent.append(event); };
        // m_screen is the context object of all these connections, so Qt removes them when it is
        // destroyed and the handlers do not stay attached to the digitizer after the test.
        QObject::connect(m_pManager, &FunctionManager::beginHardwareUpdate, &m_screen, [=] { record("begin"); });
        QObject::connect(m_pManager, &FunctionManager::endHardwareUpdate, &m_screen, [=] { record("end"); });
        QObject::connect(pDigitize, &PrimaryOperation::primaryInGuardFunctionChanged, &m_screen,
            [=](FunctionManager::FUNCTION fn) { record(QStringLiteral("function %1").arg(fn)); });
        QObject::connect(inputs(), &InputsOperation::terminalsChanged, &m_screen,
            [=](InputsOperation::INPUT_TYPE terminals) { record(QStringLiteral("terminals %1").arg(terminals)); });
        QObject::connect(pDigitize, &DigitizeOperation::digitizeInputRoutingChanged, &m_screen,
            [=](DigitizeOperation::DIGITIZING_INPUT input) { record(QStringLiteral("routing %1").arg(input)); });
        QObject::connect(pDigitize, &PrimaryOperation::inguardRangesChangeRequested, &m_screen,
            [=](uint8_t range) { record(QStringLiteral("range %1").arg(range)); });
        QObject::connect(pDigitize->acquisitionSettings(), &AcquisitionSettings::apertureChanged, &m_screen,
            [=](double seconds) { record(QStringLiteral("aperture %1").arg(seconds)); });
        // Impedance and coupling travel in one signal because the user picks them as a pair, so
        // they give one log entry and not two.
        QObject::connect(pDigitize, &DigitizeOperation::inputImpedanceAndCouplingChanged, &m_screen,
            [=](InputImpedanceSettings::INPUT_Z inputZ, OperationBase::COUPLING coupling) {
                record(QStringLiteral("impedance %1 coupling %2").arg(inputZ).arg(coupling));
            });
        QObject::connect(pDigitize, &DigitizeOperation::lowPassFilterChanged, &m_screen,
            [=](DigitizeOperation::LOW_PASS_FILTER filter) { record(QStringLiteral("filter %1").arg(filter)); });
        // Only the enable flag is logged; the other two arguments are ignored, so no test here
        // depends on them.
        QObject::connect(pDigitize, &PrimaryOperation::highSpeed, &m_screen,
            [=](bool enable, bool, bool) { record(QStringLiteral("high speed %1").arg(enable)); });
    }

    void TearDown() override
    {
        PromptEvent::detach();
        FunctionManagerTest::TearDown();
    }

    DigitizeOperation* digitize() const { return DigitizeOperation::instance(); }
    InputsOperation* inputs() const { return InputsOperation::instance(); }

    // Leaves digitize active and confirmed, with the voltage input unless the test chose another,
    // and the log empty. A test of the activation itself must call changeAndConfirm directly, as
    // the entries are lost here.
    void enableDigitize()
    {
        changeAndConfirm([this] { return m_pManager->setDigitize(); }, FunctionManager::FN_DIGITIZE);
        m_sent.clear();
    }

    // Swapping with an empty list hands over the log and clears it in one step, so each check sees
    // only what was sent since the previous call.
    QStringList takeSent()
    {
        QStringList sent;
        sent.swap(m_sent);
        return sent;
    }

    // Prompts are recorded as translated text, so the identifier has to be translated before
    // comparing. The check waits, because a prompt need not have arrived when the call that raised
    // it returns.
    bool prompted(INTERNATIONAL_STRING id)
    {
        return waitFor([&] { return m_screen.prompts.contains(language::translateToString(id)); });
    }

    Testing::RecordingScreen m_screen;
    QStringList m_sent;
};

// Changes nothing but the model, to show that the current range limit depends on it.
class DigitizeOn6130A : public DigitizeOperationTest
{
protected:
    Capabilities::MODEL_NUMBER model() const override { return Capabilities::MODEL_6130A; }
};

} // namespace

TEST_F(DigitizeOperationTest, PowerOnSettingsAndLists)
{
    EXPECT_EQ(digitize(), m_pManager->primaryOperation(FunctionManager::FN_DIGITIZE));
    // Digitize has no formatted reading, so code that works with any primary operation must accept
    // null here.
    EXPECT_EQ(digitize()->primaryReading(), nullptr);
    EXPECT_EQ(digitize()->inputRangingType(), DigitizeOperation::VOLTS_INPUT);
    EXPECT_EQ(digitize()->lowPassFilter(), DigitizeOperation::FILTER_3_MHZ);
    EXPECT_EQ(digitize()->couplingZinVolts(), OperationBase::DC_AUTO_IMPEDANCE);
    EXPECT_EQ(digitize()->couplingZinAmps(), DigitizeOperation::AMPS_DC_AUTO);
    EXPECT_EQ(digitize()->remoteFunctionName(), "DIG");
    // rangingTables returns the set of the present input, so the pointer changes when the input
    // does, as seen at the end of this test. Code that needs one particular set should ask for it
    // by name.
    EXPECT_EQ(digitize()->rangingTables(), digitize()->voltageRangingTables());
    EXPECT_EQ(digitize()->rangingTables()->devorizeIndex(), VOLTS_1050_V);
    EXPECT_FALSE(digitize()->dataAcquisitionInProgress());
    EXPECT_FALSE(digitize()->isDigitizeDataAvailable()) << "nothing queued";

    // The order of the list matters: the position in the pick list is also the value of the
    // coupling choice, which is how the list reports a selection.
    EXPECT_EQ(DigitizeOperation::voltageZandCouplingAsList(),
        (QList<INTERNATIONAL_STRING>{STR_DC_AUTO, STR_DC_OHMS_1_MEGA, STR_DC_OHMS_10_MEGA, STR_AC_OHMS_1_MEGA,
            STR_AC_OHMS_10_MEGA}));
    EXPECT_EQ(DigitizeOperation::currentZandCouplingAsList(), (QList<INTERNATIONAL_STRING>{STR_AC_AUTO, STR_DC_AUTO}));
    // Values outside the enumerations still get a defined text: an unknown filter has the null
    // string, while an unknown current choice falls back to automatic AC.
    EXPECT_EQ(DigitizeOperation::convertToStringEnum(DigitizeOperation::LOW_PASS_FILTER(3)), STR_NULL);
    EXPECT_EQ(DigitizeOperation::convertToStringEnum(DigitizeOperation::DIGITIZE_AMPS_Z_AND_COUPLING(7)), STR_AC_AUTO);

    // Digitize is not active, so MR_OK only means that the input was stored. The remote name and
    // the ranging tables follow it at once all the same.
    ASSERT_EQ(digitize()->setInputToAmperes(), MR_OK);
    EXPECT_EQ(digitize()->remoteFunctionName(), "DIG:CURR");
    EXPECT_EQ(digitize()->rangingTables(), digitize()->currentRangingTables());
    EXPECT_EQ(digitize()->rangingTables()->devorizeIndex(), AMPS_30_A);
}

TEST_F(DigitizeOperationTest, RangeLabelsFollowInputTerminalsAndModel)
{
    struct Case {
        bool isVoltage;
        InputsOperation::INPUT_TYPE terminals;
        QList<INTERNATIONAL_STRING> const& labels;
        uint8_t currentMaximum;
    };
    // The current maximum is checked in the voltage rows too. It follows the terminals whichever
    // input is chosen, so a later change to current already finds the right limit, row 17 at the
    // front and row 15 at the rear.
    const Case cases[] = {
        {true, InputsOperation::TERMINALS_FRONT, UiRangeHelpers::digitizeVoltageRangeList(), AMPS_30_A},
        {true, InputsOperation::TERMINALS_REAR, UiRangeHelpers::digitizeVoltageRangeList(), AMPS_2_A},
        {false, InputsOperation::TERMINALS_FRONT, UiRangeHelpers::currentRangeList(), AMPS_30_A},
        {false, InputsOperation::TERMINALS_REAR, UiRangeHelpers::currentRearRangeList(), AMPS_2_A},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "volts " << c.isVoltage << ", terminals " << c.terminals);
        // The first case may find its terminals and input already set, so any result that is not
        // an error is accepted.
        ASSERT_GE(inputs()->setTerminals(c.terminals), 0);
        ASSERT_GE(digitize()->setInputSignal(c.isVoltage), 0);
        EXPECT_EQ(digitize()->rangeLabelsList(), c.labels);
        EXPECT_EQ(digitize()->currentRangingTables()->maximumDevorizeIndex(), c.currentMaximum);
    }
}

TEST_F(DigitizeOn6130A, CurrentNeverOffersTheHighCurrentRows)
{
    // The terminals stay at the front here, so it is the model alone that brings in the rear list
    // and lowers the maximum from row 17 to row 15.
    ASSERT_EQ(digitize()->setInputToAmperes(), MR_OK);
    EXPECT_EQ(digitize()->rangeLabelsList(), UiRangeHelpers::currentRearRangeList());
    EXPECT_EQ(digitize()->rangingTables()->maximumDevorizeIndex(), AMPS_2_A);
}

TEST_F(DigitizeOperationTest, EnablingProgramsTheInputRangeApertureCouplingAndFilter)
{
    changeAndConfirm([this] { return m_pManager->setDigitize(); }, FunctionManager::FN_DIGITIZE);
    // The order is checked as well as the content: the function comes first, terminals and routing
    // follow, and only then the range and the settings of the input. "range 6" is volts row 18,
    // and "impedance 0 coupling 1" is the automatic DC default.
    EXPECT_EQ(takeSent(),
        QStringList({"begin", "function 5", "terminals 0", "routing 0", "range 6", "aperture 0",
            "impedance 0 coupling 1", "filter 2", "high speed 0", "end"}));

    // The other input is another inguard function: everything goes again, and
    // the caller waits for the inguard.
    ASSERT_EQ(digitize()->setInputToAmperes(), MR_PENDING);
    // The list differs from the activation in having no "function" entry, since digitize stays
    // selected. "range 8" is current row 17, taken from the other set of ranges.
    EXPECT_EQ(takeSent(),
        QStringList({"begin", "terminals 0", "routing 1", "range 8", "aperture 0", "impedance 0 coupling 1",
            "filter 2", "high speed 0", "end"}));
    // Asking again for the same input must not even open an update, so no empty pair of "begin"
    // and "end" appears.
    EXPECT_EQ(digitize()->setInputToAmperes(), MR_NO_CHANGE);
    EXPECT_TRUE(takeSent().isEmpty());
}

TEST_F(DigitizeOperationTest, SoftKeysActOnThePresentInput)
{
    QList<INTERNATIONAL_STRING> captions;
    QObject::connect(digitize(), &DigitizeOperation::rangeTypeSettingChanged, &m_screen,
        [&](INTERNATIONAL_STRING textId) { captions.append(textId); });
    QSignalSpy inputTypes(digitize(), &DigitizeOperation::digitizeInputRangeTypeChanged);
    enableDigitize();
    // A set of ranges is active only if it belongs to the present input and digitize is the active
    // function. The toggle below tests the first condition, and the change to DC volts at the end
    // tests the second.
    EXPECT_TRUE(digitize()->isActiveRange(digitize()->voltageRangingTables()));
    EXPECT_FALSE(digitize()->isActiveRange(digitize()->currentRangingTables()));

    // The key has no direction of its own: the first press goes from voltage to current, the
    // second one further down goes back.
    digitize()->onToggleRangeType(KeyIndexes());
    EXPECT_EQ(digitize()->inputRangingType(), DigitizeOperation::AMPS_INPUT);
    EXPECT_TRUE(digitize()->isActiveRange(digitize()->currentRangingTables()));
    EXPECT_EQ(captions.last(), STR_SK_DIGITIZE_AMPS);
    EXPECT_EQ(inputTypes.last().at(0).value<DigitizeOperation::DIGITIZING_INPUT>(), DigitizeOperation::AMPS_INPUT);

    // The coupling pick list sets the choice of the input it shows.
    digitize()->onInputCouplingZinChanged(DigitizeOperation::AMPS_AC_AUTO);
    // One slot serves both pick lists and receives a bare number, so it must read the number as a
    // choice for the input shown. The voltage choice is checked as well, to catch a value stored
    // for the wrong input.
    EXPECT_EQ(digitize()->couplingZinAmps(), DigitizeOperation::AMPS_AC_AUTO);
    EXPECT_EQ(digitize()->couplingZinVolts(), OperationBase::DC_AUTO_IMPEDANCE);
    digitize()->onToggleRangeType(KeyIndexes());
    EXPECT_EQ(captions.last(), STR_SK_DIGITIZE_VOLTS);
    digitize()->onInputCouplingZinChanged(OperationBase::DC_1_MEGAOHM);
    EXPECT_EQ(digitize()->couplingZinVolts(), OperationBase::DC_1_MEGAOHM);
    EXPECT_EQ(digitize()->couplingZinAmps(), DigitizeOperation::AMPS_AC_AUTO);

    changeAndConfirm([this] { return m_pManager->setDcv(); }, FunctionManager::FN_DCV);
    EXPECT_FALSE(digitize()->isActiveRange(digitize()->voltageRangingTables()));
}

TEST_F(DigitizeOperationTest, RemoteConfigureIsRefusedAndChangesNothing)
{
    enableDigitize();
    // Both the default and an explicit range are tried, since the refusal has to come before the
    // arguments are looked at, the ranges change or an update is opened.
    for (double range : {-1.0, 10.0}) {
        EXPECT_EQ(digitize()->reconfigure(range, -1.0), DigitizeOperation::MR_OPERATION_UNAVAILABLE);
        EXPECT_TRUE(takeSent().isEmpty());
        EXPECT_EQ(digitize()->rangingTables()->devorizeIndex(), VOLTS_1050_V);
    }
}

TEST_F(DigitizeOperationTest, SettersSendOnlyForTheProgrammedInput)
{
    struct Case {
        char const* name;
        std::function<MRESULT(DigitizeOperation*)> set;
        MRESULT result;
        QStringList sent;
    };
    // Active with the voltage input, in this order.
    const Case cases[] = {
        {"same filter", [](DigitizeOperation* p) { return p->setLowPassFilter(DigitizeOperation::FILTER_3_MHZ); },
            MR_NO_CHANGE, {}},
        {"filter off", [](DigitizeOperation* p) { return p->setLowPassFilter(DigitizeOperation::FILTER_OFF); },
            MR_PENDING, {"begin", "filter 0", "end"}},
        {"AC 10 MOhm", [](DigitizeOperation* p) { return p->setCouplingZinVolts(OperationBase::AC_10_MEGAOHM); },
            MR_PENDING, {"begin", "impedance 1 coupling 0", "end"}},
        {"same voltage choice",
            [](DigitizeOperation* p) { return p->setCouplingZinVolts(OperationBase::AC_10_MEGAOHM); }, MR_NO_CHANGE,
            {}},
        {"current choice while volts are programmed",
            [](DigitizeOperation* p) { return p->setCouplingZinAmps(DigitizeOperation::AMPS_AC_AUTO); }, MR_NO_CHANGE,
            {}},
        {"a voltage choice without a pair goes out as automatic DC",
            [](DigitizeOperation* p) { return p->setCouplingZinVolts(OperationBase::IMPEDANCE_AND_COUPLING(5)); },
            MR_PENDING, {"begin", "impedance 0 coupling 1", "end"}},
    };
    enableDigitize();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.set(digitize()), c.result);
        EXPECT_EQ(takeSent(), c.sent);
    }
    EXPECT_EQ(digitize()->couplingZinAmps(), DigitizeOperation::AMPS_AC_AUTO) << "stored all the same";
}

TEST_F(DigitizeOperationTest, ChoicesMadeForTheOtherInputWaitForIt)
{
    enableDigitize();
    ASSERT_EQ(digitize()->setInputToAmperes(), MR_PENDING);
    // Only the side effect is wanted: the log is emptied of the input change, so that the next
    // check can demand silence.
    takeSent();

    // 10 MOhm AC is only stored while current is programmed.
    EXPECT_EQ(digitize()->setCouplingZinVolts(OperationBase::AC_10_MEGAOHM), MR_OK);
    // MR_OK and not MR_PENDING: the choice is stored, and the caller has no confirmation from the
    // inguard to wait for.
    EXPECT_TRUE(takeSent().isEmpty());
    EXPECT_EQ(digitize()->couplingZinVolts(), OperationBase::AC_10_MEGAOHM);

    QSignalSpy text(digitize(), &DigitizeOperation::inputCouplingZinAsString);
    QSignalSpy index(digitize(), &DigitizeOperation::inputCouplingZinIndexChanged);
    ASSERT_EQ(digitize()->setInputToVoltage(), MR_PENDING);
    // Changing the input has to send the stored choice of the new input, here impedance 1 with
    // coupling 0 for 10 MOhm AC, and not repeat the pair of the input being left.
    EXPECT_TRUE(takeSent().contains("impedance 1 coupling 0"));
    ASSERT_FALSE(text.isEmpty());
    // The display is told twice, once as text and once as a position in the list. Both must
    // already describe the voltage input, or the pick list would show the choice of the current
    // input.
    EXPECT_EQ(text.last().at(0).toString(), language::translateToString(STR_AC_OHMS_10_MEGA));
    EXPECT_EQ(index.last().at(0).value<int8_t>(), OperationBase::AC_10_MEGAOHM);
}

TEST_F(DigitizeOperationTest, InactiveSettersOnlyStore)
{
    struct Case {
        char const* name;
        std::function<MRESULT(DigitizeOperation*)> set;
        MRESULT result;
    };
    const Case cases[] = {
        {"filter", [](DigitizeOperation* p) { return p->setLowPassFilter(DigitizeOperation::FILTER_100_KHZ); }, MR_OK},
        {"voltage choice", [](DigitizeOperation* p) { return p->setCouplingZinVolts(OperationBase::DC_1_MEGAOHM); },
            MR_OK},
        // Stored, but reported as unchanged: nothing went out.
        {"current choice", [](DigitizeOperation* p) { return p->setCouplingZinAmps(DigitizeOperation::AMPS_AC_AUTO); },
            MR_NO_CHANGE},
        {"input", [](DigitizeOperation* p) { return p->setInputToAmperes(); }, MR_OK},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.set(digitize()), c.result);
        EXPECT_TRUE(takeSent().isEmpty());
    }
    EXPECT_EQ(digitize()->couplingZinAmps(), DigitizeOperation::AMPS_AC_AUTO);

    // All of it reaches the inguard with the function.
    changeAndConfirm([this] { return m_pManager->setDigitize(); }, FunctionManager::FN_DIGITIZE);
    // The last case chose current, so activation programs that input and sends its pair. The
    // voltage choice stored above, DC 1 MOhm, stays stored for when that input is selected.
    const QStringList sent = takeSent();
    EXPECT_TRUE(sent.contains("routing 1"));
    EXPECT_TRUE(sent.contains("impedance 0 coupling 0")) << "current: automatic impedance, AC";
    EXPECT_TRUE(sent.contains("filter 1"));
}

TEST_F(DigitizeOperationTest, PowerCycleDefaultsDependOnTheEmulation)
{
    Testing::RemoteEmulation emulation(RemotePorts::EMULATION_3458);

    // The emulation is in force in both rounds, so remote control is the only difference between
    // them.
    for (bool isRemote : {true, false}) {
        SCOPED_TRACE(isRemote);
        m_pManager->performRemoteChange(isRemote, false);
        // Input, filter and current choice are moved off their defaults in each round, so that the
        // reset has something to undo. The return values do not matter here; only the state after
        // the reset is checked.
        digitize()->setInputToAmperes();
        digitize()->setLowPassFilter(DigitizeOperation::FILTER_OFF);
        digitize()->setCouplingZinAmps(DigitizeOperation::AMPS_AC_AUTO);
        digitize()->setPowerCycleDefaults(false);
        EXPECT_EQ(digitize()->inputRangingType(), DigitizeOperation::VOLTS_INPUT);
        EXPECT_EQ(digitize()->lowPassFilter(), DigitizeOperation::FILTER_3_MHZ);
        EXPECT_EQ(digitize()->couplingZinAmps(), DigitizeOperation::AMPS_DC_AUTO);
        // The impedance of the voltage input is the one default that differs: fixed at 10 MOhm in
        // remote under the emulation, automatic otherwise.
        EXPECT_EQ(digitize()->couplingZinVolts(),
            isRemote ? OperationBase::DC_10_MEGAOHM : OperationBase::DC_AUTO_IMPEDANCE);
    }
}

TEST_F(DigitizeOperationTest, AScanSelectionBecomesTheFrontTerminals)
{
    ASSERT_EQ(inputs()->setTerminals(InputsOperation::TERMINALS_SCAN_DIVISION), MR_PENDING);
    changeAndConfirm([this] { return m_pManager->setDigitize(); }, FunctionManager::FN_DIGITIZE);
    EXPECT_EQ(inputs()->terminals(), InputsOperation::TERMINALS_FRONT);
    EXPECT_FALSE(inputs()->isHardwareUpdateDeferred());
    const QStringList sent = takeSent();
    // Replacing the scan has to be part of the function change. A terminal update of its own would
    // add a second "begin" or send the front terminals twice.
    EXPECT_EQ(sent.count("terminals 0"), 1) << sent.join(", ").toStdString();
    EXPECT_EQ(sent.count("begin"), 1) << "one list";
}

TEST_F(DigitizeOperationTest, TerminalLamps)
{
    struct Case {
        InputsOperation::INPUT_TYPE terminals;
        bool isVoltage;
        uint8_t lamps;
    };
    // A scan lights no lamp for either input, unlike DC volts and DC current, which light their
    // front terminals during a scan division.
    const Case cases[] = {
        {InputsOperation::TERMINALS_FRONT, true,
            FrontPanelManager::TI_INPUT_LO_TERMINAL | FrontPanelManager::TI_INPUT_HI_TERMINAL},
        {InputsOperation::TERMINALS_FRONT, false,
            FrontPanelManager::TI_INPUT_LO_TERMINAL | FrontPanelManager::TI_CURRENT_HI_TERMINAL},
        {InputsOperation::TERMINALS_REAR, true, 0},
        {InputsOperation::TERMINALS_SCAN_DIFFERENCE, true, 0},
        {InputsOperation::TERMINALS_SCAN_DIFFERENCE, false, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "terminals " << c.terminals << ", volts " << c.isVoltage);
        ASSERT_GE(inputs()->setTerminals(c.terminals), 0);
        ASSERT_GE(digitize()->setInputSignal(c.isVoltage), 0);
        EXPECT_EQ(digitize()->terminalsToIlluminate(inputs()), c.lamps);
    }
}

TEST_F(DigitizeOperationTest, AnAcquisitionRunsFromTheStartMessageUntilRunStop)
{
    enableDigitize();
    QSignalSpy capture(digitize(), &DigitizeOperation::captureProgressBarChanged);
    QSignalSpy transfer(digitize(), &DigitizeOperation::transferProgressBarChanged);

    // One reading is expected and none is queued yet.
    digitize()->onDigitizeStartAcquisition();
    EXPECT_TRUE(digitize()->dataAcquisitionInProgress());
    EXPECT_TRUE(prompted(STR_DIGITIZE_ACQUISITION_IN_PROGRESS));
    // Starting already polls the transfer once, without waiting for the timer: none of the one
    // expected reading is queued, which gives 0 percent.
    ASSERT_EQ(transfer.count(), 1);
    EXPECT_EQ(transfer.at(0).at(0).toInt(), 0);

    digitize()->onDigitizeCaptureProgress(40);
    ASSERT_EQ(capture.count(), 1);
    EXPECT_EQ(capture.at(0).at(0).toInt(), 40);
    EXPECT_EQ(transfer.count(), 2) << "the capture report polls the transfer too";

    // The poll repeats while the acquisition runs.
    EXPECT_TRUE(transfer.wait(5000));

    // Clears the earlier reports, so that the counts below cover only what the run/stop key
    // causes.
    capture.clear();
    transfer.clear();
    digitize()->onHardButtonRunStopEvent();
    EXPECT_FALSE(digitize()->dataAcquisitionInProgress());
    EXPECT_TRUE(prompted(STR_DIGITIZE_ACQUISITION_ABORTED));
    // The abort returns each bar to zero with a single signal, so that a display does not keep the
    // 40 percent of the stopped acquisition.
    ASSERT_EQ(capture.count(), 1);
    EXPECT_EQ(capture.at(0).at(0).toInt(), 0);
    ASSERT_EQ(transfer.count(), 1);
    EXPECT_EQ(transfer.at(0).at(0).toInt(), 0);

    // Run/stop without an acquisition changes nothing here.
    const int prompts = m_screen.prompts.size();
    capture.clear();
    transfer.clear();
    digitize()->onHardButtonRunStopEvent();
    // Waiting cannot prove that something does not happen, so events still pending are processed
    // first; a prompt posted by the key would then be counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_screen.prompts.size(), prompts);
    EXPECT_TRUE(capture.isEmpty());
    EXPECT_TRUE(transfer.isEmpty());
}

TEST_F(DigitizeOperationTest, NothingExpectedIsCompleteAtTheFirstPoll)
{
    enableDigitize();
    // Averaging blocks larger than the reading count leave nothing to expect.
    TriggerSetupOperation::instance()->onMathAveragingChanged(true, MathOperation::BLOCK, 10, 0);
    // One reading does not fill a block of 10, so the number of averaged results to expect is
    // zero.
    ASSERT_EQ(TriggerSetupOperation::instance()->expectedMeasurements(), 0u);
    QSignalSpy transfer(digitize(), &DigitizeOperation::transferProgressBarChanged);

    digitize()->onDigitizeStartAcquisition();
    ASSERT_EQ(transfer.count(), 1);
    // With nothing expected there is no meaningful ratio of readings received to readings
    // expected. The poll has to treat zero as finished and report 100, or the acquisition would
    // never end.
    EXPECT_EQ(transfer.at(0).at(0).toInt(), 100);
    EXPECT_TRUE(prompted(STR_DIGITIZE_ACQUISITION_COMPLETED));
    EXPECT_FALSE(digitize()->dataAcquisitionInProgress());
    // Completion is found during the start call itself, so the prompt that announces a running
    // acquisition must be left out.
    EXPECT_FALSE(m_screen.prompts.contains(language::translateToString(STR_DIGITIZE_ACQUISITION_IN_PROGRESS)));
}

TEST_F(DigitizeOperationTest, InguardProgressIsIgnoredWhileInactiveAndLeavingStopsTheAcquisition)
{
    QSignalSpy capture(digitize(), &DigitizeOperation::captureProgressBarChanged);
    // DC volts is active here, so both messages arrive for a function that is not selected and
    // must neither start an acquisition nor move a bar.
    digitize()->onDigitizeStartAcquisition();
    digitize()->onDigitizeCaptureProgress(10);
    EXPECT_FALSE(digitize()->dataAcquisitionInProgress());
    EXPECT_TRUE(capture.isEmpty());

    enableDigitize();
    digitize()->onDigitizeStartAcquisition();
    ASSERT_TRUE(digitize()->dataAcquisitionInProgress());
    // The recorder keeps old prompts, so the present count marks where those caused by leaving the
    // function begin.
    const int prompts = m_screen.prompts.size();
    changeAndConfirm([this] { return m_pManager->setDcv(); }, FunctionManager::FN_DCV);
    EXPECT_FALSE(digitize()->dataAcquisitionInProgress());
    // Leaving the function stops the acquisition silently; the abort prompt is kept for the
    // run/stop key. mid skips what was recorded before the change.
    EXPECT_FALSE(m_screen.prompts.mid(prompts).contains(
        language::translateToString(STR_DIGITIZE_ACQUISITION_ABORTED)));
}

TEST_F(DigitizeOperationTest, SelectionsChooseTheInputBeforeTheFunction)
{
    struct Step {
        char const* name;
        // A pointer to a member function lets one loop call either selection on the manager.
        MRESULT (FunctionManager::*select)();
        MRESULT result;
        DigitizeOperation::DIGITIZING_INPUT input;
        // A change of function has to be confirmed by the simulated inguard before the next step,
        // while a change of input alone does not.
        bool isFunctionChange;
    };
    const Step steps[] = {
        {"current from DC volts", &FunctionManager::setDigitizeCurrent, MR_PENDING, DigitizeOperation::AMPS_INPUT,
            true},
        {"current again", &FunctionManager::setDigitizeCurrent, MR_NO_CHANGE, DigitizeOperation::AMPS_INPUT, false},
        // Only the input changes, and the caller waits for the inguard.
        {"volts while digitizing current", &FunctionManager::setDigitizeVoltage, MR_PENDING,
            DigitizeOperation::VOLTS_INPUT, false},
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.isFunctionChange) {
            changeAndConfirm([&] { return (m_pManager->*step.select)(); }, FunctionManager::FN_DIGITIZE);
        } else {
            EXPECT_EQ((m_pManager->*step.select)(), step.result);
            // MR_PENDING does not imply a lock: changing the input within digitize is sent to the
            // inguard but leaves function changes open.
            EXPECT_FALSE(m_pManager->isFunctionInterfaceLocked());
        }
        EXPECT_EQ(digitize()->inputRangingType(), step.input);
        const QStringList sent = takeSent();
        // Routing must go out exactly when the step changed something, so this also fails if
        // "current again" sends a needless update.
        EXPECT_EQ(sent.contains(QStringLiteral("routing %1").arg(step.input)), step.result == MR_PENDING)
            << sent.join(", ").toStdString();
    }

    // Locked by a function change: nothing happens.
    ASSERT_EQ(m_pManager->setDcv(), MR_PENDING);
    // The lock has to be checked before the input is chosen. In the other order the call would be
    // refused and still leave the digitizer set to current.
    EXPECT_EQ(m_pManager->setDigitizeCurrent(), MR_OPERATION_BUSY);
    EXPECT_EQ(digitize()->inputRangingType(), DigitizeOperation::VOLTS_INPUT);
}

TEST_F(DigitizeOperationTest, RangeReportsReachTheRangesOfTheirInput)
{
    struct Case {
        // Decides which set of ranges the report belongs to: 10 goes to current and 9 to voltage,
        // whatever input is selected.
        uint16_t inguardFunction;
        InGuardMessage::HARDWARE_RANGE_STATUS report;
        DevorizeRanges* (DigitizeOperation::*ranges)() const;
        QList<INTERNATIONAL_STRING> const& labels;
        uint8_t row;
        int listIndex;
    };
    // Both reach their own set whichever input is programmed.
    const Case cases[] = {
        {10, {5, 1, 2, 3}, &DigitizeOperation::currentRangingTables, UiRangeHelpers::currentRangeList(), 14, 4},
        {9, {3, 0, 0, 0}, &DigitizeOperation::voltageRangingTables, UiRangeHelpers::digitizeVoltageRangeList(), 15,
            1},
    };
    // Voltage is programmed throughout, so the current report comes first as the harder case. Its
    // index 5 becomes row 14, which is position 4 in a list that starts at row 10. Index 3 for
    // voltage becomes row 15, position 1 in a list that starts at row 14.
    enableDigitize();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.inguardFunction);
        QSignalSpy applied(m_pManager, &FunctionManager::rangeChangeAcknowledged);
        QList<INTERNATIONAL_STRING> ranges;
        QList<QList<INTERNATIONAL_STRING>> labels;
        // Declared after the two lists, so it is destroyed before them at the end of each pass.
        // That removes the connections, and no handler can write to a list that no longer exists.
        QObject context;
        QObject::connect(digitize(), &PrimaryOperation::rangeChanged, &context,
            [&](INTERNATIONAL_STRING rangeId) { ranges.append(rangeId); });
        QObject::connect(digitize(), &PrimaryOperation::labelsListChanged, &context,
            [&](QList<INTERNATIONAL_STRING> list, int) { labels.append(list); });
        QSignalSpy selected(digitize(), &PrimaryOperation::selectedRangeChanged);
        QSignalSpy zero(digitize(), &PrimaryOperation::zeroStatusChanged);
        QSignalSpy stimulus(digitize(), &PrimaryOperation::stimulusCurrentFullScaleVoltageStatusChanged);

        m_pManager->onHardwareRangeChangeAcknowledged(c.inguardFunction, c.report);
        // The report need not have been applied when the call above returns, so the checks wait
        // for the acknowledgement first.
        ASSERT_TRUE(applied.wait(5000));
        DevorizeRanges* pRanges = (digitize()->*c.ranges)();
        EXPECT_EQ(pRanges->devorizeIndex(), c.row);
        EXPECT_EQ(pRanges->inguardIndex(), c.report.rangeIndex);
        EXPECT_EQ(ranges, QList<INTERNATIONAL_STRING>{c.labels.at(c.listIndex)});
        // Comparing with a list of one entry checks two things at once: the labels are those of
        // the reported input, and they were sent exactly once.
        EXPECT_EQ(labels, QList<QList<INTERNATIONAL_STRING>>{c.labels});
        ASSERT_EQ(selected.count(), 1);
        EXPECT_EQ(selected.at(0).at(0).value<int8_t>(), c.listIndex);
        ASSERT_EQ(zero.count(), 1);
        EXPECT_EQ(zero.at(0).at(0).value<uint8_t>(), c.report.zeroStatus);
        ASSERT_EQ(stimulus.count(), 1);
        // The first argument is not checked; the second must be the full scale index exactly as
        // the report carried it.
        EXPECT_EQ(stimulus.at(0).at(1).value<uint8_t>(), c.report.fullScaleVoltageIndex);
    }
}

TEST_F(DigitizeOperationTest, ARangeReportDuringAFunctionChangeWaitsForIt)
{
    QSignalSpy applied(m_pManager, &FunctionManager::rangeChangeAcknowledged);
    ASSERT_EQ(m_pManager->setDigitizeCurrent(), MR_PENDING);
    m_pManager->onHardwareRangeChangeAcknowledged(10, {6, 0, 0, 0});
    ASSERT_TRUE(waitFor([this] { return m_pManager->queuedActionCount() == 1; }));
    ASSERT_TRUE(waitFor([this] { return m_pManager->activePrimaryFunction() == FunctionManager::FN_DIGITIZE; }));
    // Digitize is already the active function here, but the inguard has not confirmed it. The
    // report must stay queued until the lock ends, not merely until the function has changed.
    EXPECT_EQ(applied.count(), 0);
    EXPECT_EQ(digitize()->currentRangingTables()->devorizeIndex(), AMPS_30_A);

    // Completing the transaction releases the lock, after which the queued report is applied:
    // index 6 for current becomes row 15, and the queue is empty again.
    m_pInguard->completeTransaction();
    ASSERT_TRUE(waitFor([&] { return applied.count() == 1; }));
    EXPECT_EQ(digitize()->currentRangingTables()->devorizeIndex(), AMPS_2_A);
    EXPECT_EQ(m_pManager->queuedActionCount(), 0u);
}

TEST_F(DigitizeOperationTest, ARangeActionWaitsOnlyForTheLock)
{
    DigitizeRangeStatusAction action(DigitizeOperation::VOLTS_INPUT, {4, 0, 0, 0});
    m_pManager->lockFunctionChanges();
    // A busy action must change nothing and remain usable, since the same object is executed again
    // once the lock is gone. Index 4 for voltage then becomes row 16.
    EXPECT_EQ(action.execute(), MR_OPERATION_BUSY);
    EXPECT_EQ(digitize()->voltageRangingTables()->devorizeIndex(), VOLTS_1050_V);
    m_pManager->unlockFunctionChanges();
    EXPECT_EQ(action.execute(), MR_OK) << "never waits for another acknowledgement";
    EXPECT_EQ(digitize()->voltageRangingTables()->devorizeIndex(), 16);
}
