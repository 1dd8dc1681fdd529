/*
 * Checks how the menu builders turn a list of labels into linked softkey pages, and how a fixed
 * menu is put together from single items. describe() writes one page as text, and pagesOf()
 * follows the More keys from the root to collect the texts that the table of cases is compared
 * with; both check offsets and links on the way. Pages hang from the root by owning pointers and
 * lead back by weak ones, so a test must hold the root while it reads them. Pressed choices are
 * checked through the index that a recording receiver gets.
 */
#include "SoftkeyRow.h"

#include "softkeys/MenuBuilder.h"
#include "softkeys/SoftkeyBlankItem.h"
#include "softkeys/SoftkeySelectItem.h"
#include "softkeys/SoftkeyShowMenuItem.h"
#include "softkeys/SubMenuBuilder.h"

#include <gtest/gtest.h>

using namespace Kestrune;
using namespace Testing;

namespace {

using MENU = SoftkeyManager::SOFTKEY_MENU;

// Label ids stand for list indexes: choice i carries FIRST_LABEL + i.
constexpr int FIRST_LABEL = 100;

QList<INTERNATIONAL_STRING> labelsOf(int count)
{
    QList<INTERNATIONAL_STRING> labels;
    for (int i = 0; i < count; ++i)
        labels << INTERNATIONAL_STRING(FIRST_LABEL + i);
    return labels;
}

// One page as the table writes it: list indexes, "M" for More, "-" for a
// blank key. A choice must report the list index its label stands for.
QString describe(MENU const& page)
{
    QStringList keys;
    for (int position = 0; position < page.size(); ++position) {
        SoftkeyItemBase const* item = page.at(position).item.data();
        // More is recognised first, as it stands for no list entry and its label must not reach
        // the index check below.
        if (qobject_cast<SoftkeyShowMenuItem const*>(item) != nullptr) {
            keys << QStringLiteral("M");
        } else if (item == nullptr || !item->isDefined()) {
            keys << QStringLiteral("-");
        } else {
            const int index = item->label() - FIRST_LABEL;
            // On the last page of 9 choices the base offset is 5, so position 2 must carry label
            // 107: 5 + 2 = 107 - 100.
            EXPECT_EQ(item->baseOffset() + position, index) << "key " << position;
            keys << QString::number(index);
        }
    }
    return keys.join(QLatin1Char(' '));
}

// Every page, following the "More" keys that own their next page; checks
// that the last page's "More" links back to the first without owning it.
QStringList pagesOf(QSharedPointer<MENU> const& root)
{
    QStringList pages;
    MENU const* page = root.data();
    while (page != nullptr) {
        pages << describe(*page);
        // The size is tested before at(4) because picklist pages can be shorter than five keys.
        const bool hasMore = page->size() == 5 && qobject_cast<SoftkeyShowMenuItem*>(page->at(4).item.data());
        if (!hasMore)
            break;
        SoftkeyManager::MENU_ITEM const& more = page->at(4);
        // An owned page is the next one, and its key must not hold a link too. Without one the
        // link has to be the root, and the walk stops there instead of going round.
        if (more.subMenu) {
            EXPECT_TRUE(more.link.isNull());
            page = more.subMenu.data();
        } else {
            EXPECT_EQ(more.link.toStrongRef(), root) << "the last More leads back to the first page";
            page = nullptr;
        }
    }
    return pages;
}

// Picklists have a column of their own because they do not pad a short page: 3 choices give "0 1
// 2" and not "0 1 2 - -", and none gives an empty text.
struct BUILDER_CASE {
    int count;
    QStringList pages;
    QStringList picklistPages;
};

TEST(MenuBuilderTest, ListsArePagedFourChoicesAndMoreWithTheLastPageBackFilled)
{
    // Up to 5 choices fit without More. Beyond that a page takes 4, and the last one starts at
    // count - 4 so that it is full: 9 choices start it at 5, 13 at 9.
    const QVector<BUILDER_CASE> cases = {
        {0, {"- - - - -"}, {""}},
        {3, {"0 1 2 - -"}, {"0 1 2"}},
        {5, {"0 1 2 3 4"}, {"0 1 2 3 4"}},
        {6, {"0 1 2 3 M", "2 3 4 5 M"}, {"0 1 2 3 M", "2 3 4 5 M"}},
        {8, {"0 1 2 3 M", "4 5 6 7 M"}, {"0 1 2 3 M", "4 5 6 7 M"}},
        {9, {"0 1 2 3 M", "4 5 6 7 M", "5 6 7 8 M"}, {"0 1 2 3 M", "4 5 6 7 M", "5 6 7 8 M"}},
        {13,
         {"0 1 2 3 M", "4 5 6 7 M", "8 9 10 11 M", "9 10 11 12 M"},
         {"0 1 2 3 M", "4 5 6 7 M", "8 9 10 11 M", "9 10 11 12 M"}},
    };
    RecordingReceiver receiver;
    for (BUILDER_CASE const& row : cases) {
        SCOPED_TRACE(row.count);
        SelectableHilightedMenuBuilder highlighted;
        highlighted.setMessageSink(&receiver);
        // The leading "1" is what Qt's SLOT() macro puts before a signature; it is written out
        // here because the builder takes plain text.
        highlighted.addMessageSlot("1onChoice(const Kestrune::KeyIndexes&)");
        EXPECT_EQ(pagesOf(highlighted.fromList(labelsOf(row.count))), row.pages);

        SelectableMenuBuilder plain;
        EXPECT_EQ(pagesOf(plain.fromList(labelsOf(row.count))), row.pages);

        PicklistMenuBuilder picklist;
        picklist.setMessageSink(&receiver);
        picklist.addMessageSlot("1onIndex(int)");
        EXPECT_EQ(pagesOf(picklist.fromList(labelsOf(row.count))), row.picklistPages);
    }
}

TEST(MenuBuilderTest, BlankKeysOfAShortPageLinkBackToTheRoot)
{
    SelectableMenuBuilder builder;
    const QSharedPointer<MENU> root = builder.fromList(labelsOf(3));
    ASSERT_EQ(root->size(), 5);
    for (int position = 3; position < 5; ++position) {
        EXPECT_FALSE(root->at(position).subMenu);
        // The link is weak; an owning pointer from the root to itself would keep the page alive
        // for good.
        EXPECT_EQ(root->at(position).link.toStrongRef(), root);
    }
}

TEST(MenuBuilderTest, PagesLiveExactlyAsLongAsTheRoot)
{
    // These pointers are weak, so collecting the pages does not extend their lives.
    QVector<SoftkeyManager::SOFTKEY_MENU_PTR> pages;
    {
        SelectableHilightedMenuBuilder builder;
        QSharedPointer<MENU> root = builder.fromList(labelsOf(13));
        // The last page leads back to the root, so the count of four pages is what ends the loop.
        for (SoftkeyManager::SOFTKEY_MENU_PTR page = root; pages.size() < 4;) {
            pages << page;
            page = page.toStrongRef()->at(4).menuNodePointer();
        }
        for (auto const& page : pages)
            EXPECT_FALSE(page.isNull());
    }
    for (auto const& page : pages)
        EXPECT_TRUE(page.isNull()) << "no page keeps another alive once the root is gone";
}

TEST(MenuBuilderTest, ChoicesReportTheirIndexInTheWholeList)
{
    SoftkeyRow keys;
    RecordingReceiver receiver;
    SelectableHilightedMenuBuilder highlighted;
    highlighted.setMessageSink(&receiver);
    highlighted.addMessageSlot("1onChoice(const Kestrune::KeyIndexes&)");
    const QSharedPointer<MENU> root = highlighted.fromList(labelsOf(13));

    // Page 3 of 13, key 1.
    QSharedPointer<MENU> third = root->at(4).subMenu->at(4).subMenu;
    keys.manager.newMenu(third);
    // Page 3 starts at entry 8, so key 1 must report 9 as the value and 1 as the item.
    third->at(1).item->onAction(keyAt(2, -1, 1));
    ASSERT_EQ(receiver.choices.size(), 1);
    EXPECT_EQ(receiver.choices.first().value(), 9);
    EXPECT_EQ(receiver.choices.first().item(), 1);

    PicklistMenuBuilder picklist;
    picklist.setMessageSink(&receiver);
    picklist.addMessageSlot("1onIndex(int)");
    const QSharedPointer<MENU> list = picklist.fromList(labelsOf(9));
    // The third page of 9 is back-filled and starts at 5, so key 2 reports 7.
    list->at(4).subMenu->at(4).subMenu->at(2).item->onAction(keyAt(2, -1, 2));
    EXPECT_EQ(receiver.indexes, QVector<int>{7});
}

TEST(MenuBuilderTest, AFixedMenuHoldsFiveKeysAtMost)
{
    MenuBuilder empty;
    // Without any addMenu() call there is no menu at all, rather than an empty one.
    EXPECT_TRUE(empty.menu().isNull());

    MenuBuilder builder;
    const auto page = QSharedPointer<MENU>::create();
    const auto first = QSharedPointer<SoftkeySelectItem>::create(INTERNATIONAL_STRING(FIRST_LABEL), nullptr, "");
    builder.addMenu(first, page);
    builder.addMenu();
    // These make seven additions in all; the first five are kept and the last two dropped.
    for (int i = 0; i < 5; ++i)
        builder.addMenu(QSharedPointer<SoftkeyBlankItem>::create());
    const QSharedPointer<MENU> menu = builder.menu();
    ASSERT_EQ(menu->size(), 5);
    EXPECT_EQ(menu->at(0).item, first);
    EXPECT_EQ(menu->at(0).subMenu, page);
    EXPECT_TRUE(menu->at(0).link.isNull());
    EXPECT_TRUE(menu->at(1).item.isNull());

    builder.reset();
    builder.addMenu();
    EXPECT_EQ(builder.menu()->size(), 1);
    // A menu already handed out is not touched by reset() or by later additions.
    EXPECT_EQ(menu->size(), 5);
}

} // namespace
