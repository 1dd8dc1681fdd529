/*
 * Drives a soft-key manager through a row of five buttons and checks the labels, highlights,
 * history and choices that result. List labels are consecutive ids, so the text on a key tells
 * which value it stands for. The popup menus come from free functions, so the menus they cache,
 * the second popup and the list receiver are file-level variables. The fixture sets the list
 * receiver before each test and clears all of this state afterwards, and a test that uses the row
 * menus must create the second popup before the first of them is built.
 */
#include "SoftkeyRow.h"

#include "Errors.h"
#include "InstrumentException.h"
#include "softkeys/MenuBuilder.h"
#include "softkeys/SoftkeyItemBase.h"
#include "softkeys/SoftkeySelectItem.h"
#include "softkeys/SubMenuBuilder.h"
#include "language/Language.h"
#include "support/QtPrinters.h"
#include "support/RecordingScreen.h"

#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

#include <array>

using namespace Kestrune;
using namespace Testing;

namespace {

using MENU = SoftkeyManager::SOFTKEY_MENU;
using MENU_PTR = QSharedPointer<MENU>;

// Value v of a list has the label id 100 + v, so value 7 shows label 107.
constexpr int FIRST_LABEL = 100;
// The focus test stores a row's key indexes under this role, and it depends on the manager reading
// the same one.
constexpr int KEY_INDEX_ROLE = Qt::UserRole + 2;

// The first line a key shows for a label id.
QString shown(int id)
{
    // split() returns at least one part even for an empty text, so first() has an element to
    // return.
    return language::translateToString(INTERNATIONAL_STRING(id)).split(QLatin1Char('|')).first();
}

// A negative id stands for a blank key.
QStringList shown(QVector<int> const& ids)
{
    QStringList texts;
    for (int id : ids)
        texts << (id < 0 ? QString() : shown(id));
    return texts;
}

QList<INTERNATIONAL_STRING> labelsOf(int count)
{
    QList<INTERNATIONAL_STRING> labels;
    for (int i = 0; i < count; ++i)
        labels << INTERNATIONAL_STRING(FIRST_LABEL + i);
    return labels;
}

// An item with a popup: counts how often it is shown and cancelled, and
// offers a provider of focusable menus.
class PopupItem : public SoftkeyItemBase
{
public:
    PopupItem(INTERNATIONAL_STRING label, SoftkeyManager::FOCUSABLE_MENU_PROVIDER provider)
        : SoftkeyItemBase(label)
        , m_provider(provider)
    {
    }

    void cancel() override { ++cancels; }
    void show() override { ++shows; }
    SoftkeyManager::FOCUSABLE_MENU_PROVIDER focusableMenuProvider() const override { return m_provider; }

