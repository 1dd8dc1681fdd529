// The adjustment page in the running program, the simulated inguard playing
// the adjustment points over the pseudo-terminal: the point's lines, the
// target and its editing through the edit manager and the panel's keys.
#include "support/ui/InstrumentFixture.h"

#include "CalibrationScript.h"
#include "Errors.h"
#include "FormattedReading.h"
#include "MainScreen.h"
#include "PromptEvent.h"
#include "UiEditManager.h"
#include "UiHelpers.h"
#include "language/Language.h"
#include "overlays/AdjustmentOverlay.h"
#include "overlays/FunctionOverlay.h"
#include "primary/AdjustOperation.h"
#include "setup/AccessControl.h"
#include "support/Passcodes.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <cstring>
#include <memory>

using namespace Kestrune;

namespace {

constexpr quint16 TEN_VOLTS = AdjustOperation::USER_DEFAULT_POINT;
// Its target and both limits are 5.0, which leaves nothing to edit; the page hides such a target.
constexpr quint16 FIXED_TARGET = 202;
// One digit here and four digits below, to check that step numbers are padded to three digits but
// not cut.
constexpr quint16 LONG_NAME = 7;
constexpr quint16 LARGE_NUMBER = 1234;

InGuardMessage::ADJUST_INFO point(quint16 id, double target, double minimum, double maximum, char const* name)
{
    // The braces set all fields to zero, so those not assigned below have a known value.
    InGuardMessage::ADJUST_INFO info{};
    info.pointId = id;
    info.target = target;
    info.targetMinimum = minimum;
    info.targetMaximum = maximum;
    info.mode = AdjustOperation::DCV_MODE;
    // strncpy fills the rest of the field with zero bytes after a short name, but adds no zero
    // byte when the name takes up the whole field.
    std::strncpy(info.pointName, name, sizeof info.pointName);
    std::strcpy(info.inputText, "Front HI-LO");
    return info;
}

class AdjustmentOverlayTest : public Testing::InstrumentFixture
{
protected:
    void SetUp() override
    {
        InstrumentFixture::SetUp();
        // The script is built on the fixture's inguard and filled before powerOn(), so the points
        // are ready when the program starts to ask for them.
        script = std::make_unique<simulation::CalibrationScript>(inguard);
        script->setPointList({TEN_VOLTS, FIXED_TARGET, LONG_NAME, LARGE_NUMBER});
        // The limits 9 to 11 decide the editing tests: 10.2, 10.25, 10.5 and 10.75 are inside, 12
        // is outside.
        script->addPoint(point(TEN_VOLTS, 10.0, 9.0, 11.0, "10 V DC"));
        script->addPoint(point(FIXED_TARGET, 5.0, 5.0, 5.0, "5 V DC"));
        script->addPoint(point(LARGE_NUMBER, 1.0, 0.5, 1.5, "1 V DC"));
        // A name that fills its field leaves no room for the zero byte; the
        // input text that follows it must not join it.
        InGuardMessage::ADJUST_INFO full = point(LONG_NAME, 1.0, 0.5, 1.5, "");
        // Copies as many bytes as the field holds and so leaves out the literal's own zero byte.
        std::memcpy(full.pointName, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", sizeof full.pointName);
        script->addPoint(full);
        powerOn();

        // The password file has to be written and read before setAdjust() is given the passcode.
        root.write(AccessControl::PASSWORD_FILE, Testing::passwordFile());
        AccessControl::instance()->readPasswords(root.file(AccessControl::PASSWORD_FILE));
        FunctionManager* functions = FunctionManager::instance();
        functions->setAdjust(Testing::USER_PASSCODE);
        // Both conditions are needed: the function may already be the active one while its
        // interface is still locked.
        ASSERT_TRUE(waitFor([functions] {
            return functions->activePrimaryFunction() == FunctionManager::FN_ADJUST
                   && !functions->isFunctionInterfaceLocked();
        }));
        adjust = AdjustOperation::instance();
        overlay = screen()->functionOverlay()->adjustmentOverlay();
        ASSERT_NE(overlay, nullptr);
        ASSERT_TRUE(overlay->isVisible());
        // A step is taken only among the points the inguard has listed.
        ASSERT_TRUE(waitFor([this] { return adjust->pointIds().size() == 4; }));
        // All tests start on this point with the target 10.0. If a check in SetUp fails, the test
        // body is not run, so the pointers set here can be used without further checks.
        ASSERT_TRUE(goTo(TEN_VOLTS));
        editor = overlay->findChild<QLineEdit*>(QStringLiteral("m_pTargetValue"));
        ASSERT_NE(editor, nullptr);
    }

    void TearDown() override
    {
        // Clears the prompt so that its text cannot meet a later test's expectation.
        PromptEvent::clearPrompt();
        InstrumentFixture::TearDown();
        // Released last, so that the script still exists while the base fixture shuts down.
        script.reset();
    }

    bool goTo(quint16 id)
    {
        // Point 0 means that no step has been taken yet; the first move to the default point then
        // goes through the default step. Later moves, also back to that point, name their step.
        if (id == TEN_VOLTS && adjust->getPoint() == 0)
            adjust->setAdjustDefaultStep();
        else
            adjust->setStep(id);
        // The step is a request that the inguard has to answer, so the result is true once the
        // operation reports the new point and false if the wait runs out.
        return waitFor([&] { return adjust->getPoint() == id; });
    }

    // The name must be that of an existing label, as the result of the search is used without a
    // check.
    QString text(char const* name) const { return overlay->findChild<QLabel*>(QString::fromLatin1(name))->text(); }
    QString prompt() const { return screen()->findChild<QLabel*>(QStringLiteral("m_pPromptLabel"))->text(); }
    bool prompts(QString const& expected) const
    {
        // Prompts may appear after the call that causes them, so the text is polled. On false the
        // tests print the prompt they found instead.
        return waitFor([&] { return prompt() == expected; });
    }
    // Uses the reading's present format, so expected texts follow the range and digits in force at
    // the time of the call.
    QString formatted(double value) const { return adjust->primaryReading()->asFormattedString(value); }

    // Calls the edit manager directly rather than through the panel, so the edit is already open,
    // or refused, when this returns.
    static void pressEditKey() { UiEditManager::instance()->onEditAdjustTargetSelected(KeyIndexes()); }
    // Types on the panel's keys; they reach the application's focus widget,
    // which the editor is only once the screen is the active window.
    bool typeOnPanel(QString const& keys)
    {
        if (!waitFor([this] { return QApplication::focusWidget() == editor; }))
            return false;
        // One key for each character: 10.5 becomes four key presses, followed by ENTER. The first
        // key that fails ends the typing without ENTER.
        for (QChar key : keys) {
            if (!pressKey(QString(key)))
                return false;
        }
        return pressKey(QStringLiteral("ENTER"));
    }

    std::unique_ptr<simulation::CalibrationScript> script;
    AdjustOperation* adjust = nullptr;
    AdjustmentOverlay* overlay = nullptr;
    QLineEdit* editor = nullptr;
};

} // namespace

TEST_F(AdjustmentOverlayTest, APointShowsItsStepNameInputAndFormattedTarget)
{
    EXPECT_EQ(text("m_pStep"), QStringLiteral("Step 201:"));
    EXPECT_EQ(text("m_pStepValue"), QStringLiteral("10 V DC"));
    EXPECT_EQ(text("m_pInput"), QStringLiteral("Input:"));
    EXPECT_EQ(text("m_pInputValue"), QStringLiteral("Front HI-LO"));
    EXPECT_EQ(text("m_pTarget"), QStringLiteral("Target:"));
    // formatted() goes through this pointer, so it is checked before the first use.
    ASSERT_NE(adjust->primaryReading(), nullptr);
    // The display's range and digits, not the bare number.
    EXPECT_EQ(editor->text(), formatted(10.0));
    EXPECT_NE(editor->text(), QStringLiteral("10"));
    EXPECT_FALSE(editor->isEnabled());
    EXPECT_EQ(editor->palette().color(QPalette::Base), UiHelpers::getQuarlYellowColor());
}

TEST_F(AdjustmentOverlayTest, StepNumbersHaveAtLeastThreeDigits)
{
    ASSERT_TRUE(goTo(LONG_NAME));
    // 7 is padded to 007, while 1234 below keeps its four digits.
    EXPECT_EQ(text("m_pStep"), QStringLiteral("Step 007:"));
    ASSERT_TRUE(goTo(LARGE_NUMBER));
    EXPECT_EQ(text("m_pStep"), QStringLiteral("Step 1234:"));
}

TEST_F(AdjustmentOverlayTest, ANameFillingItsFieldShowsExactlyItsThirtyTwoCharacters)
{
    ASSERT_TRUE(goTo(LONG_NAME));
    EXPECT_EQ(text("m_pStepValue"), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"));
    EXPECT_EQ(text("m_pInputValue"), QStringLiteral("Front HI-LO"));
}

TEST_F(AdjustmentOverlayTest, ATargetOutsideTheLimitsIsRefusedAndTheOldTargetKept)
{
    pressEditKey();
    ASSERT_TRUE(UiEditManager::instance()->isEditEnabled());
    EXPECT_TRUE(editor->isEnabled());
    // The field opens empty, so typed digits do not join the old target's text.
    EXPECT_EQ(editor->text(), QString());
    EXPECT_EQ(editor->palette().color(QPalette::Base), QColor(Qt::white));
    ASSERT_TRUE(editor->hasFocus());

    ASSERT_TRUE(typeOnPanel(QStringLiteral("12")));
    // Once the prompt is seen the refusal has been handled, so the checks that follow need no
    // waits of their own.
    EXPECT_TRUE(prompts(toErrorString(MR_OUTSIDE_LIMITS))) << prompt().toStdString();
    EXPECT_EQ(adjust->target(), 10.0);
    EXPECT_EQ(editor->text(), formatted(10.0));
    EXPECT_FALSE(editor->isEnabled());
    // A refusal also ends the edit; another attempt needs the edit key again.
    EXPECT_FALSE(UiEditManager::instance()->isEditEnabled());
}

TEST_F(AdjustmentOverlayTest, ATargetWithinTheLimitsIsTakenAndClearsThePrompt)
{
    // An earlier prompt is put up first, since an empty prompt line at the end would otherwise
    // prove nothing.
    PromptEvent::postPrompt(QStringLiteral("earlier"), 0);
    ASSERT_TRUE(prompts(QStringLiteral("earlier")));
    pressEditKey();
    ASSERT_TRUE(typeOnPanel(QStringLiteral("10.5")));
    // The panel's keys arrive over their own link.
    ASSERT_TRUE(waitFor([this] { return adjust->target() == 10.5; }));
    EXPECT_TRUE(prompts(QString())) << prompt().toStdString();
    EXPECT_EQ(editor->text(), formatted(10.5));
    EXPECT_FALSE(UiEditManager::instance()->isEditEnabled());
}

TEST_F(AdjustmentOverlayTest, TextThatIsNotANumberIsRefusedBeforeTheOperation)
{
    // Counts the target changes over all four texts; none may reach the operation, not even one
    // that sets the old value again.
    QSignalSpy targets(adjust, &AdjustOperation::targetValueChanged);
    // Common text conversions accept inf and nan as numbers, so they need a refusal of their own.
    // The empty text stands for ENTER without typing.
    for (char const* typed : {"abc", "inf", "nan", ""}) {
        SCOPED_TRACE(typed);
        // All passes expect the same message, so one left from the pass before would satisfy the
        // wait too early.
        PromptEvent::clearPrompt();
        pressEditKey();
        ASSERT_TRUE(editor->hasFocus());
        // These keys go straight to the editor and not through the panel. For the empty text
        // nothing is sent here, and Return comes alone.
        QTest::keyClicks(editor, QString::fromLatin1(typed));
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_TRUE(prompts(toErrorString(MR_INV_PARAM))) << prompt().toStdString();
        EXPECT_EQ(editor->text(), formatted(10.0));
        EXPECT_FALSE(UiEditManager::instance()->isEditEnabled());
    }
    EXPECT_EQ(targets.count(), 0);
    EXPECT_EQ(adjust->target(), 10.0);
}

TEST_F(AdjustmentOverlayTest, BackEndsTheEditWithoutApplyingTheTypedText)
{
    pressEditKey();
    // 10.2 lies within the limits and would be accepted, so a target still at 10.0 shows that the
    // text was dropped and not refused.
    QTest::keyClicks(editor, QStringLiteral("10.2"));
    ASSERT_TRUE(pressKey(QStringLiteral("BACK")));
    ASSERT_TRUE(waitFor([this] { return !editor->isEnabled(); }));
    EXPECT_EQ(editor->text(), formatted(10.0));
    EXPECT_FALSE(editor->isEnabled());
    EXPECT_EQ(adjust->target(), 10.0);
    // BACK closes the edit but must not leave the adjustment point as well.
    EXPECT_EQ(adjust->getPoint(), TEN_VOLTS);
}

TEST_F(AdjustmentOverlayTest, AHiddenTargetCannotBeEdited)
{
    ASSERT_TRUE(goTo(FIXED_TARGET));
    EXPECT_EQ(text("m_pTarget"), QString());
    EXPECT_EQ(editor->text(), QString());
    PromptEvent::clearPrompt();
    pressEditKey();
    // The edit key is answered with a prompt and no edit starts, so the empty editor stays
    // disabled.
    EXPECT_TRUE(prompts(QStringLiteral("Target value cannot be edited."))) << prompt().toStdString();
    EXPECT_FALSE(UiEditManager::instance()->isEditEnabled());
    EXPECT_FALSE(editor->isEnabled());
}

TEST_F(AdjustmentOverlayTest, TargetUpdatesWhileHiddenLeaveTheEditorAlone)
{
    screen()->functionOverlay()->showGenericFunction();
    ASSERT_FALSE(overlay->isVisible());
    ASSERT_EQ(adjust->setTarget(10.25), MR_OK);
    // The operation has taken 10.25, but the hidden page still holds the text of the old target.
    EXPECT_EQ(editor->text(), formatted(10.0));
    screen()->functionOverlay()->showAdjust();
    // A second change after the page is back shows that updates reach the editor again.
    ASSERT_EQ(adjust->setTarget(10.75), MR_OK);
    EXPECT_EQ(editor->text(), formatted(10.75));
}

TEST_F(AdjustmentOverlayTest, PointTextsAreShownAsPlainText)
{
    InGuardMessage::ADJUST_INFO marked = point(LONG_NAME, 1.0, 0.5, 1.5, "<b>x</b>");
    std::strcpy(marked.inputText, "<i>rear</i>");
    // Emitted directly, without the inguard, so the page gets the marked texts while the operation
    // stays on its point.
    emit adjust->adjustStepInfoChanged(marked);
    for (char const* name : {"m_pStepValue", "m_pInputValue"}) {
        SCOPED_TRACE(name);
        // text() returns the tags whichever way the label draws them, so the checks at the end
        // cannot tell plain from rich text. The width can: drawn as rich text, the name would be a
        // single bold x.
        QLabel* label = overlay->findChild<QLabel*>(QString::fromLatin1(name));
        // Drawn with its tags: as wide as the whole text, not as one letter.
        EXPECT_GE(label->sizeHint().width(), label->fontMetrics().horizontalAdvance(label->text()));
    }
    EXPECT_EQ(text("m_pStepValue"), QStringLiteral("<b>x</b>"));
    EXPECT_EQ(text("m_pInputValue"), QStringLiteral("<i>rear</i>"));
}

TEST_F(AdjustmentOverlayTest, ThePointsReadingFillsThePageAndTheShrunkenTexts)
{
    FunctionOverlay* functions = screen()->functionOverlay();
    QString readingText;
    NumericUnit readingUnit;
    // Keeps the latest text and unit that the reading sends out, so that the page can be compared
    // with the signal and not with a fixed string.
    QObject::connect(adjust->primaryReading(), &FormattedReading::formattedReadingChanged, overlay,
                     [&](MeasurementStatus::MEASUREMENT_STATUS, QString text, NumericUnit unit) {
                         readingText = text;
                         readingUnit = unit;
                     });
    inguard.setReadingValues(10.0001234, 0.0);
    inguard.setStreaming(true);
    // Compares only the leading digits, as the number of digits shown depends on the reading's
    // format.
    ASSERT_TRUE(waitFor([&] { return readingText.startsWith(QStringLiteral("10.000")); })) << readingText.toStdString();
    // Stops the stream before comparing, so that new readings do not replace the one just
    // recorded.
    inguard.setStreaming(false);
    EXPECT_EQ(overlay->primaryReadingAsText(), readingText);
    EXPECT_EQ(overlay->primaryReadingUnitAsText(), readingUnit.asPrefixedString());
    // The function overlay's own texts must match those of the page it holds, for both value and
    // unit.
    EXPECT_EQ(functions->primaryReadingAsText(FunctionManager::FN_ADJUST), overlay->primaryReadingAsText());
    EXPECT_EQ(functions->primaryReadingUnitAsText(FunctionManager::FN_ADJUST), overlay->primaryReadingUnitAsText());
    // A DC point has no secondary reading.
    EXPECT_EQ(functions->secondaryReadingAsText(FunctionManager::FN_ADJUST), QString());
    EXPECT_EQ(functions->secondaryReadingUnitAsText(FunctionManager::FN_ADJUST), QString());
}
