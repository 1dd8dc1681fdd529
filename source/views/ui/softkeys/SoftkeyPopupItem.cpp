/*
 * Gives popup keys their shared wiring: readying the popup on either kind of key, placing it, and
 * tying connections to the time it is shown. Derived items make the connections in show() and undo
 * them in cancel() through dropShownConnections, which also covers the separately held SELECT
 * connection.
 */
#include "SoftkeyPopupItem.h"

#include "FrontPanelEvents.h"

#include <QWidget>

namespace Kestrune {

namespace {

// The popups stand above the soft keys, whose top row is 211.
constexpr int SOFTKEYS_TOP = 211;

} // namespace

SoftkeyPopupItem::SoftkeyPopupItem(INTERNATIONAL_STRING label, ModelAdapterBase* adapter,
                                   SoftkeyManager::FOCUSABLE_MENU_PROVIDER provider,
                                   QVector<INTERNATIONAL_STRING> breadcrumb, int entryIndex)
    : SoftkeyItemBase(label, std::move(breadcrumb))
    , m_pAdapter(adapter)
    , m_provider(provider)
    , m_entryIndex(entryIndex)
{
}

void SoftkeyPopupItem::setupSoftButton(CustomWidget::SoftkeyButton* button, SoftkeyManager* manager)
{
    // The base gets the manager first, since initialize() in derived items goes through manager().
    SoftkeyItemBase::setupSoftButton(button, manager);
    initialize();
}

void SoftkeyPopupItem::setupHardButton(SoftkeyManager* manager)
{
    SoftkeyItemBase::setupHardButton(manager);
    initialize();
}

void SoftkeyPopupItem::placePopup(QWidget* popup)
{
    if (manager() != nullptr)
        popup->setParent(manager()->parentView());
    // A popup 150 high lands at y = 61 and ends at 210. The height must be final by now, as later
    // growth would cover the keys.
    popup->move(0, SOFTKEYS_TOP - popup->height());
}

void SoftkeyPopupItem::keepWhileShown(QMetaObject::Connection const& connection)
{
    // A failed connect tests false and is not stored, so shownConnectionCount() counts real
    // connections.
    if (connection)
        m_shownConnections.append(connection);
}

void SoftkeyPopupItem::dropShownConnections()
{
    for (QMetaObject::Connection const& connection : qAsConst(m_shownConnections))
        disconnect(connection);
    m_shownConnections.clear();
    disconnectSelectFromAdapter();
}

void SoftkeyPopupItem::connectSelectToAdapter()
{
    // Without this, a second call would make one SELECT press reach the adapter twice.
    disconnectSelectFromAdapter();
    if (FrontPanelEvents* keys = FrontPanelEvents::m_pInstance; keys != nullptr && m_pAdapter != nullptr)
        m_selectConnection = connect(keys, &FrontPanelEvents::selectRequested, m_pAdapter.data(),
                                     &ModelAdapterBase::onSelect);
}

void SoftkeyPopupItem::disconnectSelectFromAdapter()
{
    // Disconnecting an empty handle does nothing, so this may run when SELECT was never connected.
    disconnect(m_selectConnection);
    m_selectConnection = QMetaObject::Connection();
}

void SoftkeyPopupItem::connectChoiceHighlight()
{
    if (m_pAdapter != nullptr && manager() != nullptr)
        keepWhileShown(connect(m_pAdapter.data(), &ModelAdapterBase::selectionChanged, manager(),
                               &SoftkeyManager::onSelectionChanged));
}

KeyIndexes SoftkeyPopupItem::withRow(KeyIndexes keyIndex, int row)
{
    keyIndex.setValue(row);
    return keyIndex;
}

} // namespace Kestrune