    int cancels = 0;
    int shows = 0;

private:
    SoftkeyManager::FOCUSABLE_MENU_PROVIDER m_provider;
};

// The menus of a popup's rows, built once like the menu caches do. Row r
// shows labels 200 + 10 r ..., and key 1 of every row opens the second
// popup.
std::array<MENU_PTR, 3> s_rowMenus;
// Kept apart from the first popup's rows, with labels from 300 instead of 200, so that a label
// tells which popup and which row is on the keys.
std::array<MENU_PTR, 3> s_popupMenus;
QSharedPointer<PopupItem> s_pSecondPopup;

// Builds a row's menu on the first request and returns the same pointer afterwards. The second
// popup is put into the menu at that moment, so it must be set before a row is first asked for.
// Row 2 with first label 200 gives 220, row 1 with 300 gives 310. Rows other than 0 to 2 make at()
// throw.
MENU_PTR rowMenu(int row, std::array<MENU_PTR, 3>& cache, int firstLabel)
{
    // A reference into the cache, so the assignment below fills the slot for later calls.
    MENU_PTR& menu = cache.at(std::size_t(row));
    if (!menu) {
        MenuBuilder builder;
        builder.addMenu(QSharedPointer<SoftkeySelectItem>::create(INTERNATIONAL_STRING(firstLabel + 10 * row),
                                                                  nullptr, ""));
        builder.addMenu(s_pSecondPopup);
        menu = builder.menu();
    }
    return menu;
}

MENU_PTR firstPopupRows(int row)
{
    return rowMenu(row, s_rowMenus, 200);
}

MENU_PTR secondPopupRows(int row)
{
    return rowMenu(row, s_popupMenus, 300);
}

// A ten-value list on every row.
MENU_PTR s_pListMenu;
// Points to the receiver of the running test's fixture and does not own it.
RecordingReceiver* s_pListReceiver = nullptr;

// Ignores the row: as every row has the same list, only the page and the highlight can differ
// between rows.
MENU_PTR listRows(int)
{
    if (!s_pListMenu) {
        SelectableHilightedMenuBuilder builder;
        builder.setMessageSink(s_pListReceiver);
        // The leading 1 is what Qt's SLOT() macro puts before a slot's signature.
        builder.addMessageSlot("1onChoice(const Kestrune::KeyIndexes&)");
        s_pListMenu = builder.fromList(labelsOf(10));
    }
    return s_pListMenu;
}

class SoftkeyManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { s_pListReceiver = &receiver; }

    // The cached menus were built with this test's popup and receiver. Without the reset, the next
    // test would get them back instead of menus built with its own.
    void TearDown() override
    {
        s_rowMenus = {};
        s_popupMenus = {};
        s_pSecondPopup.reset();
        s_pListMenu.reset();
        s_pListReceiver = nullptr;
    }

    MENU_PTR listOf(int count)
    {
        SelectableHilightedMenuBuilder builder;
        builder.setMessageSink(&receiver);
        builder.addMessageSlot("1onChoice(const Kestrune::KeyIndexes&)");
        return builder.fromList(labelsOf(count));
    }

    // A single key with its own receiver and slot, unlike a list, where the builder is given one
    // sink for the choices.
    QSharedPointer<SoftkeySelectItem> selectKey(int label)
    {
        return QSharedPointer<SoftkeySelectItem>::create(INTERNATIONAL_STRING(label), &receiver,
                                                         "1onChoice(const Kestrune::KeyIndexes&)");
    }

    // The values in the order of the presses, so a test sees missing and surplus presses alike.
    QVector<int> valuesReceived() const
    {
        QVector<int> values;
        for (KeyIndexes const& keys : receiver.choices)
            values << keys.value();
        return values;
    }

    // Declared before the keys, so it is destroyed after them and outlives the manager.
    RecordingReceiver receiver;
    SoftkeyRow keys;
    SoftkeyManager& manager = keys.manager;
};

// Ten values do not fit on five keys, so four are shown per page and key 4 turns the page. Three
// presses go from page 0 through 1 and 2 and back to 0.
TEST_F(SoftkeyManagerTest, MorePagesCarryTheHighlightOfTheSelectedValue)
{
    const MENU_PTR list = listOf(10);
    manager.newMenu(list);
    manager.onSelectionChanged(keyAt(1, 7, 3));

    struct STEP {
        int page;
        int firstValue;
        QString highlights;
    };
    // The selected value is 7. Page 1 starts at 4, which puts it on key 3. The last page starts at
    // 6 rather than 8 so that it is full, which puts it on key 1. Page 0 ends at 3 and highlights
    // nothing.
    const QVector<STEP> steps = {
        {1, 4, "00010"},
        {2, 6, "01000"},
        {0, 0, "00000"},
    };
    for (STEP const& step : steps) {
        manager.onItemAction(4);
        SCOPED_TRACE(step.page);
        EXPECT_EQ(manager.page(), step.page);
        EXPECT_EQ(keys.highlights(), step.highlights);
        const int first = FIRST_LABEL + step.firstValue;
        EXPECT_EQ(keys.labels().mid(0, 4), shown({first, first + 1, first + 2, first + 3}));
    }
    EXPECT_EQ(manager.historySize(), 0) << "paging does not touch the history";
}

