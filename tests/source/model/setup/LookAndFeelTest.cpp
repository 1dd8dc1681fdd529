/*
 * Runs LookAndFeel against a settings file in a temporary root and checks what each setting does
 * on its way in and out: limits, the key written, the signal sent, the value read back by a second
 * object. Screen settings live in the object and the file, but the dictionary, the default QLocale
 * and LookAndFeel::decimalPoint are shared by the whole process, so a language chosen in one test
 * would leak into the next unless it is put back. The last tests cover a settings folder that
 * cannot be written and the decimal separator in texts built by other classes.
 */
#include "DisplayNumbers.h"
#include "Errors.h"
#include "InstrumentException.h"
#include "MeasurementStatus.h"
#include "NumericUnit.h"
#include "UiFormatters.h"
#include "language/Language.h"
#include "primary/ranges/Resolution.h"
#include "setup/LookAndFeel.h"
#include "setup/SettingsFile.h"
#include "setup/ShuntPropertyList.h"
#include "setup/TriggerSettings.h"
#include "support/QtPrinters.h"
#include "support/StoredSetting.h"
#include "support/RecordingScreen.h"
#include "support/TemporaryRoot.h"

#include <QDir>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace Kestrune;

namespace {

// Googletest builds a new fixture for each test, so settings written by one test are not in the
// file another one reads.
class LookAndFeelTest : public ::testing::Test
{
protected:
    // Runs before the members are destroyed, so the temporary root still exists while the object
    // below is constructed.
    void TearDown() override
    {
        // Texts and numbers go back to English for whatever runs next.
        language::setDictionary(STR_ENGLISH);
        // Built for what its constructor does to the shared number format, so it must stay
        // although nothing uses it. The stored language is read by initialize(), which is not
        // called here; a file that still says French therefore does not bring the comma back.
        LookAndFeel english;
    }

    // A key that was not written is expected to come back as an invalid QVariant, which the setter
    // table relies on.
    QVariant stored(QString const& key) const { return Testing::storedSetting(root, key); }

