/*
 * Checks the number validators that report errors as prompts while a field is edited. A case sets
 * the shared edit flag, validates a text, then compares the returned state and the prompts that
 * reached the recording screen. Before a number is judged, the annotation from the last delimiter
 * on is cut off, so a value may carry its unit. The double and the integer validator differ
 * outside an edit and on empty fields, so their tables are separate.
 */
#include "DoubleValidatorWithPrompt.h"
#include "IntValidatorWithPrompt.h"
#include "MResult.h"
#include "PromptEvent.h"
#include "UiEditManager.h"
#include "support/RecordingScreen.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace Kestrune;

namespace {

// Both validators name their limits.
const QString INVALID_NPLC = QStringLiteral("Invalid parameter (0 to 600)");
const QString INVALID_PERCENT = QStringLiteral("Invalid parameter (0 to 100)");
// The text recorded when a prompt is cleared. A list holding it means one clearing took place,
// whereas an empty list means the prompt was not touched.
const QString CLEARED;

// The NPLC entry at 60 Hz: a blank ends the number, the unit follows.
constexpr double NPLC_BOTTOM = 0.0;
constexpr double NPLC_TOP = 600.0;
constexpr int NPLC_DECIMALS = 3;
const QString BLANK = QStringLiteral(" ");

// One validation: the edit state and text going in, the state and the exact list of prompts
// expected out.
struct ValidationCase
{
    char const* description;
    bool isEditing;
    QString input;
    QValidator::State state;
    QStringList prompts;
};

class ValidatorWithPromptTest : public ::testing::Test
{
protected:
    void SetUp() override { PromptEvent::attach(&m_screen); }
    void TearDown() override
    {
        // The edit flag belongs to the one shared manager and would otherwise carry over into the
        // next test.
        UiEditManager::instance()->onEditModeChanged(false);
        PromptEvent::detach();
    }

    static void setEditing(bool isEditing) { UiEditManager::instance()->onEditModeChanged(isEditing); }

    QStringList takePrompts()
    {
        // Prompts travel through the event queue, so pending events are delivered before the list
        // is read.
        QCoreApplication::processEvents();
        QStringList prompts;
        // The swap also empties the screen's list, so the next case sees its own prompts alone.
        prompts.swap(m_screen.prompts);
        return prompts;
    }

    template <class Validator>
    void expectValidation(Validator const& validator, ValidationCase const& c)
    {
        SCOPED_TRACE(c.description);
        setEditing(c.isEditing);
        // validate takes its text by reference and may rewrite it, hence a copy to compare with
        // the original. The position is the end of the text, where the cursor stands after typing.
        QString input = c.input;
        int pos = input.size();
        EXPECT_EQ(validator.validate(input, pos), c.state);
        EXPECT_EQ(input, c.input) << "the editor's text is never changed";
        EXPECT_EQ(takePrompts(), c.prompts);
    }

    static std::unique_ptr<DoubleValidatorWithPrompt> nplcValidator()
    {
        auto pValidator = std::make_unique<DoubleValidatorWithPrompt>(NPLC_BOTTOM, NPLC_TOP, NPLC_DECIMALS, nullptr);
        // With a blank as delimiter, "0.1 PLC" is judged as "0.1".
        pValidator->setIgnoreAnnotationDelimiter(BLANK);
        return pValidator;
    }

    static std::unique_ptr<IntValidatorWithPrompt> percentValidator()
    {
        auto pValidator = std::make_unique<IntValidatorWithPrompt>(0, 100, nullptr);
        pValidator->setIgnoreAnnotationDelimiter(BLANK);
        return pValidator;
    }

private:
    Testing::RecordingScreen m_screen;
};

} // namespace

