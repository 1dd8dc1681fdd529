/*
 * Tests the popup items of the soft keys without the whole instrument, using a row of keys, a
 * front panel events object and an adapter that records what it is told. A table of item kinds
 * lets the same test run over seven popup classes. A test puts an item on a key, presses the key
 * through the manager, emits SELECT or moves the focused row, and then checks the adapter, the
 * history and the connections. A log shared by the adapter and one of the menu providers shows
 * which of them heard of a row first.
 */
#include "SoftkeyRow.h"

#include "FrontPanelEvents.h"
#include "ModelAdapterBase.h"
#include "UiEditManager.h"
#include "softkeys/MenuManager.h"
#include "softkeys/SoftkeyShowCatalogEditableGridItem.h"
#include "softkeys/SoftkeyShowCatalogItem.h"
#include "softkeys/SoftkeyShowMultiColumnCatalogItem.h"
#include "softkeys/SoftkeyShowCatalogGridItem.h"
#include "softkeys/SoftkeyShowDualRadiolistItem.h"
#include "softkeys/SoftkeyShowRadiolistItem.h"
#include "softkeys/SoftkeyShowScrollRadiolistItem.h"

#include <QSignalSpy>
#include <QTableView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Kestrune;
using namespace Testing;

namespace {

// What reached the adapter and the keys, in order.
QStringList s_log;

// A settings list of three rows that records what the popups and keys tell it.
class RecordingAdapter : public ModelAdapterBase
{
public:
    // A flat table: a valid parent is one of its cells and has no children, so it reports neither
    // rows nor columns.
    int rowCount(QModelIndex const& parent = QModelIndex()) const override { return parent.isValid() ? 0 : 3; }
    int columnCount(QModelIndex const& parent = QModelIndex()) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(QModelIndex const& index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(QStringLiteral("Row %1").arg(index.row())) : QVariant();
    }
    Qt::ItemFlags flags(QModelIndex const& index) const override
    {
        return index.isValid() ? SELECTABLE_ITEM_FLAGS : NO_ITEM_FLAGS;
    }

    void onTranslate() override {}
    void onSelect() override { ++selects; }
    void onSelectMenu(QModelIndex index) override
    {
        // The row goes to this adapter's own list and a mark to the shared log, which loggingKeys
        // also writes to, so their order can be read afterwards.
        rows << index.row();
        s_log << QStringLiteral("adapter");
    }

    int selects = 0;
    QList<int> rows;
};

// A menu of five blank keys for any row.
QSharedPointer<SoftkeyManager::SOFTKEY_MENU> blankKeys(int)
{
    // One menu is kept for all calls and tests. It can be shared because its keys are blank and
    // the row makes no difference.
    static QSharedPointer<SoftkeyManager::SOFTKEY_MENU> menu(new SoftkeyManager::SOFTKEY_MENU(5));
    return menu;
}

// Blank keys, noting each row the keys are built for.
QSharedPointer<SoftkeyManager::SOFTKEY_MENU> loggingKeys(int row)
{
    // A negative row stands for no row, so a call with one leaves no mark in the log.
    if (row >= 0)
        s_log << QStringLiteral("keys");
    return blankKeys(row);
}

class PopupItems : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The events object is reached through this global pointer, so it is set before a test
        // builds an item.
        FrontPanelEvents::m_pInstance = &frontPanel;
        keys.row.show();
        menu = QSharedPointer<SoftkeyManager::SOFTKEY_MENU>::create(5);
    }

    void TearDown() override
    {
        // The menu closes while the events object and the adapter are still there for a shown
        // popup to disconnect from. The global pointer is cleared last, before the object it
        // points to is destroyed with the fixture.
        keys.manager.closeMenu();
        menu.reset();
        FrontPanelEvents::m_pInstance = nullptr;
    }

    // The item on key 1 of a menu of its own.
    void place(QSharedPointer<SoftkeyItemBase> const& item)
    {
        (*menu)[0] = SoftkeyManager::MENU_ITEM(item);
        // Each call replaces the menu's first entry and starts the menu afresh, so a loop can
        // place one item after another.
        keys.manager.newMenu(menu);
    }

    // Presses key 1 by calling the manager directly, so the effect can be checked at once without
    // waiting.
    void press() { keys.manager.onItemAction(0); }
    // Emits the panel's signal itself; whichever popup is connected at that moment hears it.
    void select() { emit frontPanel.selectRequested(); }

    SoftkeyRow keys;
    FrontPanelEvents frontPanel;
    RecordingAdapter adapter;
    QSharedPointer<SoftkeyManager::SOFTKEY_MENU> menu;
};

