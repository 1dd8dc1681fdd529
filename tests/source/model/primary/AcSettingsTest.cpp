/*
 * Exercises AcSettings through a fixture that turns its signals into lines of text, so that a test
 * can compare what was sent and in which order. SetUp makes the settings for an AC volts owner;
 * activate() then brings that owner into use, after which a changed hardware setting answers
 * MR_PENDING and its signal appears between "begin" and "end". Before that, a setter stores its
 * value and records nothing. takeEvents() hands over the recorded list and empties it, so tests
 * also call it to drop what their preparation sent.
 */
#include "Errors.h"
#include "InstrumentException.h"
#include "MeasurementStatus.h"
#include "PromptEvent.h"
#include "primary/AcSettings.h"
#include "setup/RemotePorts.h"
#include "support/RemoteEmulation.h"
#include "support/RecordingScreen.h"

#include "SettingsOwner.h"

#include <QSignalSpy>

#include <QCoreApplication>

#include <cmath>
#include <functional>
#include <memory>

using namespace Kestrune;

namespace {

// AC settings of an AC volts owner, with every signal towards the inguard
// recorded among the brackets.
class AcSettingsTest : public Testing::SettingsOwnerTest
{
protected:
    void SetUp() override
    {
        SettingsOwnerTest::SetUp();
        // The base SetUp has to run first, because the connections below use m_pManager as their
        // context object. The owner needs no such step: it is a member and exists before SetUp
        // starts.
        m_pSettings = std::make_unique<AcSettings>(&m_owner);
        AcSettings* p = m_pSettings.get();
        // Copied by [=] into the lambdas below. It holds just the fixture's this pointer, so the
        // copies all append to the same m_events. With sender and context in one thread Qt runs
        // the lambdas during the emit, which makes the list order the order of emission.
        auto record = [this](QString const& event) { m_events.append(event); };
        // Enum arguments are written as their numbers, so a change to FILTER_10_HZ is recorded as
        // "filter 2". Inserting a value into one of these enums would therefore change the
        // expected texts.
        QObject::connect(p, &AcSettings::rmsFilterHardwareChanged, m_pManager,
            [=](AcSettings::RMS_FILTER filter) { record(QStringLiteral("filter %1").arg(filter)); });
        QObject::connect(p, &AcSettings::counterGateTimeHardwareChanged, m_pManager,
            [=](double seconds) { record(QStringLiteral("gate %1").arg(seconds)); });
        QObject::connect(p, &AcSettings::bandwidthChanged, m_pManager,
            [=](AcSettings::AC_BANDWIDTH bandwidth) { record(QStringLiteral("bandwidth %1").arg(bandwidth)); });
        QObject::connect(p, &AcSettings::signalCouplingChanged, m_pManager,
            [=](OperationBase::COUPLING coupling) { record(QStringLiteral("signal coupling %1").arg(coupling)); });
        QObject::connect(p, &AcSettings::frequencyCouplingChanged, m_pManager, [=](OperationBase::COUPLING coupling) {
            record(QStringLiteral("frequency coupling %1").arg(coupling));
        });
        QObject::connect(p, &AcSettings::frequencyBandwidthLimitChanged, m_pManager,
            [=](AcSettings::FREQUENCY_BANDWIDTH_LIMIT limit) { record(QStringLiteral("limit %1").arg(limit)); });
        // Type and method travel in one signal, so a change of either gives the same kind of
        // event: setting the square wave method while frequency is selected records "secondary 1
        // method 2".
        QObject::connect(p, &AcSettings::secondaryReadingTypeChanged, m_pManager,
            [=](AcSettings::SECONDARY_TYPE type, AcSettings::PEAK_TO_PEAK_METHOD method) {
                record(QStringLiteral("secondary %1 method %2").arg(type).arg(method));
            });
        QObject::connect(p, &AcSettings::secondaryReadingVisible, m_pManager,
            [=](bool isVisible) { record(QStringLiteral("visible %1").arg(isVisible)); });
    }

    void TearDown() override
    {
        // The settings keep the address of m_owner and are connected to m_pManager, so they go
        // before the base fixture takes down its part.
        m_pSettings.reset();
        SettingsOwnerTest::TearDown();
    }

    void activate()
    {
        // The qualified name is needed because this method hides the base one that takes an owner.
        // The owner is made active before initialize(), and tests that check sent events discard
        // what this sequence recorded.
        SettingsOwnerTest::activate(m_owner);
        m_pSettings->initialize();
    }

