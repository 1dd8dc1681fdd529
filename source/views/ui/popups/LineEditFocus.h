#pragma once

#include <QObject>

class QLineEdit;
class QWidget;

namespace CustomWidget {

// The key filter of the popups' line editors: the cursor keys and plus-minus
// never reach the editor, and Clear empties it.
class LineEditFocus : public QObject
{
    Q_OBJECT
public:
    void installOn(QLineEdit* editor);

    // Empties a line editor and puts its cursor at the start.
    Q_INVOKABLE void resetCursor(QWidget* pWidget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace CustomWidget
