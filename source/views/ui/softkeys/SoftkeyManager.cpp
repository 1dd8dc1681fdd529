/*
 * Puts menus of soft-key items on a row of buttons and moves between them. A change of menu looks
 * up or stores what it needs from the old state, detaches the old keys, and ends in openMenu,
 * where showKeys binds an item to each button. A menu comes either from an entry of the current
 * menu or from m_provider, which is asked by row. Menus and the open item are held weakly, so
 * their owners must keep them alive, while a history entry holds its item strongly. Under remote
 * control the keys show the remote menu and m_activeMenu keeps the local one for the return.
 */
#include "SoftkeyManager.h"

#include "Errors.h"
#include "RemoteMenus.h"
#include "SoftkeyBlankItem.h"
#include "SoftkeyItemBase.h"
#include "widgets/SoftkeyButton.h"

#include <QAbstractItemModel>
#include <QLayout>
#include <QWidget>

#include <exception>
#include <stdexcept>

namespace Kestrune {

namespace {

// The setting adapters' role with the soft-key position of a row's current
// value (menu page, value, key).
constexpr int KEY_INDEX_ROLE = Qt::UserRole + 2;
// The "More" key of a paged list.
constexpr int MORE_KEY = 4;
constexpr int CHOICES_PER_PAGE = KeyIndexes::CHOICES_PER_PAGE;

SoftkeyManager::MENU_ITEM& entryAt(SoftkeyManager::SOFTKEY_MENU& menu, int index)
{
    if (index < 0 || index >= menu.size())
        throw std::out_of_range("soft-key menu entry " + std::to_string(index) + " of "
                                + std::to_string(menu.size()));
    return menu[index];
}

// A failed change (an entry outside the menu) is reported and changes
// nothing.
template <class Change>
void changeEntry(SoftkeyManager::SOFTKEY_MENU_PTR const& menu, int index, Change const& change)
{
    // An expired menu is passed over without a report. An index outside the menu, such as 5 in a
    // menu of 5 entries, throws in entryAt and is posted.
    try {
        if (QSharedPointer<SoftkeyManager::SOFTKEY_MENU> target = menu.toStrongRef())
            change(entryAt(*target, index));
    } catch (std::exception const& exception) {
        KESTRUNE_POST_EXCEPTION(exception);
    }
}

KeyIndexes keyIndexes(int menuPage, int value, int item)
{
    KeyIndexes keys;
    keys.setMenuPage(menuPage);
    keys.setValue(value);
    keys.setItem(item);
    return keys;
}

} // namespace

SoftkeyManager::MENU_ITEM::MENU_ITEM(QSharedPointer<SoftkeyItemBase> entryItem)
    : item(std::move(entryItem))
{
}

// An ordinary submenu is owned, a link is held weakly. A last page that leads back to the first
// has to be a link, or the pages would own each other in a ring and never be freed.
SoftkeyManager::MENU_ITEM::MENU_ITEM(QSharedPointer<SoftkeyItemBase> entryItem,
                                     QSharedPointer<SOFTKEY_MENU> const& menu, bool isLink)
    : item(std::move(entryItem))
    , subMenu(isLink ? QSharedPointer<SOFTKEY_MENU>() : menu)
    , link(isLink ? menu.toWeakRef() : SOFTKEY_MENU_PTR())
{
}

SoftkeyManager::SOFTKEY_MENU_PTR SoftkeyManager::MENU_ITEM::menuNodePointer() const
{
    // A link whose menu has been destroyed also reads as null and falls through to subMenu, which
    // the constructor leaves empty for links.
    if (!link.isNull())
        return link;
    return subMenu.toWeakRef();
}

// The item is held strongly because m_openItem is only a weak reference: the item must still exist
// when onMenuBack shows it again.
SoftkeyManager::HISTORY_ITEM::HISTORY_ITEM(SOFTKEY_MENU_PTR menuNode, FOCUSABLE_MENU_PROVIDER menuProvider,
                                           ITEM_PTR const& item, KeyIndexes popup, KeyIndexes selected, int row)
    : menu(std::move(menuNode))
    , provider(menuProvider)
    , openItem(item.toStrongRef())
    , popupIndexes(popup)
    , selection(selected)
    , focusRow(row)
{
}

SoftkeyManager::SoftkeyManager(QObject* parent)
    : QObject(parent)
    , m_pBlankItem(QSharedPointer<SoftkeyBlankItem>::create())
{
    KeyIndexes::registerMetaType();
}

SoftkeyManager::~SoftkeyManager() = default;

QWidget* SoftkeyManager::parentView() const
{
    return qobject_cast<QWidget*>(parent());
}

bool SoftkeyManager::isValidItem(SOFTKEY_MENU const* menu, int index)
{
    return menu != nullptr && index >= 0 && index < menu->size();
}

SoftkeyManager::SOFTKEY_MENU_PTR SoftkeyManager::focusableMenu(int row) const
{
    if (m_provider == nullptr)
        return {};
    // Row -1 stands for no row and is asked for as row 0. Only a weak reference leaves this
    // method, so a provider must itself hold on to the menu it returns; one built on the spot
    // would be gone before openMenu sees it.
    return m_provider(row == -1 ? 0 : row).toWeakRef();
}

SoftkeyManager::SOFTKEY_MENU* SoftkeyManager::activeMenu() const
{
    // The strong reference ends with this statement, so the raw pointer is good only while
    // something else owns the menu.
    return m_activeMenu.toStrongRef().data();
}

SoftkeyManager::SOFTKEY_MENU const* SoftkeyManager::activeMenuPointer() const
{
    if (m_isRemote)
        return m_isLockedOut ? emptyMenu().data() : remoteMenu().data();
    return activeMenu();
}

ITEM_PTR SoftkeyManager::menuItem(SOFTKEY_MENU const* menu, int index) const
{
    try {
        if (isValidItem(menu, index))
            return menu->at(index).item.toWeakRef();
        // Positions past the end of a short menu, and all positions of a null menu, give the
        // shared blank item: with 3 entries and 5 buttons, keys 3 and 4 go blank.
        return m_pBlankItem.toWeakRef();
    } catch (std::exception const& exception) {
        KESTRUNE_POST_EXCEPTION(exception);
        return {};
    }
}

int SoftkeyManager::layoutCount() const
{
    return m_pLayout != nullptr ? m_pLayout->count() : 0;
}

CustomWidget::SoftkeyButton* SoftkeyManager::button(int index) const
{
    if (index < 0 || index >= layoutCount())
        return nullptr;
    QLayoutItem* item = m_pLayout->itemAt(index);
    return item != nullptr ? qobject_cast<CustomWidget::SoftkeyButton*>(item->widget()) : nullptr;
}

void SoftkeyManager::setSoftkeyDisabled(int index, bool isDisabled)
{
    if (CustomWidget::SoftkeyButton* key = button(index))
        key->setButtonDisabled(isDisabled);
}

void SoftkeyManager::highlightButton(int index, bool isHighlighted)
{
    if (CustomWidget::SoftkeyButton* key = button(index))
        key->onLabelHilightChanged(isHighlighted);
}

QString SoftkeyManager::getSoftkeyLabelText(int index) const
{
    CustomWidget::SoftkeyButton const* key = button(index);
    return key != nullptr ? key->line1() : QString();
}

void SoftkeyManager::showBreadcrumb(QVector<INTERNATIONAL_STRING> const& title)
{
    emit breadcrumbTextChanged(title);
}

void SoftkeyManager::setItemFromIndex(int index)
{
    if (SOFTKEY_MENU const* menu = activeMenu())
        m_openItem = menuItem(menu, index);
}

void SoftkeyManager::closeItem()
{
    // The local strong reference keeps the item alive until cancel has returned, even if cancel
    // releases its owner.
    if (QSharedPointer<SoftkeyItemBase> item = m_openItem.toStrongRef())
        item->cancel();
    m_openItem.clear();
}

// Detaches what the keys show, so that under remote control the remote menu
// lets go of the buttons too.
void SoftkeyManager::detachMenuLinks()
{
    SOFTKEY_MENU const* menu = activeMenuPointer();
    if (menu == nullptr)
        return;
    for (int i = 0; i < layoutCount(); ++i) {
        if (QSharedPointer<SoftkeyItemBase> item = menuItem(menu, i).toStrongRef())
            item->detachButton();
    }
}

void SoftkeyManager::openMenu(SOFTKEY_MENU_PTR const& menu, int highlightIndex)
{
    // A null or expired menu leaves m_activeMenu and the buttons as they are.
    if (menu.isNull())
        return;
    m_activeMenu = menu;
    showKeys(highlightIndex);
}

void SoftkeyManager::showKeys(int highlightIndex)
{
    SOFTKEY_MENU const* menu = activeMenuPointer();
    for (int i = 0; i < layoutCount(); ++i) {
        CustomWidget::SoftkeyButton* key = button(i);
        if (key == nullptr)
            continue;
        if (QSharedPointer<SoftkeyItemBase> item = menuItem(menu, i).toStrongRef())
            item->setupSoftButton(key, this);
        else
            key->clear();
    }
    // This comes after the loop because setupSoftButton turns the highlight of its button off.
    // Negative indexes, NO_HIGHLIGHT and anything above it light no key.
    if (highlightIndex >= 0 && highlightIndex < NO_HIGHLIGHT)
        highlightButton(highlightIndex, true);
}

void SoftkeyManager::setMenuNode(SOFTKEY_MENU_PTR const& parent, SOFTKEY_MENU_PTR const& node, int index)
{
    changeEntry(parent, index, [&](MENU_ITEM& entry) { entry.subMenu = node.toStrongRef(); });
}

void SoftkeyManager::setMenuItem(SOFTKEY_MENU_PTR const& menu, ITEM_PTR const& item, int index)
{
    changeEntry(menu, index, [&](MENU_ITEM& entry) { entry.item = item.toStrongRef(); });
}

void SoftkeyManager::closeMenu()
{
    closeItem();
    // Detaching finds the items through m_activeMenu, so the menu may be cleared only afterwards.
    detachMenuLinks();
    resetMenuHistory();
    m_activeMenu.clear();
    m_provider = nullptr;
    m_page = 0;
}

void SoftkeyManager::newMenu(SOFTKEY_MENU_PTR const& menu)
{
    closeMenu();
    openMenu(menu, NO_HIGHLIGHT);
}

void SoftkeyManager::addMenu(SOFTKEY_MENU_PTR const& menu)
{
    newMenu(menu);
}

void SoftkeyManager::replaceMenuForOpenItem(int row, FOCUSABLE_MENU_PROVIDER provider)
{
    // The open item is not cancelled and no history entry is added, so Back passes over the
    // replaced menu.
    detachMenuLinks();
    m_provider = provider;
    openMenu(focusableMenu(row), NO_HIGHLIGHT);
}

// Shown even without an active menu: entering remote control must always
// show the remote keys, and leaving it must not leave "Go to Local" behind.
void SoftkeyManager::remoteMenuActivated(bool isRemote, bool isLockedOut)
{
    // Has to run before the flags change: activeMenuPointer chooses the menu by them, and
    // afterwards the items of the wrong menu would be detached.
    detachMenuLinks();
    m_isRemote = isRemote;
    m_isLockedOut = isLockedOut;
    showKeys(m_selection.item());
}

void SoftkeyManager::showPopupMenu(KeyIndexes keyIndex, int selectIndex)
{
    const int position = keyIndex.item();
    m_provider = nullptr;
    closeItem();
    detachMenuLinks();
    // m_activeMenu is still the menu of the pressed key, so the same position finds the item to
    // open here and its submenu below. No history entry is added on this path.
    setItemFromIndex(position);
    m_popupIndexes = keyIndex;
    m_selection.setValue(selectIndex);
    SOFTKEY_MENU const* menu = activeMenu();
    openMenu(isValidItem(menu, position) ? menu->at(position).menuNodePointer() : SOFTKEY_MENU_PTR(), selectIndex);
}

void SoftkeyManager::pushHistory(int focusRow)
{
    // Records the state as it stands, so callers push before closeItem clears m_openItem and
    // before the provider or selection changes.
    m_history.append(HISTORY_ITEM(m_activeMenu, m_provider, m_openItem, m_popupIndexes, m_selection, focusRow));
}

void SoftkeyManager::openFocusableMenu(FOCUSABLE_MENU_PROVIDER provider, int row, int selectIndex)
{
    m_provider = provider;
    const SOFTKEY_MENU_PTR node = focusableMenu(row);
    m_selection.setValue(selectIndex);
    openMenu(node, selectIndex);
}

void SoftkeyManager::addFocusableMenu(FOCUSABLE_MENU_PROVIDER provider, ITEM_PTR const& item, int row)
{
    closeMenu();
    // Set only after closeMenu, which clears both the open item and the provider.
    m_openItem = item;
    m_provider = provider;
    openMenu(focusableMenu(row), NO_HIGHLIGHT);
}

void SoftkeyManager::addFocusableMenuForOpenItem(FOCUSABLE_MENU_PROVIDER provider, int row, int selectIndex)
{
    pushHistory(-1);
    // The open item stays open under the new menu. Its breadcrumb is stored so that onMenuBack can
    // put back the title shown now.
    m_history.last().breadcrumb = m_shownBreadcrumb;
    detachMenuLinks();
    openFocusableMenu(provider, row, selectIndex);
}

void SoftkeyManager::addFocusableMenuItem(FOCUSABLE_MENU_PROVIDER provider, ITEM_PTR const& item, int row,
                                          int historyRow, int selectIndex)
{
    pushHistory(historyRow);
    detachMenuLinks();
    closeItem();
    m_openItem = item;
    openFocusableMenu(provider, row, selectIndex);
}

void SoftkeyManager::showFocusablePopup(KeyIndexes keyIndex)
{
    // The entry index becomes the row whose menu onMenuBack asks for, if the level being left has
    // a provider.
    pushHistory(m_entryIndex);
    m_popupIndexes = keyIndex;
    closeItem();
    detachMenuLinks();
    setItemFromIndex(keyIndex.item());
    const QSharedPointer<SoftkeyItemBase> item = m_openItem.toStrongRef();
    // Without a provider focusableMenu returns nothing, and openMenu then keeps the active menu.
    m_provider = item ? item->focusableMenuProvider() : nullptr;
    openMenu(focusableMenu(keyIndex.value()), NO_HIGHLIGHT);
}

// Gives the list index at which a page starts, with a short last page pulled back so that it is
// still full. If a page held 4 choices and the list 11, page 1 would start at 4 and page 2 at 4 +
// min(11 - 4 - 4, 4) = 7, leaving 7 to 10 for it. Page 0 starts at 0.
int SoftkeyManager::pageOffset(int page, int listCount)
{
    int offset = 0;
    for (int k = 0; k < page; ++k)
        offset += qMin(listCount - CHOICES_PER_PAGE - CHOICES_PER_PAGE * k, CHOICES_PER_PAGE);
    return offset;
}

void SoftkeyManager::onMoreMenu(KeyIndexes const& keyIndex, int listCount)
{
    try {
        const int position = keyIndex.item();
        detachMenuLinks();
        SOFTKEY_MENU_PTR next;
        SOFTKEY_MENU const* menu = activeMenu();
        if (isValidItem(menu, position)) {
            MENU_ITEM const& entry = menu->at(position);
            next = entry.menuNodePointer();
            // An owned submenu counts as the next page; a link leads back to the start, so the
            // count returns to 0.
            m_page = entry.link.isNull() ? m_page + 1 : 0;
        } else {
            m_page = 0;
        }
        int value = m_selection.value();
        if (m_page > 0)
            value -= pageOffset(m_page, listCount);
        // The selection's value counts through the whole list, and less the page's offset it is a
        // key position. With offset 7, value 8 gives key 1, while value 2 gives -5, which is on
        // another page and is stored as -1 for no highlight.
        m_selection.setItem(value >= 0 && value < NO_HIGHLIGHT ? value : -1);
        openMenu(next, m_selection.item());
    } catch (std::exception const& exception) {
        KESTRUNE_POST_EXCEPTION(exception);
    }
}

void SoftkeyManager::onSelectionChanged(KeyIndexes const& keyIndex)
{
    if (!keyIndex.isDefined())
        return;
    // The old key is switched off first, so that choosing the same key again leaves it lit.
    if (m_selection.isDefined())
        highlightButton(m_selection.item(), false);
    highlightButton(keyIndex.item(), true);
    m_selection = keyIndex;
}

void SoftkeyManager::onRemoveSelection(KeyIndexes const& keyIndex)
{
    if (keyIndex.isDefined())
        highlightButton(keyIndex.item(), false);
}

void SoftkeyManager::onSelectMenu(QModelIndex const& index)
{
    try {
        if (m_provider == nullptr)
            return;
        KeyIndexes keys;
        const QVariant data = index.model() != nullptr ? index.model()->data(index, KEY_INDEX_ROLE) : QVariant();
        if (data.isValid()) {
            if (data.canConvert<KeyIndexes>())
                keys = data.value<KeyIndexes>();
            // A row that supplies a position opens at the page of its current value; a row without
            // one keeps the page now shown.
            m_page = keys.menuPage();
        }
        detachMenuLinks();
        SOFTKEY_MENU_PTR node = focusableMenu(index.row());
        // The provider returns the first page, so the wanted page is reached by following the More
        // key once per page, twice for page 2. A menu too short to have that key ends the walk
        // with an empty node, which openMenu ignores.
        for (int page = 0; page < m_page; ++page) {
            const QSharedPointer<SOFTKEY_MENU> menu = node.toStrongRef();
            node = isValidItem(menu.data(), MORE_KEY) ? menu->at(MORE_KEY).menuNodePointer() : SOFTKEY_MENU_PTR();
        }
        openMenu(node, NO_HIGHLIGHT);
        // Marked after openMenu, because setting up the buttons clears their highlights.
        if (keys.isDefined())
            onSelectionChanged(keys);
    } catch (std::exception const& exception) {
        KESTRUNE_POST_EXCEPTION(exception);
    } catch (...) {
        KESTRUNE_POST_UNKNOWN_EXCEPTION();
    }
}

void SoftkeyManager::onItemAction(int itemIndex)
{
    const QSharedPointer<SoftkeyItemBase> item = menuItem(activeMenuPointer(), itemIndex).toStrongRef();
    // Blank keys have no label and so fail isDefined. The strong reference taken above keeps the
    // item alive if its action replaces the menu.
    if (item && item->isDefined() && item->isSoftkeyEnabled())
        item->onAction(keyIndexes(m_page, -1, itemIndex));
}

void SoftkeyManager::onItemSelect()
{
    if (QSharedPointer<SoftkeyItemBase> item = m_openItem.toStrongRef())
        item->onSelect();
}

// Callers go back only from a menu that was opened with a history entry;
// with none there is nothing to return to, and nothing changes.
void SoftkeyManager::onMenuBack()
{
    try {
        if (m_history.isEmpty())
            return;
        closeItem();
        detachMenuLinks();
        const HISTORY_ITEM last = m_history.takeLast();
        m_provider = last.provider;
        m_popupIndexes = last.popupIndexes;
        m_selection = last.selection;
        // A level with a provider is asked again for its row, so its menu fits the present state;
        // otherwise the stored menu is used, if it still exists.
        const SOFTKEY_MENU_PTR node = m_provider != nullptr ? focusableMenu(last.focusRow) : last.menu;
        m_openItem = last.openItem.toWeakRef();
        if (last.openItem && last.openItem->isDefined())
            last.openItem->show();
        // Comes after the item's show, which may set a breadcrumb of its own that the stored one
        // must replace.
        if (!last.breadcrumb.isEmpty())
            showBreadcrumb(last.breadcrumb);
        // Opened last, so the restored level's keys and highlight overwrite whatever the item's
        // show put on the buttons.
        openMenu(node, m_selection.value());
    } catch (std::exception const& exception) {
        KESTRUNE_POST_EXCEPTION(exception);
    }
}

} // namespace Kestrune
