#pragma once

#include "KeyIndexes.h"
#include "language/InternationalString.h"

#include <QModelIndex>
#include <QObject>
#include <QSharedPointer>
#include <QVector>
#include <QWeakPointer>

class QLayout;
class QWidget;

namespace CustomWidget {
class SoftkeyButton;
}

namespace Kestrune {

class SoftkeyItemBase;
class SoftkeyBlankItem;
using ITEM_PTR = QWeakPointer<SoftkeyItemBase>;

// Drives the row of five soft keys: places the items of the active menu on
// the buttons, routes presses to them, pages through "More" keys, goes back
// through the menu history and swaps in the remote-control menus. Menus and
// items belong to the menu caches; the manager only refers to them weakly.
class SoftkeyManager : public QObject
{
    Q_OBJECT
public:
    struct MENU_ITEM;
    using SOFTKEY_MENU = QVector<MENU_ITEM>;
    using SOFTKEY_MENU_PTR = QWeakPointer<SOFTKEY_MENU>;
    using FOCUSABLE_MENU_PROVIDER = QSharedPointer<SOFTKEY_MENU> (*)(int);

    // One key of a menu page: its item (null: a cleared, inert key), the page
    // it owns (the next page behind "More", or a sub-menu) and a page it only
    // links to (back to a first page or a root), so the graph has no cycles.
    struct MENU_ITEM {
        MENU_ITEM() = default;
        explicit MENU_ITEM(QSharedPointer<SoftkeyItemBase> item);
        MENU_ITEM(QSharedPointer<SoftkeyItemBase> item, QSharedPointer<SOFTKEY_MENU> const& menu, bool isLink);
        SOFTKEY_MENU_PTR menuNodePointer() const;

        QSharedPointer<SoftkeyItemBase> item;
        QSharedPointer<SOFTKEY_MENU> subMenu;
        SOFTKEY_MENU_PTR link;
    };

    // One step back: what was shown and open before a popup or a further
    // level took over. The open item is held so it outlives its menu here.
    struct HISTORY_ITEM {
        HISTORY_ITEM() = default;
        HISTORY_ITEM(SOFTKEY_MENU_PTR menu, FOCUSABLE_MENU_PROVIDER provider, ITEM_PTR const& openItem,
                     KeyIndexes popupIndexes, KeyIndexes selection, int focusRow);

        SOFTKEY_MENU_PTR menu;
        FOCUSABLE_MENU_PROVIDER provider = nullptr;
        QSharedPointer<SoftkeyItemBase> openItem;
        KeyIndexes popupIndexes;
        KeyIndexes selection;
        int focusRow = -1;
        // A further level of the open item: the title it had, which the
        // item's own path lacks the level's step of. Empty elsewhere.
        QVector<INTERNATIONAL_STRING> breadcrumb;
    };

    // A highlight index that highlights nothing.
    static constexpr int NO_HIGHLIGHT = 5;

    explicit SoftkeyManager(QObject* parent = nullptr);
    ~SoftkeyManager() override;

    void setLayout(QLayout* layout) { m_pLayout = layout; }
    QWidget* parentView() const;
    int historySize() const { return m_history.size(); }
    static bool isValidItem(SOFTKEY_MENU const* menu, int index);
    void setFocusableMenus(FOCUSABLE_MENU_PROVIDER provider) { m_provider = provider; }
    bool isMenuEqual(FOCUSABLE_MENU_PROVIDER provider) const { return m_provider == provider; }
    SOFTKEY_MENU_PTR focusableMenu(int row) const;
    void setEntryIndex(int index) { m_entryIndex = index; }
    ITEM_PTR openItem() const { return m_openItem; }
    void setOpenItem(ITEM_PTR const& item) { m_openItem = item; }
    SOFTKEY_MENU const* activeMenuPointer() const;
    ITEM_PTR menuItem(SOFTKEY_MENU const* menu, int index) const;
    void setSoftkeyDisabled(int index, bool isDisabled);
    void highlightButton(int index, bool isHighlighted);
    QString getSoftkeyLabelText(int index) const;
    void showBreadcrumb(QVector<INTERNATIONAL_STRING> const& title);
    // The path the screen's title shows now; empty for a title of another kind.
    void setShownBreadcrumb(QVector<INTERNATIONAL_STRING> const& title) { m_shownBreadcrumb = title; }
    void setItemFromIndex(int index);
    void closeItem();
    void detachMenuLinks();
    void openMenu(SOFTKEY_MENU_PTR const& menu, int highlightIndex);
    void setMenuNode(SOFTKEY_MENU_PTR const& parent, SOFTKEY_MENU_PTR const& node, int index);
    void setMenuItem(SOFTKEY_MENU_PTR const& menu, ITEM_PTR const& item, int index);
    void resetMenuHistory() { m_history.resize(0); }
    void closeMenu();
    void newMenu(SOFTKEY_MENU_PTR const& menu);
    void addMenu(SOFTKEY_MENU_PTR const& menu);
    void replaceMenuForOpenItem(int row, FOCUSABLE_MENU_PROVIDER provider);
    void remoteMenuActivated(bool isRemote, bool isLockedOut);
    void showPopupMenu(KeyIndexes keyIndex, int selectIndex);
    void addFocusableMenu(FOCUSABLE_MENU_PROVIDER provider, ITEM_PTR const& item, int row);
    void addFocusableMenuForOpenItem(FOCUSABLE_MENU_PROVIDER provider, int row, int selectIndex);
    void addFocusableMenuItem(FOCUSABLE_MENU_PROVIDER provider, ITEM_PTR const& item, int row, int historyRow,
                              int selectIndex);
    void showFocusablePopup(KeyIndexes keyIndex);

    int page() const { return m_page; }
    KeyIndexes selection() const { return m_selection; }
    KeyIndexes popupIndexes() const { return m_popupIndexes; }

signals:
    void selectionChanged(Kestrune::KeyIndexes keyIndex);
    void breadcrumbTextChanged(QVector<INTERNATIONAL_STRING> title);

public slots:
    void onMoreMenu(Kestrune::KeyIndexes const& keyIndex, int listCount);
    void onSelectionChanged(Kestrune::KeyIndexes const& keyIndex);
    void onRemoveSelection(Kestrune::KeyIndexes const& keyIndex);
    void onSelectMenu(QModelIndex const& index);
    void onItemAction(int itemIndex);
    void onItemSelect();
    void onMenuBack();

private:
    CustomWidget::SoftkeyButton* button(int index) const;
    int layoutCount() const;
    SOFTKEY_MENU* activeMenu() const;
    void pushHistory(int focusRow);
    void openFocusableMenu(FOCUSABLE_MENU_PROVIDER provider, int row, int selectIndex);
    void showKeys(int highlightIndex);
    static int pageOffset(int page, int listCount);

    QLayout* m_pLayout = nullptr;
    ITEM_PTR m_openItem;
    SOFTKEY_MENU_PTR m_activeMenu;
    QVector<HISTORY_ITEM> m_history;
    FOCUSABLE_MENU_PROVIDER m_provider = nullptr;
    KeyIndexes m_popupIndexes;
    KeyIndexes m_selection;
    QVector<INTERNATIONAL_STRING> m_shownBreadcrumb;
    int m_page = 0;
    int m_entryIndex = -1;
    bool m_isRemote = false;
    bool m_isLockedOut = false;
    QSharedPointer<SoftkeyBlankItem> m_pBlankItem;
};

} // namespace Kestrune