    // Declared before m_pSettings so that it is destroyed after it: the settings are constructed
    // with a pointer to this owner.
    Testing::SettingsOwner m_owner{FunctionManager::FN_ACV};
    std::unique_ptr<AcSettings> m_pSettings;
};

} // namespace

// Reads the values as the constructor leaves them; setPowerCycleDefaults() is not called here. The
// 0.1 s gate time is not a setting of its own but what the automatic gate time gives for the 40 Hz
// filter.
TEST_F(AcSettingsTest, PowerCycleDefaultsAndTexts)
{
    AcSettings& settings = *m_pSettings;
    EXPECT_EQ(settings.secondaryType(), AcSettings::SECONDARY_FREQUENCY);
    EXPECT_EQ(settings.bandwidth(), AcSettings::WIDEBAND);
    EXPECT_TRUE(settings.isSignalAcCoupled());
    EXPECT_TRUE(settings.isFrequencyAcCoupled());
    EXPECT_FALSE(settings.isFrequencyBandwidthLimitEnabled());
    EXPECT_EQ(settings.rmsFilter(), AcSettings::FILTER_40_HZ);
    EXPECT_DOUBLE_EQ(settings.rmsFilterAsValue(), 40.0);
    EXPECT_TRUE(settings.isAutoGateTimeEnabled());
    EXPECT_DOUBLE_EQ(settings.gateTimeAsValue(), 0.1);

    EXPECT_EQ(settings.secondaryReadingAsList(),
        QList<INTERNATIONAL_STRING>({STR_SK_OFF, STR_SK_FREQUENCY, STR_SK_PERIOD, STR_SK_PEAK_TO_PEAK,
            STR_SK_CREST_FACTOR, STR_SK_POSITIVE_PEAK, STR_SK_NEGATIVE_PEAK}));
    EXPECT_EQ(AcSettings::rmsFilterAsList().size(), 6);
    // The casts make values outside the enums. The filter list has six entries, steps 0 to 5, so 6
    // is the first one past its end, and both conversions answer STR_NULL.
    EXPECT_EQ(AcSettings::convertToStringEnum(AcSettings::SECONDARY_TYPE(9)), STR_NULL);
    EXPECT_EQ(AcSettings::convertToStringEnum(AcSettings::RMS_FILTER(6)), STR_NULL);
    // The bandwidth conversion has no null answer for this value: 7 gives the extended text,
    // although setBandwidth() refuses a value as low as 2.
    EXPECT_EQ(AcSettings::convertToStringEnum(AcSettings::AC_BANDWIDTH(7)), STR_SK_EXTENDED_HF);
    EXPECT_EQ(AcSettings::convertToStringEnum(AcSettings::GATE_1_S), STR_SK_S_1_SECOND);
}

