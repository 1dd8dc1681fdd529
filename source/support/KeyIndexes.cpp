#include "KeyIndexes.h"

#include "QueuedType.h"

#include <QDebug>

namespace Kestrune {

void KeyIndexes::reset()
{
    *this = KeyIndexes();
}

void KeyIndexes::initialize(int value, int count)
{
    m_value = value;
    if (count <= KEYS_PER_MENU) {
        m_menuPage = 0;
        m_item = value;
        return;
    }
    m_menuPage = value / CHOICES_PER_PAGE;
    if (m_menuPage == count / CHOICES_PER_PAGE)
        m_item = value - (count - CHOICES_PER_PAGE);
    else
        m_item = value - CHOICES_PER_PAGE * m_menuPage;
}

bool KeyIndexes::isDefined() const
{
    return m_item != UNDEFINED && m_value != UNDEFINED;
}

void KeyIndexes::registerMetaType()
{
    registerQueuedType<KeyIndexes>("Kestrune::KeyIndexes");
    registerQueuedType<KeyIndexes>("KeyIndexes");
}

bool operator==(KeyIndexes const& left, KeyIndexes const& right)
{
    return left.value() == right.value();
}

bool operator!=(KeyIndexes const& left, KeyIndexes const& right)
{
    return !(left == right);
}

QDebug operator<<(QDebug debug, KeyIndexes const& indexes)
{
    QDebugStateSaver saver(debug);
    debug.noquote() << "[ menu" << indexes.menuPage() << "item" << indexes.item() << "enum value"
                    << indexes.value() << "]";
    return debug;
}

} // namespace Kestrune
