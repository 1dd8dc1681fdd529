/*
 * Sends hand-made key, input-method and mouse events through two event filters and checks which of
 * them still reach the widget behind. The navigation filter runs through a table of cases: set the
 * edit mode, send one event, then compare what arrived at a counting widget and what the filter
 * announced. The line-edit filter is judged by its effect on real editors, by their text and
 * cursor position. Its clearing of an editor is queued, so that test has to run the event loop
 * before it looks for the result.
 */
#include "popups/LineEditFocus.h"
#include "popups/NavigationFiltering.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using CustomWidget::LineEditFocus;
using CustomWidget::NavigationFiltering;

namespace {

// Counts what the filter lets through to it.
class EventTarget : public QWidget
{
public:
    // Set back to 0 before each table case; still 0 after a send means that the filter swallowed
    // the event.
    int received = 0;

protected:
    bool event(QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::InputMethod
            || type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) {
            // Claims the event here, so no default handling can pass it on or ignore it. Types
            // outside this list go to QWidget and are not counted.
            ++received;
            return true;
        }
        return QWidget::event(event);
    }
};

std::unique_ptr<QEvent> keyPress(int key)
{
    return std::make_unique<QKeyEvent>(QEvent::KeyPress, key, Qt::NoModifier);
}

std::unique_ptr<QEvent> commit(QString const& text)
{
    // Carries a commit string and no preedit text, which is how an input method delivers finished
    // characters without any key event.
    auto event = std::make_unique<QInputMethodEvent>();
    event->setCommitString(text);
    return event;
}

// One event and the outcome expected of it. The event comes from a factory because the table is
// const and an event is used up by one send.
struct FilterCase
{
    char const* name;
    std::function<std::unique_ptr<QEvent>()> make;
    bool isEditing;
    // True when the target must receive nothing. This is independent of requests: E is swallowed
    // and yet asks for nothing.
    bool isFiltered;
    // How often numericKeyEntered must fire for the one event, 0 or 1.
    int requests;
};

} // namespace

// Digits and signs are swallowed and ask for an edit in both modes. Up and Down are swallowed
// while editing but pass otherwise, and E is swallowed in both modes without a request. Commit
// strings of one character are treated like the matching key, while "10" and "-1" pass through
// untouched.
TEST(NavigationFilteringTest, KeysAndCommitStringsByEditMode)
{
    const FilterCase cases[] = {
        {"digit 5", [] { return keyPress(Qt::Key_5); }, false, true, 1},
        {"digit 5 in an edit", [] { return keyPress(Qt::Key_5); }, true, true, 1},
        {"digit 0", [] { return keyPress(Qt::Key_0); }, false, true, 1},
        {"digit 9", [] { return keyPress(Qt::Key_9); }, false, true, 1},
        {"plus-minus", [] { return keyPress(Qt::Key_plusminus); }, false, true, 1},
        {"hyphen", [] { return keyPress(Qt::Key_hyphen); }, false, true, 1},
        {"up", [] { return keyPress(Qt::Key_Up); }, false, false, 0},
        {"up in an edit", [] { return keyPress(Qt::Key_Up); }, true, true, 0},
        {"down", [] { return keyPress(Qt::Key_Down); }, false, false, 0},
        {"down in an edit", [] { return keyPress(Qt::Key_Down); }, true, true, 0},
        {"E", [] { return keyPress(Qt::Key_E); }, false, true, 0},
        {"E in an edit", [] { return keyPress(Qt::Key_E); }, true, true, 0},
        {"left in an edit", [] { return keyPress(Qt::Key_Left); }, true, false, 0},
        {"return", [] { return keyPress(Qt::Key_Return); }, true, false, 0},
        {"letter A", [] { return keyPress(Qt::Key_A); }, false, false, 0},
        {"release of a digit",
         [] { return std::make_unique<QKeyEvent>(QEvent::KeyRelease, Qt::Key_5, Qt::NoModifier); }, false, false, 0},
        {"mouse press",
         [] {
             return std::make_unique<QMouseEvent>(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton,
                                                  Qt::LeftButton, Qt::NoModifier);
         },
         false, true, 0},
        {"mouse release",
         [] {
             return std::make_unique<QMouseEvent>(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton,
                                                  Qt::NoButton, Qt::NoModifier);
         },
         true, true, 0},
        {"commit E", [] { return commit(QStringLiteral("E")); }, false, true, 0},
        {"commit 7", [] { return commit(QStringLiteral("7")); }, false, true, 1},
        {"commit 0 in an edit", [] { return commit(QStringLiteral("0")); }, true, true, 1},
        {"commit minus", [] { return commit(QStringLiteral("-")); }, false, true, 1},
        {"commit point", [] { return commit(QStringLiteral(".")); }, false, true, 1},
        {"commit 10", [] { return commit(QStringLiteral("10")); }, false, false, 0},
        {"commit -1", [] { return commit(QStringLiteral("-1")); }, false, false, 0},
        {"commit text that is no number reads as 0", [] { return commit(QStringLiteral("x")); }, false, true, 1},
    };
    EventTarget target;
    NavigationFiltering filter;
    filter.installOn(&target);
    // The event pointers are kept for comparing addresses. Each event dies at the end of its loop
    // pass, so they must not be dereferenced later.
    QList<QPair<bool, QEvent*>> requests;
    QObject::connect(&filter, &NavigationFiltering::numericKeyEntered,
                     [&requests](bool isBeginEdit, QEvent* event) { requests.append({isBeginEdit, event}); });
    for (FilterCase const& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the send, since the same key can have two outcomes: Up passes with
        // false and is swallowed with true.
        filter.setEditMode(c.isEditing);
        target.received = 0;
        requests.clear();
        const std::unique_ptr<QEvent> event = c.make();
        QCoreApplication::sendEvent(&target, event.get());
        EXPECT_EQ(target.received == 0, c.isFiltered);
        // Fatal on a mismatch, because first() below needs a list that is not empty.
        ASSERT_EQ(requests.count(), c.requests);
        if (c.requests == 1) {
            EXPECT_TRUE(requests.first().first);
            EXPECT_EQ(requests.first().second, event.get()) << "the event that asked is handed on";
        }
        // A digit sent with the mode at false announces true, yet the filter's own mode must still
        // read false afterwards.
        EXPECT_EQ(filter.editMode(), c.isEditing) << "the popup alone sets the edit mode";
    }
}