// What a test needs to treat the popup classes alike: a name for the trace, a way to build the
// item, a way to reach its popup, and whether opening it announces the entry index.
struct ItemKind
{
    char const* name;
    // Takes the adapter, the provider of the keys and the entry index, where -1 means no index to
    // announce.
    std::function<QSharedPointer<SoftkeyPopupItem>(ModelAdapterBase*, SoftkeyManager::FOCUSABLE_MENU_PROVIDER, int)>
        make;
    // The cast inside is unchecked, so this must be given an item built by make of the same kind.
    std::function<QWidget*(SoftkeyPopupItem*)> popup;
    bool announcesEntry;
};

// The order matters: tests pick the catalog as 0, the radio list as 1 and the dual radio list as
// 6, and cast the item or its popup to match. A kind inserted before these would break the casts.
const ItemKind KINDS[] = {
    {"catalog",
     [](ModelAdapterBase* adapter, SoftkeyManager::FOCUSABLE_MENU_PROVIDER provider, int entry) {
         return QSharedPointer<SoftkeyShowCatalogItem>::create(STR_SK_MEASURE_SETUP, adapter, 0, provider,
                                                              QVector<INTERNATIONAL_STRING>{STR_DCV}, entry);
     },
     [](SoftkeyPopupItem* item) -> QWidget* { return static_cast<SoftkeyShowCatalogItem*>(item)->popup(); }, true},
    {"radio list",
     [](ModelAdapterBase* adapter, SoftkeyManager::FOCUSABLE_MENU_PROVIDER provider, int entry) {
         return QSharedPointer<SoftkeyShowRadiolistItem>::create(
             STR_SK_MEASURE_SETUP, adapter, 0, provider, QVector<INTERNATIONAL_STRING>{STR_DCV}, QString(), entry);
     },
     [](SoftkeyPopupItem* item) -> QWidget* { return static_cast<SoftkeyShowRadiolistItem*>(item)->popup(); }, true},
    {"multi-column catalog",
     [](ModelAdapterBase* adapter, SoftkeyManager::FOCUSABLE_MENU_PROVIDER provider, int entry) {
         return QSharedPointer<SoftkeyShowMultiColumnCatalogItem>::create(
             STR_SK_MEASURE_SETUP, adapter, 0, provider, QVector<INTERNATIONAL_STRING>{STR_DCV}, entry);
     },
     [](SoftkeyPopupItem* item) -> QWidget* {
         return static_cast<SoftkeyShowMultiColumnCatalogItem*>(item)->popup();
     },
     true},
    {"editable grid",
     [](ModelAdapterBase* adapter, SoftkeyManager::FOCUSABLE_MENU_PROVIDER provider, int entry) {
         return QSharedPointer<SoftkeyShowCatalogEditableGridItem>::create(
             STR_SK_MEASURE_SETUP, adapter, 0, provider, QVector<INTERNATIONAL_STRING>{STR_DCV}, entry);
     },
     [](SoftkeyPopupItem* item) -> QWidget* {
         return static_cast<SoftkeyShowCatalogEditableGridItem*>(item)->popup();
     },
     false},
    {"paged radio list",
     [](ModelAdapterBase* adapter, SoftkeyManager::FOCUSABLE_MENU_PROVIDER provider, int entry) {
         return QSharedPointer<SoftkeyShowScrollRadiolistItem>::create(
             STR_SK_MEASURE_SETUP, adapter, 0, provider, QVector<INTERNATIONAL_STRING>{STR_DCV}, entry);
     },
     [](SoftkeyPopupItem* item) -> QWidget* { return static_cast<SoftkeyShowScrollRadiolistItem*>(item)->popup(); },
     true},
    {"grid",
     [](ModelAdapterBase* adapter, SoftkeyManager::FOCUSABLE_MENU_PROVIDER provider, int entry) {
         // The grid takes a selection mode at the end. SELECT_ROW makes it focus a row when shown;
         // the other mode has a test of its own.
         return QSharedPointer<SoftkeyShowCatalogGridItem>::create(STR_SK_MEASURE_SETUP, adapter, provider,
                                                                   QVector<INTERNATIONAL_STRING>{STR_DCV}, entry,
                                                                   CustomWidget::SELECT_ROW);
     },
     [](SoftkeyPopupItem* item) -> QWidget* { return static_cast<SoftkeyShowCatalogGridItem*>(item)->popup(); },
     false},
    {"dual radio list",
     [](ModelAdapterBase* adapter, SoftkeyManager::FOCUSABLE_MENU_PROVIDER provider, int entry) {
         return QSharedPointer<SoftkeyShowDualRadiolistItem>::create(
             STR_SK_MEASURE_SETUP, adapter, 0, provider, QVector<INTERNATIONAL_STRING>{STR_DCV}, QString(), entry);
     },
     [](SoftkeyPopupItem* item) -> QWidget* { return static_cast<SoftkeyShowDualRadiolistItem*>(item)->popup(); },
     false},
};

} // namespace

