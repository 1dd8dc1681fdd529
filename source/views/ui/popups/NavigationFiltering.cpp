/*
 * Sorts the input of a watched widget into what starts a numeric entry, what is swallowed and what
 * passes on. eventFilter hands key presses and committed text to one helper each, and both emit
 * numericKeyEntered with the event itself. That pointer is valid only during delivery, so a
 * receiver needs a direct connection and must not keep it.
 */
#include "NavigationFiltering.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWidget>

namespace CustomWidget {

namespace {

const QString EXPONENT = QStringLiteral("E");
const QString PERIOD = QStringLiteral(".");
const QString MINUS = QStringLiteral("-");

bool startsAnEntry(int key)
{
    // Qt numbers the ten digit keys consecutively, so one range test covers them.
    return (key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_plusminus || key == Qt::Key_hyphen;
}

} // namespace

NavigationFiltering::NavigationFiltering(QObject* parent)
    : QObject(parent)
{
}

void NavigationFiltering::installOn(QWidget* widget)
{
    widget->installEventFilter(this);
}

bool NavigationFiltering::eventFilter(QObject* watched, QEvent* event)
{
    if (event == nullptr)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        event->accept();
        return true;
    case QEvent::KeyPress:
        return filterKeyPress(event);
    case QEvent::InputMethod:
        return filterCommitString(event);
    default:
        return QObject::eventFilter(watched, event);
    }
}

bool NavigationFiltering::filterKeyPress(QEvent* event)
{
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (startsAnEntry(key)) {
        emit numericKeyEntered(true, event);
        return true;
    }
    // The exponent has no meaning before a number is typed.
    if ((m_isEditMode && (key == Qt::Key_Up || key == Qt::Key_Down)) || key == Qt::Key_E) {
        event->accept();
        return true;
    }
    // Outside an edit, Up and Down get this far and go on to the widget.
    return false;
}

// The panel types its digits, the minus and the point as committed text.
bool NavigationFiltering::filterCommitString(QEvent* event)
{
    const QString text = static_cast<QInputMethodEvent*>(event)->commitString();
    // Tested before the conversion below, because "E" would read as 0 there and start an entry.
    if (text == EXPONENT) {
        event->accept();
        return true;
    }
    // Text that is not a number reads as 0.
    const int digit = text.toInt(nullptr, 10);
    // "7" starts an entry, while "12" reads as 12, falls outside the range and goes on to the
    // widget.
    if ((digit >= 0 && digit <= 9) || text == MINUS || text == PERIOD) {
        emit numericKeyEntered(true, event);
        return true;
    }
    return false;
}

} // namespace CustomWidget