TEST_F(SoftkeyManagerTest, KeysBeyondAShortMenuAndEmptyEntriesAreBlankAndInert)
{
    MenuBuilder builder;
    builder.addMenu(selectKey(FIRST_LABEL));
    // An entry without an item still takes up a key, so the next one lands on key 2.
    builder.addMenu();
    builder.addMenu(selectKey(FIRST_LABEL + 2));
    const MENU_PTR menu = builder.menu();
    manager.newMenu(menu);

    EXPECT_EQ(keys.labels(), shown({FIRST_LABEL, -1, FIRST_LABEL + 2, -1, -1}));
    for (int key = 0; key < 5; ++key)
        manager.onItemAction(key);
    // The value received is the key's position in the menu, 0 and 2, and the three blank keys add
    // nothing.
    EXPECT_EQ(valuesReceived(), (QVector<int>{0, 2}));
}

TEST_F(SoftkeyManagerTest, ADisabledKeyActsOnceEnabledAgain)
{
    MenuBuilder builder;
    builder.addMenu(selectKey(FIRST_LABEL));
    const MENU_PTR menu = builder.menu();
    manager.newMenu(menu);

    manager.setSoftkeyDisabled(0, true);
    manager.onItemAction(0);
    EXPECT_TRUE(receiver.choices.isEmpty());
    manager.setSoftkeyDisabled(0, false);
    manager.onItemAction(0);
    // Exactly one value: the press made while the key was disabled is dropped, not delivered
    // later.
    EXPECT_EQ(valuesReceived(), QVector<int>{0});
}

TEST_F(SoftkeyManagerTest, IndexesOutsideTheLayoutAreIgnored)
{
    manager.newMenu(listOf(3));
    // The nearest index on either side of the five keys, and one further out.
    for (int index : {-1, 5, 9}) {
        manager.setSoftkeyDisabled(index, true);
        manager.highlightButton(index, true);
        EXPECT_EQ(manager.getSoftkeyLabelText(index), QString());
    }
    EXPECT_EQ(keys.highlights(), "00000");
    EXPECT_EQ(manager.getSoftkeyLabelText(1), shown(FIRST_LABEL + 1));
    // A call with a wrong index must not have disabled one of the real keys instead.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(keys.key(i)->isEnabled());
}

TEST_F(SoftkeyManagerTest, BackAfterAFocusablePopupRestoresWhatWasOpenBefore)
{
    auto firstPopup = QSharedPointer<PopupItem>::create(INTERNATIONAL_STRING(400), &firstPopupRows);
    // Must be set before the first popup's menu is requested, because that menu takes the second
    // popup for its key 1.
    s_pSecondPopup = QSharedPointer<PopupItem>::create(INTERNATIONAL_STRING(500), &secondPopupRows);

    // The first popup is open with the menu of its row 2 and a selection.
    manager.addFocusableMenu(&firstPopupRows, firstPopup, 2);
    manager.setEntryIndex(2);
    manager.onSelectionChanged(keyAt(0, 0, 0));
    // Taken before the second popup opens, to compare with what going back restores.
    const KeyIndexes popupIndexesBefore = manager.popupIndexes();
    ASSERT_EQ(keys.labels().first(), shown(220));

    // Key 1 opens the second popup on its row 1.
    manager.showFocusablePopup(keyAt(0, 1, 1));
    // Opening the second popup cancels the first, but the history keeps an entry for it.
    EXPECT_EQ(firstPopup->cancels, 1);
    EXPECT_EQ(manager.historySize(), 1);
    EXPECT_EQ(manager.openItem().toStrongRef(), s_pSecondPopup);
    EXPECT_TRUE(manager.isMenuEqual(&secondPopupRows));
    // The value 1 in the key indexes picks the provider's row: 300 + 10 * 1.
    EXPECT_EQ(keys.labels().first(), shown(310));
    EXPECT_EQ(manager.popupIndexes().value(), 1);

    manager.onMenuBack();
    // Going back cancels the popup being left and shows the earlier one again.
    EXPECT_EQ(s_pSecondPopup->cancels, 1);
    EXPECT_EQ(manager.historySize(), 0);
    EXPECT_EQ(manager.openItem().toStrongRef(), firstPopup);
    EXPECT_EQ(firstPopup->shows, 1);
    EXPECT_TRUE(manager.isMenuEqual(&firstPopupRows));
    EXPECT_EQ(keys.labels().first(), shown(220)) << "rebuilt from the provider and the focus row";
    EXPECT_EQ(manager.popupIndexes().value(), popupIndexesBefore.value());
    EXPECT_EQ(manager.popupIndexes().item(), popupIndexesBefore.item());
    EXPECT_EQ(manager.selection().value(), 0);
    // The selection made before, value 0 on page 0, is highlighted on key 0 again.
    EXPECT_EQ(keys.highlights(), "10000");
}

