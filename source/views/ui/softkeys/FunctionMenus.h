#pragma once

#include "FunctionManager.h"
#include "SoftkeyManager.h"
#include "language/InternationalString.h"
#include "primary/CounterOperation.h"
#include "primary/DigitizeOperation.h"
#include "primary/OhmsSenseGroup.h"

#include <QHash>
#include <QObject>
#include <QSharedPointer>

#include <array>
#include <functional>

namespace Kestrune {

class AcSettings;
class KeyIndexes;
class PrimaryOperation;
class SoftkeyItemBase;
class SoftkeyShowApertureItem;

// The measurement functions' root menus and the range menus swapped under
// their keys when an input or a mode changes. Every menu is built once and
// kept as long as the menu manager that owns this; the swaps only re-point
// the cached menus.
class FunctionMenus : public QObject
{
    Q_OBJECT
public:
    using MENU = QSharedPointer<SoftkeyManager::SOFTKEY_MENU>;
    using ITEM = QSharedPointer<SoftkeyItemBase>;
    using ENTRY = SoftkeyManager::MENU_ITEM;
    static constexpr int ROOT_COUNT = 13;

    explicit FunctionMenus(SoftkeyManager* softkeyManager);
    ~FunctionMenus() override;

    // The root menu of a function; the thirteen are built together on the
    // first call. Null for ADJUST, SELF_TEST and before the model exists.
    MENU rootMenu(int function);
    // The secondary functions of this model as selectable keys.
    MENU moreFunctionsMenu();
    // Connects the swaps to the model, in their order, and attaches the
    // range menus of the current states; prepares the shunt points screen.
    void initialize();
    void initializeShuntSettings();
    // A menu kept under a key for the manager's life, made on first use.
    MENU cached(void const* key, std::function<MENU()> const& make);
    MENU shuntPointsMenu() const { return m_pPointsMenu; }

    // Key factories shared by the root menus.
    static ITEM rangePicklistFactory(FunctionManager::FUNCTION fn);
    static MENU rangeMenuFactory(FunctionManager::FUNCTION fn);
    static ITEM resolutionPicklistFactory(FunctionManager::FUNCTION fn);
    static MENU resolutionMenuFactory(FunctionManager::FUNCTION fn);
    static ITEM shuntRangePicklistFactory(FunctionManager::FUNCTION fn);
    static MENU shuntRangeMenuFactory(FunctionManager::FUNCTION fn);
    static ITEM acRmsFilterPicklistFactory(AcSettings* pSettings);
    static MENU acRmsFilterMenuFactory(AcSettings* pSettings);

    // The RF power root, also the RF power page's provider: one page only.
    static MENU rfPowerFunctionMenuFactory(int page);

    // The shared toggles, made on first call.
    ITEM ohmsLoIToggleItem();
    ITEM counterZinToggleItem();

public slots:
    void onDciInputRangeChanged(bool isRearInputSelected);
    void onAciInputRangeChanged(bool isRearInputSelected);
    void onOhmsMenuChanged(bool isTwoWire, bool isScanning, Kestrune::OhmsSenseGroup::OHMS_MODE mode);
    void onCounterMenuChanged(Kestrune::CounterOperation::COUNTER_RANGE range);
    void onDigitizeInputRangeTypeChanged(Kestrune::DigitizeOperation::DIGITIZING_INPUT inputRangeType,
                                         bool isRearInputSelected);
    void onCapacitanceMenuChanged(bool isLowCurrentDrive);
    // The aperture popup opened from a settings row.
    void onShowOhmsAperture();
    void onSetDciShuntAperture();
    void onShuntAcDcDiffMenuChanged(bool isEmpty);
    void onConfirmSelectedShuntDelete(Kestrune::KeyIndexes const& keyIndex);

private:
    using KEY_MAKER = ENTRY (FunctionMenus::*)(PrimaryOperation*);
    struct ROOT_TABLE {
        FunctionManager::FUNCTION function;
        std::array<KEY_MAKER, 5> keys;
    };
    static ROOT_TABLE const s_roots[ROOT_COUNT];

