#include "guardcrossing/BulkFlowControl.h"

namespace Kestrune {

bool BulkFlowControl::isBulk(PACKET_KIND kind)
{
    return kind >= PACKET_KIND::BLOCK16_MEASUREMENT && kind <= PACKET_KIND::BLOCK64_MEASUREMENT;
}

void BulkFlowControl::onHeader(PACKET_KIND kind)
{
    if (isBulk(kind) && kind != PACKET_KIND::BLOCK64_MEASUREMENT)
        m_bulkTransfer = true;
}

bool BulkFlowControl::onPacket(PACKET_KIND kind)
{
    if (kind == PACKET_KIND::BLOCK64_MEASUREMENT)
        m_bulkTransfer = true;
    return isBulk(kind);
}

void BulkFlowControl::onNoMoreData()
{
    m_bulkTransfer = false;
}

} // namespace Kestrune
