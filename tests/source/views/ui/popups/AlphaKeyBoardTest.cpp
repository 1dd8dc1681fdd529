/*
 * Drives an on-screen keyboard through key events, input-method text and direct slot calls, then
 * compares what its line edit shows. Each test starts from an active window with key 0 selected.
 * Typed characters, preset names and deletions all meet in that one line edit, which shown()
 * reads, while text() is a separate value: after a preset is reset, the field still shows the name
 * but text() is empty. Saving is observed through the saveSelectedString signal, and the field is
 * expected to be empty afterwards.
 */
#include "popups/AlphaKeyBoard.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using CustomWidget::AlphaKeyBoard;

namespace {

class AlphaKeyBoardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        keyboard.initialize(QStringLiteral("Asset number"));
        keyboard.show();
        keyboard.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&keyboard));
        keyboard.setSelection(0);
    }

    // Delivers the event straight to the key pad. sendEvent returns after the event is handled and
    // takes no ownership, so the event can live on the stack and the field can be checked on the
    // next line.
    void press(int key, QString const& text = QString())
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(keyboard.keyPad(), &event);
    }

    // Text that arrives without any key code, as an input method delivers it, so it takes a
    // different route from press().
    void commit(QString const& text)
    {
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(keyboard.keyPad(), &event);
    }

    QString shown() const { return keyboard.lineEdit()->text(); }

    AlphaKeyBoard keyboard;
};

} // namespace

TEST_F(AlphaKeyBoardTest, LeftAndRightWrapAroundTheKeys)
{
    EXPECT_EQ(keyboard.title(), QStringLiteral("Asset number"));
    ASSERT_EQ(keyboard.keyPad()->count(), 30);
    // Indices run from 0 to 29, so Right from 29 gives 0 and Left from 0 gives 29 again. The
    // second Left, to 28, shows that ordinary steps still work after a wrap.
    keyboard.setSelection(29);
    EXPECT_EQ(keyboard.keyText(29), QStringLiteral("_"));
    press(Qt::Key_Right);
    EXPECT_EQ(keyboard.selection(), 0);
    EXPECT_EQ(keyboard.keyText(keyboard.selection()), QStringLiteral("A"));
    press(Qt::Key_Left);
    EXPECT_EQ(keyboard.selection(), 29);
    press(Qt::Key_Left);
    EXPECT_EQ(keyboard.selection(), 28);
}

TEST_F(AlphaKeyBoardTest, TheCaseTogglesLettersOnly)
{
    const QStringList symbols{"-", ".", "/", "_"};
    // Soft key 0 and onAlphabetsCaseChanged() both toggle the case, so the second call below
    // restores the capitals. Keys 26 to 29 must read the same in both states.
    keyboard.onKeyboardSoftkeySelected(0);
    EXPECT_EQ(keyboard.keyText(0), QStringLiteral("a"));
    EXPECT_EQ(keyboard.keyText(25), QStringLiteral("z"));
    for (int key = 26; key < 30; ++key)
        EXPECT_EQ(keyboard.keyText(key), symbols.at(key - 26));
    keyboard.onAlphabetsCaseChanged();
    EXPECT_EQ(keyboard.keyText(0), QStringLiteral("A"));
    EXPECT_EQ(keyboard.keyText(25), QStringLiteral("Z"));
    for (int key = 26; key < 30; ++key)
        EXPECT_EQ(keyboard.keyText(key), symbols.at(key - 26));
}

// The cap holds on every path: Select, the keypad's keys and its text.
TEST_F(AlphaKeyBoardTest, NothingIsTypedBeyondThirtyTwoCharacters)
{
    keyboard.setSelection(2);
    // 31 letters plus the digit 5 make exactly 32 characters. The four attempts that follow, one
    // for each way of typing, must leave the size at 32.
    for (int i = 0; i < 31; ++i)
        keyboard.onSelectRequested();
    press(Qt::Key_5, QStringLiteral("5"));
    EXPECT_EQ(shown(), QString(31, QLatin1Char('C')) + QStringLiteral("5"));
    keyboard.onSelectRequested();
    press(Qt::Key_7, QStringLiteral("7"));
    commit(QStringLiteral("8"));
    press(Qt::Key_Return);
    EXPECT_EQ(shown().size(), 32);
    EXPECT_EQ(keyboard.text(), shown());
}

