#pragma once

#include "KeyIndexes.h"

#include <QObject>

class QEvent;

namespace Kestrune {

// Whether a value is being edited in a popup. While an edit is in progress,
// Back or a soft key only ends it; otherwise Back goes to the main screen's
// navigation. Also relays a few requests between menu items, operations and
// popups.
class UiEditManager : public QObject
{
    Q_OBJECT
public:
    // Created on first use; lives until the program exits.
    static UiEditManager* instance();

    bool isEditEnabled() const { return m_isEditEnabled; }
    // Abandons an edit in progress: the editors close without writing what
    // was typed. False when none was in progress.
    bool endEdit();

signals:
    void editModeChanged(bool isBeginEdit, QEvent* pEvent);
    // The edit flag changed, whatever changed it.
    void editModeChanged(bool isBeginEdit);
    // A soft key pressed during an edit, just before the press ends it: a
    // key that completes the entry can still write it.
    void softkeyPressedDuringEdit(int softkeyIndex);
    void editLeftItem();
    void editRightItem();
    void editAdjustTargetItem();
    void disableCapLoISoftkey(bool isDisabled);
    void disableOhmsLoISoftkey(bool isDisabled);
    void disableCounterRangeSoftkey(bool isDisabled);
    void disableCounterZinSoftkey(bool isDisabled);

public slots:
    void onEditModeChanged(bool isBeginEdit);
    void onBackSelected();
    void onSoftkeySelect(int softkeyIndex);
    void onNplcEditModeSelected(Kestrune::KeyIndexes const& keyIndex);
    void onApertureEditModeSelected(Kestrune::KeyIndexes const& keyIndex);
    void onEditAdjustTargetSelected(Kestrune::KeyIndexes const& keyIndex);

private:
    UiEditManager() = default;
    // Stores the flag and announces a change (editModeChanged(bool)).
    void setEditEnabled(bool isEnabled);

    bool m_isEditEnabled = false;
};

} // namespace Kestrune