// Arrow keys and plus-minus must leave the text and the cursor as they were, while typing and
// deleting still work.
TEST(LineEditFocusTest, CursorKeysAndPlusMinusNeverReachTheEditor)
{
    struct Case
    {
        char const* name;
        int key;
        QString text;
        bool isFiltered;
    };
    const Case cases[] = {
        {"left", Qt::Key_Left, QString(), true},
        {"right", Qt::Key_Right, QString(), true},
        {"plus-minus", Qt::Key_plusminus, QString(), true},
        {"a digit", Qt::Key_4, QStringLiteral("4"), false},
        {"backspace", Qt::Key_Backspace, QString(), false},
    };
    LineEditFocus focus;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // A new editor for each case, but one filter for them all, so the filter has to outlive
        // editors it was installed on.
        QLineEdit editor(QStringLiteral("12.5"));
        focus.installOn(&editor);
        // Between "12" and ".5", so that a Left or Right getting through would show as position 1
        // or 3. From here the digit gives "124.5" and backspace gives "1.5".
        editor.setCursorPosition(2);
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier, c.text);
        QCoreApplication::sendEvent(&editor, &press);
        if (c.isFiltered) {
            EXPECT_EQ(editor.text(), QStringLiteral("12.5"));
            EXPECT_EQ(editor.cursorPosition(), 2);
        } else {
            EXPECT_NE(editor.text(), QStringLiteral("12.5"));
        }
    }
}

// The Clear key is answered by a queued call: the text survives the send and is gone once events
// have been processed.
TEST(LineEditFocusTest, ClearEmptiesTheEditorAfterTheEvent)
{
    LineEditFocus focus;
    QLineEdit editor(QStringLiteral("0.25"));
    focus.installOn(&editor);
    QKeyEvent clear(QEvent::KeyPress, Qt::Key_Clear, Qt::NoModifier);
    QCoreApplication::sendEvent(&editor, &clear);
    EXPECT_EQ(editor.text(), QStringLiteral("0.25")) << "not while the key is handled";
    // An editor closed before the queued call is left alone.
    auto closed = std::make_unique<QLineEdit>(QStringLiteral("3"));
    focus.installOn(closed.get());
    QCoreApplication::sendEvent(closed.get(), &clear);
    // Its clearing is still pending at this point, so the queued call must cope with an editor
    // that no longer exists.
    closed.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(editor.text(), QString());
    EXPECT_EQ(editor.cursorPosition(), 0);
}

TEST(LineEditFocusTest, OnlyLineEditorsAreFiltered)
{
    LineEditFocus focus;
    EventTarget other;
    // Installed directly, without installOn, to put the filter on a widget that is no QLineEdit.
    // Left, swallowed for an editor, has to arrive here.
    other.installEventFilter(&focus);
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QCoreApplication::sendEvent(&other, &left);
    EXPECT_EQ(other.received, 1);

    QLineEdit editor(QStringLiteral("7"));
    focus.installOn(&editor);
    // Has to be harmless for a widget that is no line editor. On the real editor the next call
    // empties the text at once, with no event loop run in between.
    focus.resetCursor(&other);
    focus.resetCursor(&editor);
    EXPECT_EQ(editor.text(), QString());
}
