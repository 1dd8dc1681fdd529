// Identifiers of the non-volatile items. The remote engine reads
// and writes the remote items through RemoteSettings.
#pragma once

namespace nv {

enum NV_ITEM {
    SERNUM = 0, MACADDR, REM_PORT, REM_LANG, REM_PSC, REM_ESE, REM_SRE, REM_EOF_STRING,
    REM_ADDR, ENET_CONTROL, REM_ENET_PORT, REM_ENET_VERBOSE, IPADDR, HOSTNAME, NETMASK,
    GATEWAY, DHCP_OR_STATIC, DATE_FORMAT, REM_PUD, PORT_CONTROL,
    NV_ITEM_COUNT
};

} // namespace nv
