/*
 * Powers up GlobalSetupOperation through the function manager fixture and checks how its settings
 * are validated, sent to the inguard, stored and announced. The derived fixtures put a settings
 * file or a failing write function in place before the base SetUp() runs, because the model reads
 * and writes its settings during that step. Tests then call a setter or play a reply, and compare
 * the result code, the signals, the inguard's event list and the stored key. Line frequency, write
 * function, model number and trigger output are shared by the program, so what one test changes
 * may reach the next unless it is put back.
 */
#include "../FunctionManagerFixture.h"

#include "StoredFiles.h"
#include "support/HighSpeedConditions.h"
#include "primary/AcquisitionSettings.h"
#include "setup/GlobalSetupOperation.h"
#include "setup/SettingsFile.h"
#include "setup/TriggerOutput.h"
#include "support/RegisterFiles.h"
#include "support/StoredSetting.h"
#include "support/Passcodes.h"
#include "setup/GlobalSetupAdapters.h"
#include "adapters/InstrumentSettingsAdapter.h"

#include <QSignalSpy>

#include <cerrno>
#include <cmath>
#include <limits>

using namespace Kestrune;

namespace {

class GlobalSetupTest : public Testing::FunctionManagerTest
{
protected:
    void TearDown() override
    {
        // The frequency in use is static and outlives the test, so it goes back to 60 Hz for the
        // next one.
        AcquisitionSettings::setLineFrequencyTo60Hz();
        FunctionManagerTest::TearDown();
    }

