/*
 * Drives single soft key items, and small menus of them, against a recording receiver. An item is
 * attached to a button with setupSoftButton, pressed through onAction or the manager's
 * onItemAction, and taken off with detachButton; the receiver notes what arrives. Targets are
 * method strings in Qt's form, where a leading '1' marks a slot and a leading '2' a signal. The
 * last test uses a real main screen, because going back after a choice needs the manager's menu
 * history.
 */
#include "SoftkeyRow.h"

#include "MainScreen.h"
#include "ThreadHandOver.h"
#include "language/Language.h"
#include "softkeys/MenuBuilder.h"
#include "softkeys/SoftkeyPicklistItem.h"
#include "softkeys/SoftkeySelectHilightedItem.h"
#include "softkeys/SoftkeySelectItem.h"
#include "softkeys/SoftkeyToggleItem.h"
#include "softkeys/SubMenuBuilder.h"
#include "support/QtPrinters.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

using namespace Kestrune;
using namespace Testing;

namespace {

using MENU_PTR = QSharedPointer<SoftkeyManager::SOFTKEY_MENU>;

constexpr int DEADLINE_MS = 5000;
const INTERNATIONAL_STRING LABEL = STR_SK_MORE;
// The two captions must differ, or the toggle test could not tell which one the key shows.
const INTERNATIONAL_STRING CAPTION_ON = STR_SK_YES;
const INTERNATIONAL_STRING CAPTION_OFF = STR_SK_NO;

class SoftkeyItemsTest : public ::testing::Test
{
protected:
    // The framework builds the fixture anew for each test, so the receiver's records start empty.
    // The keys are declared after the receiver and are therefore destroyed before it.
    RecordingReceiver receiver;
    SoftkeyRow keys;
};

TEST_F(SoftkeyItemsTest, ChoiceKeysSendTheirPositionOrTheirListIndex)
{
    struct ITEM_CASE {
        char const* name;
        QSharedPointer<SoftkeyItemBase> item;
        int expectedValue;
    };
    // The press below carries page 1, value -1 and item 2. A select key replaces the -1 with its
    // position, 2; with a base of 8 the value becomes 8 + 2 = 10. The item and the page arrive
    // unchanged.
    const QVector<ITEM_CASE> cases = {
        {"select", QSharedPointer<SoftkeySelectItem>::create(LABEL, &receiver, "1onChoice(const Kestrune::KeyIndexes&)"),
         2},
        {"select, type spelt short",
         QSharedPointer<SoftkeySelectItem>::create(LABEL, &receiver, "1onChoice(const KeyIndexes&)"), 2},
        {"highlighted, base 8",
         QSharedPointer<SoftkeySelectHilightedItem>::create(LABEL, 8, &receiver,
                                                            "1onChoice(const Kestrune::KeyIndexes&)", true),
         10},
        {"relayed as a signal",
         QSharedPointer<SoftkeySelectItem>::create(LABEL, &receiver, "2relayed(const Kestrune::KeyIndexes&)"), 2},
    };
    QVector<KeyIndexes> relayed;
    QObject::connect(&receiver, &RecordingReceiver::relayed, [&](KeyIndexes const& k) { relayed.append(k); });
    for (ITEM_CASE const& row : cases) {
        SCOPED_TRACE(row.name);
        receiver.choices.clear();
        relayed.clear();
        row.item->setupSoftButton(keys.key(2), &keys.manager);
        row.item->onAction(keyAt(1, -1, 2));
        // A slot target fills choices and a signal target fills relayed, so the list that is not
        // empty belongs to this case. The size check then proves that the press arrived once.
        QVector<KeyIndexes> const& got = receiver.choices.isEmpty() ? relayed : receiver.choices;
        ASSERT_EQ(got.size(), 1);
        EXPECT_EQ(got.first().value(), row.expectedValue);
        EXPECT_EQ(got.first().item(), 2);
        EXPECT_EQ(got.first().menuPage(), 1);
        // The next case attaches its own item to the same button.
        row.item->detachButton();
    }
}

TEST_F(SoftkeyItemsTest, TheReceiversSelectionMovesTheHighlightWhileShown)
{
    auto item = QSharedPointer<SoftkeySelectHilightedItem>::create(LABEL, &receiver,
                                                                   "1onChoice(const Kestrune::KeyIndexes&)", true);
    item->setupSoftButton(keys.key(1), &keys.manager);
    emit receiver.selectionChanged(keyAt(0, 1, 1));
    EXPECT_EQ(keys.highlights(), "01000");

    // Detaching blanks the label and drops the connections but leaves the highlight as it was. The
    // unchanged marks after the second signal therefore show that it was not followed.
    item->detachButton();
    EXPECT_EQ(item->connectionCount(), 0);
    emit receiver.selectionChanged(keyAt(0, 3, 3));
    EXPECT_EQ(keys.highlights(), "01000") << "a detached key no longer follows its receiver";
    EXPECT_EQ(keys.key(1)->line1(), QString()) << "its label is blanked";
}

TEST_F(SoftkeyItemsTest, ASelectKeyShowsItsBreadcrumbWhenPressed)
{
    auto item = QSharedPointer<SoftkeySelectItem>::create(LABEL, &receiver, "1onPressed()");
    item->setBreadcrumb({STR_ZERO, STR_MATH});
    item->setupSoftButton(keys.key(0), &keys.manager);
    QVector<QVector<INTERNATIONAL_STRING>> breadcrumbs;
    QObject::connect(&keys.manager, &SoftkeyManager::breadcrumbTextChanged,
                     [&](QVector<INTERNATIONAL_STRING> const& path) { breadcrumbs.append(path); });
    // Created after the item was set up, so the one signal counted comes from the press.
    QSignalSpy shown(item.data(), &SoftkeyItemBase::buttonAttached);
    item->onAction(keyAt(0, -1, 0));
    EXPECT_EQ(receiver.presses, 1) << "a slot may take fewer arguments than the key sends";
    ASSERT_EQ(breadcrumbs.size(), 1);
    EXPECT_EQ(breadcrumbs.first(), (QVector<INTERNATIONAL_STRING>{STR_ZERO, STR_MATH}));
    EXPECT_EQ(shown.size(), 1);
}

TEST_F(SoftkeyItemsTest, AToggleShowsTheLastCaptionItGotWhileShown)
{
    auto toggle = QSharedPointer<SoftkeyToggleItem>::create(LABEL, &receiver, "1onChoice(const Kestrune::KeyIndexes&)",
                                                            "2captionChanged(const INTERNATIONAL_STRING)", CAPTION_OFF);
    CustomWidget::SoftkeyButton* key = keys.key(3);
    const QString on = language::translateToString(CAPTION_ON);
    const QString off = language::translateToString(CAPTION_OFF);

    toggle->setupSoftButton(key, &keys.manager);
    EXPECT_EQ(key->line2(), off);
    emit receiver.captionChanged(CAPTION_ON);
    EXPECT_EQ(key->line2(), on);

    toggle->detachButton();
    EXPECT_EQ(key->line2(), QString());
    emit receiver.captionChanged(CAPTION_OFF);
    EXPECT_EQ(key->line2(), QString()) << "a caption sent while detached reaches no button";

    toggle->setupSoftButton(key, &keys.manager);
    EXPECT_EQ(key->line2(), on) << "and is lost: the toggle shows the last caption it got while shown";

    // The press reaches the receiver unchanged, attached or not.
    toggle->onAction(keyAt(0, 1, 3));
    toggle->detachButton();
    toggle->onAction(keyAt(0, 0, 3));
    ASSERT_EQ(receiver.choices.size(), 2);
    // A toggle passes on the press's own value, 1 and then 0, where a select key would send its
    // position, 3.
    EXPECT_EQ(receiver.choices.at(0).value(), 1);
    EXPECT_EQ(receiver.choices.at(1).value(), 0);
}

TEST_F(SoftkeyItemsTest, EditModeDisablesOnlyTheKeyBeingEdited)
{
    MenuBuilder builder;
    for (int i = 0; i < 5; ++i)
        builder.addMenu(QSharedPointer<SoftkeySelectItem>::create(LABEL, &receiver, "1onPressed()"));
    const MENU_PTR menu = builder.menu();
    keys.manager.newMenu(menu);
    // The item at position 0 is used to edit key 3: an item can switch off keys other than its own
    // through the manager.
    SoftkeyItemBase* item = menu->at(0).item.data();

    // Without a key number no key is being edited, so all five stay enabled.
    item->onEditModeChanged(true);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(keys.key(i)->isEnabled());
    item->onEditModeChanged(true, 3);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(keys.key(i)->isEnabled(), i != 3) << i;
    // The manager drops the press on the key being edited. Once editing ends, the same call
    // reaches the receiver.
    keys.manager.onItemAction(3);
    EXPECT_EQ(receiver.presses, 0);
    item->onEditModeChanged(false, 3);
    keys.manager.onItemAction(3);
    EXPECT_EQ(receiver.presses, 1);
}

// Collects the warnings about keys whose target does not resolve.
QStringList s_unresolved;

// Qt takes a plain function as message handler, so the messages go into a list outside the
// fixture. Other messages are discarded while it is installed.
void recordUnresolved(QtMsgType, QMessageLogContext const&, QString const& message)
{
    if (message.contains(QStringLiteral("does not resolve")))
        s_unresolved << message;
}

TEST_F(SoftkeyItemsTest, AMethodStringThatDoesNotResolveIsReportedOnce)
{
    auto item = QSharedPointer<SoftkeySelectItem>::create(LABEL, &receiver, "1onNoSuchSlot()");
    s_unresolved.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordUnresolved);
    item->setupSoftButton(keys.key(0), &keys.manager);
    item->setupSoftButton(keys.key(1), &keys.manager);
    // The earlier handler goes back before the first ASSERT, which could leave the test early and
    // keep this one installed.
    qInstallMessageHandler(previous);
    ASSERT_EQ(s_unresolved.size(), 1);
    EXPECT_TRUE(s_unresolved.first().contains(language::translateToString(LABEL)));
    EXPECT_TRUE(s_unresolved.first().contains(QStringLiteral("1onNoSuchSlot()")));
}