// Each setter's result for an unchanged, a refused and a new value, with the
// owner active (sent in a bracket) and inactive (only stored).
TEST_F(AcSettingsTest, SetterResultsActiveAndInactive)
{
    // One row per setter. The two result fields exist because the setters differ: repeating the
    // secondary type answers MR_OK instead of MR_NO_CHANGE, and the secondary type and the peak
    // method are sent without a bracket, so they answer MR_OK even when active.
    struct Case
    {
        char const* name;
        // The setters take different enum types; wrapping each call in a function of the settings
        // lets one loop run them all.
        std::function<MRESULT(AcSettings&)> unchanged;
        std::function<MRESULT(AcSettings&)> refused;
        std::function<MRESULT(AcSettings&)> changed;
        MRESULT unchangedResult;
        MRESULT activeResult;
        QStringList sent;
    };
    // The unchanged calls repeat the values the loop restores before each row, such as 40 Hz or
    // the automatic gate time. The sent texts carry enum numbers, except the gate time, which goes
    // out in seconds: GATE_1_MS is "gate 0.001".
    const QList<Case> cases = {
        {"secondary type", [](AcSettings& s) { return s.setSecondaryType(AcSettings::SECONDARY_FREQUENCY); },
            [](AcSettings& s) { return s.setSecondaryType(AcSettings::SECONDARY_TYPE(9)); },
            [](AcSettings& s) { return s.setSecondaryType(AcSettings::SECONDARY_OFF); }, MR_OK, MR_OK,
            {"secondary 0 method 0", "visible 0"}},
        {"bandwidth", [](AcSettings& s) { return s.setBandwidth(AcSettings::WIDEBAND); },
            [](AcSettings& s) { return s.setBandwidth(AcSettings::AC_BANDWIDTH(2)); },
            [](AcSettings& s) { return s.setBandwidth(AcSettings::EXTENDED_HF); }, MR_NO_CHANGE, MR_PENDING,
            {"begin", "bandwidth 1", "end"}},
        {"signal coupling", [](AcSettings& s) { return s.setSignalCoupling(OperationBase::AC_COUPLING, true); },
            [](AcSettings& s) { return s.setSignalCoupling(OperationBase::COUPLING(2), true); },
            [](AcSettings& s) { return s.setSignalCoupling(OperationBase::DC_COUPLING, true); }, MR_NO_CHANGE,
            MR_PENDING, {"begin", "signal coupling 1", "end"}},
        {"frequency coupling", [](AcSettings& s) { return s.setFrequencyCoupling(OperationBase::AC_COUPLING); },
            [](AcSettings& s) { return s.setFrequencyCoupling(OperationBase::COUPLING(5)); },
            [](AcSettings& s) { return s.setFrequencyCoupling(OperationBase::DC_COUPLING); }, MR_NO_CHANGE,
            MR_PENDING, {"begin", "frequency coupling 1", "end"}},
        {"bandwidth limit", [](AcSettings& s) { return s.setFrequencyBandwidthLimit(AcSettings::BANDWIDTH_LIMIT_OFF); },
            [](AcSettings& s) { return s.setFrequencyBandwidthLimit(AcSettings::FREQUENCY_BANDWIDTH_LIMIT(2)); },
            [](AcSettings& s) { return s.setFrequencyBandwidthLimit(AcSettings::BANDWIDTH_LIMIT_ON); },
            MR_NO_CHANGE, MR_PENDING, {"begin", "limit 1", "end"}},
        {"rms filter", [](AcSettings& s) { return s.setRmsFilter(AcSettings::FILTER_40_HZ); },
            [](AcSettings& s) { return s.setRmsFilter(AcSettings::RMS_FILTER(9)); },
            [](AcSettings& s) { return s.setRmsFilter(AcSettings::FILTER_10_HZ); }, MR_NO_CHANGE, MR_PENDING,
            {"begin", "filter 2", "end"}},
        {"gate time", [](AcSettings& s) { return s.setGateTime(AcSettings::GATE_AUTO); },
            [](AcSettings& s) { return s.setGateTime(AcSettings::FREQUENCY_MONITOR_GATE_TIME(5)); },
            [](AcSettings& s) { return s.setGateTime(AcSettings::GATE_1_MS); }, MR_NO_CHANGE, MR_PENDING,
            {"begin", "gate 0.001", "end"}},
        {"peak method", [](AcSettings& s) { return s.setPeakToPeakMethod(AcSettings::PEAK_MEASURED); },
            [](AcSettings& s) { return s.setPeakToPeakMethod(AcSettings::PEAK_TO_PEAK_METHOD(5)); },
            [](AcSettings& s) { return s.setPeakToPeakMethod(AcSettings::PEAK_SQUARE_WAVE); }, MR_NO_CHANGE, MR_OK,
            {"secondary 1 method 2"}},
    };
    // The inactive pass must come first, since nothing in this test makes the owner inactive again
    // after activate().
    for (bool isActive : {false, true}) {
        if (isActive)
            activate();
        for (Case const& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(c.name).arg(isActive ? "active" : "inactive").toStdString());
            // Puts back the state that the previous row changed. The peak method needs its own
            // call because the power cycle defaults leave it alone, and takeEvents() then drops
            // whatever the reset sent in the active pass.
            m_pSettings->setPowerCycleDefaults();
            m_pSettings->setPeakToPeakMethod(AcSettings::PEAK_MEASURED);
            takeEvents();
            EXPECT_EQ(c.unchanged(*m_pSettings), c.unchangedResult);
            // A refused value is neither stored nor sent.
            EXPECT_EQ(c.refused(*m_pSettings), MR_INV_PARAM);
            // Repeating the unchanged call shows that the refused value was not stored: for the
            // setters that answer MR_NO_CHANGE, a stored one would make this call a real change
            // with another result.
            EXPECT_EQ(c.unchanged(*m_pSettings), c.unchangedResult);
            EXPECT_TRUE(takeEvents().isEmpty());
            // An inactive owner answers MR_OK for each row, whatever the active result is, and
            // leaves the event list empty.
            EXPECT_EQ(c.changed(*m_pSettings), isActive ? c.activeResult : MR_OK);
            EXPECT_EQ(takeEvents(), isActive ? c.sent : QStringList());
        }
    }
}