TEST_F(SoftkeyManagerTest, BackWithAnEmptyHistoryChangesNothing)
{
    auto popup = QSharedPointer<PopupItem>::create(INTERNATIONAL_STRING(400), &firstPopupRows);
    s_pSecondPopup = QSharedPointer<PopupItem>::create(INTERNATIONAL_STRING(500), &secondPopupRows);
    manager.addFocusableMenu(&firstPopupRows, popup, 1);
    const QStringList before = keys.labels();

    manager.onMenuBack();
    EXPECT_EQ(popup->cancels, 0);
    EXPECT_EQ(manager.openItem().toStrongRef(), popup);
    EXPECT_EQ(keys.labels(), before);
    manager.onItemAction(1);
    EXPECT_EQ(s_pSecondPopup->shows, 0) << "the keys are still attached and act as before";
}

TEST_F(SoftkeyManagerTest, APickListShowsItsChoicesOnTheKeysWithoutHistory)
{
    // Stands for a popup left open from before, which the pick list has to cancel.
    auto earlier = QSharedPointer<PopupItem>::create(INTERNATIONAL_STRING(400), nullptr);
    auto picklistKey = QSharedPointer<PopupItem>::create(INTERNATIONAL_STRING(401), nullptr);
    MenuBuilder builder;
    builder.addMenu(selectKey(FIRST_LABEL));
    builder.addMenu();
    // The blank entry before it puts this key at index 2, the item given to showPopupMenu() below.
    builder.addMenu(picklistKey, listOf(5));
    const MENU_PTR menu = builder.menu();
    manager.newMenu(menu);
    manager.setOpenItem(earlier);

    manager.showPopupMenu(keyAt(0, 3, 2), 3);
    EXPECT_EQ(earlier->cancels, 1);
    EXPECT_EQ(manager.openItem().toStrongRef(), picklistKey);
    EXPECT_EQ(manager.popupIndexes().item(), 2);
    EXPECT_EQ(manager.selection().value(), 3);
    // Five choices fill the five keys, so no key is needed for turning pages and value 3 sits on
    // key 3.
    EXPECT_EQ(keys.labels(), shown({100, 101, 102, 103, 104}));
    EXPECT_EQ(keys.highlights(), "00010");
    EXPECT_EQ(manager.historySize(), 0);

    manager.onRemoveSelection(keyAt(0, 3, 3));
    EXPECT_EQ(keys.highlights(), "00000");
}