TEST_F(ValidatorWithPromptTest, DoubleChecksOnlyDuringAnEdit)
{
    // Intermediate lets the user go on typing, while Invalid makes a line edit refuse the change.
    // So 700 stays in the field with an error, but a fourth decimal does not. "6e2" is exactly the
    // top, 600, which is still allowed. "1 2 PLC" is cut to "1 2", which is no number.
    const ValidationCase cases[] = {
        {"no edit: anything passes, prompt untouched", false, "abc", QValidator::Acceptable, {}},
        {"no edit: out of range passes", false, "700", QValidator::Acceptable, {}},
        {"empty field commits", true, "", QValidator::Acceptable, {}},
        {"a single blank commits", true, " ", QValidator::Acceptable, {}},
        {"value with its unit", true, "0.1 PLC", QValidator::Acceptable, {CLEARED}},
        {"three decimals", true, "0.123", QValidator::Acceptable, {CLEARED}},
        {"scientific notation", true, "6e2", QValidator::Acceptable, {CLEARED}},
        {"a fourth decimal", true, "0.1234", QValidator::Invalid, {INVALID_NPLC}},
        {"above the top", true, "700", QValidator::Intermediate, {INVALID_NPLC}},
        // The sign stays in the field, to be refused when the entry is made.
        {"below the bottom", true, "-1", QValidator::Intermediate, {INVALID_NPLC}},
        {"a sign alone", true, "-", QValidator::Intermediate, {INVALID_NPLC}},
        {"a sign before what is no number", true, "-x", QValidator::Invalid, {INVALID_NPLC}},
        {"not a number", true, "abc", QValidator::Invalid, {INVALID_NPLC}},
        {"only the last blank starts the annotation", true, "1 2 PLC", QValidator::Invalid, {INVALID_NPLC}},
        {"unit without its blank", true, "1PLC", QValidator::Invalid, {INVALID_NPLC}},
    };
    const auto pValidator = nplcValidator();
    // The "6e2" case depends on this notation.
    EXPECT_EQ(pValidator->notation(), QDoubleValidator::ScientificNotation);
    for (ValidationCase const& c : cases)
        expectValidation(*pValidator, c);
}

TEST_F(ValidatorWithPromptTest, DoubleIgnoringTheEditStateAlwaysChecks)
{
    // Editing is off in all rows, yet the limits are checked, because the validator is told to
    // ignore that state.
    const ValidationCase cases[] = {
        {"out of range", false, "700", QValidator::Intermediate, {INVALID_NPLC}},
        {"within range", false, "5 PLC", QValidator::Acceptable, {CLEARED}},
        {"empty field", false, "", QValidator::Acceptable, {}},
    };
    const auto pValidator = nplcValidator();
    EXPECT_FALSE(pValidator->isGlobalEditEnabled());
    pValidator->setIgnoreGlobalEditState(true);
    // The answer is now true although the shared flag is still off.
    EXPECT_TRUE(pValidator->isGlobalEditEnabled());
    for (ValidationCase const& c : cases)
        expectValidation(*pValidator, c);

    // The validator follows the shared flag again, so the flag is switched on to get the same
    // answer.
    pValidator->setIgnoreGlobalEditState(false);
    setEditing(true);
    EXPECT_TRUE(pValidator->isGlobalEditEnabled());
}

TEST_F(ValidatorWithPromptTest, IntChecksOnlyDuringAnEditAndLeavesThePromptAloneOutsideOne)
{
    // Outside an edit the result is Intermediate, not Acceptable as with the double validator, so
    // a line edit would not report the entry as finished. An empty field during an edit clears the
    // prompt but does not commit either. Both 150 and 1500 exceed the top of 100, but 150 has no
    // more digits than it and stays Intermediate.
    const ValidationCase cases[] = {
        {"no edit: a valid number is not committed", false, "50", QValidator::Intermediate, {}},
        {"no edit: text is not committed", false, "abc", QValidator::Intermediate, {}},
        {"no edit: an empty field", false, "", QValidator::Intermediate, {}},
        {"empty field does not commit", true, "", QValidator::Intermediate, {CLEARED}},
        {"a single blank does not commit", true, " ", QValidator::Intermediate, {CLEARED}},
        {"text after the last blank is ignored", true, "12 34", QValidator::Acceptable, {CLEARED}},
        {"the top", true, "100", QValidator::Acceptable, {CLEARED}},
        {"above the top, as many digits", true, "150", QValidator::Intermediate, {INVALID_PERCENT}},
        {"above the top, more digits", true, "1500", QValidator::Invalid, {INVALID_PERCENT}},
        {"not a number", true, "x", QValidator::Invalid, {INVALID_PERCENT}},
    };
    const auto pValidator = percentValidator();
    for (ValidationCase const& c : cases)
        expectValidation(*pValidator, c);
}

