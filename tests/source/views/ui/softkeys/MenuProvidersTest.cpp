// The menus as the running program builds them: every key that opens a popup
// names the provider of the keys for the popup's rows, and those keys are
// walked in turn.
#include "support/ui/InstrumentFixture.h"

#include "FunctionManager.h"
#include "MainScreen.h"
#include "SingleInstanceObjects.h"
#include "softkeys/FunctionMenus.h"
#include "softkeys/MenuManager.h"
#include "softkeys/SoftkeyPopupItem.h"
#include "softkeys/SoftkeyShowCatalogItem.h"

#include <QSet>

#include <functional>
#include <utility>

using namespace Kestrune;

namespace {

using MENU = MenuManager::MENU;

// "menus" counts distinct menus, however many keys lead to them, and "faults" has a line for each
// popup key without a provider.
struct Walk {
    QStringList faults;
    int menus = 0;
};

// The list is taken by value because it serves as the stack of menus still to visit. Sub-menus and
// provider results are pushed onto it until nothing new turns up.
Walk walkProviders(QVector<MENU> pending)
{
    Walk walk;
    QSet<SoftkeyManager::SOFTKEY_MENU const*> seen;
    while (!pending.isEmpty()) {
        const MENU menu = pending.takeLast();
        // Functions may have no menu, so null entries are dropped here. The set of seen menus ends
        // the walk where providers lead back to a menu already visited.
        if (!menu || seen.contains(menu.data()))
            continue;
        seen.insert(menu.data());
        ++walk.menus;
        for (auto const& entry : *menu) {
            // Only owned pages are followed; weak links are left out.
            if (entry.subMenu)
                pending << entry.subMenu;
            // The cast gives null for a blank key as well as for an item that opens no popup, so
            // both are passed over.
            auto const* popup = dynamic_cast<SoftkeyPopupItem const*>(entry.item.data());
            if (popup == nullptr)
                continue;
            if (SoftkeyManager::FOCUSABLE_MENU_PROVIDER provider = popup->focusableMenuProvider())
                pending << provider(qMax(popup->entryIndex(), 0));
            else
                walk.faults << QStringLiteral("key %1 has no provider").arg(int(popup->label()));
        }
    }
    return walk;
}

class MenuProviders : public Testing::InstrumentFixture
{
protected:
    void SetUp() override
    {
        InstrumentFixture::SetUp();
        powerOn();
    }

    // The roots the screen opens: the functions', the setup areas' and the
    // levels their slots add.
    static QVector<MENU> roots()
    {
        // The manager exists only once the program is running, so this may be called only after
        // powerOn().
        MenuManager* menus = MenuManager::instance();
        QVector<MENU> found{menus->globalSettingsMenu()};
        // Some functions have no root menu and add a null entry, which the walk and the test both
        // skip.
        for (int fn = 0; fn < MenuManager::FUNCTION_COUNT; ++fn)
            found << menus->primaryFunctionMenu(fn);
        for (SoftkeyManager::FOCUSABLE_MENU_PROVIDER provider :
             {&MenuManager::calibrationAdjustmentMenu, &MenuManager::calibrationSelectionMenu,
              &MenuManager::certifiedStoresAdjustmentMenu, &MenuManager::diagnosticsSettingsMenu,
              &MenuManager::runSelfTestMenu, &MenuManager::selfTestWithFailuresMenu,
              &MenuManager::selfTestWithFailuresFactoryMenu, &MenuManager::selfRunTestFactoryModeMenu,
              &MenuManager::selfRunTestFailureListMenu, &MenuManager::memorySetupMenu,
              &MenuManager::instrumentSetupManageRecordsMenu})
            found << provider(0);
        found << MenuManager::alphaKeyboardMenu(0);
        return found;
    }
};

} // namespace

TEST_F(MenuProviders, EveryPopupKeyNamesTheProviderOfItsRowsKeys)
{
    const QVector<MENU> starts = roots();
    // Several roots may be the same menu, and the walk visits each menu once, so only distinct
    // ones make a fair comparison.
    QSet<SoftkeyManager::SOFTKEY_MENU const*> distinct;
    for (MENU const& menu : starts) {
        if (menu)
            distinct.insert(menu.data());
    }
    const Walk walk = walkProviders(starts);
    EXPECT_TRUE(walk.faults.isEmpty()) << walk.faults.join(QLatin1Char('\n')).toStdString();
    // A walk that stopped at the roots would count exactly the distinct ones; one more proves that
    // it went further.
    EXPECT_GT(walk.menus, distinct.size()) << "the walk goes on through the popup keys' providers";
}

TEST_F(MenuProviders, APopupKeyWithoutProviderIsFound)
{
    // The menu has five keys, of which only 2 and 3 get an item. Key 2 has no provider and key 3
    // has one, so exactly one fault is expected.
    auto menu = MENU::create(5);
    (*menu)[2].item = QSharedPointer<SoftkeyShowCatalogItem>::create(
        STR_CALIBRATION, nullptr, -1, nullptr, QVector<INTERNATIONAL_STRING>{}, -1);
    (*menu)[3].item = QSharedPointer<SoftkeyShowCatalogItem>::create(
        STR_ZERO, nullptr, -1, &MenuManager::emptySoftkeyMenu, QVector<INTERNATIONAL_STRING>{}, -1);
    const Walk walk = walkProviders({menu});
    EXPECT_EQ(walk.faults, QStringList{QStringLiteral("key %1 has no provider").arg(int(STR_CALIBRATION))});
    // The two are the menu made here and the empty menu that key 3 provides.
    EXPECT_EQ(walk.menus, 2) << "the set provider's keys are walked";
}

// The items kept for later use by the screen's views and the function menus'
// toggles are the menu manager's: one each, released with the screen.
TEST_F(MenuProviders, TheKeptItemsAreOneEachAndGoWithTheScreen)
{
    MenuManager* menus = MenuManager::instance();
    FunctionMenus* functions = menus->functionMenus();
    // The getters are wrapped so that each can be called twice. They hold plain pointers to the
    // manager and the function menus, and so must not be called once those are destroyed.
    const std::pair<char const*, std::function<QSharedPointer<SoftkeyItemBase>()>> items[] = {
        {"certified adjustment", [menus] { return menus->certifiedAdjustmentItem(); }},
        {"statistics", [menus] { return menus->analyzeStatisticsItem(); }},
        {"LoI", [functions] { return functions->ohmsLoIToggleItem(); }},
        {"Zin", [functions] { return functions->counterZinToggleItem(); }},
    };
    // Weak pointers tell afterwards whether anyone still owns an item, without owning it
    // themselves.
    QVector<QWeakPointer<SoftkeyItemBase>> kept;
    for (auto const& item : items) {
        SCOPED_TRACE(item.first);
        const QSharedPointer<SoftkeyItemBase> first = item.second();
        ASSERT_TRUE(first);
        // A second call must hand out the same item, not a new one.
        EXPECT_EQ(item.second(), first);
        kept << first;
    }
    // By now the loop's strong pointers are gone, so an item that outlives this call has another
    // owner. From here on only the names in the table are used.
    destroySingleInstanceObjects();
    for (int i = 0; i < kept.size(); ++i)
        EXPECT_FALSE(kept.at(i)) << items[i].first;
}
