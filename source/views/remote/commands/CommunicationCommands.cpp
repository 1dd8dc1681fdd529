/*
 * Handles the remote commands for the port choice, the GPIB address, the LAN settings and the
 * reading format; a handler returns 0 or an error code. Setters check the parameter before they
 * pass it to the ports view, the remote manager or the network settings manager, and every LAN
 * change runs as one begin, change, engage transaction. Queries ask queryPreamble first and write
 * nothing when it refuses. installCommunicationCommands binds each handler to its command code.
 */
#include "CommunicationCommands.h"

// The parser's headers come before Qt's, whose "slots" they would meet.
#include "ViewHandlers.h"

#include "ENETmgr.h"
#include "RemoteManager.h"
#include "RemoteSettings.h"
#include "remmain.h"
#include "setup/AccessControl.h"

#include <string>

namespace Parser {
namespace {

using Kestrune::MR_INV_PARAM;
using Kestrune::RemoteManager;
using Kestrune::RemotePortsView;

// The port codes of the choices GPIB, ENET and USB.
constexpr unsigned int PORT_CODES[] = {4, 2, 1};
// The longest LAN text taken; longer ones are refused as invalid addresses.
constexpr unsigned short LAN_TEXT_MAXIMUM = 39;
// Positions in the FORMat choice list, compared with charData.index; an index other than 0 is
// handled as packed.
enum : unsigned char { FORMAT_ASCII = 0, FORMAT_PACKED = 1 };

using LanSetter = void (enet::ENET_MGR::*)(const char*);
using LanGetter = std::string (enet::ENET_MGR::*)() const;

// One transaction of the network settings manager; the result of engage.
template <typename Change>
short lanTransaction(Change change)
{
    // The change has to run between begin and engage. A LanSetter returns void, so a value the
    // manager rejects can reach the caller only through the result of engage.
    enet::ENET_MGR& manager = enet::ENETmgr;
    manager.begin();
    change(manager);
    return static_cast<short>(manager.engage());
}

bool isQuote(char c)
{
    return c == '"' || c == '\'';
}

// The slot keeps a quoted text as it came, quotes and all: a quoted string
// is no unquoted one.
short setLanText(const NativeCall& call, LanSetter set)
{
    // The type is tested before the conversion, so a parameter of another kind is refused without
    // being read as text.
    if (call.params[0].type != PARAM_UNQUOTED_STRING)
        return SCPI_ERR_NOT_UNQUOTED;
    char* text = nullptr;
    unsigned short length = 0;
    char delimiter = 0;
    if (const short error = SCPI_ParamToString(&call.params[0], &text, &length, &delimiter))
        return error;
    // The length test comes first because an empty text has no first character to look at. An
    // empty text is not refused here; it goes on to the setter.
    if (length > 0 && isQuote(text[0]))
        return SCPI_ERR_NOT_UNQUOTED;
    // A text of 39 characters passes and one of 40 is refused before any transaction begins.
    if (length > LAN_TEXT_MAXIMUM)
        return enet::ENET_MGR::ERR_ADDRESS;
    // The parser hands over a pointer and a length, while the setter takes a plain C string; the
    // copy adds the terminator.
    const std::string address(text, length);
    // Capturing by reference works because lanTransaction calls the lambda before it returns,
    // while address still exists.
    return lanTransaction([&](enet::ENET_MGR& manager) { (manager.*set)(address.c_str()); });
}

short queryLanText(LanGetter get)
{
    if (const short refused = queryPreamble())
        return refused;
    // The getter returns its string by value; the temporary lasts until the end of this statement,
    // so its c_str stays valid during the call. The "%s" keeps a percent sign in the text from
    // being read as a format.
    Uprintf_response("%s", (enet::ENETmgr.*get)().c_str());
    return 0;
}

// Can be null, so each caller tests it and answers PARSER_ERR_UNAVAILABLE.
RemotePortsView* ports()
{
    return RemoteManager::portConfiguration();
}

} // namespace

short command_handle_SYST_COMM_ENABLE(const NativeCall& call)
{
    if (call.params[0].type != PARAM_CHAR_DATA)
        return SCPI_ERR_WRONG_TYPE;
    const unsigned char choice = call.params[0].charData.index;
    // Keeps the index inside the table: 0 to 2 are taken, and index 1 (ENET) yields port code 2.
    if (choice >= std::size(PORT_CODES))
        return MR_INV_PARAM;
    RemoteManager* manager = RemoteManager::m_pInstance;
    if (!manager)
        return PARSER_ERR_UNAVAILABLE;
    REMsetRemoteCommand();
    // The signal brings no result back, so the command answers 0 whatever its receivers do with
    // the port type.
    emit manager->changePortType(PORT_CODES[choice]);
    return 0;
}

short command_handle_SYST_COMM_GPIB_ADDR(const NativeCall& call)
{
    unsigned int address = 0;
    if (const short error = extractValue(call.params, &address, 0))
        return error;
    RemotePortsView* view = ports();
    if (!view)
        return PARSER_ERR_UNAVAILABLE;
    const int result = view->setGpibAddress(address);
    // The view returns 0 for an address it does not take and nonzero otherwise. A failed save must
    // be picked out first, or the nonzero test below would report it as success.
    if (result == UERR_SAVE_FAILED)
        return UERR_SAVE_FAILED;
    return result != 0 ? short(0) : short(PARSER_ERR_OUT_OF_RANGE);
}

short command_handle_SYST_COMM_GPIB_ADDRQRY(const NativeCall&)
{
    if (const short refused = queryPreamble())
        return refused;
    // Read from the active remote settings and not from the ports view, so this query answers even
    // without that view.
    Uint_response(RemoteSettings::active().value(nv::REM_ADDR));
    return 0;
}

// The manager refuses ports outside 1024 to 65535; nothing is cut to 16 bits.
short command_handle_SYST_COMM_LAN_CONT(const NativeCall& call)
{
    // Held in a full unsigned int so that 70000 reaches the manager's range check as 70000; in 16
    // bits it would wrap to 4464 and be accepted.
    unsigned int port = 0;
    if (const short error = extractValue(call.params, &port, 0))
        return error;
    return lanTransaction([port](enet::ENET_MGR& manager) { manager.setEnetPort(port); });
}

short command_handle_SYST_COMM_LAN_CONTQRY(const NativeCall&)
{
    if (const short refused = queryPreamble())
        return refused;
    // The mask undoes sign extension: a port delivered as -15536 in 16 bits is printed as 50000.
    Uunsigned_int_response(static_cast<unsigned int>(enet::ENETmgr.getEnetPort()) & 0xFFFFu);
    return 0;
}

short command_handle_SYST_COMM_LAN_DHCP(const NativeCall& call)
{
    bool on = false;
    if (const short error = extractValue(call.params, &on, 0))
        return error;
    return lanTransaction([on](enet::ENET_MGR& manager) { manager.setDhcp(on); });
}

short command_handle_SYST_COMM_LAN_DHCPQRY(const NativeCall&)
{
    if (const short refused = queryPreamble())
        return refused;
    Uint_response(enet::ENETmgr.getDhcp() ? 1 : 0);
    return 0;
}

short command_handle_SYST_COMM_LAN_GATE(const NativeCall& call)
{
    return setLanText(call, &enet::ENET_MGR::setGateway);
}

short command_handle_SYST_COMM_LAN_GATEQRY(const NativeCall&)
{
    return queryLanText(&enet::ENET_MGR::getGateway);
}

short command_handle_SYST_COMM_LAN_IP(const NativeCall& call)
{
    return setLanText(call, &enet::ENET_MGR::setIpaddr);
}

// The address the interface has now, which under DHCP is the leased one.
short command_handle_SYST_COMM_LAN_IPQRY(const NativeCall&)
{
    return queryLanText(&enet::ENET_MGR::currentIpAddress);
}

short command_handle_SYST_COMM_LAN_MAC(const NativeCall& call)
{
    // Access is tested before the parameter, so without factory access even a malformed address
    // gets the access error. The query has no such condition.
    if (!RemoteManager::isFactoryAccessEnabled())
        return Kestrune::AccessControl::MR_FACTORY_MODE_NOT_ACTIVATED;
    return setLanText(call, &enet::ENET_MGR::setMacaddr);
}

short command_handle_SYST_COMM_LAN_MACQRY(const NativeCall&)
{
    return queryLanText(&enet::ENET_MGR::getMacaddr);
}

short command_handle_SYST_COMM_LAN_SMASK(const NativeCall& call)
{
    return setLanText(call, &enet::ENET_MGR::setNetmask);
}

short command_handle_SYST_COMM_LAN_SMASKQRY(const NativeCall&)
{
    return queryLanText(&enet::ENET_MGR::getNetmask);
}

// ASCii takes no length (or 0); PACKed takes 2 or 4.
short command_handle_FORMAT_DATA(const NativeCall& call)
{
    if (call.params[0].type != PARAM_CHAR_DATA)
        return SCPI_ERR_WRONG_TYPE;
    unsigned int length = 0;
    if (const short error = extractOptionalValue(call.params, &length, 1))
        return error;
    const bool ascii = call.params[0].charData.index == FORMAT_ASCII;
    // PACKed therefore needs an explicit length: 0 and 8 are both refused. The check precedes the
    // view lookup, so a bad length is reported even when no view exists.
    const bool valid = ascii ? length == 0 : (length == 2 || length == 4);
    if (!valid)
        return SCPI_ERR_WRONG_TYPE;
    RemotePortsView* view = ports();
    if (!view)
        return PARSER_ERR_UNAVAILABLE;
    view->setDataFormat(ascii, static_cast<unsigned char>(length));
    return 0;
}

short command_handle_FORMAT_DATAQRY(const NativeCall&)
{
    // The view is looked up before queryPreamble, so a missing view ends the query before any
    // response is started.
    RemotePortsView* view = ports();
    if (!view)
        return PARSER_ERR_UNAVAILABLE;
    if (const short refused = queryPreamble())
        return refused;
    Uprintfast_response(view->dataFormatAsString().c_str());
    return 0;
}

short command_handle_FORMAT_BORDER(const NativeCall& call)
{
    if (call.params[0].type != PARAM_CHAR_DATA)
        return SCPI_ERR_WRONG_TYPE;
    RemotePortsView* view = ports();
    if (!view)
        return PARSER_ERR_UNAVAILABLE;
    // The view receives the position in the command's choice list unchanged, so that list and the
    // view's byte orders must agree.
    view->setDataOrder(call.params[0].charData.index);
    return 0;
}

short command_handle_FORMAT_BORDERQRY(const NativeCall&)
{
    RemotePortsView* view = ports();
    if (!view)
        return PARSER_ERR_UNAVAILABLE;
    if (const short refused = queryPreamble())
        return refused;
    Uprintfast_response(view->dataOrderAsString().c_str());
    return 0;
}

short command_handle_FORMAT_SCALEQRY(const NativeCall&)
{
    if (const short refused = queryPreamble())
        return refused;
    Uprintfast_response(RemoteManager::binaryScaleAsString().c_str());
    return 0;
}

} // namespace Parser