TEST_F(AcSettingsTest, GateTimeInSecondsFollowsTheFixedTableOrTheRmsFilter)
{
    struct Case
    {
        AcSettings::FREQUENCY_MONITOR_GATE_TIME gate;
        AcSettings::RMS_FILTER filter;
        double seconds;
    };
    // The fixed gate times are paired with filters whose automatic time would differ, for instance
    // 1 ms with 0.1 Hz, where automatic gives 1 s. The automatic rows show the filters falling
    // into pairs: 0.1 and 1 Hz give 1 s, 10 and 40 Hz give 100 ms, 100 Hz and 1 kHz give 10 ms.
    const Case cases[] = {
        {AcSettings::GATE_1_MS, AcSettings::FILTER_0_1_HZ, 0.001},
        {AcSettings::GATE_10_MS, AcSettings::FILTER_0_1_HZ, 0.01},
        {AcSettings::GATE_100_MS, AcSettings::FILTER_1_KHZ, 0.1},
        {AcSettings::GATE_1_S, AcSettings::FILTER_1_KHZ, 1.0},
        {AcSettings::GATE_AUTO, AcSettings::FILTER_0_1_HZ, 1.0},
        {AcSettings::GATE_AUTO, AcSettings::FILTER_1_HZ, 1.0},
        {AcSettings::GATE_AUTO, AcSettings::FILTER_10_HZ, 0.1},
        {AcSettings::GATE_AUTO, AcSettings::FILTER_40_HZ, 0.1},
        {AcSettings::GATE_AUTO, AcSettings::FILTER_100_HZ, 0.01},
        {AcSettings::GATE_AUTO, AcSettings::FILTER_1_KHZ, 0.01},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(QStringLiteral("gate %1 filter %2").arg(c.gate).arg(c.filter).toStdString());
        // Both settings are written for each row, so no row depends on the one before it. The
        // owner is inactive here and the values are just stored.
        m_pSettings->setRmsFilter(c.filter);
        m_pSettings->setGateTime(c.gate);
        EXPECT_DOUBLE_EQ(m_pSettings->gateTimeAsValue(), c.seconds);
    }
}

TEST_F(AcSettingsTest, AGateTimeWithoutARowIsPostedAndGivesNotANumber)
{
    Testing::RecordingScreen screen;
    InstrumentException::attach(&screen);
    PromptEvent::attach(&screen);
    InstrumentException::flushPendingFatalErrors();

    // The equality check works because the SCPI not-a-number is an ordinary number; an IEEE NaN
    // would compare unequal even to itself.
    EXPECT_EQ(m_pSettings->gateTimeFromEnum(AcSettings::FREQUENCY_MONITOR_GATE_TIME(7)), MeasurementStatus::scpiNan());
    // The error is posted, not shown at once, so the event loop has to run before the screen's
    // list is read.
    QCoreApplication::processEvents();
    // An assertion and not an expectation, because first() on an empty list is not allowed.
    ASSERT_EQ(screen.fatalErrors.size(), 1);
    EXPECT_TRUE(screen.fatalErrors.first().startsWith("Error (0xa00b)")) << screen.fatalErrors.first().toStdString();

    // Both classes were given the address of the local screen, so they have to let go of it before
    // it leaves scope.
    PromptEvent::detach();
    InstrumentException::attach(nullptr);
}

TEST_F(AcSettingsTest, OnlyAnAutomaticGateTimeFollowsTheFilterToTheInguard)
{
    activate();
    takeEvents();
    // 40 Hz -> 100 Hz: the automatic gate time shortens to 10 ms in the same bracket.
    EXPECT_EQ(m_pSettings->setRmsFilter(AcSettings::FILTER_100_HZ), MR_PENDING);
    EXPECT_EQ(takeEvents(), QStringList({"begin", "filter 4", "gate 0.01", "end"}));
    // 100 Hz -> 1 kHz keeps 10 ms.
    EXPECT_EQ(m_pSettings->setRmsFilter(AcSettings::FILTER_1_KHZ), MR_PENDING);
    EXPECT_EQ(takeEvents(), QStringList({"begin", "filter 5", "end"}));

    // A fixed gate time never changes with the filter.
    ASSERT_EQ(m_pSettings->setGateTime(AcSettings::GATE_100_MS), MR_PENDING);
    // Drops the bracket of the fixed gate time, so that the next list holds the filter change
    // alone.
    takeEvents();
    // At 0.1 Hz an automatic gate time would become 1 s and add a "gate 1" event; its absence is
    // what shows that the fixed 100 ms stays.
    EXPECT_EQ(m_pSettings->setRmsFilter(AcSettings::FILTER_0_1_HZ), MR_PENDING);
    EXPECT_EQ(takeEvents(), QStringList({"begin", "filter 0", "end"}));
}

