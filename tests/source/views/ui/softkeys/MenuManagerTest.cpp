/*
 * Runs the menu manager with a bare MainScreen and judges it mostly by the captions on the
 * softkeys. Each test starts with a menu of two known keys open, so a menu that opens shows as
 * changed captions and a call without effect as unchanged ones. The manager belongs to the screen:
 * its cached menus and the static instance are there only as long as the screen is, which the
 * first test proves by destroying it.
 */
#include "MainScreen.h"
#include "softkeys/CoreMenuTables.h"
#include "softkeys/MenuBuilder.h"
#include "softkeys/MenuManager.h"
#include "softkeys/SoftkeyItemBase.h"
#include "softkeys/SoftkeySelectItem.h"
#include "support/ui/EmptyAdapter.h"
#include "support/ui/UiResources.h"
#include "widgets/SoftkeyButton.h"

#include "ModelAdapterBase.h"
#include "language/Language.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace Kestrune;

namespace {

using MENU_PTR = QSharedPointer<SoftkeyManager::SOFTKEY_MENU>;

// The screen on its own, with a menu of two keys open.
class MenuManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Testing::loadUiResources();
        screen = std::make_unique<MainScreen>();
        screen->initialize();
        MenuBuilder builder;
        builder.addMenu(QSharedPointer<SoftkeySelectItem>::create(STR_ZERO, nullptr, nullptr));
        builder.addMenu(QSharedPointer<SoftkeySelectItem>::create(STR_MATH, nullptr, nullptr));
        // The fixture holds the menu for the whole test, so that it can be opened again after
        // another has replaced it.
        testMenu = builder.menu();
        keys()->newMenu(testMenu);
    }

    MenuManager* menus() const { return screen->menuManager(); }
    SoftkeyManager* keys() const { return screen->softkeyManager(); }
    QStringList labels() const
    {
        // Only first lines are collected, one for each key from left to right, with an empty
        // string for a blank key.
        QStringList texts;
        for (int i = 0; i < MainScreen::SOFTKEY_COUNT; ++i)
            texts << screen->softkeyButton(i)->line1();
        return texts;
    }
    static QStringList blankLabels() { return {QString(), QString(), QString(), QString(), QString()}; }
    static QString shown(INTERNATIONAL_STRING id)
    {
        return language::translateToString(id).split(QLatin1Char('|')).first();
    }

    std::unique_ptr<MainScreen> screen;
    // Declared after the screen, so it is released before the screen is destroyed.
    MENU_PTR testMenu;
};

} // namespace

TEST_F(MenuManagerTest, MenusAreBuiltOnceAndGoWithTheScreen)
{
    EXPECT_EQ(MenuManager::instance(), menus());
    // Taking the address as a provider also checks that the function has the signature popup keys
    // need.
    const SoftkeyManager::FOCUSABLE_MENU_PROVIDER provider = &MenuManager::emptySoftkeyMenu;
    const MENU_PTR empty = provider(3);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty, MenuManager::emptySoftkeyMenu(0)) << "the row is ignored";
    EXPECT_EQ(empty, menus()->menu(EMPTY_MENU_TABLE));
    ASSERT_EQ(empty->size(), 5);
    for (auto const& entry : *empty)
        EXPECT_FALSE(entry.item);
    // A weak pointer, so that watching the menu does not keep it alive.
    QWeakPointer<SoftkeyManager::SOFTKEY_MENU> cached;
    {
        const MENU_PTR remote = menus()->menu(REMOTE_MENU_TABLE);
        ASSERT_EQ(remote->size(), 5);
        ASSERT_TRUE(remote->at(4).item);
        EXPECT_EQ(remote->at(4).item->label(), STR_SK_GO_TO_LOCAL);
        EXPECT_EQ(remote, menus()->menu(REMOTE_MENU_TABLE));
        // The strong pointer ends with this block; if the menu still exists after it, something in
        // the manager must own it.
        cached = remote;
    }
    EXPECT_TRUE(cached) << "the cache keeps it";
    screen.reset();
    EXPECT_FALSE(cached) << "and lets it go with the screen";
    EXPECT_EQ(MenuManager::instance(), nullptr);
    EXPECT_FALSE(MenuManager::emptySoftkeyMenu(0));
}