namespace Kestrune {

void installCommunicationCommands()
{
    using namespace Parser;
    // A handler is reached only through its entry here, and a setting has separate entries for its
    // set and query forms.
    installNativeHandlers({
        {NH_SYST_COMM_ENABLE, command_handle_SYST_COMM_ENABLE},
        {NH_SYST_COMM_GPIB_ADDR, command_handle_SYST_COMM_GPIB_ADDR},
        {NH_SYST_COMM_GPIB_ADDRQRY, command_handle_SYST_COMM_GPIB_ADDRQRY},
        {NH_SYST_COMM_LAN_CONT, command_handle_SYST_COMM_LAN_CONT},
        {NH_SYST_COMM_LAN_CONTQRY, command_handle_SYST_COMM_LAN_CONTQRY},
        {NH_SYST_COMM_LAN_DHCP, command_handle_SYST_COMM_LAN_DHCP},
        {NH_SYST_COMM_LAN_DHCPQRY, command_handle_SYST_COMM_LAN_DHCPQRY},
        {NH_SYST_COMM_LAN_GATE, command_handle_SYST_COMM_LAN_GATE},
        {NH_SYST_COMM_LAN_GATEQRY, command_handle_SYST_COMM_LAN_GATEQRY},
        {NH_SYST_COMM_LAN_IP, command_handle_SYST_COMM_LAN_IP},
        {NH_SYST_COMM_LAN_IPQRY, command_handle_SYST_COMM_LAN_IPQRY},
        {NH_SYST_COMM_LAN_MAC, command_handle_SYST_COMM_LAN_MAC},
        {NH_SYST_COMM_LAN_MACQRY, command_handle_SYST_COMM_LAN_MACQRY},
        {NH_SYST_COMM_LAN_SMASK, command_handle_SYST_COMM_LAN_SMASK},
        {NH_SYST_COMM_LAN_SMASKQRY, command_handle_SYST_COMM_LAN_SMASKQRY},
        {NH_FORMAT_DATA, command_handle_FORMAT_DATA},
        {NH_FORMAT_DATAQRY, command_handle_FORMAT_DATAQRY},
        {NH_FORMAT_BORDER, command_handle_FORMAT_BORDER},
        {NH_FORMAT_BORDERQRY, command_handle_FORMAT_BORDERQRY},
        {NH_FORMAT_SCALEQRY, command_handle_FORMAT_SCALEQRY},
    });
}

} // namespace Kestrune