TEST_F(AcSettingsTest, NumbersMapToTheNextStep)
{
    struct Case
    {
        double value;
        int step;
    };
    // A number selects the lowest step that is not below it: 41 Hz is above the 40 Hz step and
    // becomes 100 Hz, step 4, while exactly 100 stays there. Values beyond either end take the end
    // step, so 0.05 gives 0 and 1e6 gives 5.
    const Case filters[] = {{0.05, 0}, {0.1, 0}, {0.5, 1}, {10, 2}, {41, 4}, {100, 4}, {101, 5}, {1e6, 5}};
    for (Case const& c : filters) {
        SCOPED_TRACE(c.value);
        m_pSettings->setRmsFilterFromValue(c.value);
        EXPECT_EQ(m_pSettings->rmsFilter(), c.step);
    }
    // The fixed gate times are steps 1 to 4, so even 0.5 ms gives step 1 and a number does not
    // select the automatic gate time.
    const Case gates[] = {{0.0005, 1}, {0.001, 1}, {0.005, 2}, {0.05, 3}, {0.1, 3}, {0.5, 4}, {5, 4}};
    for (Case const& c : gates) {
        SCOPED_TRACE(c.value);
        m_pSettings->setGateTimeFromValue(c.value);
        EXPECT_EQ(m_pSettings->gateTime(), c.step);
    }
    // A not-a-number takes the highest step of each.
    m_pSettings->setRmsFilterFromValue(std::nan(""));
    EXPECT_EQ(m_pSettings->rmsFilter(), AcSettings::FILTER_1_KHZ);
    // The loop above ended at the highest step. Going down to 1 ms first makes sure that the next
    // call really has to move the setting.
    m_pSettings->setGateTimeFromValue(0.001);
    m_pSettings->setGateTimeFromValue(std::nan(""));
    EXPECT_EQ(m_pSettings->gateTime(), AcSettings::GATE_1_S);

    EXPECT_EQ(m_pSettings->setRmsFilterMinimum(), MR_OK);
    EXPECT_DOUBLE_EQ(m_pSettings->rmsFilterAsValue(), m_pSettings->rmsFilterMinimum());
    EXPECT_EQ(m_pSettings->setGateTimeDefault(), MR_OK);
    EXPECT_DOUBLE_EQ(m_pSettings->gateTimeAsValue(), m_pSettings->gateTimeDefault());
}

TEST_F(AcSettingsTest, LeavingAutoKeepsTheGateTimeLength)
{
    // With the 1 Hz filter the automatic gate time is 1 s, so switching automatic off must pick
    // GATE_1_S and not a constant such as the 100 ms default.
    m_pSettings->setRmsFilter(AcSettings::FILTER_1_HZ);
    EXPECT_EQ(m_pSettings->setAutoGateTime(false), MR_OK);
    EXPECT_EQ(m_pSettings->gateTime(), AcSettings::GATE_1_S);
    EXPECT_EQ(m_pSettings->setAutoGateTime(true), MR_OK);
    EXPECT_TRUE(m_pSettings->isAutoGateTimeEnabled());
}

