/*
 * Stands in front of line editors as an event filter, where true withholds a key and false lets
 * the editor have it. Clear is withheld too and becomes a later call of resetCursor.
 */
#include "LineEditFocus.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace CustomWidget {

void LineEditFocus::installOn(QLineEdit* editor)
{
    editor->installEventFilter(this);
}

void LineEditFocus::resetCursor(QWidget* pWidget)
{
    if (auto* editor = qobject_cast<QLineEdit*>(pWidget)) {
        editor->clear();
        editor->setCursorPosition(0);
    }
}

bool LineEditFocus::eventFilter(QObject* watched, QEvent* event)
{
    auto* editor = qobject_cast<QLineEdit*>(watched);
    if (editor == nullptr || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Clear: {
        // After the key has been handled; the editor may be gone by then.
        QPointer<QLineEdit> pEditor(editor);
        // The queued call runs from the event loop, once this filter has returned. If the editor
        // is deleted before that, the QPointer yields null, the cast in resetCursor gives null and
        // nothing happens.
        QMetaObject::invokeMethod(
            this, [this, pEditor] { resetCursor(pEditor.data()); }, Qt::QueuedConnection);
        return true;
    }
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_plusminus:
        return true;
    default:
        return false;
    }
}

} // namespace CustomWidget
