/*
 * Exercises AcquisitionSettings, which holds an integration time both in seconds and as a number
 * of power line cycles, the product of time and line frequency. Each test builds a SettingsOwner
 * from a function, its limits and a table of automatic times, and works on the settings that owner
 * provides. An active owner sends a new time inside a bracket and refreshes the texts; an inactive
 * one stores it. The line frequency is static and shared by all objects, so tests set it before
 * they compute anything and the fixture puts it back.
 */
#include "SettingsOwner.h"

#include "DoubleValidatorWithPrompt.h"
#include "PromptEvent.h"
#include "UiEditManager.h"
#include "primary/AcquisitionSettings.h"
#include "support/RecordingScreen.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

using namespace Kestrune;
using Testing::SettingsOwner;
using Testing::SettingsOwnerTest;

namespace {

using Times = std::vector<AcquisitionSettings::AUTO_APERTURE_TIMES>;
// In the tables this entry stands for one line period and is worked out from the present line
// frequency: 0.02 s at 50 Hz, 0.0166666 s at 60 Hz.
constexpr double PLC = AcquisitionSettings::ONE_POWER_LINE_CYCLE;

// The DC volts, DC current and resistance rows; resistance starts at 100 us.
const Times DC_TIMES = {{0.0002, 0.002}, {0.002, PLC}, {PLC, 0.1}, {0.2, 1.0}, {2.0, 10.0}};
// The arguments are minimum, maximum, default and table. A table row belongs to one resolution
// index and holds the fast time first, then the normal automatic one: row 0 gives 0.2 ms for
// AUTO_FAST and 2 ms for AUTO.
const AcquisitionSettings::APERTURE_SETTINGS DCV_APERTURE(0.0, 10.0, 1.0, DC_TIMES);
const AcquisitionSettings::APERTURE_SETTINGS OHMS_APERTURE(0.0001, 10.0, 1.0, DC_TIMES);
// Digitizing has no automatic times, so its table is empty; its limit is 3 ms and its default 0.
const AcquisitionSettings::APERTURE_SETTINGS DIGITIZE_APERTURE(0.0, 0.003, 0.0, {});

// The Greek letter mu, U+03BC, and not the micro sign U+00B5. The two look alike but compare as
// different characters, so the expected texts must use this one.
const QString MICRO = QString(QChar(0x03BC));

class AcquisitionSettingsTest : public SettingsOwnerTest
{
protected:
    void TearDown() override
    {
        // The line frequency outlives the settings objects. Without this, a test that ends at 50
        // Hz would change the cycle counts and line-period times of the tests after it.
        AcquisitionSettings::setLineFrequencyTo60Hz();
        SettingsOwnerTest::TearDown();
    }

    static void setLineFrequency(double hz)
    {
        // The exact comparison is fine for the literals passed in; a value other than 50.0 selects
        // 60 Hz.
        if (hz == 50.0)
            AcquisitionSettings::setLineFrequencyTo50Hz();
        else
            AcquisitionSettings::setLineFrequencyTo60Hz();
    }

    // Records the aperture sent, inside or outside its bracket.
    void recordAperture(AcquisitionSettings* pSettings)
    {
        // Nine significant digits are written instead of the usual six, so that an error of a few
        // 100 ns steps in a longer time still shows in the text. Tests call this after making the
        // owner active, which keeps the events of that step out of the list.
        QObject::connect(pSettings, &AcquisitionSettings::apertureChanged, m_pManager,
            [this](double seconds) { m_events.append(QStringLiteral("aperture %1").arg(seconds, 0, 'g', 9)); });
    }
};

} // namespace

