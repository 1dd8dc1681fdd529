// The instrument setup area of the menu manager: the setup root, the choice
// keys of the instrument, remote, Ethernet and display lists, and the
// display and language lists opened from rows of those lists.

#include "MenuManager.h"

#include "CoreMenuTables.h"
#include "MenuBuilder.h"
#include "RowMenus.h"
#include "SetupMenuTables.h"
#include "SoftkeySelectItem.h"
#include "SoftkeyShowCatalogItem.h"
#include "SoftkeyShowDualRadiolistItem.h"
#include "UiEditManager.h"
#include "adapters/DisplaySettingsAdapter.h"
#include "adapters/InstrumentSettingsAdapter.h"
#include "adapters/LanguageSettingsAdapter.h"
#include "adapters/RemoteEthernetSettingsAdapter.h"
#include "adapters/RemoteSettingsAdapter.h"
#include "setup/DateAndTime.h"
#include "setup/GlobalSetupAdapters.h"
#include "setup/GlobalSetupOperation.h"
#include "setup/LookAndFeel.h"

namespace Kestrune {

namespace {

// The index is the row of the list, and a null entry is a row without choice keys. Row 1 gives the
// line frequency keys and row 2 the external clock keys.
constexpr std::array<MenuTable const*, 3> INSTRUMENT_ROWS = {nullptr, &LINE_FREQUENCY_MENU_TABLE,
                                                             &EXT_REF_CLOCK_MENU_TABLE};
// Two of the six entries are written out. The language sets the other four to null, so rows 2 to 5
// are inside the array but have no choices.
constexpr std::array<MenuTable const*, 6> REMOTE_ROWS = {&EMULATION_MENU_TABLE, &ACTIVE_PORT_MENU_TABLE};
constexpr std::array<MenuTable const*, 7> ETHERNET_ROWS = {
    &ETHERNET_DHCP_MENU_TABLE, nullptr, nullptr, nullptr, nullptr, &ETHERNET_INTERFACE_MENU_TABLE,
    &ETHERNET_EOL_MENU_TABLE};
// The 12 and 24 hour arrays differ in row 3 alone, which has the AM and PM keys here and null
// below. Rows 5 and 6 are null in both because they are not written out.
constexpr std::array<MenuTable const*, 7> DISPLAY_12_HOUR_ROWS = {
    nullptr, nullptr, &DATE_FORMAT_MENU_TABLE, &AM_PM_MENU_TABLE, &TIME_FORMAT_MENU_TABLE};
constexpr std::array<MenuTable const*, 7> DISPLAY_24_HOUR_ROWS = {nullptr, nullptr, &DATE_FORMAT_MENU_TABLE, nullptr,
                                                                  &TIME_FORMAT_MENU_TABLE};

bool isTwelveHour()
{
    DateAndTime const* pClock = DateAndTime::m_pInstance;
    // Without a clock the answer is false, so callers then take the 24 hour branch.
    return pClock != nullptr && !pClock->isTwentyFourHour();
}

} // namespace

MenuManager::MENU MenuManager::globalSettingsMenu()
{
    // The root is built once and shared from then on. The empty menu returned below, when there is
    // no setup operation, is not stored, so a later call can still build the real one.
    if (m_pSetupRoot)
        return m_pSetupRoot;
    GlobalSetupOperation* pSetup = GlobalSetupOperation::instance();
    if (pSetup == nullptr)
        return menu(EMPTY_MENU_TABLE);

    InstrumentSettingsAdapter* pInstrument = pSetup->instrumentSettingsModel();
    connect(pInstrument, &InstrumentSettingsAdapter::displaySettingsOverlayRequested, this,
            &MenuManager::onDisplaySettingsOverlay, Qt::UniqueConnection);
    // Calibration is created ahead of the builder because its stylesheet is set on the item
    // itself, which the inline items below do not need.
    auto calibration = QSharedPointer<SoftkeyShowCatalogItem>::create(
        STR_SK_CALIBRATION_ADJUST, pSetup->calibrationAdjustmentModel(), 0, &calibrationAdjustmentMenu,
        QVector<INTERNATIONAL_STRING>{STR_INSTRUMENT_SETUP, STR_CALIBRATION_ADJUST}, -1);
    calibration->setStylesheet();

    // The order of the addMenu calls is the order of the keys: reset, instrument settings, remote
    // settings, calibration, diagnostics.
    MenuBuilder builder;
    builder.addMenu(QSharedPointer<SoftkeySelectItem>::create(STR_SK_RESET_INSTRUMENT, pSetup, "1onResetInstrument()"));
    builder.addMenu(QSharedPointer<SoftkeyShowCatalogItem>::create(
        STR_SK_INSTRUMENT_SETTINGS, pInstrument, 0, &instrumentSettingsMenu,
        QVector<INTERNATIONAL_STRING>{STR_INSTRUMENT_SETUP, STR_INSTRUMENT_SETTINGS}, -1));
    builder.addMenu(QSharedPointer<SoftkeyShowCatalogItem>::create(
        STR_SK_REMOTE_SETTINGS, pSetup->remoteSettingsModel(), 0, &remoteSettingsMenu,
        QVector<INTERNATIONAL_STRING>{STR_INSTRUMENT_SETUP, STR_REMOTE_SETTINGS}, -1));
    builder.addMenu(calibration);
    // Diagnostics is a plain key that calls a slot of this manager by name, and
    // onDiagnosticsSelected then opens the item. Renaming that method means changing this text
    // too.
    builder.addMenu(QSharedPointer<SoftkeySelectItem>::create(STR_SK_DIAGNOSTICS, this, "1onDiagnosticsSelected()"));
    m_pSetupRoot = builder.menu();
    return m_pSetupRoot;
}

MenuManager::MENU MenuManager::instrumentSettingsMenu(int row)
{
    return rowMenu(INSTRUMENT_ROWS, row, __func__);
}

MenuManager::MENU MenuManager::remoteSettingsMenu(int row)
{
    return rowMenu(REMOTE_ROWS, row, __func__);
}

MenuManager::MENU MenuManager::remoteEthernetSettingsMenu(int row)
{
    return rowMenu(ETHERNET_ROWS, row, __func__);
}

// The AM/PM keys also hand their text to the time being typed.
MenuManager::MENU MenuManager::displaySettings12HourMenu(int row)
{
    MENU keys = rowMenu(DISPLAY_12_HOUR_ROWS, row, __func__);
    MenuManager* manager = instance();
    if (manager != nullptr && row == DisplaySettingsAdapter::ROW_TIME) {
        // This provider can be called many times for the same row and may meet the same items
        // again. The unique connection keeps one key press from appending its text more than once.
        // Entries without an item are skipped.
        for (SoftkeyManager::MENU_ITEM const& entry : *keys) {
            if (entry.item)
                connect(entry.item.data(), &SoftkeyItemBase::selectedItem, manager,
                        &MenuManager::on12HrAmPmKeysAppend, Qt::UniqueConnection);
        }
    }
    return keys;
}

MenuManager::MENU MenuManager::displayHourSettings24HourMenu(int row)
{
    return rowMenu(DISPLAY_24_HOUR_ROWS, row, __func__);
}

// Prepares the Ethernet list, which has no key in the setup root. It opens when the remote
// settings adapter emits ethernetPortSettings. Without a setup operation nothing is made and the
// call can be repeated. With the item present it returns at once.
void MenuManager::initializeEthernetSettings()
{
    GlobalSetupOperation* pSetup = GlobalSetupOperation::instance();
    if (pSetup == nullptr || m_pEthernetItem)
        return;
    m_pEthernetItem = QSharedPointer<SoftkeyShowCatalogItem>::create(
        STR_SK_REMOTE_ETHERNET, pSetup->remoteEthernetSettingsModel(), 0, &remoteEthernetSettingsMenu,
        QVector<INTERNATIONAL_STRING>{STR_INSTRUMENT_SETUP, STR_REMOTE_SETTINGS, STR_ETHERNET_SETTINGS}, -1);
    connect(pSetup->remoteSettingsModel(), &RemoteSettingsAdapter::ethernetPortSettings, this,
            &MenuManager::onShowEthernetPortSettings, Qt::UniqueConnection);
}

void MenuManager::onShowEthernetPortSettings(int focusedMenu)
{
    // The item is not created on demand here, so a request has no effect until
    // initializeEthernetSettings has succeeded.
    if (!m_pEthernetItem)
        return;
    m_pSoftkeyManager->addFocusableMenuItem(&remoteEthernetSettingsMenu, m_pEthernetItem, 0, focusedMenu, -1);
    m_pEthernetItem->setupHardButton(m_pSoftkeyManager);
    m_pEthernetItem->show();
}

void MenuManager::onDisplaySettingsOverlay(int focusedMenu)
{
    GlobalSetupOperation* pSetup = GlobalSetupOperation::instance();
    if (pSetup == nullptr)
        return;
    // The display item is created on the first request. Its connections are made inside this block
    // so that opening the list again does not add a second set.
    if (!m_pDisplaySettingsItem) {
        DisplaySettingsAdapter* pDisplay = pSetup->displaySettingsModel();
        m_pDisplaySettingsItem = QSharedPointer<SoftkeyShowCatalogItem>::create(
            STR_SK_DISPLAY_SETTINGS, pDisplay, 0, &displaySettings12HourMenu,
            QVector<INTERNATIONAL_STRING>{STR_INSTRUMENT_SETUP, STR_INSTRUMENT_SETTINGS, STR_DISPLAY_SETTINGS}, -1);
        m_pDisplaySettingsItem->setEditTrack(true);
        // Qt calls the slots of a signal in the order they were connected. The item thus handles
        // the new index before onEditTimeMenu replaces the keys.
        connect(pDisplay, &DisplaySettingsAdapter::trackIndex, m_pDisplaySettingsItem.data(),
                &SoftkeyCatalogPopupItem::onTrackIndex);
        connect(pDisplay, &DisplaySettingsAdapter::trackIndex, this, &MenuManager::onEditTimeMenu);
        connect(pDisplay, &DisplaySettingsAdapter::languageOverlayRequested, this,
                &MenuManager::onLanguageSettingsOverlay);
        connect(this, &MenuManager::editModeSoftKeyTextChange, m_pDisplaySettingsItem.data(),
                &SoftkeyShowCatalogItem::onEditModeSoftKeyTextChange);
        connect(UiEditManager::instance(), &UiEditManager::softkeyPressedDuringEdit, this,
                &MenuManager::onAmPmPressedDuringEdit);
    }
    // The list opens with emptySoftkeyMenu, although the item was created with the 12 hour
    // provider. onEditTimeMenu puts the 12 or 24 hour provider in place when the adapter emits
    // trackIndex.
    m_pSoftkeyManager->addFocusableMenuItem(&emptySoftkeyMenu, m_pDisplaySettingsItem, 0, focusedMenu, -1);
    m_pDisplaySettingsItem->setupHardButton(m_pSoftkeyManager);
    m_pDisplaySettingsItem->show();
}

void MenuManager::onLanguageSettingsOverlay(int focusedMenu)
{
    GlobalSetupOperation* pSetup = GlobalSetupOperation::instance();
    LookAndFeel* pLook = LookAndFeel::m_pInstance;
    // Both objects are needed before anything opens: the setup operation supplies the model and
    // the look and feel supplies the current language.
    if (pSetup == nullptr || pLook == nullptr)
        return;
    if (!m_pLanguageItem) {
        m_pLanguageItem = QSharedPointer<SoftkeyShowDualRadiolistItem>::create(
            STR_SK_LANGUAGE, pSetup->languageSettingsModel(), pLook->languageAsIndex(), &emptySoftkeyMenu,
            QVector<INTERNATIONAL_STRING>{STR_INSTRUMENT_SETUP, STR_INSTRUMENT_SETTINGS, STR_DISPLAY_SETTINGS,
                                          STR_LANGUAGE},
            QString(), -1);
    }
    m_pSoftkeyManager->addFocusableMenuItem(&emptySoftkeyMenu, m_pLanguageItem, 0, focusedMenu, -1);
    m_pLanguageItem->setupHardButton(m_pSoftkeyManager);
    // The index given at creation holds for the first opening. It is set again each time because
    // the item is kept and the language may have changed since.
    m_pLanguageItem->setItemSelect(pLook->languageAsIndex());
    m_pLanguageItem->show();
}

// The Time row offers AM and PM only while the clock shows 12 hours.
void MenuManager::onEditTimeMenu()
{
    if (isTwelveHour())
        m_pSoftkeyManager->replaceMenuForOpenItem(DisplaySettingsAdapter::ROW_TIME_FORMAT, &displaySettings12HourMenu);
    else
        m_pSoftkeyManager->replaceMenuForOpenItem(0, &displayHourSettings24HourMenu);
}

void MenuManager::onAmPmPressedDuringEdit(int softkeyIndex)
{
    // The edit manager's signal is not tied to one list, so key presses made while another item is
    // open are dropped here.
    if (!m_pDisplaySettingsItem || m_pSoftkeyManager->openItem() != m_pDisplaySettingsItem)
        return;
    // The display item exists at this point, and it is created only with a setup operation
    // present, which is why the instance is used directly. A key that stands for no suffix gives
    // an empty string and writes nothing. For a suffix of PM the entry receives a space followed
    // by PM.
    const QString suffix = GlobalSetupOperation::instance()->displaySettingsModel()->typedTimeSuffixOfKey(softkeyIndex);
    if (!suffix.isEmpty())
        m_pDisplaySettingsItem->writeEntryWith(QLatin1Char(' ') + suffix);
}

void MenuManager::on12HrAmPmKeysAppend(KeyIndexes key)
{
    // The text is read from the label of the pressed key, so it matches what the key shows. The
    // signal ends in the display item, through the connection made in onDisplaySettingsOverlay.
    emit editModeSoftKeyTextChange(QLatin1Char(' ') + m_pSoftkeyManager->getSoftkeyLabelText(key.item()));
}

} // namespace Kestrune