    static GlobalSetupOperation* setup() { return GlobalSetupOperation::instance(); }
    QVariant stored(QString const& key) const { return Testing::storedSetting(m_root, key); }
};

// Power-up with a settings file of this content.
class GlobalSetupFromFileTest : public GlobalSetupTest
{
protected:
    // The file has to be written first: the base SetUp() powers up the model, which reads it then.
    void SetUp() override
    {
        m_root.write(SettingsFile::PATH, settings());
        GlobalSetupTest::SetUp();
    }
    // Called from SetUp() and not from a constructor, so the override of the derived fixture is
    // the one that runs.
    virtual QByteArray settings() const = 0;
};

// In the file 2 stands for 60 Hz and 1 for the 1 MHz reference clock. Both differ from the
// defaults, so a file that was not read would be noticed.
class StoredLineFrequencyTest : public GlobalSetupFromFileTest
{
    QByteArray settings() const override { return "[General]\npowerLineFreq=2\nextRefClock=1\n"; }
};

// Both numbers are past the end of their enumerations; for the reference clock 3 is the first such
// value, as 10 MHz is stored as 2.
class OutOfRangeSettingsTest : public GlobalSetupFromFileTest
{
    QByteArray settings() const override { return "[General]\npowerLineFreq=7\nextRefClock=3\n"; }
};

// Power-up on a card that takes no more bytes, with no frequency stored.
class FullCardPowerUpTest : public GlobalSetupTest
{
protected:
    void SetUp() override
    {
        // The failure is installed before power-up, so the default that the model writes back
        // while starting is the write that fails.
        storedfiles::setWriteFunction([](int, const void*, size_t) -> ssize_t {
            errno = ENOSPC;
            return -1;
        });
        GlobalSetupTest::SetUp();
    }
    void TearDown() override
    {
        // Normal writing returns before the base fixtures tear down, and before another test
        // starts.
        storedfiles::setWriteFunction(nullptr);
        GlobalSetupTest::TearDown();
    }
};

TEST_F(FullCardPowerUpTest, TheDefaultLineFrequencyAppliesThoughTheCardCannotTakeIt)
{
    // At power-up there is no earlier value to keep, so the default applies even though it cannot
    // be stored. A setter called later is refused in the same situation.
    EXPECT_EQ(setup()->lineFrequency(), GlobalSetupOperation::LINE_FREQUENCY_AUTO);
    EXPECT_FALSE(stored(GlobalSetupOperation::LINE_FREQUENCY_KEY).isValid());
}

TEST_F(GlobalSetupTest, PowerOnDefaults)
{
    GlobalSetupOperation* pSetup = setup();
    ASSERT_NE(pSetup, nullptr);
    EXPECT_EQ(pSetup->lineFrequency(), GlobalSetupOperation::LINE_FREQUENCY_AUTO);
    // The held -1 differs from the file's value, so it is written back.
    EXPECT_EQ(stored(GlobalSetupOperation::LINE_FREQUENCY_KEY).toInt(), 0);
    // The reference clock is already off when the file is read, so unlike the line frequency its
    // key stays absent.
    EXPECT_EQ(pSetup->externalReferenceClock(), GlobalSetupOperation::EXT_REF_CLOCK_OFF);
    EXPECT_FALSE(stored(GlobalSetupOperation::EXT_REF_CLOCK_KEY).isValid());
    EXPECT_FALSE(pSetup->areLimitsEnabled());
    EXPECT_FALSE(pSetup->isPrimaryLowerLimitEnabled());
    EXPECT_FALSE(pSetup->isPrimaryUpperLimitEnabled());
    EXPECT_FALSE(pSetup->isLimitAlarmTripped());
    EXPECT_FALSE(pSetup->isHighVoltageWarningVisible());
    // The limits start at the ends of the range their setters accept, so even after being enabled
    // they leave that whole range free.
    EXPECT_EQ(pSetup->primaryLowerLimit(), -1.99999999e15);
    EXPECT_EQ(pSetup->primaryUpperLimit(), 1.99999999e15);
    EXPECT_EQ(pSetup->storeReadingsTo(), GlobalSetupOperation::VOLATILE_BUFFER_ONLY);
    EXPECT_TRUE(Testing::allowsHighSpeed(HighSpeed::HS_STORE_TARGET));
    EXPECT_TRUE(pSetup->deviceNode().isEmpty());
}

TEST_F(StoredLineFrequencyTest, SettingsFileValuesApplyAtPowerUp)
{
    EXPECT_EQ(setup()->lineFrequency(), GlobalSetupOperation::LINE_FREQUENCY_60HZ);
    EXPECT_EQ(setup()->externalReferenceClock(), GlobalSetupOperation::EXT_REF_CLOCK_1MHZ);
    EXPECT_TRUE(setup()->isExternalReferenceClockApplied());
}

TEST_F(OutOfRangeSettingsTest, SettingsFileValuesOutsideTheirRangeFallBack)
{
    EXPECT_EQ(setup()->lineFrequency(), GlobalSetupOperation::LINE_FREQUENCY_AUTO);
    EXPECT_EQ(setup()->externalReferenceClock(), GlobalSetupOperation::EXT_REF_CLOCK_OFF);
    // The fallback also replaces the bad 7 in the file with 0, so the next start finds a valid
    // value.
    EXPECT_EQ(stored(GlobalSetupOperation::LINE_FREQUENCY_KEY).toInt(), 0);
}

TEST_F(GlobalSetupTest, LineFrequencySetterSendsInABracketAndWritesItsKey)
{
    GlobalSetupOperation* pSetup = setup();
    QList<int> sent;
    QObject::connect(pSetup, &GlobalSetupOperation::lineFrequencyChanged, [&](auto value) { sent << value; });
    // Power-up has already stored 0. Without removing the file, the 0 expected below could be that
    // old value and would not prove a new write.
    QFile::remove(m_root.file(SettingsFile::PATH));

    // The remote automatic switch ends as Auto, which was held already.
    EXPECT_EQ(pSetup->setLineFrequency(GlobalSetupOperation::LINE_FREQUENCY_AUTO_REMOTE), MR_PENDING);
    EXPECT_EQ(sent, QList<int>{0});
    // takeEvents() also empties the list, so the later check for no events covers just the calls
    // made after this one.
    EXPECT_EQ(m_pInguard->takeEvents(), (QStringList{"begin", "end"}));
    EXPECT_EQ(stored(GlobalSetupOperation::LINE_FREQUENCY_KEY).toInt(), 0);

    // Removed again so that the unchanged and the invalid calls can be shown to write nothing: the
    // key must still be absent after them.
    QFile::remove(m_root.file(SettingsFile::PATH));
    EXPECT_EQ(pSetup->setLineFrequency(GlobalSetupOperation::LINE_FREQUENCY_AUTO), MR_NO_CHANGE);
    EXPECT_EQ(pSetup->setLineFrequency(GlobalSetupOperation::LINE_FREQUENCY(4)), MR_INV_PARAM);
    // The unset value serves as a start value inside the model and is refused as an argument, like
    // one past the end.
    EXPECT_EQ(pSetup->setLineFrequency(GlobalSetupOperation::LINE_FREQUENCY_UNSET), MR_INV_PARAM);
    EXPECT_EQ(sent, QList<int>{0});
    EXPECT_TRUE(m_pInguard->takeEvents().isEmpty());
    EXPECT_FALSE(stored(GlobalSetupOperation::LINE_FREQUENCY_KEY).isValid());

    EXPECT_EQ(pSetup->setLineFrequency(GlobalSetupOperation::LINE_FREQUENCY_50HZ), MR_PENDING);
    EXPECT_EQ(stored(GlobalSetupOperation::LINE_FREQUENCY_KEY).toInt(), 1);
    EXPECT_EQ(pSetup->lineFrequencyAsIndex(), 1);
}

TEST_F(GlobalSetupTest, RemoteAutomaticSwitch)
{
    GlobalSetupOperation* pSetup = setup();
    QSignalSpy sent(pSetup, &GlobalSetupOperation::lineFrequencyChanged);

    // Off fixes the frequency in use, quietly.
    AcquisitionSettings::setLineFrequencyTo50Hz();
    // Switching off takes over the frequency in use, here 50 Hz, as a fixed setting. Nothing is
    // sent, as that frequency is already in use, and the file still says Auto.
    EXPECT_EQ(pSetup->setRemoteLineFrequency(0), MR_OK);
    EXPECT_EQ(pSetup->lineFrequency(), GlobalSetupOperation::LINE_FREQUENCY_50HZ);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(stored(GlobalSetupOperation::LINE_FREQUENCY_KEY).toInt(), 0);

    // Switching on again is a real change of the setting, so unlike switching off it is sent and
    // stays pending.
    EXPECT_EQ(pSetup->setRemoteLineFrequency(1), MR_PENDING);
    EXPECT_EQ(pSetup->lineFrequency(), GlobalSetupOperation::LINE_FREQUENCY_AUTO);
    AcquisitionSettings::setLineFrequencyTo60Hz();
    EXPECT_EQ(pSetup->setRemoteLineFrequency(0), MR_OK);
    EXPECT_EQ(pSetup->lineFrequency(), GlobalSetupOperation::LINE_FREQUENCY_60HZ);
    // The 7 counts as on, just as 1 does; the switch does not refuse it.
    EXPECT_EQ(pSetup->setRemoteLineFrequency(7), MR_PENDING);
    EXPECT_EQ(pSetup->lineFrequency(), GlobalSetupOperation::LINE_FREQUENCY_AUTO);
}

TEST_F(GlobalSetupTest, MeasuredLineFrequencyIsUsedAsTheSettingSays)
{
    struct CASE
    {
        GlobalSetupOperation::LINE_FREQUENCY setting;
        unsigned short measured;
        double used;
    };
    // With Auto a measured 50 gives 50 Hz, while 49 gives 60 Hz, so there is no rounding to the
    // nearer one. With a fixed setting the measurement does not matter: 60 measured with the 50 Hz
    // setting still uses 50.
    const CASE cases[] = {
        {GlobalSetupOperation::LINE_FREQUENCY_AUTO, 50, 50.0},
        {GlobalSetupOperation::LINE_FREQUENCY_AUTO, 49, 60.0},
        {GlobalSetupOperation::LINE_FREQUENCY_AUTO, 60, 60.0},
        {GlobalSetupOperation::LINE_FREQUENCY_50HZ, 60, 50.0},
        {GlobalSetupOperation::LINE_FREQUENCY_60HZ, 50, 60.0},
    };
    for (CASE const& c : cases) {
        // The result is not checked, because neighbouring rows may repeat a setting and then get
        // MR_NO_CHANGE.
        setup()->setLineFrequency(c.setting);
        // The frequency in use starts as the opposite of the expected one: 50 when 60 is expected
        // and 60 when 50 is. The response has to change it, so a handler that did nothing would
        // fail.
        AcquisitionSettings::setLineFrequencyTo60Hz();
        if (c.used == 60.0)
            AcquisitionSettings::setLineFrequencyTo50Hz();
        setup()->onLineFrequencyResponse(c.measured);
        EXPECT_EQ(AcquisitionSettings::lineFrequency(), c.used) << c.setting << " " << c.measured;
        // The measured value is kept as it came, even when the setting overrules it.
        EXPECT_EQ(setup()->measuredLineFrequency(), c.measured);
    }
}

TEST_F(GlobalSetupTest, ExternalReferenceClockIsCheckedSentAndWritten)
{
    GlobalSetupOperation* pSetup = setup();
    // Two signals belong to one change: the first carries the setting towards the inguard, the
    // second tells the screens.
    QSignalSpy sent(pSetup, &GlobalSetupOperation::externalReferenceClockChanged);
    QSignalSpy shown(pSetup, &GlobalSetupOperation::externalReferenceClockModeChanged);

    EXPECT_EQ(pSetup->setExternalReferenceClock(GlobalSetupOperation::EXT_REF_CLOCK_10MHZ), MR_PENDING);
    EXPECT_EQ(m_pInguard->takeEvents(), (QStringList{"begin", "end"}));
    EXPECT_EQ(sent.size(), 1);
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(stored(GlobalSetupOperation::EXT_REF_CLOCK_KEY).toInt(), 2);

    // The unchanged value and the values on both sides of the range must leave the setting, the
    // count of sent signals and the stored key as they were.
    EXPECT_EQ(pSetup->setExternalReferenceClock(GlobalSetupOperation::EXT_REF_CLOCK_10MHZ), MR_NO_CHANGE);
    EXPECT_EQ(pSetup->setExternalReferenceClock(GlobalSetupOperation::EXT_REF_CLOCK(3)), MR_INV_PARAM);
    EXPECT_EQ(pSetup->setExternalReferenceClock(GlobalSetupOperation::EXT_REF_CLOCK(-1)), MR_INV_PARAM);
    EXPECT_EQ(sent.size(), 1);
    EXPECT_EQ(pSetup->externalReferenceClock(), GlobalSetupOperation::EXT_REF_CLOCK_10MHZ);
    EXPECT_EQ(stored(GlobalSetupOperation::EXT_REF_CLOCK_KEY).toInt(), 2);
}

TEST_F(GlobalSetupTest, StorageTargetDecidesHighSpeedCondition6)
{
    GlobalSetupOperation* pSetup = setup();
    QSignalSpy modes(pSetup, &GlobalSetupOperation::storageModeChanged);
    EXPECT_EQ(pSetup->setStoreReadingsTo(GlobalSetupOperation::NON_VOLATILE_MEMORY), MR_OK);
    // Readings that go to non-volatile memory rule out high speed; the condition is met again once
    // the volatile buffer is the target.
    EXPECT_FALSE(Testing::allowsHighSpeed(HighSpeed::HS_STORE_TARGET));
    EXPECT_EQ(pSetup->setStoreReadingsTo(GlobalSetupOperation::NON_VOLATILE_MEMORY), MR_NO_CHANGE);
    EXPECT_EQ(pSetup->setStoreReadingsTo(GlobalSetupOperation::STORE_READINGS_TO(2)), MR_INV_PARAM);
    // The refused value 2 has left the earlier choice in place, which is index 1.
    EXPECT_EQ(pSetup->storeToRecordsAsIndex(), 1);
    EXPECT_EQ(pSetup->setStoreReadingsTo(GlobalSetupOperation::VOLATILE_BUFFER_ONLY), MR_OK);
    EXPECT_TRUE(Testing::allowsHighSpeed(HighSpeed::HS_STORE_TARGET));
    // Of the five calls two changed the target, and those alone are announced.
    EXPECT_EQ(modes.size(), 2);
}

TEST_F(GlobalSetupTest, LimitsAreCheckedAndAnnouncedEveryTime)
{
    GlobalSetupOperation* pSetup = setup();
    QSignalSpy uppers(pSetup, &GlobalSetupOperation::primaryUpperLimitChanged);
    QSignalSpy lowers(pSetup, &GlobalSetupOperation::primaryLowerLimitChanged);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 2e15 lies just past the accepted 1.99999999e15 on either side. NaN needs its own case, since
    // every ordering comparison with it is false and a check such as "below the minimum or above
    // the maximum" would let it through.
    for (double refused : {2e15, -2e15, nan, std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(pSetup->setPrimaryUpperLimit(refused), MR_OUTSIDE_LIMITS) << refused;
        EXPECT_EQ(pSetup->setPrimaryLowerLimit(refused), MR_OUTSIDE_LIMITS) << refused;
    }
    EXPECT_TRUE(uppers.isEmpty());
    EXPECT_TRUE(lowers.isEmpty());

    EXPECT_EQ(pSetup->setPrimaryUpperLimit(1.99999999e15), MR_OK);
    // The same limit set again is announced again, unlike the other settings, which answer
    // MR_NO_CHANGE. The first of these calls already repeats the power-on value, and both count.
    EXPECT_EQ(pSetup->setPrimaryUpperLimit(1.99999999e15), MR_OK);
    EXPECT_EQ(uppers.size(), 2);
    // No check keeps the lower limit below the upper one.
    EXPECT_EQ(pSetup->setPrimaryLowerLimit(5.0), MR_OK);
    EXPECT_EQ(pSetup->setPrimaryUpperLimit(1.0), MR_OK);
    EXPECT_EQ(pSetup->primaryLowerLimit(), 5.0);
    EXPECT_EQ(pSetup->primaryUpperLimit(), 1.0);
}

TEST_F(GlobalSetupTest, EachLimitCheckRunsOnlyWithTheMasterSwitch)
{
    GlobalSetupOperation* pSetup = setup();
    QList<bool> lowerChecks;
    QList<bool> upperChecks;
    QList<INTERNATIONAL_STRING> toggles;
    // The two status signals carry whether the check runs, which needs the limit's own flag and
    // the master switch together. The toggle signal carries the label for the master switch.
    QObject::connect(pSetup, &GlobalSetupOperation::primaryLowerLimitsStatusChanged, [&](bool on) { lowerChecks << on; });
    QObject::connect(pSetup, &GlobalSetupOperation::primaryUpperLimitsStatusChanged, [&](bool on) { upperChecks << on; });
    QObject::connect(pSetup, &GlobalSetupOperation::limitsToggleChanged, [&](INTERNATIONAL_STRING t) { toggles << t; });

    // The limit's own flag alone does not start the check.
    EXPECT_EQ(pSetup->setPrimaryLowerLimitEnabled(true), MR_OK);
    EXPECT_EQ(lowerChecks, QList<bool>{false});
    EXPECT_TRUE(pSetup->isPrimaryLowerLimitEnabled());

    // The master switch announces both checks: the lower one now runs, while the upper one reports
    // false because its own flag is still off.
    pSetup->onToggleLimitsStatusChanged(KeyIndexes());
    EXPECT_TRUE(pSetup->areLimitsEnabled());
    EXPECT_EQ(lowerChecks, (QList<bool>{false, true}));
    EXPECT_EQ(upperChecks, QList<bool>{false});
    EXPECT_EQ(toggles, QList<INTERNATIONAL_STRING>{STR_SK_ON});

    // With the master switch already on, the upper limit's own flag is enough to start its check.
    EXPECT_EQ(pSetup->setPrimaryUpperLimitEnabled(true), MR_OK);
    EXPECT_EQ(upperChecks, (QList<bool>{false, true}));

    // Turning the master switch off stops both checks, although the flags of the two limits are
    // still set.
    pSetup->onToggleLimitsStatusChanged(KeyIndexes());
    EXPECT_EQ(lowerChecks.last(), false);
    EXPECT_EQ(upperChecks.last(), false);
    EXPECT_EQ(toggles.last(), STR_SK_OFF);
    // A language change sends the label again without any change of state, which makes the third
    // toggle signal.
    pSetup->refreshLanguageDependentText();
    EXPECT_EQ(toggles.size(), 3);

    // Switching to the state the limits are in (every reading page does on
    // a function change) changes nothing.
    const int checks = lowerChecks.size();
    EXPECT_EQ(pSetup->setLimitsEnabled(false), MR_OK);
    EXPECT_EQ(toggles.size(), 3);
    EXPECT_EQ(lowerChecks.size(), checks);
}

TEST_F(GlobalSetupTest, TrippedLimitsLatchUntilCleared)
{
    GlobalSetupOperation* pSetup = setup();
    QSignalSpy lowerTrips(pSetup, &GlobalSetupOperation::primaryLowerLimitTripped);
    QSignalSpy upperTrips(pSetup, &GlobalSetupOperation::primaryUpperLimitTripped);
    QSignalSpy clears(pSetup, &GlobalSetupOperation::clearAlarm);

    pSetup->onPrimaryUpperLimitTripped();
    EXPECT_TRUE(pSetup->isLimitAlarmTripped());
    EXPECT_EQ(upperTrips.size(), 1);
    // The first trip is cleared before the second is played, so the alarm seen after the lower
    // limit trips is a new one and not the latched old one.
    pSetup->onClearAlarmRequested();
    EXPECT_FALSE(pSetup->isLimitAlarmTripped());
    pSetup->onPrimaryLowerLimitTripped();
    EXPECT_EQ(lowerTrips.size(), 1);
    EXPECT_TRUE(pSetup->isLimitAlarmTripped());
    // The remote command and the request above take different entries but end alike: the latch is
    // released and clearAlarm is sent, twice in all.
    EXPECT_EQ(pSetup->remoteClearLimits(), MR_OK);
    EXPECT_FALSE(pSetup->isLimitAlarmTripped());
    EXPECT_EQ(clears.size(), 2);
}

TEST_F(GlobalSetupTest, TrippedLimitRaisesATriggerOutputEvent)
{
    constexpr int LEVEL = 10;
    Testing::RegisterFiles registers{m_root};
    // Recording has to start before the trigger output is initialized, so that its writes to the
    // level register are kept.
    registers.recordAll({LEVEL});
    TriggerOutput output;
    // The setup model finds the trigger output through this static pointer, so the local object
    // has to be entered there before the limit trips.
    TriggerOutput::m_pInstance = &output;
    output.initialize();
    ASSERT_EQ(output.setTriggerOutput(TriggerOutput::ON_EVENT), MR_PENDING);
    // Discards what initializing and choosing the mode wrote, so the bytes compared below come
    // from the trip alone.
    registers.take(LEVEL);

    setup()->onPrimaryLowerLimitTripped();
    // One event is two writes to the level register, first 0 and then 1.
    EXPECT_EQ(registers.take(LEVEL), Testing::RegisterFiles::bytes({0, 1}));
    // The pointer is cleared while the local object still exists, so that nothing can reach it
    // through the pointer after the test.
    TriggerOutput::m_pInstance = nullptr;
}

TEST_F(GlobalSetupTest, ModelChangesNeedFactoryAccessExceptTheDowngrade)
{
    GlobalSetupOperation* pSetup = setup();
    QSignalSpy sent(pSetup, &GlobalSetupOperation::modelNumberChanged);
    // The model is a 6170A already, yet the answer is the missing access and not MR_NO_CHANGE:
    // access is checked before the comparison.
    EXPECT_EQ(pSetup->setModel(Capabilities::MODEL_6170A), AccessControl::MR_FACTORY_MODE_NOT_ACTIVATED);
    // An invalid model number is reported as such even without factory access, so the range check
    // comes first of all.
    EXPECT_EQ(pSetup->setModel(Capabilities::MODEL_NUMBER(2)), MR_INV_PARAM);
    EXPECT_EQ(pSetup->setModel(Capabilities::MODEL_UNKNOWN), MR_INV_PARAM);
    EXPECT_TRUE(sent.isEmpty());

    // The passcodes have to be known before one can be validated; a result of 0 means that it was
    // accepted.
    knowPasscodes();
    ASSERT_EQ(AccessControl::instance()->validatePassword(Testing::FACTORY_PASSCODE), 0);
    EXPECT_EQ(pSetup->setModel(Capabilities::MODEL_6170A), MR_NO_CHANGE);
    // Factory access ends here, so that the downgrade below is shown to work without it.
    AccessControl::instance()->reset();

    // The confirmed downgrade goes to the inguard; the model changes only
    // when the inguard confirms it.
    EXPECT_EQ(pSetup->setModel(Capabilities::MODEL_6130A), MR_PENDING);
    EXPECT_EQ(m_pInguard->takeEvents(), (QStringList{"begin", "end"}));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().first().value<Capabilities::MODEL_NUMBER>(), Capabilities::MODEL_6130A);
    // A pending request has not changed the model yet; that waits for the reply, which this test
    // does not play.
    EXPECT_TRUE(Capabilities::instance()->is6170A());
}

TEST_F(GlobalSetupTest, ModelReplyOfOneIsA6130AndAnyOtherA6170)
{
    GlobalSetupOperation* pSetup = setup();
    QList<int> updates;
    QObject::connect(pSetup, &GlobalSetupOperation::updateModelNumber, [&](int model) { updates << model; });
    // The second 1 puts the model back to a 6130A, so the following 0 has to change it and cannot
    // pass on a model left over from the reply 2.
    const std::pair<int, Capabilities::MODEL_NUMBER> cases[] = {
        {1, Capabilities::MODEL_6130A}, {2, Capabilities::MODEL_6170A}, {1, Capabilities::MODEL_6130A},
        {0, Capabilities::MODEL_6170A}, {7, Capabilities::MODEL_6170A}};
    for (auto const& [reply, model] : cases) {
        pSetup->onModelNumberResponse(reply);
        EXPECT_EQ(Capabilities::instance()->modelNumberAsEnumeration(), model) << reply;
        // The signal carries the resulting model and not the raw reply: a reply of 7 still
        // announces the 6170A.
        EXPECT_EQ(updates.last(), model) << reply;
    }
}

TEST_F(GlobalSetupTest, LeavingOrRestartingAFunctionHidesTheHighVoltageWarning)
{
    GlobalSetupOperation* pSetup = setup();
    QList<bool> warnings;
    QObject::connect(pSetup, &GlobalSetupOperation::highVoltageWarning, [&](bool on) { warnings << on; });
    pSetup->setHighVoltageWarning(true);
    EXPECT_TRUE(pSetup->isHighVoltageWarningVisible());

    changeAndConfirm([this] { return m_pManager->setDci(); }, FunctionManager::FN_DCI);
    EXPECT_FALSE(pSetup->isHighVoltageWarningVisible());
    // The function change may announce the warning more than once, so a minimum is asked for and
    // just the first two signals are compared: shown, then hidden.
    ASSERT_GE(warnings.size(), 2);
    EXPECT_EQ(warnings.mid(0, 2), (QList<bool>{true, false}));

    pSetup->setHighVoltageWarning(true);
    // Restarting the active operation leaves the function as it is, so this covers the second way
    // of hiding the warning.
    m_pManager->activePrimaryOperation()->restart();
    EXPECT_FALSE(pSetup->isHighVoltageWarningVisible());
    EXPECT_EQ(warnings.last(), false);
}

TEST_F(GlobalSetupTest, UsbStickNodeIsRemembered)
{
    Quarl::usb::UsbDeviceInfo stick;
    stick.deviceNode = "/dev/sda1";
    setup()->onDeviceAdded(stick);
    EXPECT_EQ(setup()->deviceNode(), QStringLiteral("/dev/sda1"));
    // The removal is reported with an empty node, and the remembered one has to be empty
    // afterwards.
    stick.deviceNode.clear();
    setup()->onDeviceRemoved(stick);
    EXPECT_TRUE(setup()->deviceNode().isEmpty());
}

TEST_F(GlobalSetupTest, LabelsOfTheSettings)
{
    using G = GlobalSetupOperation;
    // Remote Auto shares its label with Auto. Values outside the enumerations differ in their
    // fallback: an unknown frequency has no label, an unknown reference clock reads as off, and an
    // unknown storage target reads as buffer and internal memory.
    EXPECT_EQ(G::convertToStringEnum(G::LINE_FREQUENCY_AUTO), STR_SK_AUTO);
    EXPECT_EQ(G::convertToStringEnum(G::LINE_FREQUENCY_AUTO_REMOTE), STR_SK_AUTO);
    EXPECT_EQ(G::convertToStringEnum(G::LINE_FREQUENCY_60HZ), STR_SK_HERTZ_60);
    EXPECT_EQ(G::convertToStringEnum(G::LINE_FREQUENCY(4)), STR_NULL);
    EXPECT_EQ(G::convertToStringEnum(G::EXT_REF_CLOCK_1MHZ), STR_SK_EXT_CLOCK_1MHZ);
    EXPECT_EQ(G::convertToStringEnum(G::EXT_REF_CLOCK(5)), STR_SK_EXT_CLOCK_OFF);
    EXPECT_EQ(G::convertToStringEnum(G::STORE_READINGS_TO(3)), STR_BUFFER_AND_INTERNAL);
}

TEST_F(GlobalSetupTest, SetupScreensAreMadeOnceAndKept)
{
    // Comparing the pointers of two calls shows that the second call returns the object made by
    // the first, so a screen may hold on to it.
    EXPECT_EQ(setup()->limitsSetupModel(), setup()->limitsSetupModel());
    EXPECT_EQ(setup()->displaySettingsModel(), setup()->displaySettingsModel());
    // The two models have different types, so both are cast to their common base QObject before
    // their addresses are compared.
    EXPECT_NE(static_cast<QObject*>(setup()->languageSettingsModel()),
              static_cast<QObject*>(setup()->instrumentSettingsModel()));
}

} // namespace
