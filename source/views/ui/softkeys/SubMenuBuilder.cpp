/*
 * Turns a flat list of labels into soft-key pages chained by More keys, the last page leading back
 * to the first. fillPages does the paging and calls addMenuItem for each label, where the derived
 * builders create their own kind of key. Those keys take the row offset of their page, so
 * m_pageOffset has to be right before a page is filled.
 */
#include "SubMenuBuilder.h"

#include "SoftkeyBlankItem.h"
#include "SoftkeyPicklistItem.h"
#include "SoftkeySelectHilightedItem.h"
#include "SoftkeyShowMenuItem.h"

namespace Kestrune {

namespace {

constexpr int MENU_SIZE = KeyIndexes::KEYS_PER_MENU;
// Must stay below MENU_SIZE, or a page of a longer list has no key left for More.
constexpr int CHOICES_PER_PAGE = KeyIndexes::CHOICES_PER_PAGE;

} // namespace

SubMenuBuilder::~SubMenuBuilder() = default;

QSharedPointer<SubMenuBuilder::SOFTKEY_MENU> SubMenuBuilder::fromList(QList<INTERNATIONAL_STRING> const& labels)
{
    auto root = QSharedPointer<SOFTKEY_MENU>::create();
    populateExistingMenuFromList(root, labels);
    return root;
}

void SubMenuBuilder::populateExistingMenuFromList(QSharedPointer<SOFTKEY_MENU> const& root,
                                                  QList<INTERNATIONAL_STRING> const& labels)
{
    SOFTKEY_MENU* last = fillPages(root, labels);
    // An empty list leaves root itself as the last page, which is then filled up with blanks.
    while (last->size() < MENU_SIZE)
        addBlankMenuItem(last, root, true);
}

SubMenuBuilder::SOFTKEY_MENU* SubMenuBuilder::fillPages(QSharedPointer<SOFTKEY_MENU> const& root,
                                                        QList<INTERNATIONAL_STRING> const& labels)
{
    const int count = labels.size();
    m_pCurrentPage = root.data();
    int remaining = count;
    int next = 0;
    bool hasMoreKey = false;
    while (remaining > 0) {
        int choices = CHOICES_PER_PAGE;
        bool needsMoreKey = true;
        // A list that fits on one page needs no More key and may use every key.
        if (!hasMoreKey && remaining <= MENU_SIZE) {
            choices = remaining;
            needsMoreKey = false;
        } else if (hasMoreKey && remaining < MENU_SIZE) {
            // The last page repeats choices of the page before it.
            const int back = CHOICES_PER_PAGE - remaining;
            // If a page had 6 keys and 5 choices, 12 labels would give rows 0 to 4, then 5 to 9,
            // with 2 remaining. Going back 3 makes the last page rows 7 to 11, and the offset
            // moves back by the same 3 to match.
            next -= back;
            m_pageOffset -= back;
            needsMoreKey = false;
        }
        for (int i = next; i < next + choices; ++i)
            addMenuItem(labels.at(i));
        if (needsMoreKey) {
            auto nextPage = QSharedPointer<SOFTKEY_MENU>::create();
            // m_pCurrentPage is a raw pointer, so the new page has to be handed to the More entry
            // before nextPage goes out of scope.
            addMoreMenuItem(m_pCurrentPage, nextPage, false, count);
            m_pCurrentPage = nextPage.data();
            hasMoreKey = true;
        }
        m_pageOffset += CHOICES_PER_PAGE;
        // On a page that repeats choices this drops below zero, which ends the loop just as zero
        // does.
        remaining -= choices;
        next += choices;
    }
    // Closes the ring. Marked as a link, unlike the forward entries, since shared pointers that
    // own each other in a circle are never freed.
    if (hasMoreKey)
        addMoreMenuItem(m_pCurrentPage, root, true, count);
    return m_pCurrentPage;
}

void SubMenuBuilder::appendToPage(QSharedPointer<SoftkeyItemBase> const& item)
{
    m_pCurrentPage->append(SoftkeyManager::MENU_ITEM(item));
}

void SubMenuBuilder::addBlankMenuItem(SOFTKEY_MENU* page, QSharedPointer<SOFTKEY_MENU> const& menu, bool isLink)
{
    page->append(SoftkeyManager::MENU_ITEM(QSharedPointer<SoftkeyBlankItem>::create(), menu, isLink));
}

void SubMenuBuilder::addMoreMenuItem(SOFTKEY_MENU* page, QSharedPointer<SOFTKEY_MENU> const& menu, bool isLink,
                                     int listCount)
{
    page->append(
        SoftkeyManager::MENU_ITEM(QSharedPointer<SoftkeyShowMenuItem>::create(STR_SK_MORE, listCount), menu, isLink));
}

void SelectableMenuBuilder::addMenuItem(INTERNATIONAL_STRING label)
{
    appendToPage(QSharedPointer<SoftkeySelectHilightedItem>::create(label, pageOffset(), messageSink(),
                                                                     messageSlot(), false));
}

void SelectableHilightedMenuBuilder::addMenuItem(INTERNATIONAL_STRING label)
{
    appendToPage(QSharedPointer<SoftkeySelectHilightedItem>::create(label, pageOffset(), messageSink(),
                                                                     messageSlot(), true));
}

void PicklistMenuBuilder::populateExistingMenuFromList(QSharedPointer<SOFTKEY_MENU> const& root,
                                                       QList<INTERNATIONAL_STRING> const& labels)
{
    // The last page is left as it is, without blanks on its unused keys.
    fillPages(root, labels);
}

void PicklistMenuBuilder::addMenuItem(INTERNATIONAL_STRING label)
{
    addMenuItem(new SoftkeyPicklistItem(label, pageOffset()));
}

void PicklistMenuBuilder::addMenuItem(SoftkeyItemBase* item)
{
    // Ownership passes to the shared pointer here, so the caller must not delete the item.
    QSharedPointer<SoftkeyItemBase> shared(item);
    // The leading 2 is the mark Qt's SIGNAL macro puts before a signature. Without a sink the key
    // is still added, but its choice is connected to nothing here.
    if (messageSink() != nullptr)
        item->connectByName(item, "2valueChanged(int)", messageSink(), messageSlot());
    appendToPage(shared);
}

} // namespace Kestrune
