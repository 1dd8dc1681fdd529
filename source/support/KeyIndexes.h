#pragma once

#include "QueuedType.h"

#include <QMetaType>

class QDebug;

namespace Kestrune {

// Which choice a soft-key selection stands for: its value, the menu page it
// lies on and its position on that page.
class KeyIndexes
{
public:
    // The soft keys of one menu page, and the choices a page of a longer
    // list shows beside its more key.
    static constexpr int KEYS_PER_MENU = 5;
    static constexpr int CHOICES_PER_PAGE = 4;
    // The choice keys on each page of a list of count choices.
    static constexpr int choiceKeysPerPage(int count) { return count <= KEYS_PER_MENU ? count : CHOICES_PER_PAGE; }

    KeyIndexes() = default;

    void reset();
    // Places value among count choices: up to five fit on one page; with more,
    // four go on each page and the last page shows the last four choices.
    void initialize(int value, int count);

    void setMenuPage(int menuPage) { m_menuPage = menuPage; }
    int menuPage() const { return m_menuPage; }
    void setItem(int item) { m_item = item; }
    int item() const { return m_item; }
    void setValue(int value) { m_value = value; }
    int value() const { return m_value; }

    bool isDefined() const;

    // Registers the type under "Kestrune::KeyIndexes" and "KeyIndexes", so
    // that method strings spelt either way resolve and queued calls carry it.
    static void registerMetaType();

private:
    static constexpr int UNDEFINED = -1;

    qint32 m_menuPage = 0;
    qint32 m_value = UNDEFINED;
    qint32 m_item = UNDEFINED;
};

// Two indexes name the same choice when their values match, whatever page.
bool operator==(KeyIndexes const& left, KeyIndexes const& right);
bool operator!=(KeyIndexes const& left, KeyIndexes const& right);

QDebug operator<<(QDebug debug, KeyIndexes const& indexes);

} // namespace Kestrune

KESTRUNE_DECLARE_QUEUED_TYPE(Kestrune::KeyIndexes)
