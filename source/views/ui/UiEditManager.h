#pragma once

#include <QObject>

namespace Kestrune {

// Whether a value is being edited in a popup: the popups report the start and
// end of an edit here, and the input validators only complain during one.
class UiEditManager : public QObject
{
    Q_OBJECT
public:
    // Created on first use; lives until the program exits.
    static UiEditManager* instance();

    bool isEditEnabled() const { return m_isEditEnabled; }

public slots:
    void onEditModeChanged(bool isBeginEdit);

private:
    UiEditManager() = default;

    bool m_isEditEnabled = false;
};

} // namespace Kestrune
