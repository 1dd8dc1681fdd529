#pragma once

#include "KeyIndexes.h"
#include "SoftkeyManager.h"
#include "language/InternationalString.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QVector>

#include <cstdint>

namespace CustomWidget {
class SoftkeyButton;
}

namespace Kestrune {

// What stands behind one soft key: its label and value texts as text ids, the
// button it is shown on, and the connections it makes while shown. The
// soft-key manager places items on buttons, presses them and tells them of
// edit mode; the connections that depend on the button or the manager are
// made in attachButton and all dropped in detachButton.
class SoftkeyItemBase : public QObject
{
    Q_OBJECT
public:
    static constexpr char const* SELECTED_ITEM_SIGNAL = "2selectedItem(const Kestrune::KeyIndexes&)";
    static constexpr char const* SELECTION_CHANGED_SIGNAL = "2selectionChanged(const Kestrune::KeyIndexes&)";

    explicit SoftkeyItemBase(INTERNATIONAL_STRING label);
    SoftkeyItemBase(INTERNATIONAL_STRING label, QVector<INTERNATIONAL_STRING> breadcrumb);
    ~SoftkeyItemBase() override;

    virtual void setupSoftButton(CustomWidget::SoftkeyButton* button, SoftkeyManager* manager);
    virtual void setupHardButton(SoftkeyManager* manager);
    virtual void cancel();
    virtual void show();
    virtual void attachButton();
    virtual void detachButton();
    virtual SoftkeyManager::FOCUSABLE_MENU_PROVIDER focusableMenuProvider() const;
    virtual int baseOffset() const;
    virtual void setItemSelect(int index);

    bool isDefined() const { return m_label != STR_NULL; }
    bool isSoftkeyEnabled() const;
    void setBreadcrumb(QVector<INTERNATIONAL_STRING> const& breadcrumb) { m_breadcrumb = breadcrumb; }
    INTERNATIONAL_STRING label() const { return m_label; }
    CustomWidget::SoftkeyButton* button() const { return m_pButton; }
    int connectionCount() const { return m_connections.size(); }
    // Connects methods named by Qt's method strings ("1slot(...)",
    // "2signal(...)"); one that does not resolve is reported once per item
    // with the item's label, so that no key is silently dead.
    QMetaObject::Connection connectByName(QObject const* sender, char const* signal, QObject const* receiver,
                                          char const* method);

signals:
    void showMoreMenu(Kestrune::KeyIndexes keyIndex, int listCount);
    void selectedItem(Kestrune::KeyIndexes keyIndex);
    void valueChanged(int index);
    void labelChanged(INTERNATIONAL_STRING label);
    void done();
    void selectedItemIndex(int index);
    void buttonAttached();

public slots:
    virtual void onTranslate();
    virtual void onSelect();
    virtual void onAction(Kestrune::KeyIndexes const& keyIndex);
    virtual void onValueChanged(int8_t pickIndex);
    virtual void onStopEditing();
    virtual void onEditModeChanged(bool isBeginEdit, int keyIndex);
    void onEditModeChanged(bool isBeginEdit);
    virtual void onDisableSoftkeyButton(bool isDisabled);
    virtual void onLanguageChanged();

protected:
    // Keeps a connection of the attached state until detachButton.
    void keep(QMetaObject::Connection const& connection);
    SoftkeyManager* manager() const { return m_pManager; }
    void setButton(CustomWidget::SoftkeyButton* button) { m_pButton = button; }
    void languageLinks();

private:
    void reportUnresolved(char const* method);
    void dropConnections();

    CustomWidget::SoftkeyButton* m_pButton = nullptr;
    SoftkeyManager* m_pManager = nullptr;
    QList<QMetaObject::Connection> m_connections;
    bool m_isDisabled = false;
    INTERNATIONAL_STRING m_label;
    INTERNATIONAL_STRING m_value = STR_NULL;
    QVector<INTERNATIONAL_STRING> m_breadcrumb;
    bool m_isUnresolvedReported = false;
};

} // namespace Kestrune