TEST_F(MenuManagerTest, FunctionsWithoutARootMenuLeaveTheKeysAsTheyAre)
{
    const QStringList before = labels();
    // Makes sure the known menu is on display, as otherwise blank keys before and after would pass
    // as unchanged.
    ASSERT_EQ(before.at(0), shown(STR_ZERO));
    // The plain numbers -1 and 15 go through the same two calls as the named functions and must be
    // turned down in the same way.
    for (int fn : {int(FunctionManager::FN_DCV), int(FunctionManager::FN_ACI_SHUNT), int(FunctionManager::FN_ADJUST),
                   int(FunctionManager::FN_SELF_TEST), -1, 15}) {
        SCOPED_TRACE(fn);
        EXPECT_FALSE(menus()->primaryFunctionMenu(fn));
        menus()->showFunction(FunctionManager::FUNCTION(fn));
        EXPECT_EQ(labels(), before);
    }
}

TEST_F(MenuManagerTest, AreasNotBuiltYetOpenTheEmptyMenu)
{
    using SHOW = void (MenuManager::*)();
    // Math and trigger setup open their popups only over the model's adapters.
    for (SHOW show : {&MenuManager::showMoreFunctions, &MenuManager::showMathScreen,
                      &MenuManager::showTriggerSettings}) {
        // The known menu is opened again in each round, or the blank keys left by the round before
        // would satisfy the check.
        keys()->newMenu(testMenu);
        ASSERT_EQ(labels().at(1), shown(STR_MATH));
        (menus()->*show)();
        EXPECT_EQ(labels(), blankLabels());
    }
}

TEST_F(MenuManagerTest, FactoriesMakeANewItemEachCall)
{
    const struct {
        QSharedPointer<SoftkeyItemBase> (*make)();
        INTERNATIONAL_STRING label;
    } cases[] = {{&MenuManager::rejectItemFactory, STR_SK_NO}, {&MenuManager::confirmItemFactory, STR_SK_YES}};
    for (auto const& row : cases) {
        const QSharedPointer<SoftkeyItemBase> first = row.make();
        EXPECT_EQ(first->label(), row.label);
        // The first item is still held while the second is made, so equal pointers could only mean
        // a shared item, not a reused address.
        EXPECT_NE(first, row.make());
    }
}

TEST_F(MenuManagerTest, PageKeysRelayToTheirAdapter)
{
    Testing::EmptyAdapter adapter;
    QSignalSpy ups(&adapter, &ModelAdapterBase::pageUpRequested);
    QSignalSpy downs(&adapter, &ModelAdapterBase::pageDownRequested);
    MenuBuilder builder;
    // Each key gets the adapter at its creation and emits that adapter's signal when pressed.
    builder.addMenu(MenuManager::pageUpItemFactory(&adapter));
    builder.addMenu(MenuManager::pageDownItemFactory(&adapter));
    const MENU_PTR pages = builder.menu();
    keys()->newMenu(pages);
    EXPECT_EQ(labels().mid(0, 2), QStringList({shown(STR_SK_PAGE_UP), shown(STR_SK_PAGE_DOWN)}));

    // Down is pressed twice and Up once, so keys relaying to the wrong signal would give the wrong
    // counts.
    keys()->onItemAction(1);
    keys()->onItemAction(1);
    keys()->onItemAction(0);
    EXPECT_EQ(ups.count(), 1);
    ASSERT_EQ(downs.count(), 2);
    // The signal passes on which key was pressed: item 1 is the position of Page Down in this
    // menu.
    EXPECT_EQ(downs.at(0).at(0).value<KeyIndexes>().item(), 1);
}
