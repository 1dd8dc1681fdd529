/*
 * Builds the five root soft keys of each measuring function and keeps the menus beneath them in
 * step with the instrument's state. A table of member pointers names the key makers per function;
 * rootMenu() or initialize() runs them once, after the operations exist. Key items and operations
 * are linked by signals in both directions, so a change made elsewhere shows on the key. Where a
 * key's choices depend on input, mode or drive, the sub-menu is swapped: a slot picks a cached
 * menu and hangs it under the key. initialize() makes the first swaps from the present state.
 */
#include "FunctionMenus.h"

#include "FunctionSettingsMenus.h"
#include "MenuBuilder.h"
#include "MenuManager.h"
#include "MoreFunctionsOperation.h"
#include "PromptEvent.h"
#include "RowMenus.h"
#include "ShuntMenus.h"
#include "SoftkeySelectItem.h"
#include "SoftkeyShowApertureItem.h"
#include "SoftkeyShowCatalogItem.h"
#include "SoftkeyShowPicklistItem.h"
#include "SoftkeyShowScrollRadiolistItem.h"
#include "SoftkeyToggleItem.h"
#include "SubMenuBuilder.h"
#include "UiEditManager.h"
#include "UiRangeHelpers.h"
#include "InputsOperation.h"
#include "adapters/AciShuntSettingsAdapter.h"
#include "adapters/DciShuntSettingsAdapter.h"
#include "adapters/DigitizeAdapter.h"
#include "adapters/OhmsSettingsAdapter.h"
#include "adapters/RfPowerSettingsAdapter.h"
#include "primary/AcOperation.h"
#include "primary/AcSettings.h"
#include "primary/AciOperation.h"
#include "primary/AciShuntOperation.h"
#include "primary/AciShuntSettings.h"
#include "primary/AcvOperation.h"
#include "primary/CapacitanceOperation.h"
#include "primary/DciOperation.h"
#include "primary/DciShuntOperation.h"
#include "primary/InputImpedanceSettings.h"
#include "primary/OhmsOperation.h"
#include "primary/PrtOperation.h"
#include "primary/RfPowerOperation.h"
#include "primary/ShuntOperation.h"
#include "primary/ThermocoupleOperation.h"
#include "setup/ShuntPropertyList.h"
#include "primary/ShuntAdapters.h"

