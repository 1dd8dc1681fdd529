#pragma once

#include "AnalyzeOperation.h"
#include "FunctionManager.h"
#include "MenuTable.h"
#include "SoftkeyManager.h"

#include <QHash>
#include <QObject>
#include <QSharedPointer>

#include <memory>

namespace Kestrune {

class FunctionMenus;
class ModelAdapterBase;
class SoftkeyItemBase;
class SoftkeyShowCatalogGridItem;
class SoftkeyShowCatalogItem;
class SoftkeyShowDualRadiolistItem;
class SoftkeyShowKeyboardItem;
class SoftkeyShowPathwayPopupItem;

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

    // The function root menus, their swaps and the shunt screens' state.
    FunctionMenus* functionMenus() const { return m_pFunctionMenus.get(); }

    // The one keyboard item, made again by each call.
    void initializeKeyboardSettings();
    QSharedPointer<SoftkeyShowKeyboardItem> keyboardItem() const { return m_pKeyboardItem; }

    // New items for the caller's own menu.
    static QSharedPointer<SoftkeyItemBase> rejectItemFactory();
    static QSharedPointer<SoftkeyItemBase> confirmItemFactory();
    static QSharedPointer<SoftkeyItemBase> pageUpItemFactory(ModelAdapterBase* adapter);
    static QSharedPointer<SoftkeyItemBase> pageDownItemFactory(ModelAdapterBase* adapter);

    // Instrument setup: the root and the row menus of its lists.
    MENU globalSettingsMenu();
    static MENU instrumentSettingsMenu(int row);
    static MENU remoteSettingsMenu(int row);
    static MENU remoteEthernetSettingsMenu(int row);
    static MENU displaySettings12HourMenu(int row);
    static MENU displayHourSettings24HourMenu(int row);
    void initializeEthernetSettings();

    // Calibration adjustment.
    static MENU calibrationAdjustmentMenu(int row);
    static MENU calibrationSelectionMenu(int row);
    static MENU manageCalStoresMenu(int row);
    static MENU clearCertifiedStoresSelectMenu(int row);
    static MENU copyCertifiedStoresSelectMenu(int row);
    static MENU certifiedStoresAdjustmentMenu(int row);
    static MENU gotoStepGridViewMenu(int row);
    static MENU adjustStepSelectConfirmMenu(int row);
    static MENU factorySettingsMenu(int row);
    static MENU downgradeModelMenuFactory(int row);
    void initializeCalibrationSettings();
    // The open item of the certified-stores adjustment screen, made on first use.
    QSharedPointer<SoftkeyItemBase> certifiedAdjustmentItem();

    // Self test and diagnostics.
    static MENU diagnosticsSettingsMenu(int row);
    static MENU interfaceTestMenu(int row);
    static MENU runSelfTestMenu(int row);
    static MENU selfTestWithFailuresMenu(int row);
    static MENU selfTestWithFailuresFactoryMenu(int row);
    static MENU selfRunTestFactoryModeMenu(int row);
    static MENU selfRunTestFailureListMenu(int row);
    static MENU selfTestFactoryOnlyMenu(int row);
    static MENU selftestPathwayModeMenu(int row);
    void initializeSelfTestSettings();