TEST_F(SoftkeyItemsTest, APressReachesAReceiverOnAnotherThreadQueued)
{
    QThread thread;
    // An object can only be moved away from the thread it lives in, so this is called here, while
    // the receiver still belongs to the test's thread.
    receiver.moveToThread(&thread);
    thread.start();
    auto item = QSharedPointer<SoftkeySelectItem>::create(LABEL, &receiver, "1onPressed()");
    item->setupSoftButton(keys.key(4), &keys.manager);
    item->onAction(keyAt(0, -1, 4));
    EXPECT_TRUE(QTest::qWaitFor([&] { return receiver.presses == 1; }, DEADLINE_MS));
    // The slot ran on the receiver's thread and not on the one that pressed the key, so the call
    // was queued.
    EXPECT_EQ(receiver.pressThread.load(), &thread);
    item->detachButton();
    // The move back has to run on the worker thread, which now owns the receiver, and needs that
    // thread's event loop, so it comes before quit. Afterwards the fixture can destroy the
    // receiver on the test's thread.
    Kestrune::invokeBlocking(&receiver,
                             [&] { receiver.moveToThread(QCoreApplication::instance()->thread()); });
    thread.quit();
    // A QThread must not be destroyed while it is still running, so the test waits for its end.
    thread.wait();
}