TEST_F(AcquisitionSettingsTest, AutomaticAperturesFollowResolutionAndLineFrequency)
{
    // The index picks the table row and the mode its column; the texts are checked along with the
    // time because both are derived from it.
    struct Case {
        double hz;
        AcquisitionSettings::APERTURE_MODE mode;
        uint8_t index;
        MRESULT result;
        double aperture;
        QString nplcText;
        QString apertureText;
    };
    // The cycle text is the time multiplied by the frequency: 0.002 s at 60 Hz is 0.12, and 1 s at
    // 50 Hz is 50.00. The cut line period gives 0.0166666 * 60 = 0.999996, which is shown rounded
    // as 1.00.
    const Case cases[] = {
        {50.0, AcquisitionSettings::AUTO, 1, MR_OK, 0.02, "1.00 PLC", "20.0000 ms"},
        {60.0, AcquisitionSettings::AUTO, 1, MR_OK, 0.0166666, "1.00 PLC", "16.6666 ms"},
        {60.0, AcquisitionSettings::AUTO_FAST, 2, MR_OK, 0.0166666, "1.00 PLC", "16.6666 ms"},
        {50.0, AcquisitionSettings::AUTO_FAST, 2, MR_OK, 0.02, "1.00 PLC", "20.0000 ms"},
        {60.0, AcquisitionSettings::AUTO, 0, MR_OK, 0.002, "0.12 PLC", "2.0000 ms"},
        {50.0, AcquisitionSettings::AUTO_FAST, 0, MR_OK, 0.0002, "0.01 PLC", "200.0 " + MICRO + "s"},
        {50.0, AcquisitionSettings::AUTO, 3, MR_NO_CHANGE, 1.0, "50.00 PLC", "1.0000000 s"},
        {60.0, AcquisitionSettings::AUTO, 4, MR_OK, 10.0, "600.00 PLC", "10.000 s"},
        {50.0, AcquisitionSettings::AUTO_FAST, 4, MR_OK, 2.0, "100.00 PLC", "2.000 s"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 Hz mode %2 index %3").arg(c.hz).arg(c.mode).arg(c.index).toStdString());
        // Set before the mode change below, because table entries of one line period are worked
        // out at that moment.
        setLineFrequency(c.hz);
        SettingsOwner owner(FunctionManager::FN_DCV, DCV_APERTURE);
        AcquisitionSettings* pSettings = owner.acquisitionSettings();
        pSettings->setPowerCycleDefaults();
        ASSERT_TRUE(pSettings->isAuto());
        // Leave automatic first so that the mode change itself refreshes the time.
        pSettings->setManualIntegrationTime();
        // The default 1 s equals one automatic time: only the mode changes then.
        EXPECT_EQ(pSettings->setApertureMode(c.mode, c.index), c.result);
        EXPECT_EQ(pSettings->apertureMode(), c.mode);
        // The tolerance is far below one 100 ns step, so a time that is off by a single step
        // fails.
        EXPECT_NEAR(pSettings->apertureTime(), c.aperture, 1e-12);
        EXPECT_EQ(pSettings->nplcAsFormattedString(), c.nplcText);
        EXPECT_EQ(pSettings->apertureAsFormattedString(), c.apertureText);
    }
}

TEST_F(AcquisitionSettingsTest, AutomaticTimeIsCutToWholeHundredNanoseconds)
{
    SettingsOwner owner(FunctionManager::FN_DCV, DCV_APERTURE);
    // 1/60 s is not a whole number of 100 ns steps; the cut keeps 0.0166666.
    EXPECT_DOUBLE_EQ(owner.acquisitionSettings()->autoApertureTime(1), 0.0166666);
    EXPECT_DOUBLE_EQ(owner.acquisitionSettings()->autoFastApertureTime(2), 0.0166666);
    // This time is exactly 2000 steps of 100 ns and must come through the cut unchanged; a
    // division that landed just below 2000 would lose one step.
    EXPECT_DOUBLE_EQ(owner.acquisitionSettings()->autoFastApertureTime(0), 0.0002);
    // The table has five rows, 0 to 4, so 5 is the first index without one. It is reported by an
    // exception and not clamped to the last row.
    EXPECT_THROW(owner.acquisitionSettings()->autoApertureTime(5), std::out_of_range);
    EXPECT_THROW(owner.acquisitionSettings()->autoFastApertureTime(5), std::out_of_range);
}

TEST_F(AcquisitionSettingsTest, NplcLimitsFollowTheLineFrequency)
{
    SettingsOwner owner(FunctionManager::FN_OHMS, OHMS_APERTURE);
    AcquisitionSettings* pSettings = owner.acquisitionSettings();
    // The default cycle count follows the owner's resolution: row 2 gives 0.1 s for AUTO, which is
    // 5 cycles at 50 Hz and 6 at 60 Hz. The default time of 1 s plays no part in it.
    owner.m_resolutionIndex = 2;
    struct Case {
        double hz;
        double minimum;
        double maximum;
        double defaultNplc;
        bool is50Hz;
    };
    // The limits are the time limits multiplied by the frequency: 0.0001 s * 50 Hz = 0.005 and 10
    // s * 60 Hz = 600.
    const Case cases[] = {{50.0, 0.005, 500.0, 5.0, true}, {60.0, 0.006, 600.0, 6.0, false}};
    // The same settings object serves both rows, which shows that the limits are computed when
    // asked for and not kept from construction.
    for (Case const& c : cases) {
        setLineFrequency(c.hz);
        EXPECT_DOUBLE_EQ(AcquisitionSettings::lineFrequency(), c.hz);
        EXPECT_EQ(AcquisitionSettings::islineFrequency50Hz(), c.is50Hz);
        EXPECT_DOUBLE_EQ(pSettings->minimumNplc(), c.minimum);
        EXPECT_DOUBLE_EQ(pSettings->maximumNplc(), c.maximum);
        EXPECT_DOUBLE_EQ(pSettings->defaultNplc(), c.defaultNplc);
    }
}

TEST_F(AcquisitionSettingsTest, ManualNplcIsCutToTheMinimumAperture)
{
    SettingsOwner owner(FunctionManager::FN_OHMS, OHMS_APERTURE);
    AcquisitionSettings* pSettings = owner.acquisitionSettings();
    pSettings->setPowerCycleDefaults();

    // One cycle at 60 Hz is 0.01666 s. Resistance works in steps of 100 us, its minimum aperture,
    // so 166 whole steps remain: 0.0166 s.
    EXPECT_EQ(pSettings->setNplc(1.0), MR_OK);
    EXPECT_TRUE(pSettings->isManual());
    EXPECT_DOUBLE_EQ(pSettings->apertureTime(), 0.0166);
    // The entered value stays on show; the computed one follows the cut aperture.
    EXPECT_EQ(pSettings->nplcAsFormattedString(), "1.00 PLC");
    // Computed back from the cut time: 0.0166 s * 60 Hz = 0.996.
    EXPECT_NEAR(pSettings->nplc(), 0.996, 1e-12);
    // The same entry is cut to the same time, so nothing changes.
    EXPECT_EQ(pSettings->setNplc(1.0), MR_NO_CHANGE);

    // A new line frequency changes the computed NPLC at once, the shown one on recalculation.
    AcquisitionSettings::setLineFrequencyTo50Hz();
    // The stored time is still 0.0166 s, which at 50 Hz makes 0.83 cycles.
    EXPECT_NEAR(pSettings->nplc(), 0.83, 1e-12);
    EXPECT_EQ(pSettings->nplcAsFormattedString(), "1.00 PLC");
    // Replaces the entered value on show by the computed one; until this call the text can differ
    // from nplc().
    pSettings->recalculate();
    EXPECT_EQ(pSettings->nplcAsFormattedString(), "0.83 PLC");
}

TEST_F(AcquisitionSettingsTest, ManualApertureStepsAndLimits)
{
    struct Case {
        FunctionManager::FUNCTION function;
        // A reference is enough, since the limits are constants that outlive the test.
        AcquisitionSettings::APERTURE_SETTINGS const& settings;
        double entered;
        MRESULT result;
        double aperture;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Short times are cut to 100 ns, so 0.0123456789 becomes 0.0123456, while times of a few
    // seconds are rounded to whole milliseconds: 3.2004 goes down to 3.2 and 3.2006 up to 3.201.
    // DC current turns 310 ns into 400 ns, and AC volts keeps the entry as it is. The limits
    // themselves are accepted. A NaN has to be refused explicitly or by a test for being inside,
    // because each comparison with it is false.
    const Case cases[] = {
        {FunctionManager::FN_DCV, DCV_APERTURE, 0.0123456789, MR_OK, 0.0123456},
        {FunctionManager::FN_DCV, DCV_APERTURE, 3.2004, MR_OK, 3.2},
        {FunctionManager::FN_DCV, DCV_APERTURE, 3.2006, MR_OK, 3.201},
        {FunctionManager::FN_DCV, DCV_APERTURE, 10.0, MR_OK, 10.0},
        {FunctionManager::FN_DCV, DCV_APERTURE, 0.0, MR_OK, 0.0},
        {FunctionManager::FN_DCI, DCV_APERTURE, 0.00000031, MR_OK, 0.0000004},
        {FunctionManager::FN_OHMS, OHMS_APERTURE, 0.00010009, MR_OK, 0.0001},
        {FunctionManager::FN_DIGITIZE, DIGITIZE_APERTURE, 0.00050009, MR_OK, 0.0005},
        {FunctionManager::FN_ACV, DCV_APERTURE, 0.0123456789, MR_OK, 0.0123456789},
        {FunctionManager::FN_DCV, DCV_APERTURE, 11.0, MR_OUTSIDE_LIMITS, 1.0},
        {FunctionManager::FN_DCV, DCV_APERTURE, -0.001, MR_OUTSIDE_LIMITS, 1.0},
        {FunctionManager::FN_DCV, DCV_APERTURE, nan, MR_OUTSIDE_LIMITS, 1.0},
        {FunctionManager::FN_OHMS, OHMS_APERTURE, 0.00005, MR_OUTSIDE_LIMITS, 1.0},
        {FunctionManager::FN_DIGITIZE, DIGITIZE_APERTURE, 0.004, MR_OUTSIDE_LIMITS, 0.0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(QStringLiteral("function %1 entry %2").arg(c.function).arg(c.entered, 0, 'g', 12).toStdString());
        SettingsOwner owner(c.function, c.settings);
        AcquisitionSettings* pSettings = owner.acquisitionSettings();
        // Gives each row automatic mode and the default time to start from, which is what a
        // refused entry must leave behind: 1 s, or 0 when digitizing.
        pSettings->setPowerCycleDefaults();
        EXPECT_EQ(pSettings->setApertureTime(c.entered), c.result);
        EXPECT_DOUBLE_EQ(pSettings->apertureTime(), c.aperture);
        // An accepted time also switches to manual; a refused one leaves the mode alone.
        EXPECT_EQ(pSettings->isManual(), c.result == MR_OK);
    }
}

TEST_F(AcquisitionSettingsTest, ApertureTextsPickTheirUnit)
{
    struct Case {
        double aperture;
        QString text;
    };
    // Below 2 s the number of decimals always resolves 100 ns: seven for seconds, four for
    // milliseconds, one for microseconds. The longest times show whole milliseconds, as in "10.000
    // s". A unit starts at exactly 1, so 0.001 s reads "1.0000 ms", and zero is given in
    // nanoseconds.
    const Case cases[] = {
        {10.0, "10.000 s"},
        {1.5, "1.5000000 s"},
        {0.5, "500.0000 ms"},
        {0.001, "1.0000 ms"},
        {0.0005, "500.0 " + MICRO + "s"},
        {0.000001, "1.0 " + MICRO + "s"},
        {0.0000006, "600 ns"},
        {0.0, "0 ns"},
    };
    for (Case const& c : cases) {
        // A new owner per row starts again from the default time, so no text can be left over from
        // the row before.
        SettingsOwner owner(FunctionManager::FN_DCV, DCV_APERTURE);
        owner.acquisitionSettings()->setApertureTime(c.aperture);
        EXPECT_EQ(owner.acquisitionSettings()->apertureAsFormattedString(), c.text) << c.aperture;
    }
}

TEST_F(AcquisitionSettingsTest, ActiveOwnerSendsEachChangeInABracket)
{
    SettingsOwner owner(FunctionManager::FN_DCV, DCV_APERTURE);
    AcquisitionSettings* pSettings = owner.acquisitionSettings();
    activate(owner);
    recordAperture(pSettings);
    // The spies are made after the owner became active, so their counts cover just the calls
    // below.
    QSignalSpy annunciator(pSettings, &AcquisitionSettings::apertureAnnunciatorChanged);
    QSignalSpy nplcTexts(pSettings, &AcquisitionSettings::nplcTextChanged);
    QSignalSpy apertureTexts(pSettings, &AcquisitionSettings::apertureTextChanged);

    EXPECT_EQ(pSettings->setApertureTime(0.1), MR_PENDING);
    EXPECT_EQ(takeEvents(), QStringList({"begin", "aperture 0.1", "end"}));
    EXPECT_EQ(annunciator.count(), 1);
    ASSERT_EQ(apertureTexts.count(), 1);
    // takeFirst() also removes the signal from the spy, so the next step can again expect a count
    // of 1. The annunciator spy is not emptied and its count keeps adding up.
    EXPECT_EQ(apertureTexts.takeFirst().at(0).toString(), "100.0000 ms");
    // 0.1 s at 60 Hz is 6 cycles; a new time refreshes both texts, whichever of the two was
    // entered.
    EXPECT_EQ(nplcTexts.takeFirst().at(0).toString(), "6.00 PLC");

    // A refused entry sends nothing but puts the valid texts back.
    EXPECT_EQ(pSettings->setApertureTime(11.0), MR_OUTSIDE_LIMITS);
    EXPECT_TRUE(takeEvents().isEmpty());
    EXPECT_EQ(annunciator.count(), 1);
    ASSERT_EQ(apertureTexts.count(), 1);
    EXPECT_EQ(apertureTexts.takeFirst().at(0).toString(), "100.0000 ms");
    EXPECT_EQ(nplcTexts.takeFirst().at(0).toString(), "6.00 PLC");

    // Unchanged: nothing sent, texts again.
    EXPECT_EQ(pSettings->setApertureTime(0.1), MR_NO_CHANGE);
    EXPECT_TRUE(takeEvents().isEmpty());
    EXPECT_EQ(apertureTexts.count(), 1);

    // Back to automatic at index 3 (1 s): sent, with annunciator and texts.
    owner.m_resolutionIndex = 3;
    // Row 3 gives 1 s for AUTO. This differs from the manual 0.1 s, so the change is sent and not
    // just stored.
    EXPECT_EQ(pSettings->setApertureMode(AcquisitionSettings::AUTO, owner.resolutionAsIndex()), MR_PENDING);
    EXPECT_EQ(takeEvents(), QStringList({"begin", "aperture 1", "end"}));
    EXPECT_EQ(annunciator.count(), 2);
    EXPECT_EQ(apertureTexts.last().at(0).toString(), "1.0000000 s");
}

TEST_F(AcquisitionSettingsTest, InactiveOwnerOnlyStores)
{
    SettingsOwner owner(FunctionManager::FN_DCV, DCV_APERTURE);
    AcquisitionSettings* pSettings = owner.acquisitionSettings();
    // Initialized but not made active, which is the state in which setters store without sending.
    owner.initialize();
    recordAperture(pSettings);
    QSignalSpy texts(pSettings, &AcquisitionSettings::apertureTextChanged);

    EXPECT_EQ(pSettings->setNplc(10.0), MR_OK);
    EXPECT_EQ(pSettings->setApertureTime(11.0), MR_OUTSIDE_LIMITS);
    // Stores 0.2 ms, the fast time of row 0, and overrides the manual time from the cycles entered
    // before.
    EXPECT_EQ(pSettings->setAutoFastIntegrationTime(0), MR_OK);
    EXPECT_TRUE(takeEvents().isEmpty());
    EXPECT_EQ(texts.count(), 0);

    // The stored time reaches the inguard with the next hardware update.
    pSettings->updateHardware(1);
    // The index handed to the update decides the time: row 1 gives 2 ms for AUTO_FAST, not the 0.2
    // ms worked out for index 0. A plain hardware update opens no bracket.
    EXPECT_EQ(takeEvents(), QStringList({"aperture 0.002"}));
}

TEST_F(AcquisitionSettingsTest, ModeChanges)
{
    SettingsOwner owner(FunctionManager::FN_DCV, DCV_APERTURE);
    AcquisitionSettings* pSettings = owner.acquisitionSettings();
    pSettings->setPowerCycleDefaults();
    // The mode is compared first. As it is automatic already, the index is not used, although row
    // 1 would give a time other than the default 1 s.
    EXPECT_EQ(pSettings->setAutoIntegrationTime(1), MR_NO_CHANGE);

    // Manual keeps the automatic time that was in force.
    EXPECT_EQ(pSettings->setAutoFastIntegrationTime(3), MR_OK);
    // The fast time of row 3.
    EXPECT_DOUBLE_EQ(pSettings->apertureTime(), 0.2);
    EXPECT_EQ(pSettings->setManualIntegrationTime(), MR_OK);
    EXPECT_TRUE(pSettings->isManual());
    EXPECT_DOUBLE_EQ(pSettings->apertureTime(), 0.2);
    EXPECT_EQ(pSettings->setManualIntegrationTime(), MR_NO_CHANGE);
    // In manual mode a new resolution has no effect on the time, so index 4 leaves the 0.2 s in
    // place.
    EXPECT_EQ(pSettings->refreshAllAutoAcquisitionTimes(4), MR_NO_CHANGE);
    EXPECT_DOUBLE_EQ(pSettings->apertureTime(), 0.2);

    // A mode whose time equals the present one changes the mode only.
    EXPECT_EQ(pSettings->setAutoFastIntegrationTime(3), MR_NO_CHANGE);
    // The mode did change although the call answered MR_NO_CHANGE; callers cannot tell from that
    // result that the mode stayed the same.
    EXPECT_TRUE(pSettings->isAutoFast());
    EXPECT_EQ(pSettings->setAutoIntegrationTime(2), MR_OK);
    EXPECT_DOUBLE_EQ(pSettings->apertureTime(), 0.1);
    EXPECT_TRUE(pSettings->isAuto());

    // The modes are 0 to 2. A value outside them is refused before anything is stored, so the mode
    // set last remains.
    EXPECT_EQ(pSettings->setApertureMode(AcquisitionSettings::APERTURE_MODE(3), 0), MR_INV_PARAM);
    EXPECT_TRUE(pSettings->isAuto());

    // The convenience forms go through the same checks.
    EXPECT_EQ(pSettings->setMaximumApertureTime(), MR_OK);
    EXPECT_DOUBLE_EQ(pSettings->apertureTime(), 10.0);
    EXPECT_EQ(pSettings->setMinimumNplc(), MR_OK);
    // The minimum time is 0, so the minimum number of cycles is 0 at either line frequency.
    EXPECT_DOUBLE_EQ(pSettings->apertureTime(), 0.0);
    EXPECT_EQ(pSettings->setDefaultApertureTime(), MR_OK);
    EXPECT_DOUBLE_EQ(pSettings->apertureTime(), 1.0);
}

TEST_F(AcquisitionSettingsTest, PowerCycleDefaultsAndLabels)
{
    SettingsOwner owner(FunctionManager::FN_DCV, DCV_APERTURE);
    AcquisitionSettings* pSettings = owner.acquisitionSettings();
    // Puts the settings into manual with another time, so that the defaults have something to
    // undo.
    pSettings->setNplc(2.0);
    pSettings->setPowerCycleDefaults();
    EXPECT_TRUE(pSettings->isAuto());
    EXPECT_DOUBLE_EQ(pSettings->apertureTime(), 1.0);
    // 1 s at the fixture's 60 Hz.
    EXPECT_EQ(pSettings->nplcAsFormattedString(), "60.00 PLC");

    // Without a table: the owner-only constructor.
    AcquisitionSettings plain(&owner);
    // This constructor gives the same limits as the DC volts constant but an empty table, so even
    // index 0 has no row and throws.
    EXPECT_DOUBLE_EQ(plain.minimumApertureTime(), 0.0);
    EXPECT_DOUBLE_EQ(plain.maximumApertureTime(), 10.0);
    EXPECT_DOUBLE_EQ(plain.defaultApertureTime(), 1.0);
    EXPECT_THROW(plain.autoApertureTime(0), std::out_of_range);

    EXPECT_EQ(AcquisitionSettings::convertToStringEnum(AcquisitionSettings::AUTO), STR_SK_AUTO);
    EXPECT_EQ(AcquisitionSettings::convertToStringEnum(AcquisitionSettings::AUTO_FAST), STR_AUTO_FAST);
    EXPECT_EQ(AcquisitionSettings::convertToStringEnum(AcquisitionSettings::MANUAL), STR_SK_MANUAL);
    EXPECT_EQ(AcquisitionSettings::convertToStringEnum(AcquisitionSettings::APERTURE_MODE(3)), STR_NULL);
}

TEST_F(AcquisitionSettingsTest, EntryValidatorsTakeTheLimitsInForce)
{
    struct Case {
        double hz;
        AcquisitionSettings::APERTURE_SETTINGS const& settings;
        // Points to the method that makes the validator. It is not const because the new validator
        // becomes a child of the settings.
        DoubleValidatorWithPrompt* (AcquisitionSettings::*make)();
        double bottom;
        double top;
        int decimals;
    };
    // Cycle limits are the time limits multiplied by the frequency, for resistance at 50 Hz 0.0001
    // * 50 = 0.005 up to 10 * 50 = 500. Time limits are the same at both frequencies, and their
    // nine decimals allow entries down to a nanosecond.
    const Case cases[] = {
        {50.0, DCV_APERTURE, &AcquisitionSettings::validatorForNplc, 0.0, 500.0, 3},
        {60.0, DCV_APERTURE, &AcquisitionSettings::validatorForNplc, 0.0, 600.0, 3},
        {50.0, OHMS_APERTURE, &AcquisitionSettings::validatorForNplc, 0.005, 500.0, 3},
        {60.0, OHMS_APERTURE, &AcquisitionSettings::validatorForNplc, 0.006, 600.0, 3},
        {50.0, DCV_APERTURE, &AcquisitionSettings::validatorForAperture, 0.0, 10.0, 9},
        {60.0, OHMS_APERTURE, &AcquisitionSettings::validatorForAperture, 0.0001, 10.0, 9},
        {60.0, DIGITIZE_APERTURE, &AcquisitionSettings::validatorForAperture, 0.0, 0.003, 9},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 Hz, top %2").arg(c.hz).arg(c.top).toStdString());
        // Must precede the making of the validator, which takes its limits at that moment.
        setLineFrequency(c.hz);
        SettingsOwner owner(FunctionManager::FN_DCV, c.settings);
        AcquisitionSettings* pSettings = owner.acquisitionSettings();
        DoubleValidatorWithPrompt* pValidator = (pSettings->*c.make)();
        ASSERT_NE(pValidator, nullptr);
        EXPECT_DOUBLE_EQ(pValidator->bottom(), c.bottom);
        EXPECT_DOUBLE_EQ(pValidator->top(), c.top);
        EXPECT_EQ(pValidator->decimals(), c.decimals);
        // The settings own the validator and delete it with themselves, so the caller must not
        // delete it.
        EXPECT_EQ(pValidator->parent(), pSettings);
        // The unit after the blank is left out of the check.
        EXPECT_EQ(pValidator->testableString(QStringLiteral("1.00 PLC")), QStringLiteral("1.00"));
    }
}

TEST_F(AcquisitionSettingsTest, EntryValidatorMadeAgainReplacesTheOldOne)
{
    SettingsOwner owner(FunctionManager::FN_DCV, DCV_APERTURE);
    AcquisitionSettings* pSettings = owner.acquisitionSettings();
    // A QPointer turns null when its object is destroyed, so the checks below can ask about the
    // old validators without touching freed memory.
    QPointer<DoubleValidatorWithPrompt> pOldNplc = pSettings->validatorForNplc();
    QPointer<DoubleValidatorWithPrompt> pOldAperture = pSettings->validatorForAperture();

    // After a change of line frequency the popup makes its NPLC validator again.
    AcquisitionSettings::setLineFrequencyTo50Hz();
    QPointer<DoubleValidatorWithPrompt> pNplc = pSettings->validatorForNplc();
    // No event loop has run since, so the old validator was deleted at once and not later. Whoever
    // still holds a plain pointer to it has to take the new one before using it again.
    EXPECT_TRUE(pOldNplc.isNull());
    ASSERT_FALSE(pNplc.isNull());
    EXPECT_DOUBLE_EQ(pNplc->top(), 500.0);
    EXPECT_FALSE(pOldAperture.isNull()) << "each validator is replaced on its own";

    QPointer<DoubleValidatorWithPrompt> pAperture = pSettings->validatorForAperture();
    EXPECT_TRUE(pOldAperture.isNull());
    EXPECT_FALSE(pAperture.isNull());
    // One validator of each kind remains, so repeated calls do not pile up children.
    EXPECT_EQ(pSettings->findChildren<DoubleValidatorWithPrompt*>().size(), 2);
}

TEST_F(AcquisitionSettingsTest, NplcEntryRefusesAFourthDecimalWithThePrompt)
{
    Testing::RecordingScreen screen;
    PromptEvent::attach(&screen);
    UiEditManager::instance()->onEditModeChanged(true);
    SettingsOwner owner(FunctionManager::FN_DCV, DCV_APERTURE);
    DoubleValidatorWithPrompt* pValidator = owner.acquisitionSettings()->validatorForNplc();

    // The validator takes its text by reference, hence a variable and not a literal. The value
    // lies inside the limits; the fourth decimal alone makes it invalid.
    QString entry = QStringLiteral("0.1234 PLC");
    int pos = 0;
    EXPECT_EQ(pValidator->validate(entry, pos), QValidator::Invalid);
    entry = QStringLiteral("0.123 PLC");
    EXPECT_EQ(pValidator->validate(entry, pos), QValidator::Acceptable);
    // Prompts reach the screen through the event loop. Two are expected: the text from the refused
    // entry, then an empty one from the accepted entry, which clears it.
    QCoreApplication::processEvents();
    // The refusal names the NPLC limits at the fixture's 60 Hz, in the words
    // the lists use.
    EXPECT_EQ(screen.prompts, (QStringList{QStringLiteral("Entered value outside limits (0 to 600)"), QString()}));

    // The edit manager is one shared instance, so edit mode is switched off again for the tests
    // that follow, and the local screen is detached before it is destroyed.
    UiEditManager::instance()->onEditModeChanged(false);
    PromptEvent::detach();
}