TEST_F(AlphaKeyBoardTest, KeypadKeysAndTextAppend)
{
    struct Case
    {
        char const* name;
        std::function<void()> type;
        QString appended;
    };
    // The hyphen and plus-minus cases send a key code with empty text, so the character has to
    // come from the code itself.
    const Case cases[] = {
        {"digit", [this] { press(Qt::Key_3, QStringLiteral("3")); }, "3"},
        {"point", [this] { press(Qt::Key_Period, QStringLiteral(".")); }, "."},
        {"minus", [this] { press(Qt::Key_Minus, QStringLiteral("-")); }, "-"},
        {"hyphen", [this] { press(Qt::Key_hyphen); }, "-"},
        {"exponent", [this] { press(Qt::Key_E, QStringLiteral("E")); }, "E"},
        {"plus-minus", [this] { press(Qt::Key_plusminus); }, QStringLiteral("\u00b1")},
        {"the panel's text", [this] { commit(QStringLiteral("9")); }, "9"},
        {"return adds the current key", [this] { press(Qt::Key_Return); }, "A"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases share one keyboard, so the field is emptied and key 0 selected again each time.
        // The Return case depends on that selection for its "A".
        keyboard.onClearTextRequested();
        keyboard.setSelection(0);
        c.type();
        EXPECT_EQ(shown(), c.appended);
    }
}

TEST_F(AlphaKeyBoardTest, BackspaceEditsAPresetName)
{
    keyboard.setLineEditText(QStringLiteral("SHUNT-7"));
    // Empties text() but leaves the preset in the field, so Backspace still has "SHUNT-7" to
    // shorten.
    keyboard.resetSelection();
    EXPECT_TRUE(keyboard.text().isEmpty());
    press(Qt::Key_Backspace);
    EXPECT_EQ(shown(), QStringLiteral("SHUNT-"));
    keyboard.onBackSpaceSelected();
    EXPECT_EQ(shown(), QStringLiteral("SHUNT"));
    press(Qt::Key_Clear);
    EXPECT_EQ(shown(), QString());
}

// A name set remotely may be longer than the keyboard types.
TEST_F(AlphaKeyBoardTest, ALongerPresetNameIsShownAndSavedWhole)
{
    // 42 characters, 10 over the typing cap. Further input is refused, yet the preset must not be
    // cut to 32, either on show or when soft key 4 saves it.
    const QString preset = QStringLiteral("Calibrated 2026-11-02 by the standards lab");
    QSignalSpy saved(&keyboard, &AlphaKeyBoard::saveSelectedString);
    keyboard.setLineEditText(preset);
    EXPECT_EQ(shown(), preset);
    keyboard.onSelectRequested();
    commit(QStringLiteral("1"));
    EXPECT_EQ(shown(), preset);
    keyboard.onKeyboardSoftkeySelected(4);
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved.first().first().toString(), preset);
    EXPECT_EQ(shown(), QString());
}

TEST_F(AlphaKeyBoardTest, EnterSavesAndEmptiesTheField)
{
    QSignalSpy saved(&keyboard, &AlphaKeyBoard::saveSelectedString);
    keyboard.setSelection(1);
    keyboard.onSelectRequested();
    // Key_Enter saves, whereas Key_Return adds the selected key to the text; the two codes are not
    // interchangeable here.
    press(Qt::Key_Enter);
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved.first().first().toString(), QStringLiteral("B"));
    EXPECT_EQ(shown(), QString());
    EXPECT_TRUE(keyboard.text().isEmpty());
    keyboard.onKeyboardSoftkeySelected(2);
    EXPECT_EQ(saved.count(), 1) << "other soft keys do nothing here";
}
