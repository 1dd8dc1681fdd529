/*
 * Shows the emulation, the active port, the GPIB address and an entry to the Ethernet settings,
 * reading each value from the RemotePorts instance when a cell is drawn. Menu keys call the item
 * slots, which check the key and set the port or emulation; the resulting change signals come back
 * queued and repaint the cells. If the changed row is the selected one, its menu key is announced
 * again. The RemotePorts instance must exist before the adapter is constructed.
 */
#include "adapters/RemoteSettingsAdapter.h"

#include "language/Language.h"
#include "setup/RemotePorts.h"

namespace Kestrune {

namespace {

constexpr int REMOTE_CHOICES = 3;

RemotePorts* ports()
{
    return RemotePorts::instance();
}

QString translated(INTERNATIONAL_STRING id)
{
    return language::translateToString(id);
}

bool isWithoutEmulation()
{
    return !ports()->isEmulationActive();
}

bool isChoice(int value)
{
    return value >= 0 && value < REMOTE_CHOICES;
}

// Turns a stored position into the key that stands for it in a menu of REMOTE_CHOICES entries, so
// that the lit key can follow a change made elsewhere.
KeyIndexes keyOf(int value)
{
    KeyIndexes keyIndexes;
    keyIndexes.initialize(value, REMOTE_CHOICES);
    return keyIndexes;
}

} // namespace

// The constructor passes in this before the object is complete. That works because the pointer is
// only stored in the function here and not used until a row is selected.
TableStyle RemoteSettingsAdapter::remoteList(RemoteSettingsAdapter* pAdapter)
{
    TableStyle style;
    style.nameFlags = NO_ITEM_FLAGS;
    style.selectRow = [pAdapter](int row) {
        if (row == ROW_ETHERNET)
            emit pAdapter->ethernetPortSettings(ROW_ETHERNET);
    };
    return style;
}

RemoteSettingsAdapter::RemoteSettingsAdapter(QObject* parent)
    : SettingTableAdapter(remoteList(this), parent)
{

    // This row and the port row have no setChoice, so applyChoice() must not be called for them.
    // Their keys go to slots of this class, because emulation and port depend on each other.
    SettingRow emulation;
    emulation.name = STR_EMULATION;
    emulation.cells = {[] { return translated(RemotePorts::convertToStringEnum(ports()->emulation())); }};
    emulation.choice = [] { return ports()->emulationAsIndex(); };
    emulation.choiceCount = REMOTE_CHOICES;

    SettingRow port;
    port.name = STR_ACTIVE_REMOTE_PORT;
    port.cells = {[] { return translated(RemotePorts::convertToStringEnum(ports()->port())); }};
    port.choice = [] { return ports()->portAsIndex(); };
    port.choiceCount = REMOTE_CHOICES;
    port.isEnabled = isWithoutEmulation;

    SettingRow gpibAddress;
    gpibAddress.name = STR_GPIB_ADDRESS;
    gpibAddress.cells = {[] { return QString::number(ports()->gpibAddress()); }};
    gpibAddress.editColumn = 1;
    gpibAddress.conversion = EDIT_CONVERSION::COUNT;
    gpibAddress.countMinimum = RemotePorts::MIN_GPIB_ADDRESS;
    gpibAddress.countMaximum = RemotePorts::MAX_GPIB_ADDRESS;
    gpibAddress.setValue = [](double value) { return ports()->setGpibAddress(int(value)); };

    SettingRow ethernet;
    ethernet.name = STR_ETHERNET;
    ethernet.cells = {[] { return translated(STR_SETTINGS); }};
    ethernet.hasArrow = true;
    ethernet.isEnabled = isWithoutEmulation;

    std::vector<SettingRow> rows;
    rows.push_back(std::move(emulation));
    rows.push_back(std::move(port));
    rows.push_back(std::move(gpibAddress));
    rows.push_back(std::move(ethernet));
    setRows(std::move(rows));

    connect(ports(), &RemotePorts::emulationChanged, this, &RemoteSettingsAdapter::onEmulationChanged,
        Qt::QueuedConnection);
    connect(ports(), &RemotePorts::portChanged, this, &RemoteSettingsAdapter::onPortChanged, Qt::QueuedConnection);
    connect(ports(), &RemotePorts::gpibAddressChanged, this, &RemoteSettingsAdapter::onGpibAddressChanged,
        Qt::QueuedConnection);
}

void RemoteSettingsAdapter::onEmulationItem(KeyIndexes const& keyIndex)
{
    // The key's value is checked before the cast, so a position outside the menu changes nothing.
    int value = keyIndex.value();
    if (!isChoice(value))
        return;
    // Choosing an emulation also moves the active port to GPIB, while going back to none leaves
    // the port where it is.
    ports()->setEmulation(RemotePorts::REMOTE_EMULATION(value));
    if (value != RemotePorts::EMULATION_NONE)
        ports()->setPort(RemotePorts::PORT_GPIB);
}

void RemoteSettingsAdapter::onActivePortItem(KeyIndexes const& keyIndex)
{
    // The emulation is checked again here although the row is disabled while one is set, since a
    // key can reach the slot without passing the row's flags.
    int value = keyIndex.value();
    if (isChoice(value) && isWithoutEmulation())
        ports()->setPort(RemotePorts::REMOTE_PORT_TYPE(value));
}

void RemoteSettingsAdapter::onEmulationChanged()
{
    refreshAllRows(0);
    // The key is announced only while this row is selected; otherwise the menu on show belongs to
    // another row and would light the wrong key.
    if (selectedRow() == ROW_EMULATION)
        emit selectionChanged(keyOf(ports()->emulationAsIndex()));
}

void RemoteSettingsAdapter::onPortChanged()
{
    refreshRow(ROW_ACTIVE_PORT, 1);
    if (selectedRow() == ROW_ACTIVE_PORT)
        emit selectionChanged(keyOf(ports()->portAsIndex()));
}

void RemoteSettingsAdapter::onGpibAddressChanged()
{
    refreshRow(ROW_GPIB_ADDRESS, 1);
}

} // namespace Kestrune