TEST_F(AcSettingsTest, AnAcSignalPathCouplesTheFrequencyPathAlike)
{
    activate();
    // DC is accepted here while the signal path is still AC coupled: the rule acts when the signal
    // coupling is set, not when the frequency coupling is. Setting the signal path to DC
    // afterwards leaves the frequency coupling as it is.
    ASSERT_EQ(m_pSettings->setFrequencyCoupling(OperationBase::DC_COUPLING), MR_PENDING);
    ASSERT_EQ(m_pSettings->setSignalCoupling(OperationBase::DC_COUPLING, true), MR_PENDING);
    EXPECT_EQ(m_pSettings->frequencyCoupling(), OperationBase::DC_COUPLING);
    takeEvents();
    // Going to AC changes both settings in two brackets, one after the other, with the signal
    // coupling first.
    EXPECT_EQ(m_pSettings->setSignalCoupling(OperationBase::AC_COUPLING, true), MR_PENDING);
    EXPECT_TRUE(m_pSettings->isFrequencyAcCoupled());
    EXPECT_EQ(takeEvents(),
        QStringList({"begin", "signal coupling 0", "end", "begin", "frequency coupling 0", "end"}));

    // Without notification the signal coupling itself is not sent.
    ASSERT_EQ(m_pSettings->setFrequencyCoupling(OperationBase::DC_COUPLING), MR_PENDING);
    EXPECT_EQ(m_pSettings->setSignalCoupling(OperationBase::DC_COUPLING, false), MR_OK);
    takeEvents();
    // The result covers the signal coupling alone: it is MR_OK, although the frequency coupling
    // that follows it is sent in its own bracket.
    EXPECT_EQ(m_pSettings->setSignalCoupling(OperationBase::AC_COUPLING, false), MR_OK);
    EXPECT_EQ(takeEvents(), QStringList({"begin", "frequency coupling 0", "end"}));
}

TEST_F(AcSettingsTest, HardwareAndDisplayRefreshesComeInTheirOrder)
{
    activate();
    takeEvents();
    // A full refresh sends the six hardware settings unconditionally and opens no bracket itself,
    // which is why the list has neither "begin" nor "end".
    m_pSettings->updateHardware();
    EXPECT_EQ(takeEvents(), QStringList({"filter 3", "signal coupling 0", "bandwidth 0", "frequency coupling 0",
                                "gate 0.1", "limit 0"}));
    // The fixture does not record this signal, so a spy counts it.
    QSignalSpy gateSettings(m_pSettings.get(), &AcSettings::counterGateTimeSettingChanged);
    m_pSettings->updateUserInterface();
    // The visibility comes before the type here, the reverse of what setSecondaryType() sends.
    EXPECT_EQ(takeEvents(), QStringList({"visible 1", "secondary 1 method 0"}));
    EXPECT_EQ(gateSettings.count(), 1);
}

TEST_F(AcSettingsTest, The4470CommandSetUsesA10MsGateAndThePeakMethodSurvives)
{
    Testing::RemoteEmulation emulation(RemotePorts::EMULATION_4470);

    m_pSettings->setPeakToPeakMethod(AcSettings::PEAK_TRIANGLE_WAVE);
    m_pSettings->setBandwidth(AcSettings::EXTENDED_HF);
    // The defaults depend on the remote state as well as on the command set, so the change to
    // remote comes before them.
    m_pManager->performRemoteChange(true, false);
    m_pSettings->setPowerCycleDefaults();
    EXPECT_EQ(m_pSettings->gateTime(), AcSettings::GATE_10_MS);
    // The return to wideband proves that the defaults were applied, so the peak method below
    // survived them and was not merely untouched.
    EXPECT_EQ(m_pSettings->bandwidth(), AcSettings::WIDEBAND);
    EXPECT_EQ(m_pSettings->peakToPeakMethod(), AcSettings::PEAK_TRIANGLE_WAVE);

    // The emulation object is still alive, so the automatic gate time below comes from ending the
    // remote state alone.
    m_pManager->performRemoteChange(false, false);
    m_pSettings->setPowerCycleDefaults();
    EXPECT_EQ(m_pSettings->gateTime(), AcSettings::GATE_AUTO);
}

TEST_F(AcSettingsTest, RemoteLimitsAndDefaultsAreThoseOfTheSteps)
{
    struct Case {
        char const* name;
        double (AcSettings::*limit)() const;
        double expected;
    };
    const Case cases[] = {
        {"RMS filter minimum", &AcSettings::rmsFilterMinimum, 0.1},
        {"RMS filter maximum", &AcSettings::rmsFilterMaximum, 1000.0},
        {"RMS filter default", &AcSettings::rmsFilterDefault, 40.0},
        {"gate time minimum", &AcSettings::gateTimeMinimum, 0.001},
        {"gate time maximum", &AcSettings::gateTimeMaximum, 1.0},
        {"gate time default", &AcSettings::gateTimeDefault, 0.1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // The smart pointer has no ->* operator, hence get(). The outer parentheses are required
        // because a call binds tighter than ->*.
        EXPECT_DOUBLE_EQ((m_pSettings.get()->*c.limit)(), c.expected);
    }
}