    // Memory setup.
    static MENU memorySetupMenu(int row);
    static MENU instrumentSetupManageRecordsMenu(int row);
    static MENU copyRecordsMenuFactory(int row);
    static MENU deleteRecordsMenuFactory(int row);
    static MENU messageBoxDeleteRecordMenu(int row);
    static MENU messageBoxDeleteAllRecordMenu(int row);
    void intializeMemorySettings();
    // Trigger menus (TriggerMenus.cpp).
    void initializeTriggerSettings();
    static MENU triggerSettingsMenu(int row);
    static MENU advancedTriggerMenu(int row);
    static MENU triggerExternalEdgeSetupMenu(int row);
    static MENU advancedSignalLevelMenu(int row);
    static MENU advancedInitiateModeMenu(int row);
    static MENU advancedInitiateDisabledModeMenu(int row);
    static MENU measureAtTimeMenu(int row);
    static MENU arm2TriggerSetupMenu(int row);
    static MENU arm1TriggerSetupMenu(int row);
    static MENU triggerEventTriggerSetupMenu(int row);
    static MENU triggerTimerSetupMenu(int row);
    static MENU triggerDelaySetupMenu(int row);
    static MENU triggerEventSetupMenu(int row);
    static MENU advancedTriggerDelaySetupMenu(int row);
    QSharedPointer<SoftkeyItemBase> editEpochFactory();
    // Inputs and zero menus (InputsZeroMenus.cpp).
    static MENU inputsMenuNormal(int row);
    static MENU inputsMenuNoTerminals(int row);
    static MENU inputsMenuExtGuardOnly(int row);
    static MENU inputsOutputSignalMenu(int row);
    static MENU zeroMenu(int row);
    static MENU noRangeZeroMenu(int row);
    static MENU functionOnlyZeroMenu(int row);
    // Analyze menus (AnalyzeMenus.cpp).
    static MENU analyzeNonDigitizeFunctionMenu(int row);
    static MENU analyzeStatisticsMenu(int row);
    static MENU analyzeFunctionTrendMenu(int row);
    static MENU analyzeFunctionHistogramMenu(int row);
    static MENU analyzeFunctionFrequencyMenu(int row);
    static MENU analyzeTrendSetupMenuFactory(int row);
    static MENU analyzeHistogramBinFactory(int row);
    static MENU analyzeTrendSetupMenu(int row);
    static MENU analyzeHistogramSetupBinMenu(int row);
    // The back key of the statistics screen, made once.
    QSharedPointer<SoftkeyItemBase> analyzeStatisticsItem();
    // Math and limits menus (MathMenus.cpp).
    void initializeMathSetup();
    static MENU mathSetupMenu(int row);
    static MENU limitsSetupMenu(int row);
    static MENU analyzeLimitsMenu(int row);

public slots:
    void showNonDigitizeAnalyzeSettings();
    // An adapter asks for a text: the keyboard opens over it, preset with
    // the text, and hands the result to the adapter.
    void onKeyboardRequested(QString titleString, QString editorText, Kestrune::ModelAdapterBase* pAdapter);
    void onKeyboardRequested(QString titleString, QString editorText);
    void onKeyboardSoftkeyPressed(Kestrune::KeyIndexes const& keyIndex);
    // A self-test run ended: the keys follow its kind and result, and a
    // remote self test passes only without failures.
    void onRunSelfTestAborted(bool isFactory, bool hasFailures);
    // Trigger popups opened from a row of a trigger table.
    void onArm2TriggerSetupOverlay(int focusedMenu);
    void onArm1TriggerSetupOverlay(int focusedMenu);
    void onTriggerEventTriggerSetupOverlay(int focusedMenu);
    void onAdvancedInitiateModeOverlay(int focusedMenu);
    void onTriggerEventOverlay(int focusedMenu);
    void onExternalTriggerEdgeOverlay(int focusedMenu);
    void onTriggerSignalLevelOverlay(int focusedMenu);
    void onTriggerTimerSettingOverlay(int focusedMenu);
    void onTriggerDelaySettingOverlay(int focusedMenu);
    void onTriggerHoldoffSettingOverlay(int focusedMenu);
    void onSignalLevelOverlay(int focusedMenu);
    void analyzeChartSoftkeyMenu(Kestrune::AnalyzeOperation::CHART_TYPE chartType);
    void onTrendSetup(Kestrune::KeyIndexes const& keyIndex);
    void onHistogramBinSetup(Kestrune::KeyIndexes const& keyIndex);
    void onAnalyzeLimitsSelected(Kestrune::KeyIndexes const& keyIndex);
    void onMathReferenceOverlay(int focusedMenu);

    // Instrument setup.
    void onDisplaySettingsOverlay(int focusedMenu);
    void onLanguageSettingsOverlay(int focusedMenu);
    void onShowEthernetPortSettings(int focusedMenu);
    void onEditTimeMenu();
    void on12HrAmPmKeysAppend(Kestrune::KeyIndexes key);
    // AM or PM pressed while a 12-hour time is typed: the typed time is set
    // in that half of the day before the press ends the entry.
    void onAmPmPressedDuringEdit(int softkeyIndex);

    // Calibration adjustment.
    void onCalibrationSelectOptionRequested();
    void onCalibrationManageStoresSettings(int focusedMenu);
    void onCalibrationFactorySettings(int focusedMenu);
    void onClearCertifiedStoresSelected(int row);
    void onCopyCertifiedStoresSelected(int row);
    void onClearCertifiedStoresReject();
    void onRowSelectionChanged();
    void onSelectAdjustStepConfirmation(int row);
    void onAdjustmentStepConfirm();
    void onAdjustmentStepReject();
    void onAdjustmentStepGoBack();
    void onDowngradeModel(Kestrune::KeyIndexes const& keyIndex);
    void onDowngradeModelConfirm();
    void onDowngradeModelReject();

