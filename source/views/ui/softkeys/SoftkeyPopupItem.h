#pragma once

#include "FrontPanelEvents.h"
#include "ModelAdapterBase.h"
#include "SoftkeyItemBase.h"
#include "UiEditManager.h"

#include <QEvent>
#include <QModelIndex>
#include <QPointer>

class QWidget;

namespace Kestrune {

// What the soft keys that open a settings popup share: the adapter the popup
// edits, the provider of the keys for its rows, the entry index announced to
// the soft-key manager, and the connections made while the popup is shown,
// all dropped when it is cancelled, so that one popup at a time hears SELECT.
class SoftkeyPopupItem : public SoftkeyItemBase
{
    Q_OBJECT
public:
    // Placed on a key or opened by a front-panel key, the item readies its
    // popup.
    void setupSoftButton(CustomWidget::SoftkeyButton* button, SoftkeyManager* manager) override;
    void setupHardButton(SoftkeyManager* manager) override;
    virtual void initialize() = 0;
    SoftkeyManager::FOCUSABLE_MENU_PROVIDER focusableMenuProvider() const override { return m_provider; }
    ModelAdapterBase* adapter() const { return m_pAdapter; }
    int entryIndex() const { return m_entryIndex; }
    int shownConnectionCount() const { return m_shownConnections.size(); }

signals:
    void valueTextChanged(QString valueAsString);

protected:
    SoftkeyPopupItem(INTERNATIONAL_STRING label, ModelAdapterBase* adapter,
                     SoftkeyManager::FOCUSABLE_MENU_PROVIDER provider, QVector<INTERNATIONAL_STRING> breadcrumb,
                     int entryIndex);

    void setAdapter(ModelAdapterBase* adapter) { m_pAdapter = adapter; }
    // The popup on the main screen, its bottom row just above the soft keys.
    void placePopup(QWidget* popup);
    void keepWhileShown(QMetaObject::Connection const& connection);
    void dropShownConnections();
    // SELECT acts on the focused row.
    void connectSelectToAdapter();
    void disconnectSelectFromAdapter();
    // SELECT to another receiver, for as long as the popup is shown.
    template <class Receiver>
    void connectSelectTo(Receiver* receiver, void (Receiver::*slot)());
    // The adapter's page keys turn the popup's pages.
    template <class Popup>
    void connectPaging(Popup* popup);
    // A popup's row changes reach the adapter and the soft-key manager, in
    // the order given.
    template <class Popup>
    void connectRowChanges(Popup* popup, bool isAdapterFirst);
    // The keys highlight the adapter's current choice.
    void connectChoiceHighlight();
    // The popup's edits and the edit manager's follow each other.
    template <class Popup>
    void connectEditMode(Popup* popup);
    // The key's indexes with the popup's row as value.
    static KeyIndexes withRow(KeyIndexes keyIndex, int row);

private:
    QPointer<ModelAdapterBase> m_pAdapter;
    SoftkeyManager::FOCUSABLE_MENU_PROVIDER m_provider;
    int m_entryIndex;
    QList<QMetaObject::Connection> m_shownConnections;
    QMetaObject::Connection m_selectConnection;
};

template <class Popup>
void SoftkeyPopupItem::connectRowChanges(Popup* popup, bool isAdapterFirst)
{
    auto toAdapter = [this, popup] {
        if (m_pAdapter != nullptr)
            keepWhileShown(connect(popup, &Popup::menuSelectionChanged, m_pAdapter.data(),
                                   &ModelAdapterBase::onSelectMenu));
    };
    auto toManager = [this, popup] {
        if (manager() != nullptr)
            keepWhileShown(connect(popup, &Popup::menuSelectionChanged, manager(), &SoftkeyManager::onSelectMenu));
    };
    if (isAdapterFirst) {
        toAdapter();
        toManager();
    } else {
        toManager();
        toAdapter();
    }
}

template <class Receiver>
void SoftkeyPopupItem::connectSelectTo(Receiver* receiver, void (Receiver::*slot)())
{
    if (FrontPanelEvents* keys = FrontPanelEvents::m_pInstance)
        keepWhileShown(connect(keys, &FrontPanelEvents::selectRequested, receiver, slot));
}

template <class Popup>
void SoftkeyPopupItem::connectPaging(Popup* popup)
{
    if (m_pAdapter == nullptr)
        return;
    keepWhileShown(connect(m_pAdapter.data(), &ModelAdapterBase::pageUpRequested, popup, &Popup::onPageUpRequested));
    keepWhileShown(
        connect(m_pAdapter.data(), &ModelAdapterBase::pageDownRequested, popup, &Popup::onPageDownRequested));
}

template <class Popup>
void SoftkeyPopupItem::connectEditMode(Popup* popup)
{
    UiEditManager* edits = UiEditManager::instance();
    keepWhileShown(connect(popup, &Popup::editModeChanged, edits, qOverload<bool>(&UiEditManager::onEditModeChanged)));
    keepWhileShown(connect(edits, qOverload<bool, QEvent*>(&UiEditManager::editModeChanged), popup,
                           &Popup::onEditModeChanged));
}

} // namespace Kestrune
