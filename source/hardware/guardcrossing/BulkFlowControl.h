#pragma once

#include "guardcrossing/MessageTypes.h"

namespace Kestrune {

// The bulk-transfer flag: the inguard streams bulk packets one at a time and
// waits for READY_FOR_MORE after each one the controller has taken.
class BulkFlowControl
{
public:
    // A header was read; block headers (kinds 1-4) start a bulk transfer.
    void onHeader(PACKET_KIND kind);
    // A packet was taken. True when READY_FOR_MORE must be considered
    // afterwards (kinds 1-5); a 64-bit block sets the flag itself.
    bool onPacket(PACKET_KIND kind);
    // NO_MORE_DIGITIZED_DATA, or the live trigger answer for run/stop.
    void onNoMoreData();

    bool requestMoreData() const { return m_bulkTransfer; }
    // READY_FOR_MORE goes out only in a transfer and with no list in flight.
    bool shouldSendReadyForMore(bool listInFlight) const { return m_bulkTransfer && !listInFlight; }

    static bool isBulk(PACKET_KIND kind);

private:
    bool m_bulkTransfer = false;
};

} // namespace Kestrune
