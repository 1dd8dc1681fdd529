#include "guardcrossing/InGuardReplies.h"

#include "guardcrossing/PacketLayouts.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Kestrune::InGuardReplies {

namespace {

using PK = PACKET_KIND;
using M = InGuardMessage;

const REPLY s_replies[] = {
    {TRIGGER_RF_MEASUREMENT, PK::NONE, 0},
    {ABORT_RF_MEASUREMENT, PK::NONE, 0},
    {DIGITIZE_START, PK::NONE, 0},
    {NO_MORE_DIGITIZED_DATA, PK::NONE, 0},
    {TEMPERATURE_RESPONSE, PK::NONE, 0},
    {SINGLE_READING, PK::NONE, 0},
    {DIGITIZE_PROGRESS, PK::NONE, 0},
    {TIMESTAMP_START, PK::NONE, 0},
    {RESPONSE_BEGIN, PK::NONE, 0},
    {MODEL_NUMBER_RESPONSE, PK::NONE, 0},
    {RESPONSE_END, PK::NONE, 0},
    {CHANGE_RANGE, PK::NONE, 0},
    {TRIGGER_STATE, PK::NONE, 0},
    {LINE_FREQUENCY_RESPONSE, PK::NONE, 0},
    {ACTIVITY_RESPONSE, PK::NONE, 0},
    {TRIGGER_LIVE_RESPONSE, PK::NONE, 0},
    {RESPONSE_PENDING, PK::NONE, 0},
    {BLOCK16_MEASUREMENT, PK::BLOCK16_MEASUREMENT, 0},
    {BLOCK32_MEASUREMENT, PK::BLOCK32_MEASUREMENT, 0},
    {BLOCK16_AC_MEASUREMENT, PK::BLOCK16_AC_MEASUREMENT, 0},
    {BLOCK32_AC_MEASUREMENT, PK::BLOCK32_AC_MEASUREMENT, 0},
    {BLOCK64_MEASUREMENT, PK::BLOCK64_MEASUREMENT, 0},
    {EXTENDED_MEASUREMENT_PACKET, PK::EXTENDED_MEASUREMENT_PACKET, 36},
    {SCAN_MEASUREMENT_PACKET, PK::SCAN_MEASUREMENT_PACKET, 22},
    {EXTENDED_SCAN_MEASUREMENT_PACKET, PK::EXTENDED_SCAN_MEASUREMENT_PACKET, 70},
    {TIMESTAMPED_MEASUREMENT_PACKET, PK::TIMESTAMPED_MEASUREMENT_PACKET, 12},
    {ADJUST_POINTS_LIST_RESPONSE, PK::ADJUST_POINTS_LIST_RESPONSE, 0},
    {ADJUST_STEPS_LIST_RESPONSE, PK::ADJUST_STEPS_LIST_RESPONSE, 0},
    {ADJUST_INFO_RESPONSE, PK::ADJUST_INFO_RESPONSE, 100},
    {CAL_INFO_RESPONSE, PK::CAL_INFO_RESPONSE, 24},
    {CAL_POINT_INFO_RESPONSE, PK::CAL_POINT_INFO_RESPONSE, 48},
    {SELF_TEST_INFO_RESPONSE, PK::SELF_TEST_INFO_RESPONSE, 98},
    {SELF_TEST_RESULT_RESPONSE, PK::SELF_TEST_RESULT_RESPONSE, 17},
    {SELF_TEST_STEP_LIST_RESPONSE, PK::SELF_TEST_STEP_LIST_RESPONSE, 0},
    {ERROR_MESSAGE_PACKET, PK::ERROR_MESSAGE_PACKET, 66},
};

constexpr unsigned BULK64_RECORD_SIZE = 16;

bool isControl(unsigned char c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

} // namespace

REPLY const* find(unsigned short type)
{
    auto row = std::find_if(std::begin(s_replies), std::end(s_replies),
                            [type](REPLY const& reply) { return reply.type == type; });
    return row == std::end(s_replies) ? nullptr : row;
}

QVector<REPLY> catalogue()
{
    return QVector<REPLY>(std::begin(s_replies), std::end(s_replies));
}

WIRE_ERROR checkPacketLength(PACKET_KIND kind, unsigned length)
{
    auto row = std::find_if(std::begin(s_replies), std::end(s_replies),
                            [kind](REPLY const& reply) { return reply.kind == kind; });
    if (kind == PK::NONE || row == std::end(s_replies))
        return BAD_CHECKSUM;
    if (length + 2u > MAXIMUM_PACKET_SIZE)
        return BAD_CHECKSUM;
    if (row->size != 0 && length != row->size)
        return BAD_CHECKSUM;
    return WIRE_OK;
}

QVector<quint16> idList(unsigned char const* data, unsigned length)
{
    QVector<quint16> ids;
    ids.reserve(int(length / 2));
    for (unsigned offset = 0; offset + 2 <= length; offset += 2)
        ids.append(qFromLittleEndian<quint16>(data + offset));
    return ids;
}

STEPS_LIST stepsList(unsigned char const* data, unsigned length)
{
    STEPS_LIST list;
    unsigned offset = 0;
    while (offset + 2 <= length) {
        const quint16 id = qFromLittleEndian<quint16>(data + offset);
        if (id == 0)
            break;
        offset += 2;
        auto const* begin = data + offset;
        auto const* end = std::find(begin, data + length, 0);
        list.ids.append(id);
        list.names.append(printableText(reinterpret_cast<char const*>(begin), std::size_t(end - begin)));
        offset = unsigned(end - data) + 1;
    }
    return list;
}

QVector<InGuardMessage::TIMESTAMPED_MEASUREMENT> bulk64Records(unsigned char const* data, unsigned length)
{
    QVector<M::TIMESTAMPED_MEASUREMENT> records;
    for (unsigned offset = 0; offset + BULK64_RECORD_SIZE <= length; offset += BULK64_RECORD_SIZE) {
        M::TIMESTAMPED_MEASUREMENT record{};
        PacketLayouts::WireReader reader(data + offset, BULK64_RECORD_SIZE);
        reader(record.reading);
        reader(record.timeOffset);
        records.append(record);
    }
    return records;
}

QString printableText(char const* text, std::size_t capacity)
{
    const char* end = std::find(text, text + capacity, '\0');
    QString printable;
    printable.reserve(int(end - text));
    for (const char* c = text; c != end; ++c) {
        if (!isControl(static_cast<unsigned char>(*c)))
            printable.append(QChar::fromLatin1(*c));
    }
    return printable;
}

quint8 digitizeProgress(double fraction)
{
    const double percent = fraction * 100.0;
    if (!(percent >= 0.0 && percent < 4294967296.0))
        return 0;
    return quint8(quint32(percent) & 0xFFu);
}

InGuardMessage::HARDWARE_RANGE_STATUS rangeStatus(InGuardMessage const& message)
{
    unsigned char const* bytes = message.buffer();
    return {bytes[0], bytes[1], bytes[2], bytes[3]};
}

quint32 packRangeStatus(InGuardMessage::HARDWARE_RANGE_STATUS const& status)
{
    return quint32(status.rangeIndex) | quint32(status.zeroStatus) << 8
        | quint32(status.stimulusCurrentIndex) << 16 | quint32(status.fullScaleVoltageIndex) << 24;
}

QByteArray encodePacket(MESSAGE_TYPE type, QByteArray const& data)
{
    const InGuardMessage header(InGuardMessage::payloadFromWord(quint16(data.size())), type);
    if (data.isEmpty())
        return header.bytes();
    return header.bytes() + InGuardMessage::framePacket(data);
}

} // namespace Kestrune::InGuardReplies