    Testing::TemporaryRoot root;
};

// The defaults are sent as signals too, so a listener connected before initialize() needs no
// separate first read of the values.
TEST_F(LookAndFeelTest, EmptySettingsFileGivesTheDefaultsAnnouncedInOrder)
{
    root.write(SettingsFile::PATH, "");
    LookAndFeel look;
    // One list for all four signals records their order among each other, which a spy per signal
    // would not show.
    QStringList announced;
    QObject::connect(&look, &LookAndFeel::dimmingLevelChanged, [&](int v) { announced << QStringLiteral("dim %1").arg(v); });
    QObject::connect(&look, &LookAndFeel::brightnessChanged, [&](int v) { announced << QStringLiteral("bright %1").arg(v); });
    QObject::connect(&look, &LookAndFeel::screenTimeoutChanged,
                     [&](int v) { announced << QStringLiteral("timeout %1").arg(v); });
    QObject::connect(&look, &LookAndFeel::colorSchemeChanged, [&](int v) { announced << QStringLiteral("scheme %1").arg(v); });
    look.initialize();

    EXPECT_EQ(announced, (QStringList{"dim 0", "bright 50", "timeout 1800", "scheme 0"}));
    EXPECT_EQ(look.displayBrightness(), 50);
    // The time-out is held in seconds: 1800 / 60 gives 30 minutes, and the QTime form is 0 h 30
    // min.
    EXPECT_EQ(look.screenTimeoutInMinutes(), 30);
    EXPECT_EQ(look.screenTimeout(), QTime(0, 30));
    EXPECT_EQ(look.dimmingLevel(), 0);
    EXPECT_EQ(look.language(), LookAndFeel::ENGLISH);
    EXPECT_EQ(look.displayColorScheme(), LookAndFeel::COLOR_SCHEME_0);
    EXPECT_EQ(LookAndFeel::decimalPoint, QLatin1Char('.'));
    EXPECT_EQ(look.lanuguagesAsList().size(), 8);
    // The language value doubles as the index into the list, so the names must keep the order of
    // the enum.
    EXPECT_EQ(look.lanuguagesAsList().at(LookAndFeel::GERMAN), QStringLiteral("Deutsch"));
}

TEST_F(LookAndFeelTest, SettingsOutsideTheirRangeInTheFileFallBack)
{
    // Each value lies just or well outside what is accepted: brightness ends at 100, dimming
    // starts at 0, the time-out starts at 60 s, languages run from 0 to 7 and colour schemes are 0
    // and 1.
    root.write(SettingsFile::PATH,
               "[General]\nbrightness=150\ndimmingLevel=-1\nscreenTimeout=59\nlanguage=8\ncolorScheme=2\n");
    LookAndFeel look;
    QSignalSpy brightness(&look, &LookAndFeel::brightnessChanged);
    look.initialize();
    EXPECT_EQ(look.displayBrightness(), 50);
    // The rejected 150 is not announced first: listeners get one signal, already carrying the
    // default 50.
    ASSERT_EQ(brightness.size(), 1);
    EXPECT_EQ(brightness.first().first().toInt(), 50);
    EXPECT_EQ(look.dimmingLevel(), 0);
    EXPECT_EQ(look.screenTimeoutInSeconds(), 1800);
    EXPECT_EQ(look.language(), LookAndFeel::ENGLISH);
    EXPECT_EQ(look.displayColorScheme(), LookAndFeel::COLOR_SCHEME_0);

    // Text where a number belongs falls back like a number out of range, and 86401 is one second
    // above the longest time-out, 86400 s.
    root.write(SettingsFile::PATH, "[General]\nbrightness=bright\nscreenTimeout=86401\n");
    LookAndFeel again;
    again.initialize();
    EXPECT_EQ(again.displayBrightness(), 50);
    EXPECT_EQ(again.screenTimeoutInSeconds(), 1800);
}

// One call of a setter on an object holding the defaults, with all it should leave behind.
struct SETTER_CASE
{
    char const* name;
    std::function<MRESULT(LookAndFeel&)> set;
    MRESULT result;
    // The key is looked up for refused calls as well, to show that they left nothing in the file.
    char const* key;
    // Left invalid when nothing may be written. It also decides the number of signals expected:
    // one with a value here, none without.
    QVariant written;
};

// A result of MR_OK does not imply a write: setting the value already in use succeeds without
// touching the file or sending a signal.
TEST_F(LookAndFeelTest, EachSetterChecksWritesItsKeyAndAnnounces)
{
    // Limits are tested on both sides where it matters: 60 and 86400 are taken, 59 and 86401
    // refused. Numbers beyond a limit give MR_OUTSIDE_LIMITS, while enum values that do not exist
    // give MR_INV_PARAM.
    const SETTER_CASE cases[] = {
        {"brightness 80", [](LookAndFeel& l) { return l.setDisplayBrightness(80); }, MR_OK, "brightness", 80},
        {"brightness 101", [](LookAndFeel& l) { return l.setDisplayBrightness(101); }, MR_OUTSIDE_LIMITS, "brightness", {}},
        {"brightness -1", [](LookAndFeel& l) { return l.setDisplayBrightness(-1); }, MR_OUTSIDE_LIMITS, "brightness", {}},
        {"dimming 20", [](LookAndFeel& l) { return l.setDimmingLevel(20); }, MR_OK, "dimmingLevel", 20},
        {"dimming 101", [](LookAndFeel& l) { return l.setDimmingLevel(101); }, MR_OUTSIDE_LIMITS, "dimmingLevel", {}},
        {"time-out 60", [](LookAndFeel& l) { return l.setScreenTimeout(60); }, MR_OK, "screenTimeout", 60},
        {"time-out 86400", [](LookAndFeel& l) { return l.setScreenTimeout(86400); }, MR_OK, "screenTimeout", 86400},
        {"time-out 59", [](LookAndFeel& l) { return l.setScreenTimeout(59); }, MR_OUTSIDE_LIMITS, "screenTimeout", {}},
        {"time-out 86401", [](LookAndFeel& l) { return l.setScreenTimeout(86401); }, MR_OUTSIDE_LIMITS, "screenTimeout", {}},
        {"scheme 1", [](LookAndFeel& l) { return l.setDisplayColorScheme(LookAndFeel::COLOR_SCHEME_1); }, MR_OK,
         "colorScheme", 1},
        {"scheme 2", [](LookAndFeel& l) { return l.setDisplayColorScheme(LookAndFeel::COLOR_SCHEME(2)); },
         MR_INV_PARAM, "colorScheme", {}},
        {"language 8", [](LookAndFeel& l) { return l.setLanguage(LookAndFeel::LANGUAGE(8)); }, MR_INV_PARAM,
         "language", {}},
        // The stored value again: nothing is written.
        {"brightness 50", [](LookAndFeel& l) { return l.setDisplayBrightness(50); }, MR_OK, "brightness", {}},
        {"time-out 1800", [](LookAndFeel& l) { return l.setScreenTimeout(1800); }, MR_OK, "screenTimeout", {}},
        {"english", [](LookAndFeel& l) { return l.setLanguage(LookAndFeel::ENGLISH); }, MR_OK, "language", {}},
    };
    for (SETTER_CASE const& c : cases) {
        // Each case has to start from the defaults. Were the file kept, the 80 of the first case
        // would still be stored when "brightness 101" expects no value, and "brightness 50" would
        // be a real change.
        QFile::remove(root.file(SettingsFile::PATH));
        LookAndFeel look;
        look.initialize();
        int announced = 0;
        // Connected after initialize(), which announces the defaults itself; connected earlier,
        // the count would include those signals.
        for (auto signal : {&LookAndFeel::brightnessChanged, &LookAndFeel::dimmingLevelChanged,
                            &LookAndFeel::screenTimeoutChanged, &LookAndFeel::colorSchemeChanged})
            QObject::connect(&look, signal, [&announced] { ++announced; });
        QObject::connect(&look, &LookAndFeel::languageChanged, [&announced] { ++announced; });

        EXPECT_EQ(c.set(look), c.result) << c.name;
        EXPECT_EQ(stored(QString::fromLatin1(c.key)), c.written) << c.name;
        EXPECT_EQ(announced, c.written.isValid() ? 1 : 0) << c.name;
    }
}

// 60 s is the shortest time-out accepted, and it comes out as 60 / 60 = 1 minute. The setter works
// here without a preceding initialize().
TEST_F(LookAndFeelTest, ScreenTimeoutOfOneMinute)
{
    LookAndFeel look;
    ASSERT_EQ(look.setScreenTimeout(60), MR_OK);
    EXPECT_EQ(look.screenTimeoutInMinutes(), 1);
    EXPECT_EQ(look.screenTimeout(), QTime(0, 1));
}

TEST_F(LookAndFeelTest, GermanSwitchesTextsAndTheDecimalPoint)
{
    LookAndFeel look;
    QSignalSpy changes(&look, &LookAndFeel::languageChanged);
    ASSERT_EQ(look.setLanguage(LookAndFeel::GERMAN), MR_OK);
    // The file holds the number of the language, so renumbering the enum would change the meaning
    // of files already stored.
    EXPECT_EQ(stored(QStringLiteral("language")).toInt(), 3);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(LookAndFeel::decimalPoint, QLatin1Char(','));
    // A default-constructed QLocale takes the application's default locale, so the setter must
    // have replaced that. The result has no thousands mark either: plain German formatting would
    // give "1.234,5".
    EXPECT_EQ(QLocale().toString(1234.5), QStringLiteral("1234,5"));
    EXPECT_EQ(language::translateToString(STR_SK_HOUR12), QStringLiteral("12 Stunden"));
    EXPECT_EQ(look.languageAsString(), QStringLiteral("Deutsch"));
}

// The inner block ends the first object's life before the second is built, leaving the file as the
// way for the values to get across.
TEST_F(LookAndFeelTest, SettingsSurviveARestart)
{
    {
        LookAndFeel look;
        look.initialize();
        ASSERT_EQ(look.setDisplayBrightness(80), MR_OK);
        ASSERT_EQ(look.setDimmingLevel(10), MR_OK);
        ASSERT_EQ(look.setScreenTimeout(600), MR_OK);
        ASSERT_EQ(look.setDisplayColorScheme(LookAndFeel::COLOR_SCHEME_1), MR_OK);
        ASSERT_EQ(look.setLanguage(LookAndFeel::FRENCH), MR_OK);
    }
    LookAndFeel restarted;
    // The colour scheme is read at construction, the rest by initialize().
    EXPECT_EQ(restarted.displayColorScheme(), LookAndFeel::COLOR_SCHEME_1);
    restarted.initialize();
    EXPECT_EQ(restarted.displayBrightness(), 80);
    EXPECT_EQ(restarted.dimmingLevel(), 10);
    EXPECT_EQ(restarted.screenTimeoutInMinutes(), 10);
    EXPECT_EQ(restarted.language(), LookAndFeel::FRENCH);
    // Reading the language from the file has the same effect on the separator as choosing it
    // through the setter.
    EXPECT_EQ(LookAndFeel::decimalPoint, QLatin1Char(','));
}

TEST_F(LookAndFeelTest, FailedWritePostsOnceAndTheSettingIsNotTaken)
{
    Testing::RecordingScreen screen;
    InstrumentException::attach(&screen);
    // Errors left over from earlier tests would otherwise reach the new screen and spoil the count
    // of one below.
    InstrumentException::flushPendingNonFatalErrors();
    postClearError();
    // The settings folder cannot be made: a file holds its name.
    const QString folder = root.file(QStringLiteral("/home/Kestrune/nv"));
    // The folder has to go first, since a file cannot take the name of an existing folder.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    root.write(QStringLiteral("/home/Kestrune/nv"), "not a folder");

    LookAndFeel look;
    QSignalSpy brightness(&look, &LookAndFeel::brightnessChanged);
    // Two settings fail one after the other, but the user is to see a single message. Both keep
    // the values they had, 50 and 0, and no brightness signal goes out.
    EXPECT_EQ(look.setDisplayBrightness(80), MR_SAVE_FAILED);
    EXPECT_EQ(look.setDimmingLevel(30), MR_SAVE_FAILED);
    EXPECT_EQ(look.displayBrightness(), 50);
    EXPECT_EQ(look.dimmingLevel(), 0);
    EXPECT_EQ(brightness.size(), 0);
    // The message reaches the screen through the event loop, so the test lets events run for up to
    // 5 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.errors.isEmpty(); }, 5000));
    // Delivers whatever is still queued, so that a second message would be counted rather than
    // missed.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(screen.errors.size(), 1);
    EXPECT_TRUE(screen.errors.first().endsWith(QStringLiteral("Could not save setting: internal storage is full")))
        << screen.errors.first().toStdString();
    // The screen is a local object, so it is detached before it goes out of scope and the pointer
    // would dangle.
    InstrumentException::attach(nullptr);
}

// The digital meter's text of 525 V with four decimals.
QString reading()
{
    // The separator is read from LookAndFeel at the time of the call, so the text follows a
    // language set just before.
    MeasurementStatus status(525.0);
    return UiFormatters::spacedFormattedMeasurementString(status, 525.0, Resolution(4, NumericUnit::NO_PREFIX),
                                                          NumericUnit(NumericUnit::VOLTS_DC, false),
                                                          LookAndFeel::decimalPoint);
}

// One decimal separator for every number the display shows: the one of the
// display language, as the reading has it.
TEST_F(LookAndFeelTest, EveryNumberOnScreenTakesTheSeparatorOfTheLanguage)
{
    const struct
    {
        LookAndFeel::LANGUAGE language;
        // The separator expected for the language.
        QChar separator;
    } languages[] = {
        {LookAndFeel::ENGLISH, QLatin1Char('.')}, {LookAndFeel::CHINESE, QLatin1Char('.')},
        {LookAndFeel::FRENCH, QLatin1Char(',')},  {LookAndFeel::GERMAN, QLatin1Char(',')},
        {LookAndFeel::JAPANESE, QLatin1Char('.')}, {LookAndFeel::KOREAN, QLatin1Char('.')},
        {LookAndFeel::RUSSIAN, QLatin1Char(',')}, {LookAndFeel::SPANISH, QLatin1Char(',')},
    };
    // Texts the pages show, each with one decimal separator.
    const struct
    {
        const char* shown;
        // A function rather than a finished string, because the text has to be formatted again
        // after each change of language.
        std::function<QString()> text;
    } numbers[] = {
        {"reading", reading},
        {"shunt resistance", [] { return ShuntPropertyList::resistanceAsString(0.25); }},
        {"shunt current in amperes", [] { return ShuntPropertyList::maximumCurrentAsString(2.0); }},
        {"shunt current in milliamperes", [] { return ShuntPropertyList::maximumCurrentAsString(0.0025); }},
        {"AC-DC difference frequency", [] { return ShuntPropertyList::acDcDifferenceFrequencyAsString(1500.0); }},
        {"input delay", [] { return UiFormatters::inputDelayAsFormattedString(2.5); }},
        {"trigger delay in seconds", [] { return TriggerSettings::triggerDelayAsformattedString(1.5); }},
        {"trigger delay in milliseconds", [] { return TriggerSettings::triggerDelayAsformattedString(0.0015); }},
        {"chart axis",
         [] { return UiFormatters::formatMeasurementString(1.5, 2, QStringLiteral("V"), LookAndFeel::decimalPoint); }},
        {"fixed number", [] { return DisplayNumbers::fixed(0.5, 3); }},
        {"significant digits", [] { return DisplayNumbers::significant(1.25, 6); }},
    };
    LookAndFeel look;
    for (auto const& language : languages) {
        // The first row chooses English on an object already in English, which succeeds as an
        // unchanged value.
        ASSERT_EQ(look.setLanguage(language.language), 0);
        // The opposite mark may not appear even as a thousands separator: in English, 1500 shown
        // as "1,500.0" would fail.
        const QChar other = language.separator == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
        for (auto const& number : numbers) {
            const QString text = number.text();
            EXPECT_TRUE(text.count(language.separator) == 1 && !text.contains(other))
                << "language " << int(language.language) << ", " << number.shown << ": " << text.toStdString();
        }
    }
}

} // namespace