TEST_F(PopupItems, AVisiblePopupsKeyDoesNothing)
{
    for (ItemKind const& kind : KINDS) {
        SCOPED_TRACE(kind.name);
        // The entry index is a real one, so that a second announcement by the second press would
        // be counted.
        const auto item = kind.make(&adapter, &blankKeys, 2);
        place(item);
        // Attached before the first press, so the count covers both: one for a kind that
        // announces, none for the others.
        QSignalSpy selected(item.data(), &SoftkeyItemBase::selectedItemIndex);
        press();
        ASSERT_TRUE(kind.popup(item.data())->isVisible());
        const int history = keys.manager.historySize();
        // The popup is already visible, so this press must add no history level and announce
        // nothing.
        press();
        EXPECT_EQ(keys.manager.historySize(), history);
        EXPECT_EQ(selected.count(), kind.announcesEntry ? 1 : 0);
        EXPECT_EQ(kind.popup(item.data())->y() + kind.popup(item.data())->height(), 211)
            << "just above the soft keys";
        keys.manager.closeMenu();
        EXPECT_FALSE(kind.popup(item.data())->isVisible());
    }
}

// One popup at a time hears SELECT: its connections end with cancel.
TEST_F(PopupItems, SelectReachesTheAdapterOnlyWhileShown)
{
    for (ItemKind const& kind : KINDS) {
        SCOPED_TRACE(kind.name);
        // The adapter is shared by all kinds in the loop, so its count starts again for each one.
        adapter.selects = 0;
        const auto item = kind.make(&adapter, &blankKeys, -1);
        place(item);
        press();
        select();
        EXPECT_EQ(adapter.selects, 1);
        // Cancel must drop the connections made for showing, or SELECT would still reach the
        // adapter of a hidden popup.
        item->cancel();
        EXPECT_EQ(item->shownConnectionCount(), 0);
        select();
        EXPECT_EQ(adapter.selects, 1);
        // Showing again connects again. A connection left over from the first time would make the
        // count 3 and not 2.
        item->show();
        select();
        EXPECT_EQ(adapter.selects, 2) << "once after the next show";
        item->cancel();
    }
}

TEST_F(PopupItems, ANullProviderLeavesTheKeysAndTheEditModeAlone)
{
    struct Case
    {
        SoftkeyManager::FOCUSABLE_MENU_PROVIDER provider;
        // The highlight adds one connection and the edit-mode pair two: 2 + 1 + 2 = 5 with a
        // provider.
        int connections;
        int highlight;
    };
    // Row changes to the adapter and the keys; with a provider also the
    // choice highlight and the edit-mode pair.
    const Case cases[] = {{nullptr, 2, -1}, {&blankKeys, 5, 1}};
    // Before any choice the keys highlight nothing.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.provider != nullptr);
        // The catalog is used because its popup is cast to that class further down.
        const auto item = KINDS[0].make(&adapter, c.provider, -1);
        place(item);
        press();
        EXPECT_EQ(item->shownConnectionCount(), c.connections);
        KeyIndexes choice;
        // The adapter reports choice 1. With a provider the keys highlight it; without one the
        // value stays at -1.
        choice.initialize(1, 3);
        emit adapter.selectionChanged(choice);
        EXPECT_EQ(keys.manager.selection().value(), c.highlight);
        // Opening the popup may already have reported a row, so the list is emptied before the
        // move that is tested.
        adapter.rows.clear();
        static_cast<SoftkeyShowCatalogItem*>(item.data())->popup()->setFocusToTable(2);
        // Stops the test here if nothing was reported, as last() must not be called on an empty
        // list.
        ASSERT_FALSE(adapter.rows.isEmpty()) << "row changes reach the adapter either way";
        EXPECT_EQ(adapter.rows.last(), 2);
        keys.manager.closeMenu();
    }
}

TEST_F(PopupItems, OnlyARealEntryIndexIsAnnounced)
{
    struct Case
    {
        int entry;
        QList<int> announced;
    };
    // The adapter's rows end at 2, yet 3 is announced as it stands: the entry index is not checked
    // against the rows.
    const Case cases[] = {{-1, {}}, {3, {3}}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.entry);
        const auto item = KINDS[0].make(&adapter, &blankKeys, c.entry);
        place(item);
        QList<int> announced;
        QObject::connect(item.data(), &SoftkeyItemBase::selectedItemIndex, [&](int index) { announced << index; });
        press();
        EXPECT_EQ(announced, c.announced);
        keys.manager.closeMenu();
    }
}