    void buildRoots();
    MENU buildRoot(ROOT_TABLE const& table);
    // A range or coupling menu of a swap, built on first use under its key.
    MENU swapMenu(char const* key, QObject* sink, char const* slot, QList<INTERNATIONAL_STRING> const& labels);
    void attach(FunctionManager::FUNCTION fn, MENU const& menu, int key);
    void attachDigitizeMenus(DigitizeOperation::DIGITIZING_INPUT input, bool isRear);
    void showAperture(QSharedPointer<SoftkeyShowApertureItem>& item, PrimaryOperation* pOperation,
                      INTERNATIONAL_STRING title);

    // The keys of the root tables.
    ENTRY blankKey(PrimaryOperation*);
    ENTRY rangeKey(PrimaryOperation* pOperation);
    ENTRY swappedRangeKey(PrimaryOperation* pOperation);
    ENTRY shuntRangeKey(PrimaryOperation* pOperation);
    ENTRY resolutionKey(PrimaryOperation* pOperation);
    ENTRY rmsFilterKey(PrimaryOperation* pOperation);
    ENTRY apertureSetupKey(PrimaryOperation* pOperation);
    ENTRY catalogSetupKey(PrimaryOperation* pOperation);
    ENTRY dcvZinKey(PrimaryOperation* pOperation);
    ENTRY acvBandKey(PrimaryOperation* pOperation);
    ENTRY ohmsModeKey(PrimaryOperation* pOperation);
    ENTRY ohmsLoIKey(PrimaryOperation* pOperation);
    ENTRY digitizeVorIKey(PrimaryOperation* pOperation);
    ENTRY digitizeRangeKey(PrimaryOperation* pOperation);
    ENTRY digitizeCouplingKey(PrimaryOperation* pOperation);
    ENTRY capacitanceLoIKey(PrimaryOperation* pOperation);
    ENTRY counterRangeKey(PrimaryOperation* pOperation);
    ENTRY counterGateKey(PrimaryOperation* pOperation);
    ENTRY counterParameterKey(PrimaryOperation* pOperation);
    ENTRY counterZinKey(PrimaryOperation* pOperation);
    ENTRY rfReadingKey(PrimaryOperation* pOperation);
    ENTRY rfLastReadingKey(PrimaryOperation* pOperation);
    ENTRY rfAverageKey(PrimaryOperation* pOperation);
    ENTRY rfUnitsKey(PrimaryOperation* pOperation);
    ENTRY prtProbeResistanceKey(PrimaryOperation* pOperation);
    ENTRY prtProbeKey(PrimaryOperation* pOperation);
    ENTRY temperatureUnitsKey(PrimaryOperation* pOperation);
    ENTRY thermocoupleTypeKey(PrimaryOperation* pOperation);
    ENTRY thermocoupleSecondReadingKey(PrimaryOperation* pOperation);
    ENTRY dciShuntSecondReadingKey(PrimaryOperation* pOperation);
    ENTRY shuntSelectKey(PrimaryOperation* pOperation);

    SoftkeyManager* m_pSoftkeyManager;
    std::array<MENU, ROOT_COUNT> m_roots;
    bool m_isBuilt = false;
    QHash<void const*, MENU> m_cache;
    ITEM m_pOhmsLoIToggle;
    ITEM m_pCounterZinToggle;
    QSharedPointer<SoftkeyShowApertureItem> m_pOhmsApertureItem;
    QSharedPointer<SoftkeyShowApertureItem> m_pDciShuntApertureItem;
    MENU m_pPointsMenu;
    ITEM m_pBlankKey;
    ITEM m_pEditPointKey;
    ITEM m_pDeletePointKey;
};

} // namespace Kestrune
