#pragma once

#include "FunctionManager.h"
#include "MenuTable.h"
#include "SoftkeyManager.h"

#include <QHash>
#include <QObject>
#include <QSharedPointer>

#include <array>

namespace Kestrune {

class ModelAdapterBase;
class SoftkeyItemBase;
class SoftkeyShowKeyboardItem;

// Factory and cache of the soft-key menus: each menu is built the first time
// it is asked for and kept for the program's life; the root menus of the
// functions and setup areas are opened on the soft-key manager from here.
// The static menu functions double as the providers the soft-key manager
// calls with a row.
class MenuManager : public QObject
{
    Q_OBJECT
public:
    using SOFTKEY_MENU = SoftkeyManager::SOFTKEY_MENU;
    using MENU = QSharedPointer<SOFTKEY_MENU>;
    static constexpr int FUNCTION_COUNT = 15;

    explicit MenuManager(SoftkeyManager* softkeyManager);
    ~MenuManager() override;

    static MenuManager* instance();
    void initialize();

    // The menu of a table, built on first use.
    MENU menu(MenuTable const& table);

    MENU primaryFunctionMenu(int function) const;
    void showFunction(FunctionManager::FUNCTION function);
    void showSetup();
    void showMoreFunctions();
    // Entries of the setup areas.
    void showZeroMenu();
    void showInputs();
    void showMathScreen();
    void showTriggerSettings();
    void showMemorySetup();

    static MENU emptySoftkeyMenu(int row);
    // The keyboard's keys, whatever the row.
    static MENU alphaKeyboardMenu(int row);
    // The aperture popup's rows: only Manual has keys, its two entries.
    static MENU apertureSettingsMenu(int row);

    // The one keyboard item, made again by each call.
    void initializeKeyboardSettings();
    QSharedPointer<SoftkeyShowKeyboardItem> keyboardItem() const { return m_pKeyboardItem; }

    // New items for the caller's own menu.
    static QSharedPointer<SoftkeyItemBase> rejectItemFactory();
    static QSharedPointer<SoftkeyItemBase> confirmItemFactory();
    static QSharedPointer<SoftkeyItemBase> pageUpItemFactory(ModelAdapterBase* adapter);
    static QSharedPointer<SoftkeyItemBase> pageDownItemFactory(ModelAdapterBase* adapter);

public slots:
    void showNonDigitizeAnalyzeSettings();
    // An adapter asks for a text: the keyboard opens over it, preset with
    // the text, and hands the result to the adapter.
    void onKeyboardRequested(QString titleString, QString editorText, Kestrune::ModelAdapterBase* pAdapter);
    void onKeyboardRequested(QString titleString, QString editorText);
    void onKeyboardSoftkeyPressed(Kestrune::KeyIndexes const& keyIndex);
    // A self-test run ended: a remote self test passes only without failures.
    void onRunSelfTestAborted(bool isFactory, bool hasFailures);

signals:
    // A remote client started certified-stores adjustment.
    void certifiedStoresAdjustmentSelected();
    void keyboardSoftkeySelected(int index);

private:
    // An area whose menus are not built yet opens the empty menu.
    void showEmptyRoot();

    SoftkeyManager* m_pSoftkeyManager;
    std::array<MENU, FUNCTION_COUNT> m_functionMenus;
    QHash<MenuTable const*, MENU> m_tableMenus;
    QSharedPointer<SoftkeyShowKeyboardItem> m_pKeyboardItem;
};

} // namespace Kestrune