namespace Kestrune {

namespace {

using FN = FunctionManager;

// Null until both the function manager and the operation exist. The key makers use the result
// unchecked, which holds because buildRoots() tests the operation of each table before running any
// of them.
PrimaryOperation* operationOf(FunctionManager::FUNCTION fn)
{
    FunctionManager* pFunctions = FunctionManager::m_pInstance;
    return pFunctions != nullptr ? pFunctions->primaryOperation(fn) : nullptr;
}

// Makes one key per label, all reporting to the same slot of sink. The labels are read here once;
// a menu whose choices change later has to be replaced, which is what the swaps do.
QSharedPointer<SoftkeyManager::SOFTKEY_MENU> picklistMenu(QObject* sink, char const* slot,
                                                          QList<INTERNATIONAL_STRING> const& labels)
{
    PicklistMenuBuilder builder;
    builder.setMessageSink(sink);
    builder.addMessageSlot(slot);
    return builder.fromList(labels);
}

// A setting's pick-list key: the choice goes to the model's selection slot,
// the model's index signal moves the value, and its sub-menu offers the same
// choices as keys.
template <class Model, class IndexSignal>
SoftkeyManager::MENU_ITEM settingPicklist(INTERNATIONAL_STRING label, Model* pModel, int index,
                                          QList<INTERNATIONAL_STRING> const& labels, void (Model::*select)(int),
                                          IndexSignal indexChanged, char const* slot)
{
    // select and slot must name the same method: the popup's choice arrives through the member
    // pointer, a press in the sub-menu through the text. IndexSignal is a template parameter of
    // its own, so a signal inherited from a base class fits, whereas select must be declared in
    // Model itself or Model is deduced two ways.
    const auto item = QSharedPointer<SoftkeyShowPicklistItem>::create(label, index, labels);
    QObject::connect(item.data(), &SoftkeyItemBase::valueChanged, pModel, select);
    // The item is the connection's context object, so Qt drops the link when the item is destroyed
    // and the raw pointer is not used afterwards. Capturing the shared pointer instead would keep
    // the item alive. The generic parameter accepts index signals of different integer types,
    // narrowed to int8_t, so an index must not exceed 127.
    QObject::connect(pModel, indexChanged, item.data(),
                     [target = item.data()](auto value) { target->onValueChanged(int8_t(value)); });
    return SoftkeyManager::MENU_ITEM(item, picklistMenu(pModel, slot, labels), false);
}

// action is a slot text with prefix "1" and captionSignal a signal text with prefix "2". The
// caption passed in is only the starting one; later ones come with the signal, so it has to be
// taken from the present state.
QSharedPointer<SoftkeyToggleItem> toggle(INTERNATIONAL_STRING label, QObject* receiver, char const* action,
                                         char const* captionSignal, INTERNATIONAL_STRING caption)
{
    return QSharedPointer<SoftkeyToggleItem>::create(label, receiver, action, captionSignal, caption);
}

INTERNATIONAL_STRING onOrOff(bool isOn)
{
    return isOn ? STR_SK_ON : STR_SK_OFF;
}

// The range key over an operation and a list: value and list follow the
// operation.
QSharedPointer<SoftkeyShowPicklistItem> rangeItem(PrimaryOperation* pOperation, int index,
                                                  QList<INTERNATIONAL_STRING> const& labels)
{
    // A choice goes to onRangeSelected(), and the operation's own range changes come back through
    // selectedRangeChanged. The list has a link of its own, because a change of input or mode can
    // replace the labels while the key remains.
    const auto item = QSharedPointer<SoftkeyShowPicklistItem>::create(STR_SK_RANGE, index, labels);
    QObject::connect(item.data(), &SoftkeyItemBase::valueChanged, pOperation, &PrimaryOperation::onRangeSelected);
    QObject::connect(pOperation, &PrimaryOperation::selectedRangeChanged, item.data(),
                     &SoftkeyShowPicklistItem::onValueChanged);
    QObject::connect(pOperation, &PrimaryOperation::labelsListChanged, item.data(),
                     &SoftkeyShowPicklistItem::onLabelsListChanged);
    return item;
}

// Falls back to the first entry while the operation has no active ranges, instead of passing null
// to the helper.
int currentRangeIndex(PrimaryOperation* pOperation)
{
    return pOperation->activeRanges() != nullptr ? UiRangeHelpers::widgetListIndex(pOperation->activeRanges()) : 0;
}

// What a function's Measure Setup list is made of.
struct SETUP_ROW {
    FunctionManager::FUNCTION function;
    INTERNATIONAL_STRING title;
    // A function pointer rather than an adapter, so instance() is called when a key is built and
    // not during static initialisation. A lambda converts to this type only if it returns exactly
    // ModelAdapterBase*, which is why some rows below cast a derived adapter.
    ModelAdapterBase* (*adapter)();
    SoftkeyManager::FOCUSABLE_MENU_PROVIDER provider;
};

const SETUP_ROW s_setups[] = {
    {FN::FN_ACV, STR_ACV, [] { return AcvOperation::instance()->settingsAdapter(); },
     &FunctionSettingsMenus::acvSettingsMenu},
    {FN::FN_ACI, STR_ACI, [] { return AciOperation::instance()->settingsAdapter(); },
     &FunctionSettingsMenus::aciSettingsMenu},
    {FN::FN_OHMS, STR_OHMS, [] { return OhmsOperation::instance()->settingsAdapter(); },
     &FunctionSettingsMenus::ohmsSettingsMenu},
    {FN::FN_DIGITIZE, STR_DIGITIZE,
     [] { return static_cast<ModelAdapterBase*>(DigitizeOperation::instance()->digitizeMeasureModel()); },
     &FunctionSettingsMenus::digitizeSettingsMenu},
    {FN::FN_COUNTER, STR_FREQUENCY_COUNTER, [] { return CounterOperation::instance()->settingsAdapter(); },
     &FunctionSettingsMenus::frequencyCounterSettingsMenu},
    {FN::FN_DCI_SHUNT, STR_DCI_EXT_SHUNT,
     [] { return static_cast<ModelAdapterBase*>(DciShuntOperation::instance()->dciShuntSettings()); },
     &FunctionSettingsMenus::dciShuntSettingsMenu},
    {FN::FN_ACI_SHUNT, STR_ACI_EXT_SHUNT,
     [] { return static_cast<ModelAdapterBase*>(AciShuntOperation::instance()->settingsAdapter()); },
     &FunctionSettingsMenus::aciShuntSettingsMenu},
};

INTERNATIONAL_STRING titleOf(FunctionManager::FUNCTION fn)
{
    // These four functions open the aperture popup as their Measure Setup and so have no row in
    // s_setups; the other titles come from there. A function in neither place, such as
    // capacitance, gets STR_NULL.
    switch (fn) {
    case FN::FN_DCV:
        return STR_DCV;
    case FN::FN_DCI:
        return STR_DCI;
    case FN::FN_PRT:
        return STR_PRT;
    case FN::FN_THERMOCOUPLE:
        return STR_THERMOCOUPLE;
    default:
        break;
    }
    for (SETUP_ROW const& row : s_setups) {
        if (row.function == fn)
            return row.title;
    }
    return STR_NULL;
}

} // namespace

// Key by key, left to right, the root menu of each function in FUNCTION order.
FunctionMenus::ROOT_TABLE const FunctionMenus::s_roots[ROOT_COUNT] = {
    {FN::FN_DCV,
     {&FunctionMenus::rangeKey, &FunctionMenus::resolutionKey, &FunctionMenus::dcvZinKey, &FunctionMenus::blankKey,
      &FunctionMenus::apertureSetupKey}},
    {FN::FN_DCI,
     {&FunctionMenus::swappedRangeKey, &FunctionMenus::resolutionKey, &FunctionMenus::blankKey,
      &FunctionMenus::blankKey, &FunctionMenus::apertureSetupKey}},
    {FN::FN_ACV,
     {&FunctionMenus::rangeKey, &FunctionMenus::resolutionKey, &FunctionMenus::acvBandKey,
      &FunctionMenus::rmsFilterKey, &FunctionMenus::catalogSetupKey}},
    {FN::FN_ACI,
     {&FunctionMenus::swappedRangeKey, &FunctionMenus::resolutionKey, &FunctionMenus::blankKey,
      &FunctionMenus::rmsFilterKey, &FunctionMenus::catalogSetupKey}},
    {FN::FN_OHMS,
     {&FunctionMenus::swappedRangeKey, &FunctionMenus::resolutionKey, &FunctionMenus::ohmsModeKey,
      &FunctionMenus::ohmsLoIKey, &FunctionMenus::catalogSetupKey}},
    {FN::FN_DIGITIZE,
     {&FunctionMenus::digitizeVorIKey, &FunctionMenus::digitizeRangeKey, &FunctionMenus::digitizeCouplingKey,
      &FunctionMenus::blankKey, &FunctionMenus::catalogSetupKey}},
    {FN::FN_CAPACITANCE,
     {&FunctionMenus::swappedRangeKey, &FunctionMenus::resolutionKey, &FunctionMenus::capacitanceLoIKey,
      &FunctionMenus::blankKey, &FunctionMenus::blankKey}},
    {FN::FN_COUNTER,
     {&FunctionMenus::counterRangeKey, &FunctionMenus::counterGateKey, &FunctionMenus::counterParameterKey,
      &FunctionMenus::counterZinKey, &FunctionMenus::catalogSetupKey}},
    {FN::FN_RF_POWER,
     {&FunctionMenus::rfReadingKey, &FunctionMenus::rfLastReadingKey, &FunctionMenus::rfAverageKey,
      &FunctionMenus::rfUnitsKey, &FunctionMenus::blankKey}},
    {FN::FN_PRT,
     {&FunctionMenus::prtProbeResistanceKey, &FunctionMenus::resolutionKey, &FunctionMenus::prtProbeKey,
      &FunctionMenus::temperatureUnitsKey, &FunctionMenus::apertureSetupKey}},
    {FN::FN_THERMOCOUPLE,
     {&FunctionMenus::thermocoupleTypeKey, &FunctionMenus::resolutionKey,
      &FunctionMenus::thermocoupleSecondReadingKey, &FunctionMenus::temperatureUnitsKey,
      &FunctionMenus::apertureSetupKey}},
    {FN::FN_DCI_SHUNT,
     {&FunctionMenus::shuntRangeKey, &FunctionMenus::resolutionKey, &FunctionMenus::dciShuntSecondReadingKey,
      &FunctionMenus::shuntSelectKey, &FunctionMenus::catalogSetupKey}},
    {FN::FN_ACI_SHUNT,
     {&FunctionMenus::shuntRangeKey, &FunctionMenus::resolutionKey, &FunctionMenus::rmsFilterKey,
      &FunctionMenus::shuntSelectKey, &FunctionMenus::catalogSetupKey}},
};

FunctionMenus::FunctionMenus(SoftkeyManager* softkeyManager)
    : m_pSoftkeyManager(softkeyManager)
{
}

FunctionMenus::~FunctionMenus() = default;

// The roots are built on the first valid request. A number outside 0 to ROOT_COUNT - 1 gives null,
// and so does a valid one while some operation is still missing, so callers have to expect a null
// menu early on.
FunctionMenus::MENU FunctionMenus::rootMenu(int function)
{
    if (function < 0 || function >= ROOT_COUNT)
        return nullptr;
    buildRoots();
    return m_roots.at(std::size_t(function));
}

void FunctionMenus::buildRoots()
{
    if (m_isBuilt || FunctionManager::m_pInstance == nullptr)
        return;
    // All or nothing: one missing operation leaves the roots unbuilt and the flag clear, so the
    // next call tries again. A partial build would leave key makers working on null operations.
    for (ROOT_TABLE const& table : s_roots) {
        if (operationOf(table.function) == nullptr)
            return;
    }
    // Set before the loop, so a call back into buildRoots() while a key is being made returns at
    // once instead of starting over.
    m_isBuilt = true;
    // A menu is stored under its function's value, not its place in s_roots, because rootMenu()
    // and attach() look it up by function.
    for (ROOT_TABLE const& table : s_roots)
        m_roots.at(std::size_t(table.function)) = buildRoot(table);
}

FunctionMenus::MENU FunctionMenus::buildRoot(ROOT_TABLE const& table)
{
    PrimaryOperation* pOperation = operationOf(table.function);
    MenuBuilder builder;
    for (KEY_MAKER make : table.keys) {
        const ENTRY entry = (this->*make)(pOperation);
        // An entry without an item still takes up a position. For DCI, keys 3 and 4 are blank, and
        // skipping them would move Measure Setup from key 5 to key 3.
        if (!entry.item)
            builder.addMenu();
        else
            builder.addMenu(entry.item, entry.subMenu);
    }
    return builder.menu();
}

FunctionMenus::MENU FunctionMenus::rfPowerFunctionMenuFactory(int page)
{
    MenuManager* pManager = MenuManager::instance();
    if (pManager == nullptr)
        return nullptr;
    // There is only page 0, the RF power root that the menu manager holds; any other page is
    // handed to menuOutsideRows() with this function's name.
    if (page != 0) {
        return menuOutsideRows(__func__, page);
    }
    return pManager->primaryFunctionMenu(FN::FN_RF_POWER);
}

// -- shared key factories ----------------------------------------------------

FunctionMenus::ITEM FunctionMenus::rangePicklistFactory(FunctionManager::FUNCTION fn)
{
    // Makes the key without its sub-menu, so swappedRangeKey() can use it as well. The operation
    // must exist.
    PrimaryOperation* pOperation = operationOf(fn);
    return rangeItem(pOperation, currentRangeIndex(pOperation), pOperation->rangeLabelsList());
}

FunctionMenus::MENU FunctionMenus::rangeMenuFactory(FunctionManager::FUNCTION fn)
{
    // Reads the labels once and does not follow labelsListChanged. DCI, ACI, ohms and capacitance,
    // whose range list switches, therefore take swappedRangeKey() and get their menu from a swap.
    PrimaryOperation* pOperation = operationOf(fn);
    return picklistMenu(pOperation, "1onRangeSelected(int)", pOperation->rangeLabelsList());
}

FunctionMenus::ITEM FunctionMenus::resolutionPicklistFactory(FunctionManager::FUNCTION fn)
{
    // The popup and the keys of resolutionMenuFactory() end in the same slot,
    // onResolutionMenuItemSelected(). Back from the operation comes a uint8_t index, which the
    // lambda converts to the int8_t the item takes.
    PrimaryOperation* pOperation = operationOf(fn);
    const auto item = QSharedPointer<SoftkeyShowPicklistItem>::create(
        STR_SK_RESOLUTION, pOperation->resolutionAsIndex(), pOperation->resolutionLabelsList());
    QObject::connect(item.data(), &SoftkeyItemBase::valueChanged, pOperation,
                     &PrimaryOperation::onResolutionMenuItemSelected);
    QObject::connect(pOperation, &PrimaryOperation::resolutionMenuItemChanged, item.data(),
                     [target = item.data()](uint8_t index) { target->onValueChanged(int8_t(index)); });
    return item;
}

FunctionMenus::MENU FunctionMenus::resolutionMenuFactory(FunctionManager::FUNCTION fn)
{
    PrimaryOperation* pOperation = operationOf(fn);
    return picklistMenu(pOperation, "1onResolutionMenuItemSelected(int)", pOperation->resolutionLabelsList());
}

FunctionMenus::ITEM FunctionMenus::shuntRangePicklistFactory(FunctionManager::FUNCTION fn)
{
    // Only for the two shunt functions: for another operation qobject_cast gives null, which is
    // then used unchecked. The popup's list is chosen here by function, while the sub-menu takes
    // its labels from the operation. Both send an index to onRangeSelected(), so the two lists
    // must keep the same order.
    auto* pShunt = qobject_cast<ShuntOperation*>(operationOf(fn));
    return rangeItem(pShunt, currentRangeIndex(pShunt),
                     fn == FN::FN_ACI_SHUNT ? UiRangeHelpers::aciShuntVoltageRangeList()
                                            : UiRangeHelpers::dciShuntVoltageRangeList());
}

FunctionMenus::MENU FunctionMenus::shuntRangeMenuFactory(FunctionManager::FUNCTION fn)
{
    auto* pShunt = qobject_cast<ShuntOperation*>(operationOf(fn));
    return picklistMenu(pShunt, "1onRangeSelected(int)", pShunt->rangeLabelsList());
}

FunctionMenus::ITEM FunctionMenus::acRmsFilterPicklistFactory(AcSettings* pSettings)
{
    // Takes the settings object rather than a function, because ACV and ACI reach theirs in a
    // different way from the ACI shunt; rmsFilterKey() sorts that out.
    const auto item = QSharedPointer<SoftkeyShowPicklistItem>::create(STR_SK_RMS_FILTER, pSettings->rmsFilterAsIndex(),
                                                                     AcSettings::rmsFilterAsList());
    QObject::connect(item.data(), &SoftkeyItemBase::valueChanged, pSettings, &AcSettings::onRmsFilterSelected);
    QObject::connect(pSettings, &AcSettings::rmsFilterIndexChanged, item.data(),
                     &SoftkeyShowPicklistItem::onValueChanged);
    return item;
}

FunctionMenus::MENU FunctionMenus::acRmsFilterMenuFactory(AcSettings* pSettings)
{
    return picklistMenu(pSettings, "1onRmsFilterSelected(int)", AcSettings::rmsFilterAsList());
}

FunctionMenus::ITEM FunctionMenus::ohmsLoIToggleItem()
{
    // Kept in a member, so repeated calls share one toggle and it is linked to the edit manager
    // only once.
    if (!m_pOhmsLoIToggle) {
        OhmsOperation* pOhms = OhmsOperation::instance();
        m_pOhmsLoIToggle = toggle(STR_SK_LOW_I, pOhms, "1onOhmsToggleCurrentDrive(const Kestrune::KeyIndexes&)",
                                  "2ohmsCurrentDriveTextChanged(const INTERNATIONAL_STRING)",
                                  onOrOff(pOhms->isLowCurrentDrive()));
        // The last leg of a relay: OhmsOperation::disableLoISoftkey is passed on by
        // UiEditManager::disableOhmsLoISoftkey, a link made in initialize(), and reaches the key
        // here. Until initialize() has run, the operation's signal does not get this far.
        connect(UiEditManager::instance(), &UiEditManager::disableOhmsLoISoftkey, m_pOhmsLoIToggle.data(),
                &SoftkeyItemBase::onDisableSoftkeyButton);
    }
    return m_pOhmsLoIToggle;
}

FunctionMenus::ITEM FunctionMenus::counterZinToggleItem()
{
    // Works like the ohms toggle: one shared item, with a caption that starts from the present
    // impedance and then follows the operation's signal.
    if (!m_pCounterZinToggle) {
        CounterOperation* pCounter = CounterOperation::instance();
        m_pCounterZinToggle = toggle(STR_SK_Z_IN, pCounter, "1onToggleCounterZin(const Kestrune::KeyIndexes&)",
                                     "2counterZinValueChanged(const INTERNATIONAL_STRING)",
                                     CounterOperation::convertToStringEnum(pCounter->counterZin()));
        connect(UiEditManager::instance(), &UiEditManager::disableCounterZinSoftkey, m_pCounterZinToggle.data(),
                &SoftkeyItemBase::onDisableSoftkeyButton);
    }
    return m_pCounterZinToggle;
}

// -- keys of the root tables ---------------------------------------------------

FunctionMenus::ENTRY FunctionMenus::blankKey(PrimaryOperation*)
{
    return {};
}

FunctionMenus::ENTRY FunctionMenus::rangeKey(PrimaryOperation* pOperation)
{
    const FunctionManager::FUNCTION fn = pOperation->functionAsEnumeration();
    return ENTRY(rangePicklistFactory(fn), rangeMenuFactory(fn), false);
}

// The menu under the key is attached by the function's swap.
FunctionMenus::ENTRY FunctionMenus::swappedRangeKey(PrimaryOperation* pOperation)
{
    // Without a second argument the entry has no sub-menu, so the key opens no choices as keys
    // until initialize() runs the function's first swap.
    return ENTRY(rangePicklistFactory(pOperation->functionAsEnumeration()));
}

FunctionMenus::ENTRY FunctionMenus::shuntRangeKey(PrimaryOperation* pOperation)
{
    const FunctionManager::FUNCTION fn = pOperation->functionAsEnumeration();
    return ENTRY(shuntRangePicklistFactory(fn), shuntRangeMenuFactory(fn), false);
}

FunctionMenus::ENTRY FunctionMenus::resolutionKey(PrimaryOperation* pOperation)
{
    const FunctionManager::FUNCTION fn = pOperation->functionAsEnumeration();
    return ENTRY(resolutionPicklistFactory(fn), resolutionMenuFactory(fn), false);
}

FunctionMenus::ENTRY FunctionMenus::rmsFilterKey(PrimaryOperation* pOperation)
{
    // The ACI shunt's settings are fetched from its own class; the other functions must be an
    // AcOperation, or the cast gives null and the next call fails. Only ACV, ACI and the ACI shunt
    // may therefore name this key in s_roots.
    AcSettings* pSettings = pOperation->functionAsEnumeration() == FN::FN_ACI_SHUNT
                                ? static_cast<AcSettings*>(AciShuntOperation::instance()->settings())
                                : qobject_cast<AcOperation*>(pOperation)->acSettings();
    return ENTRY(acRmsFilterPicklistFactory(pSettings), acRmsFilterMenuFactory(pSettings), false);
}

FunctionMenus::ENTRY FunctionMenus::apertureSetupKey(PrimaryOperation* pOperation)
{
    // Used by functions whose setup is nothing more than the aperture. The title path starts with
    // the function, so DCV gives STR_DCV followed by STR_MEASURE_SETUP; a further function using
    // this key needs a title in titleOf().
    AcquisitionSettings* pSettings = pOperation->acquisitionSettings();
    return ENTRY(QSharedPointer<SoftkeyShowApertureItem>::create(
        STR_SK_MEASURE_SETUP, pSettings, pOperation->acquisitionModel(), pSettings->apertureModeAsIndex(),
        &MenuManager::apertureSettingsMenu,
        QVector<INTERNATIONAL_STRING>{titleOf(pOperation->functionAsEnumeration()), STR_MEASURE_SETUP}));
}

FunctionMenus::ENTRY FunctionMenus::catalogSetupKey(PrimaryOperation* pOperation)
{
    const FunctionManager::FUNCTION fn = pOperation->functionAsEnumeration();
    // The function's row supplies adapter, title and key provider. A function without a row falls
    // through to the blank entry at the end, so naming this key in s_roots also requires a row in
    // s_setups.
    for (SETUP_ROW const& row : s_setups) {
        if (row.function != fn)
            continue;
        ModelAdapterBase* pAdapter = row.adapter();
        // Stays -1 unless the adapter gives an entry index of its own, which only the ohms adapter
        // does here.
        int entryIndex = -1;
        // The ohms and DCI shunt lists have a row that opens the aperture popup. The adapter only
        // signals it, and the slots of this class show the popup.
        if (auto* pOhms = qobject_cast<OhmsSettingsAdapter*>(pAdapter)) {
            entryIndex = pOhms->screenEntryIndex();
            connect(pOhms, &OhmsSettingsAdapter::ohmsAperture, this, &FunctionMenus::onShowOhmsAperture,
                    Qt::UniqueConnection);
        } else if (auto* pDciShunt = qobject_cast<DciShuntSettingsAdapter*>(pAdapter)) {
            connect(pDciShunt, &DciShuntSettingsAdapter::setDciShuntAperture, this,
                    &FunctionMenus::onSetDciShuntAperture, Qt::UniqueConnection);
        }
        return ENTRY(QSharedPointer<SoftkeyShowCatalogItem>::create(
            STR_SK_MEASURE_SETUP, pAdapter, 0, row.provider, QVector<INTERNATIONAL_STRING>{row.title, STR_MEASURE_SETUP},
            entryIndex));
    }
    return {};
}

FunctionMenus::ENTRY FunctionMenus::dcvZinKey(PrimaryOperation* pOperation)
{
    // The impedance settings are the model here, not the operation, so both the popup's choice and
    // the sub-menu's keys report to them.
    InputImpedanceSettings* pZin = pOperation->impedanceSettings();
    return settingPicklist(STR_SK_Z_IN, pZin, pZin->zInAsIndex(), InputImpedanceSettings::zInAsList(),
                           &InputImpedanceSettings::onZinSelected, &InputImpedanceSettings::inputImpedanceIndexChanged,
                           "1onZinSelected(int)");
}

FunctionMenus::ENTRY FunctionMenus::acvBandKey(PrimaryOperation* pOperation)
{
    // The cast holds for ACV, the one table that names this key.
    AcSettings* pSettings = qobject_cast<AcOperation*>(pOperation)->acSettings();
    return settingPicklist(STR_SK_BAND, pSettings, pSettings->bandwidthAsIndex(), AcSettings::bandwidthAsList(),
                           &AcSettings::onBandwidthSelected, &AcSettings::bandwidthIndexChanged,
                           "1onBandwidthSelected(int)");
}

FunctionMenus::ENTRY FunctionMenus::ohmsModeKey(PrimaryOperation*)
{
    OhmsOperation* pOhms = OhmsOperation::instance();
    return settingPicklist(STR_SK_MODE, pOhms, pOhms->modeAsIndex(), OhmsOperation::modeLabelsList(),
                           &OhmsOperation::onOhmsModeSelected, &OhmsOperation::ohmsModeIndexChanged,
                           "1onOhmsModeSelected(int)");
}

FunctionMenus::ENTRY FunctionMenus::ohmsLoIKey(PrimaryOperation*)
{
    // Goes through the shared item, so the root key and any other user of ohmsLoIToggleItem() show
    // the same caption and the same disabled state.
    return ENTRY(ohmsLoIToggleItem());
}

FunctionMenus::ENTRY FunctionMenus::digitizeVorIKey(PrimaryOperation*)
{
    DigitizeOperation* pDigitize = DigitizeOperation::instance();
    return ENTRY(toggle(STR_SK_DIGITIZE_V_OR_I, pDigitize, "1onToggleRangeType(const Kestrune::KeyIndexes&)",
                        "2rangeTypeSettingChanged(const INTERNATIONAL_STRING)",
                        DigitizeOperation::convertToStringEnum(pDigitize->inputRangingType())));
}

FunctionMenus::ENTRY FunctionMenus::digitizeRangeKey(PrimaryOperation*)
{
    DigitizeOperation* pDigitize = DigitizeOperation::instance();
    // The list starts with the front voltage ranges whatever the present input is;
    // labelsListChanged replaces it later. The sub-menu is not made here: attachDigitizeMenus()
    // hangs it under key position 1.
    return ENTRY(rangeItem(pDigitize, currentRangeIndex(pDigitize),
                           pDigitize->rangeLabelsListFromInputSource(DigitizeOperation::VOLTS_INPUT, false)));
}

FunctionMenus::ENTRY FunctionMenus::digitizeCouplingKey(PrimaryOperation*)
{
    DigitizeOperation* pDigitize = DigitizeOperation::instance();
    // Starts with the voltage list, as the range key does, and follows couplingListTypeChanged
    // afterwards. attachDigitizeMenus() supplies the sub-menu at position 2.
    const auto item = QSharedPointer<SoftkeyShowPicklistItem>::create(
        STR_SK_COUPLING_ZIN, pDigitize->voltageZandCouplingAsIndex(), DigitizeOperation::voltageZandCouplingAsList());
    // The popup gets a title of its own, different from the key's label.
    item->setPopupTitle(STR_INPUT_COUPLING_AND_IMPEDANCE);
    connect(item.data(), &SoftkeyItemBase::valueChanged, pDigitize, &DigitizeOperation::onInputCouplingZinChanged);
    connect(pDigitize, &DigitizeOperation::inputCouplingZinIndexChanged, item.data(),
            &SoftkeyShowPicklistItem::onValueChanged);
    connect(pDigitize, &DigitizeOperation::couplingListTypeChanged, item.data(),
            &SoftkeyShowPicklistItem::onLabelsListChanged);
    return ENTRY(item);
}

FunctionMenus::ENTRY FunctionMenus::capacitanceLoIKey(PrimaryOperation*)
{
    CapacitanceOperation* pCapacitance = CapacitanceOperation::instance();
    const auto item = toggle(STR_SK_LOW_I, pCapacitance, "1onToggleCurrentDrive(const Kestrune::KeyIndexes&)",
                             "2capacitanceCurrentDriveLabelChanged(const INTERNATIONAL_STRING)",
                             onOrOff(pCapacitance->isLowCurrentDrive()));
    // The capacitance operation's disableLoISoftkey arrives here by way of the edit manager, as
    // for ohms. This toggle needs no member, because the roots are built only once.
    connect(UiEditManager::instance(), &UiEditManager::disableCapLoISoftkey, item.data(),
            &SoftkeyItemBase::onDisableSoftkeyButton);
    return ENTRY(item);
}

// Filled by the operation's first list change; its menu is swapped.
FunctionMenus::ENTRY FunctionMenus::counterRangeKey(PrimaryOperation* pOperation)
{
    const auto item = rangeItem(pOperation, 0, {});
    // The operation's disableRangeSoftkey is passed on by the edit manager's signal once
    // initialize() has joined the two.
    connect(UiEditManager::instance(), &UiEditManager::disableCounterRangeSoftkey, item.data(),
            &SoftkeyItemBase::onDisableSoftkeyButton);
    return ENTRY(item);
}

FunctionMenus::ENTRY FunctionMenus::counterGateKey(PrimaryOperation*)
{
    CounterOperation* pCounter = CounterOperation::instance();
    return settingPicklist(STR_SK_FREQUENCY_MEASURE_GATE, pCounter, pCounter->gateTimeAsIndex(),
                           CounterOperation::gateTimeAsList(), &CounterOperation::onGateTimeSelected,
                           &CounterOperation::gateTimeIndexChanged, "1onGateTimeSelected(int)");
}

FunctionMenus::ENTRY FunctionMenus::counterParameterKey(PrimaryOperation*)
{
    CounterOperation* pCounter = CounterOperation::instance();
    return ENTRY(toggle(STR_SK_FREQUENCY_PARAMETER, pCounter, "1onToggleCounterType(const Kestrune::KeyIndexes&)",
                        "2counterParameterValueChanged(const INTERNATIONAL_STRING)",
                        CounterOperation::convertToStringEnum(pCounter->counterType())));
}

FunctionMenus::ENTRY FunctionMenus::counterZinKey(PrimaryOperation*)
{
    return ENTRY(counterZinToggleItem());
}

FunctionMenus::ENTRY FunctionMenus::rfReadingKey(PrimaryOperation*)
{
    RfPowerOperation* pRf = RfPowerOperation::instance();
    return ENTRY(toggle(STR_SK_READING, pRf, "1onToggleReadingType(const Kestrune::KeyIndexes&)",
                        "2measurementModeChanged(const INTERNATIONAL_STRING)",
                        RfPowerOperation::convertToStringEnum(pRf->measurementMode())));
}

FunctionMenus::ENTRY FunctionMenus::rfLastReadingKey(PrimaryOperation*)
{
    // A press goes to the settings adapter, unlike the other RF keys, which report to the
    // operation.
    return ENTRY(QSharedPointer<SoftkeySelectItem>::create(STR_SK_MATH_LAST_READING,
                                                           RfPowerOperation::instance()->settingsAdapter(),
                                                           "1onLastReadingSelected(const Kestrune::KeyIndexes&)"));
}

FunctionMenus::ENTRY FunctionMenus::rfAverageKey(PrimaryOperation*)
{
    RfPowerOperation* pRf = RfPowerOperation::instance();
    return settingPicklist(STR_SK_AVERAGE, pRf, pRf->measurementAverageAsIndex(),
                           RfPowerOperation::measurementAverageAsList(), &RfPowerOperation::onMeasurementAverageSelected,
                           &RfPowerOperation::measurementAverageIndexChanged, "1onMeasurementAverageSelected(int)");
}

FunctionMenus::ENTRY FunctionMenus::rfUnitsKey(PrimaryOperation*)
{
    RfPowerOperation* pRf = RfPowerOperation::instance();
    return settingPicklist(STR_SK_UNITS, pRf, pRf->primaryUnitAsIndex(), RfPowerOperation::primaryUnitAsList(),
                           &RfPowerOperation::onPrimaryUnitSelected, &RfPowerOperation::primaryUnitIndexChanged,
                           "1onPrimaryUnitSelected(int)");
}

FunctionMenus::ENTRY FunctionMenus::prtProbeResistanceKey(PrimaryOperation*)
{
    PrtOperation* pPrt = PrtOperation::instance();
    return ENTRY(toggle(STR_SK_PROBE_RESISTANCE, pPrt, "1onToggleProbeResistance(const Kestrune::KeyIndexes&)",
                        "2probeResistanceChanged(const INTERNATIONAL_STRING)",
                        PrtOperation::convertToStringEnum(pPrt->probeResistance())));
}

FunctionMenus::ENTRY FunctionMenus::prtProbeKey(PrimaryOperation*)
{
    PrtOperation* pPrt = PrtOperation::instance();
    return settingPicklist(STR_PROBE, pPrt, pPrt->terminalSenseAsIndex(), PrtOperation::terminalSenseLabelsAsList(),
                           &PrtOperation::onProbeSelected, &PrtOperation::terminalSenseIndexChanged,
                           "1onProbeSelected(int)");
}

FunctionMenus::ENTRY FunctionMenus::temperatureUnitsKey(PrimaryOperation* pOperation)
{
    // Shared by the PRT and thermocouple tables, whose operations have TemperatureOperation as a
    // base. For any other operation the cast gives null, so no other table may name this key.
    auto* pTemperature = qobject_cast<TemperatureOperation*>(pOperation);
    return settingPicklist(STR_SK_UNITS, pTemperature, pTemperature->temperatureUnitIndex(),
                           TemperatureOperation::temperatureUnitsList(), &TemperatureOperation::onUnitSelected,
                           &TemperatureOperation::unitIndexChanged, "1onUnitSelected(int)");
}

FunctionMenus::ENTRY FunctionMenus::thermocoupleTypeKey(PrimaryOperation*)
{
    ThermocoupleOperation* pTc = ThermocoupleOperation::instance();
    return settingPicklist(STR_SK_THERMOCOUPLE_TYPE, pTc, pTc->thermocoupleTypeAsIndex(),
                           ThermocoupleOperation::thermocoupleTypeAsList(),
                           &ThermocoupleOperation::onThermocoupleTypeSelected,
                           &ThermocoupleOperation::thermocoupleIndexChanged, "1onThermocoupleTypeSelected(int)");
}

FunctionMenus::ENTRY FunctionMenus::thermocoupleSecondReadingKey(PrimaryOperation*)
{
    ThermocoupleOperation* pTc = ThermocoupleOperation::instance();
    return ENTRY(toggle(STR_SK_SECOND_READING, pTc, "1onToggleSecondReading(const Kestrune::KeyIndexes&)",
                        "2secondaryReadingStatusChanged(const INTERNATIONAL_STRING)",
                        ThermocoupleOperation::convertToStringEnum(pTc->secondaryReadingState())));
}

// SELECT in the pick list applies the choice, as in every other setting
// pick list.
FunctionMenus::ENTRY FunctionMenus::dciShuntSecondReadingKey(PrimaryOperation*)
{
    DciShuntOperation* pShunt = DciShuntOperation::instance();
    // The slot belongs to DciShuntOperation and the index signal to its base ShuntOperation, a mix
    // settingPicklist() allows for the signal only.
    return settingPicklist(STR_SK_SECOND_READING, pShunt, pShunt->secondReadingAsIndex(),
                           DciShuntOperation::secondaryReadingLabelsList(),
                           &DciShuntOperation::onSecondaryReadingIndexChanged, &ShuntOperation::secondReadingIndexChanged,
                           "1onSecondaryReadingIndexChanged(int)");
}

FunctionMenus::ENTRY FunctionMenus::shuntSelectKey(PrimaryOperation* pOperation)
{
    auto* pShunt = qobject_cast<ShuntOperation*>(pOperation);
    // The key is the same for both shunt functions; only the provider of the keys under the open
    // list differs between DC and AC.
    const bool isDc = pOperation->functionAsEnumeration() == FN::FN_DCI_SHUNT;
    const auto item = QSharedPointer<SoftkeyShowScrollRadiolistItem>::create(
        STR_SK_SHUNT_SELECT, pShunt->selectShuntDataSettings(), 0,
        isDc ? &ShuntMenus::dciSelectShuntMenu : &ShuntMenus::aciSelectShuntMenu,
        QVector<INTERNATIONAL_STRING>{STR_SHUNT_SELECT}, -1);
    // The highlight is linked only if the property list exists when the root is built. As that
    // happens once, the list has to be created before the first rootMenu() or initialize() call
    // that succeeds.
    if (ShuntPropertyList* pShunts = ShuntPropertyList::m_pInstance)
        connect(pShunts, &ShuntPropertyList::shuntHighlightedItemChanged, item.data(),
                &SoftkeyShowScrollRadiolistItem::onUpdateSelection);
    return ENTRY(item);
}

// -- cached menus and the swaps ------------------------------------------------

FunctionMenus::MENU FunctionMenus::cached(void const* key, std::function<MENU()> const& make)
{
    // A missing key adds a null entry, filled by make(); a null result is not taken as cached and
    // is tried again next time. The reference is held across make(), so make() must not add to
    // m_cache itself.
    MENU& menu = m_cache[key];
    if (!menu)
        menu = make();
    return menu;
}

FunctionMenus::MENU FunctionMenus::swapMenu(char const* key, QObject* sink, char const* slot,
                                            QList<INTERNATIONAL_STRING> const& labels)
{
    // The address in key is the menu's whole identity. Once a menu is cached, later labels are
    // ignored, so one key must stand for one list of choices; a new state needs a new key.
    return cached(key, [&] { return picklistMenu(sink, slot, labels); });
}

void FunctionMenus::attach(FunctionManager::FUNCTION fn, MENU const& menu, int key)
{
    // Replaces only what hangs under the key, leaving the key's item and its links alone. key
    // counts from zero, and the function's root must already be built. A null menu leaves nothing
    // under the key.
    m_pSoftkeyManager->setMenuNode(m_roots.at(std::size_t(fn)), menu, key);
}

FunctionMenus::MENU FunctionMenus::moreFunctionsMenu()
{
    FunctionManager* pFunctions = FunctionManager::m_pInstance;
    auto* pMore = pFunctions != nullptr
                      ? qobject_cast<MoreFunctionsOperation*>(pFunctions->secondaryOperation(FN::SUB_FN_FUNC))
                      : nullptr;
    if (pMore == nullptr)
        return nullptr;
    // Cached under the operation's own address, which cannot coincide with the static characters
    // that the swaps use as keys. The lambda runs within this call or not at all.
    return cached(pMore, [pMore] {
        SelectableMenuBuilder builder;
        builder.setMessageSink(pMore);
        builder.addMessageSlot("1onMoreFunctionsSelected(const Kestrune::KeyIndexes&)");
        return builder.fromList(pMore->moreListAsString());
    });
}

// The swaps attach the menus of the states the functions are in now, so the
// keys are right before the first change.
void FunctionMenus::initialize()
{
    buildRoots();
    // Nothing is linked until the roots exist, since the swaps hang menus on them. The call can be
    // repeated, and Qt::UniqueConnection keeps a repeat from doubling a signal.
    if (!m_isBuilt)
        return;
    InputsOperation* pInputs = InputsOperation::instance();
    // Without an inputs operation the front terminals are assumed.
    const bool isRear = pInputs != nullptr && pInputs->isRear();

    connect(DciOperation::instance(), &DciOperation::dciInputRangeChanged, this,
            &FunctionMenus::onDciInputRangeChanged, Qt::UniqueConnection);
    // The slot is called directly with the present state, because the signal only reports later
    // changes and swappedRangeKey() has left the key without a menu.
    onDciInputRangeChanged(isRear);
    connect(AciOperation::instance(), &AciOperation::aciInputRangeChanged, this,
            &FunctionMenus::onAciInputRangeChanged, Qt::UniqueConnection);
    onAciInputRangeChanged(isRear);

    OhmsOperation* pOhms = OhmsOperation::instance();
    connect(pOhms, &OhmsOperation::ohmsMenuChanged, this, &FunctionMenus::onOhmsMenuChanged, Qt::UniqueConnection);
    connect(pOhms, &OhmsOperation::disableLoISoftkey, UiEditManager::instance(), &UiEditManager::disableOhmsLoISoftkey,
            Qt::UniqueConnection);
    // Starts as not scanning; the flag matters in true-ohms mode only.
    onOhmsMenuChanged(pOhms->isTwoWireSense(), false, pOhms->mode());

    CounterOperation* pCounter = CounterOperation::instance();
    // Fills the cache for the three kinds of range. Each pass also attaches its menu, so the call
    // after the connections, with the present input path, has to come last; otherwise the rear
    // current ranges would stay under the key.
    for (auto range : {CounterOperation::VOLTAGE_RANGES, CounterOperation::FRONT_CURRENT_RANGES,
                       CounterOperation::REAR_CURRENT_RANGES})
        onCounterMenuChanged(range);
    connect(pCounter, &CounterOperation::counterMenuChanged, this, &FunctionMenus::onCounterMenuChanged,
            Qt::UniqueConnection);
    connect(pCounter, &CounterOperation::disableZinSoftkey, UiEditManager::instance(),
            &UiEditManager::disableCounterZinSoftkey, Qt::UniqueConnection);
    connect(pCounter, &CounterOperation::disableRangeSoftkey, UiEditManager::instance(),
            &UiEditManager::disableCounterRangeSoftkey, Qt::UniqueConnection);
    onCounterMenuChanged(pCounter->rangeTypeFromInputPath());

    DigitizeOperation* pDigitize = DigitizeOperation::instance();
    connect(pDigitize, &DigitizeOperation::digitizeInputRangeTypeChanged, this,
            &FunctionMenus::onDigitizeInputRangeTypeChanged, Qt::UniqueConnection);
    // Calls the helper rather than the slot, because the slot also posts a prompt, which should
    // not appear at start-up.
    attachDigitizeMenus(pDigitize->inputRangingType(), isRear);

    CapacitanceOperation* pCapacitance = CapacitanceOperation::instance();
    connect(pCapacitance, &CapacitanceOperation::capacitanceMenuChanged, this,
            &FunctionMenus::onCapacitanceMenuChanged, Qt::UniqueConnection);
    connect(pCapacitance, &CapacitanceOperation::disableLoISoftkey, UiEditManager::instance(),
            &UiEditManager::disableCapLoISoftkey, Qt::UniqueConnection);
    // Hangs the range menu that fits the present drive current; later changes arrive through the
    // signal linked above.
    onCapacitanceMenuChanged(pCapacitance->isLowCurrentDrive());

    initializeShuntSettings();
}

void FunctionMenus::onDciInputRangeChanged(bool isRearInputSelected)
{
    DciOperation* pDci = DciOperation::instance();
    // Only the addresses of these characters matter, not their value: distinct objects have
    // distinct addresses, so each one names a menu in the cache. With the rear input selected,
    // &rear is the key and the rear labels are used the first time.
    static char const rear = 0;
    static char const front = 0;
    attach(FN::FN_DCI,
           swapMenu(isRearInputSelected ? &rear : &front, pDci, "1onRangeSelected(int)",
                    pDci->rangeLabelsListFromInputSource(isRearInputSelected)),
           0);
}

void FunctionMenus::onAciInputRangeChanged(bool isRearInputSelected)
{
    AciOperation* pAci = AciOperation::instance();
    // A pair of its own, separate from the DCI one. Sharing keys would hang DCI's cached menu,
    // which reports to the DCI operation, under the ACI key.
    static char const rear = 0;
    static char const front = 0;
    attach(FN::FN_ACI,
           swapMenu(isRearInputSelected ? &rear : &front, pAci, "1onRangeSelected(int)",
                    pAci->rangeLabelsListFromInputSource(isRearInputSelected)),
           0);
}

void FunctionMenus::onOhmsMenuChanged(bool isTwoWire, bool isScanning, OhmsSenseGroup::OHMS_MODE mode)
{
    // One cache key per menu this slot can choose, picked by mode first and then by wiring or, for
    // true ohms, by scanning.
    static char const twoWireHiV = 0, fourWireHiV = 0, trueScan = 0, trueOhms = 0, twoWire = 0, fourWire = 0;
    char const* key = nullptr;
    switch (mode) {
    case OhmsSenseGroup::HIGH_VOLTAGE_OHMS:
        key = isTwoWire ? &twoWireHiV : &fourWireHiV;
        break;
    case OhmsSenseGroup::TRUE_OHMS:
        key = isScanning ? &trueScan : &trueOhms;
        // True ohms uses the four-wire ranges whatever the caller passes. For example, with
        // isTwoWire true and isScanning false the key is &trueOhms and the sense becomes
        // FOUR_WIRE. isScanning picks the cached menu but is not passed on for the labels.
        isTwoWire = false;
        break;
    default:
        key = isTwoWire ? &twoWire : &fourWire;
        break;
    }
    OhmsOperation* pOhms = OhmsOperation::instance();
    const OperationBase::TERMINAL_SENSING sense = isTwoWire ? OperationBase::TWO_WIRE : OperationBase::FOUR_WIRE;
    attach(FN::FN_OHMS, swapMenu(key, pOhms, "1onRangeSelected(int)", pOhms->rangeLabelsListFromSense(sense, mode)),
           0);
}

// The rear BNC has no ranges to choose: the key opens nothing.
void FunctionMenus::onCounterMenuChanged(CounterOperation::COUNTER_RANGE range)
{
    // One key per range kind, found by its distance from VOLTAGE_RANGES, which itself gives
    // keys[0]. The enumerators from VOLTAGE_RANGES to REAR_CURRENT_RANGES must span no more than
    // three values; another one between them needs a larger array.
    static char const keys[3] = {};
    // Stays null for a range outside the three, and attaching null clears whatever menu was under
    // the key before.
    MENU menu;
    if (range >= CounterOperation::VOLTAGE_RANGES && range <= CounterOperation::REAR_CURRENT_RANGES)
        menu = swapMenu(&keys[range - CounterOperation::VOLTAGE_RANGES], CounterOperation::instance(),
                        "1onRangeSelected(int)", CounterOperation::inputPathRangeList(range));
    attach(FN::FN_COUNTER, menu, 0);
}

void FunctionMenus::onDigitizeInputRangeTypeChanged(DigitizeOperation::DIGITIZING_INPUT inputRangeType,
                                                    bool isRearInputSelected)
{
    // Posted only on a change of input, not when the menus are first attached.
    PromptEvent::postPrompt(STR_PRESS_TRIG_KEY, 0);
    attachDigitizeMenus(inputRangeType, isRearInputSelected);
}

void FunctionMenus::attachDigitizeMenus(DigitizeOperation::DIGITIZING_INPUT input, bool isRear)
{
    static char const voltage = 0, currentRear = 0, currentFront = 0, voltageCoupling = 0, currentCoupling = 0;
    DigitizeOperation* pDigitize = DigitizeOperation::instance();
    const bool isVoltage = input == DigitizeOperation::VOLTS_INPUT;
    // Front or rear counts for current only. Volts with isRear true still gives &voltage, and the
    // labels are then asked for with false; current with isRear true gives &currentRear and true.
    char const* rangeKey = isVoltage ? &voltage : (isRear ? &currentRear : &currentFront);
    attach(FN::FN_DIGITIZE,
           swapMenu(rangeKey, pDigitize, "1onRangeSelected(int)",
                    pDigitize->rangeLabelsListFromInputSource(input, !isVoltage && isRear)),
           1);
    // The coupling choices depend on volts or current alone, so two cached menus are enough here.
    // Both swaps are needed on a change, or the range and coupling keys would offer choices for
    // different inputs.
    attach(FN::FN_DIGITIZE,
           swapMenu(isVoltage ? &voltageCoupling : &currentCoupling, pDigitize, "1onInputCouplingZinChanged(int)",
                    isVoltage ? DigitizeOperation::voltageZandCouplingAsList()
                              : DigitizeOperation::currentZandCouplingAsList()),
           2);
}

void FunctionMenus::onCapacitanceMenuChanged(bool isLowCurrentDrive)
{
    // Two menus, one per drive current; the labels passed with a key depend on that flag alone, so
    // a cached menu remains right for its state.
    static char const lowI = 0;
    static char const normal = 0;
    attach(FN::FN_CAPACITANCE,
           swapMenu(isLowCurrentDrive ? &lowI : &normal, CapacitanceOperation::instance(), "1onRangeSelected(int)",
                    CapacitanceOperation::rangeLabelsFromDriveCurrent(isLowCurrentDrive)),
           0);
}

// -- the aperture popup from a settings row ------------------------------------

void FunctionMenus::onShowOhmsAperture()
{
    // Ohms and the DCI shunt keep an item each, since settings, acquisition model and title are
    // fixed when the item is made.
    showAperture(m_pOhmsApertureItem, OhmsOperation::instance(), STR_OHMS);
}

void FunctionMenus::onSetDciShuntAperture()
{
    showAperture(m_pDciShuntApertureItem, DciShuntOperation::instance(), STR_DCI_EXT_SHUNT);
}

void FunctionMenus::showAperture(QSharedPointer<SoftkeyShowApertureItem>& item, PrimaryOperation* pOperation,
                                 INTERNATIONAL_STRING title)
{
    // item is a reference to the caller's member, so the popup made on the first request is kept
    // and reused. Its aperture mode index is read at that moment only.
    if (!item) {
        AcquisitionSettings* pSettings = pOperation->acquisitionSettings();
        item = QSharedPointer<SoftkeyShowApertureItem>::create(
            STR_SK_APERTURE_PLC, pSettings, pOperation->acquisitionModel(), pSettings->apertureModeAsIndex(),
            &MenuManager::apertureSettingsMenu, QVector<INTERNATIONAL_STRING>{title, STR_MEASURE_SETUP, STR_APERTURE});
    }
    // The item is registered with its key provider before it is shown, the same order the
    // calibration lists follow.
    m_pSoftkeyManager->addFocusableMenuItem(&MenuManager::apertureSettingsMenu, item, 0, 0, -1);
    item->setupHardButton(m_pSoftkeyManager);
    item->show();
}

} // namespace Kestrune
