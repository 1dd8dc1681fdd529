#pragma once

#include <QObject>

class QEvent;
class QWidget;

namespace CustomWidget {

// The key filter of a popup's table or list: a numeric key asks the popup to
// start an edit, and while an edit is open the row cannot change. The popups
// ignore the mouse.
class NavigationFiltering : public QObject
{
    Q_OBJECT
public:
    explicit NavigationFiltering(QObject* parent = nullptr);

    void installOn(QWidget* widget);
    void setEditMode(bool isEditing) { m_isEditMode = isEditing; }
    bool editMode() const { return m_isEditMode; }

signals:
    // Always asks for the start of an edit; the event is the key or text
    // that asked, so that it can become the first character typed.
    void numericKeyEntered(bool isBeginEdit, QEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool filterKeyPress(QEvent* event);
    bool filterCommitString(QEvent* event);

    bool m_isEditMode = false;
};

} // namespace CustomWidget