TEST_F(ValidatorWithPromptTest, TestableStringEndsBeforeTheLastDelimiter)
{
    struct Case
    {
        QString delimiter;
        QString input;
        QString testable;
    };
    // The cut is made at the last delimiter, so "1 2 3" leaves "1 2". A text without the delimiter
    // stays whole, and a delimiter may be longer than one character.
    const Case cases[] = {
        {"", "0.1 PLC", "0.1 PLC"},
        {" ", "0.1 PLC", "0.1"},
        {" ", "12 34", "12"},
        {" ", "1 2 3", "1 2"},
        {" ", "42", "42"},
        {"%", "50%", "50"},
        {" ms", "10 ms", "10"},
    };
    DoubleValidatorWithPrompt doubleValidator(NPLC_BOTTOM, NPLC_TOP, NPLC_DECIMALS, nullptr);
    IntValidatorWithPrompt intValidator(0, 100, nullptr);
    for (Case const& c : cases) {
        SCOPED_TRACE(("'" + c.delimiter + "' in '" + c.input + "'").toStdString());
        // The validators are reused for all cases, so the delimiter is set anew each time.
        doubleValidator.setIgnoreAnnotationDelimiter(c.delimiter);
        intValidator.setIgnoreAnnotationDelimiter(c.delimiter);
        EXPECT_EQ(doubleValidator.testableString(c.input), c.testable);
        EXPECT_EQ(intValidator.testableString(c.input), c.testable);
    }
}

TEST_F(ValidatorWithPromptTest, FixingAnEntryClearsItsPrompt)
{
    const auto pDouble = nplcValidator();
    const auto pInt = percentValidator();
    // Replaces the wording of the error; the limits are still appended to it.
    pDouble->setErrorPrompt(MR_OUTSIDE_LIMITS);
    const QString outsideLimits = QStringLiteral("Entered value outside limits (0 to 600)");

    // The order matters: the second entry has to clear the prompt that the first one raised.
    const ValidationCase doubleCases[] = {
        {"out of range", true, "700", QValidator::Intermediate, {outsideLimits}},
        {"fixed", true, "70", QValidator::Acceptable, {CLEARED}},
    };
    for (ValidationCase const& c : doubleCases)
        expectValidation(*pDouble, c);

    const ValidationCase intCases[] = {
        {"out of range", true, "150", QValidator::Intermediate, {INVALID_PERCENT}},
        {"fixed", true, "15", QValidator::Acceptable, {CLEARED}},
    };
    for (ValidationCase const& c : intCases)
        expectValidation(*pInt, c);
}

TEST_F(ValidatorWithPromptTest, EditorRefusesAFourthDecimal)
{
    const auto pValidator = nplcValidator();
    QLineEdit editor;
    // The line edit does not own its validator. pValidator is declared first and is therefore
    // destroyed after the editor.
    editor.setValidator(pValidator.get());
    setEditing(true);

    // The first five keys build "0", "0.", "0.1", "0.12" and "0.123", all valid. The sixth would
    // make "0.1234", which is Invalid, so the editor drops it.
    QTest::keyClicks(&editor, QStringLiteral("0.1234"));
    EXPECT_EQ(editor.text(), QStringLiteral("0.123"));
    // One prompt per keystroke; the refused one leaves the error on show.
    EXPECT_EQ(takePrompts(), (QStringList{CLEARED, CLEARED, CLEARED, CLEARED, CLEARED, INVALID_NPLC}));
}

// The panel's point key types "." and the popups read values with toDouble,
// so a value is valid or not whatever the system's locale.
TEST_F(ValidatorWithPromptTest, NumbersAreReadWithAPointWhateverTheLocale)
{
    const QLocale systemLocale;
    // A validator takes the default locale when it is constructed, so German has to be in force
    // just while the two are made. The saved locale is put back before anything is checked, which
    // keeps other tests unaffected.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const auto pDouble = nplcValidator();
    const auto pInt = percentValidator();
    QLocale::setDefault(systemLocale);

    // In German notation "1,25" and "1.000,5" would be the numbers 1.25 and 1000.5. Their refusal
    // as Invalid shows that the default locale was not taken over.
    const ValidationCase doubleCases[] = {
        {"decimal point", true, "1.25", QValidator::Acceptable, {CLEARED}},
        {"point with its unit", true, "0.5 PLC", QValidator::Acceptable, {CLEARED}},
        {"decimal comma", true, "1,25", QValidator::Invalid, {INVALID_NPLC}},
        {"grouping", true, "1.000,5", QValidator::Invalid, {INVALID_NPLC}},
    };
    for (ValidationCase const& c : doubleCases)
        expectValidation(*pDouble, c);

    const ValidationCase intCases[] = {
        {"plain digits", true, "42", QValidator::Acceptable, {CLEARED}},
        {"a group separator", true, "1.000", QValidator::Invalid, {INVALID_PERCENT}},
    };
    for (ValidationCase const& c : intCases)
        expectValidation(*pInt, c);
}