    // Self test and diagnostics.
    void onDiagnosticsSelected();
    void onInterfaceTest();
    void onSelfTestFactoryOnlyPasswordMode();
    void onEnterSelfTestFactoryOnlyMode();
    void onStartSelfTest(bool isFactory);
    void onBackPathwayMode();

    // Memory setup.
    void onCopyRecords(Kestrune::KeyIndexes const& keyIndex);
    void onDeleteRecords(Kestrune::KeyIndexes const& keyIndex);
    void onDeleteRecordRequested(Kestrune::KeyIndexes const& keyIndex);
    void onDeleteAllRecordRequested(Kestrune::KeyIndexes const& keyIndex);
    void onDeleteRecordRequested(QString prompt);
    void onDeleteAllRecordRequested(QString prompt);
    void onDeleteRecordConfirmSelected();
    void onDeleteAllRecordConfirmSelected();
    void onMessageConfirmationNoSelected();

signals:
    // A remote client started certified-stores adjustment.
    void certifiedStoresAdjustmentSelected();
    void keyboardSoftkeySelected(int index);
    // The text a soft key adds to the value being typed (AM/PM).
    void editModeSoftKeyTextChange(QString text);
    // The main screen shows and hides the downgrade box.
    void downgradeModel();
    void hideDowngradeModelMessage();
    // The answers to the record grid's delete questions.
    void deleteRecordRequested();
    void deleteAllRecordsRequested();
    void deleteRecordRequested(QString prompt);
    void deleteAllRecordsRequested(QString prompt);
    // Relays the row an Edit Epoch key stands for to the initiate mode.
    void selectedItemIndex(int index);

private:
    // An area whose menus are not built yet opens the empty menu.
    void showEmptyRoot();
    MENU withFailuresKey(MenuTable const& table, int key);
    MENU withPathwayKey(MENU const& keys);

    SoftkeyManager* m_pSoftkeyManager;
    std::unique_ptr<FunctionMenus> m_pFunctionMenus;
    QHash<MenuTable const*, MENU> m_tableMenus;
    QSharedPointer<SoftkeyShowKeyboardItem> m_pKeyboardItem;

    // Instrument setup.
    MENU m_pSetupRoot;
    QSharedPointer<SoftkeyShowCatalogItem> m_pDisplaySettingsItem;
    QSharedPointer<SoftkeyShowDualRadiolistItem> m_pLanguageItem;
    QSharedPointer<SoftkeyShowCatalogItem> m_pEthernetItem;

    // Calibration adjustment.
    MENU m_pCalibrationAdjustmentMenu;
    QSharedPointer<SoftkeyShowCatalogItem> m_pCalibrationSelectionItem;
    QSharedPointer<SoftkeyShowCatalogItem> m_pManageStoresItem;
    QSharedPointer<SoftkeyShowCatalogItem> m_pFactorySettingsItem;
    QSharedPointer<SoftkeyShowCatalogGridItem> m_pGotoStepItem;
    QSharedPointer<SoftkeyItemBase> m_pCertifiedAdjustmentItem;

    // Self test and diagnostics.
    QSharedPointer<SoftkeyShowCatalogItem> m_pDiagnosticsItem;
    QSharedPointer<SoftkeyShowCatalogItem> m_pSelfTestPasswordItem;
    QSharedPointer<SoftkeyShowCatalogItem> m_pSelfTestFactoryItem;
    QSharedPointer<SoftkeyShowCatalogItem> m_pSelfRunTestFactoryItem;
    QSharedPointer<SoftkeyShowCatalogGridItem> m_pFailuresItem;
    QSharedPointer<SoftkeyShowPathwayPopupItem> m_pPathwayItem;

    // Memory setup.
    QSharedPointer<SoftkeyShowCatalogItem> m_pMemorySetupItem;
    // The items and menus of the measurement areas, each defined in its
    // area's source file.
    struct TriggerMenus;
    struct InputsZeroMenus;
    struct AnalyzeMenus;
    struct MathMenus;
    QSharedPointer<TriggerMenus> m_pTriggerMenus;
    QSharedPointer<InputsZeroMenus> m_pInputsZeroMenus;
    QSharedPointer<AnalyzeMenus> m_pAnalyzeMenus;
    QSharedPointer<MathMenus> m_pMathMenus;
};

} // namespace Kestrune