// A pick list on the main screen's keys, entered from a level that already
// has a history entry: a choice goes back to that level.
MENU_PTR s_pPicklistPage;
// The manager asks for menus through plain functions that take a row, so the test hands its menus
// to them in these globals.
MENU_PTR s_pSettingsMenu;

MENU_PTR picklistRows(int)
{
    return s_pPicklistPage;
}

MENU_PTR settingsRows(int)
{
    return s_pSettingsMenu;
}

TEST_F(SoftkeyItemsTest, APicklistChoiceSendsItsListIndexAndGoesBackOneLevel)
{
    loadUiResources();
    MainScreen screen;
    SoftkeyManager* manager = screen.softkeyManager();
    manager->setLayout(screen.softkeyLayout());

    PicklistMenuBuilder picklist;
    picklist.setMessageSink(&receiver);
    picklist.addMessageSlot("1onIndex(int)");
    const MENU_PTR list = picklist.fromList({STR_SK_YES, STR_SK_NO, STR_ZERO, STR_MATH, STR_INPUTS, STR_ANALYZE,
                                             STR_EDIT, STR_MEMORY_SETUP, STR_TRIGGER_MODE});
    // The first page holds choices 0 to 3, and its fifth key leads to the second page, which
    // starts at choice 4.
    s_pPicklistPage = list->at(4).subMenu;
    MenuBuilder settings;
    settings.addMenu(QSharedPointer<SoftkeySelectItem>::create(STR_INSTRUMENT_SETUP, &receiver, "1onPressed()"));
    s_pSettingsMenu = settings.menu();

    MenuBuilder root;
    root.addMenu(QSharedPointer<SoftkeySelectItem>::create(STR_ANALYZE, &receiver, "1onPressed()"));
    const MENU_PTR rootMenu = root.menu();
    manager->newMenu(rootMenu);
    // This level and the pick list each add one history entry, which makes the 2 checked below.
    manager->addFocusableMenuItem(&settingsRows, {}, 0, -1, -1);
    manager->addFocusableMenuForOpenItem(&picklistRows, 0, -1);
    ASSERT_EQ(manager->historySize(), 2);

    // Key 1 on the second page is choice 4 + 1 = 5, counted over the whole list and not within the
    // page.
    manager->onItemAction(1);
    EXPECT_EQ(receiver.indexes, QVector<int>{5});
    EXPECT_EQ(manager->historySize(), 1);
    EXPECT_EQ(manager->getSoftkeyLabelText(0), language::translateToString(STR_INSTRUMENT_SETUP).split('|').first());
    // The globals would otherwise keep items that point at this test's receiver after it is gone.
    s_pPicklistPage.reset();
    s_pSettingsMenu.reset();
}

} // namespace