// The catalog's adapter hears of a new row before the keys are rebuilt for
// it; the radio list's the other way round.
TEST_F(PopupItems, RowChangesReachTheAdapterAndTheKeysInTheirOrder)
{
    // Indexed by kind, so the first pair is for the catalog and the second for the radio list.
    const QStringList expected[] = {{"adapter", "keys"}, {"keys", "adapter"}};
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(KINDS[kind].name);
        const auto item = KINDS[kind].make(&adapter, &loggingKeys, -1);
        place(item);
        press();
        QWidget* popup = KINDS[kind].popup(item.data());
        // Opening the popup builds the keys and may report a row. The log is emptied so that it
        // starts with the move to row 2.
        s_log.clear();
        adapter.rows.clear();
        if (kind == 0)
            static_cast<CustomWidget::PopupCatalog*>(popup)->setFocusToTable(2);
        else
            static_cast<CustomWidget::PopupRadioList*>(popup)->setFocusToList(2);
        // Further marks may follow the first two, so the size is a lower bound and only the start
        // of the log is compared.
        ASSERT_GE(s_log.size(), 2);
        EXPECT_EQ(s_log.mid(0, 2), expected[kind]);
        keys.manager.closeMenu();
    }
}

TEST_F(PopupItems, AGridKeepsOrTakesItsSelectionByMode)
{
    struct Case
    {
        CustomWidget::GRID_ROW_SELECTION_MODE mode;
        // The last row the adapter is told when the popup opens, or -1 if it is told none.
        int focusedRow;
    };
    // The popup's present selection is row 2; a grid that only scrolls
    // leaves it, one that selects rows focuses it.
    const Case cases[] = {{CustomWidget::SELECT_NONE, -1}, {CustomWidget::SELECT_ROW, 2}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.mode);
        const auto item = QSharedPointer<SoftkeyShowCatalogGridItem>::create(
            STR_SK_MEASURE_SETUP, &adapter, &blankKeys, QVector<INTERNATIONAL_STRING>{STR_DCV}, -1, c.mode);
        place(item);
        // The selection is set before the popup is shown, and the focus and the recorded rows are
        // cleared, so what follows comes from the key press alone.
        item->popup()->setSelection(2);
        item->popup()->tableView()->clearFocus();
        adapter.rows.clear();
        press();
        ASSERT_TRUE(item->popup()->isVisible());
        // Holds in both modes; they differ in whether the adapter hears of the row, which the next
        // check reads.
        EXPECT_EQ(item->popup()->tableView()->currentIndex().row(), 2) << "the selection is kept";
        EXPECT_EQ(adapter.rows.isEmpty() ? -1 : adapter.rows.last(), c.focusedRow);
        keys.manager.closeMenu();
    }
}

TEST_F(PopupItems, TheDualRadioListTellsTheAdapterTheRowOfTheWholeList)
{
    const auto item = KINDS[6].make(&adapter, nullptr, -1);
    place(item);
    press();
    auto* dual = static_cast<SoftkeyShowDualRadiolistItem*>(item.data())->popup();
    adapter.rows.clear();
    // The row is counted over the whole list and must reach the adapter as 2. SELECT adds to the
    // count of selects but reports no further row.
    dual->setFocusToList(2);
    select();
    EXPECT_EQ(adapter.rows, QList<int>{2});
    EXPECT_EQ(adapter.selects, 1);
}

// After Back from one popup and the key of another, SELECT reaches only the
// popup shown.
TEST_F(PopupItems, OnePopupAtATimeHearsSelect)
{
    // A second adapter, so that the counts tell which of the two popups heard SELECT.
    RecordingAdapter other;
    const auto first = KINDS[0].make(&adapter, &blankKeys, -1);
    const auto second = KINDS[1].make(&other, &blankKeys, -1);
    (*menu)[0] = SoftkeyManager::MENU_ITEM(first);
    (*menu)[1] = SoftkeyManager::MENU_ITEM(second);
    keys.manager.newMenu(menu);
    keys.manager.onItemAction(0);
    // Back hides the first popup and returns to the menu with both keys, from where the second key
    // opens the other popup.
    keys.manager.onMenuBack();
    keys.manager.onItemAction(1);
    ASSERT_TRUE(KINDS[1].popup(second.data())->isVisible());
    EXPECT_FALSE(KINDS[0].popup(first.data())->isVisible());
    select();
    EXPECT_EQ(adapter.selects, 0);
    EXPECT_EQ(other.selects, 1);
    // Leaving by Back must drop the first item's connections, just as cancel does.
    EXPECT_EQ(first->shownConnectionCount(), 0);
}