TEST_F(SoftkeyManagerTest, AFocusedRowOpensItsMenuOnThePageOfItsValue)
{
    QStandardItemModel model(3, 2);
    // Only row 1 gets key indexes at first: page 1, value 6. Page 1 starts at value 4, so the
    // highlight falls on key 2.
    model.setData(model.index(1, 0), QVariant::fromValue(keyAt(1, 6, 2)), KEY_INDEX_ROLE);
    auto popup = QSharedPointer<PopupItem>::create(INTERNATIONAL_STRING(400), &listRows);
    manager.addFocusableMenu(&listRows, popup, 0);

    manager.onSelectMenu(model.index(1, 0));
    EXPECT_EQ(manager.page(), 1);
    EXPECT_EQ(keys.labels().mid(0, 4), shown({104, 105, 106, 107}));
    EXPECT_EQ(keys.highlights(), "00100");

    // A row without key indexes keeps the page and selects nothing new.
    manager.onSelectMenu(model.index(2, 0));
    EXPECT_EQ(manager.page(), 1);
    EXPECT_EQ(keys.labels().mid(0, 4), shown({104, 105, 106, 107}));

    // A value that is no key indexes goes back to the first page.
    model.setData(model.index(0, 0), QStringLiteral("text"), KEY_INDEX_ROLE);
    manager.onSelectMenu(model.index(0, 0));
    EXPECT_EQ(manager.page(), 0);
    EXPECT_EQ(keys.labels().first(), shown(100));
}

TEST_F(SoftkeyManagerTest, RemoteMenusReplaceTheKeysUntilLocal)
{
    const MENU_PTR list = listOf(3);
    manager.newMenu(list);

    // With both flags set all five keys are blank. With only the first set, key 4 offers the way
    // back to local.
    manager.remoteMenuActivated(true, true);
    EXPECT_EQ(keys.labels(), (QStringList{"", "", "", "", ""}));
    for (int key = 0; key < 5; ++key)
        manager.onItemAction(key);

    manager.remoteMenuActivated(true, false);
    EXPECT_EQ(keys.labels(), (QStringList{"", "", "", "", "Go to"}));
    EXPECT_EQ(keys.key(4)->line2(), "Local");
    // Leaves out key 4, which is not blank here.
    for (int key = 0; key < 4; ++key)
        manager.onItemAction(key);
    // Covers the presses of both loops, since nothing clears the receiver in between.
    EXPECT_TRUE(receiver.choices.isEmpty());

    manager.remoteMenuActivated(false, false);
    EXPECT_EQ(keys.labels().mid(0, 3), shown({100, 101, 102}));
    manager.onItemAction(1);
    EXPECT_EQ(valuesReceived(), QVector<int>{1});
}

TEST_F(SoftkeyManagerTest, AnEntryOutsideAMenuIsReportedAndChangesNothing)
{
    RecordingScreen screen;
    InstrumentException::attach(&screen);
    // Errors still pending from earlier would otherwise reach this screen and be taken for the one
    // expected below.
    InstrumentException::flushPendingFatalErrors();
    InstrumentException::flushPendingNonFatalErrors();
    const MENU_PTR list = listOf(3);
    const auto item = selectKey(FIRST_LABEL + 50);

    manager.setMenuItem(list, item, 7);
    // The error reaches the screen through the event loop, so the test has to wait for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.fatalErrors.isEmpty(); }, 5000));
    EXPECT_TRUE(screen.fatalErrors.first().contains(QStringLiteral("Exception: soft-key menu entry 7 of 5")))
        << screen.fatalErrors.first().toStdString();
    // The same error again is not reported twice; the menu stays as it was.
    const MENU_PTR node = listOf(2);
    manager.setMenuNode(list, node, -1);
    // The menu has five entries although the list was built from three labels, hence "7 of 5" in
    // the message.
    EXPECT_EQ(list->size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(list->at(i).item, item);

    // With an index inside the menu the same call replaces the entry.
    manager.setMenuItem(list, item, 1);
    EXPECT_EQ(list->at(1).item, item);
    // The screen is a local object, so it is detached before it goes out of scope.
    InstrumentException::detach();
}

} // namespace
