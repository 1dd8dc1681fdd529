// One decimal separator for every number the display shows: the one of the
// display language, as the reading has it.
#include "DisplayNumbers.h"
#include "MeasurementStatus.h"
#include "NumericUnit.h"
#include "UiFormatters.h"
#include "language/Language.h"
#include "primary/ranges/Resolution.h"
#include "setup/LookAndFeel.h"
#include "setup/ShuntPropertyList.h"
#include "setup/TriggerSettings.h"
#include "support/TemporaryRoot.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Kestrune;

namespace {

// Gives the test a temporary root and undoes the language change, which reaches beyond the fixture
// through the dictionary and the static LookAndFeel::decimalPoint.
class DecimalSeparator : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Texts and numbers go back to English for whatever runs next.
        language::setDictionary(STR_ENGLISH);
        // Built only for what its construction puts back; nothing is called on it. The fixture's
        // root still exists here, since members are destroyed after TearDown.
        LookAndFeel english;
    }

    Testing::TemporaryRoot root;
};

// The digital meter's text of 525 V with four decimals.
QString reading()
{
    // decimalPoint is read when this function runs, so it has to be called after the language is
    // set.
    MeasurementStatus status(525.0);
    return UiFormatters::spacedFormattedMeasurementString(status, 525.0, Resolution(4, NumericUnit::NO_PREFIX),
                                                          NumericUnit(NumericUnit::VOLTS_DC, false),
                                                          LookAndFeel::decimalPoint);
}

} // namespace

// Crosses eight languages with eleven texts, 88 checks in all, so a formatter with a fixed
// separator fails in one half of the languages.
TEST_F(DecimalSeparator, EveryNumberOnScreenTakesTheSeparatorOfTheLanguage)
{
    const struct
    {
        LookAndFeel::LANGUAGE language;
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
        // A function rather than a finished string: the text must be formatted anew after each
        // language change.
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
        // Stops the test on failure, because the texts would otherwise be judged against a
        // language that is not in force.
        ASSERT_EQ(look.setLanguage(language.language), 0);
        // For French the separator is the comma, so the point becomes the forbidden character.
        const QChar other = language.separator == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
        for (auto const& number : numbers) {
            const QString text = number.text();
            // Both halves are needed. With a comma expected, "2,5" passes, "2.5" fails for having
            // no comma, and "1.500,0" fails because a point is present too.
            EXPECT_TRUE(text.count(language.separator) == 1 && !text.contains(other))
                << "language " << int(language.language) << ", " << number.shown << ": " << text.toStdString();
        }
    }
}
