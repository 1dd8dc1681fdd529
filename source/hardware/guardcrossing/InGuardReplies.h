#pragma once

#include "guardcrossing/InGuardMessage.h"

#include <QString>
#include <QVector>

namespace Kestrune::InGuardReplies {

// Refusals of bad input from the link, by the reader's error codes.
enum WIRE_ERROR : short {
    WIRE_OK = 0,
    BAD_CHECKSUM = -22470,      // check bytes, packet length or layout wrong
    UNHANDLED_MESSAGE = -31766, // a type the inguard does not send
};

struct REPLY
{
    MESSAGE_TYPE type;
    PACKET_KIND kind;     // NONE: complete in its 12 bytes
    unsigned short size;  // data bytes of a fixed-size packet; 0 when variable
};

struct STEPS_LIST
{
    QVector<quint16> ids;
    QVector<QString> names;
};

// The catalogue row of a type the inguard sends; nullptr for any other.
REPLY const* find(unsigned short type);
QVector<REPLY> catalogue();

// WIRE_OK when a packet of `length` data bytes may follow a header of this
// kind: it fits the receive buffer with its check bytes, and a fixed-size
// packet has exactly its structure's size.
WIRE_ERROR checkPacketLength(PACKET_KIND kind, unsigned length);

// Kinds 11 and 18: length / 2 ids in order, an odd last byte ignored.
QVector<quint16> idList(unsigned char const* data, unsigned length);
// Kind 12: id, then a name up to its zero byte; id 0 or the end of the data
// ends the list. Names are kept printable.
STEPS_LIST stepsList(unsigned char const* data, unsigned length);
// Kind 5: one record per 16 bytes, the remainder ignored.
QVector<InGuardMessage::TIMESTAMPED_MEASUREMENT> bulk64Records(unsigned char const* data, unsigned length);

// Inguard text (Latin-1) up to its zero byte and never past `capacity`, with
// control characters removed so it is safe on a log line.
QString printableText(char const* text, std::size_t capacity);
template <std::size_t N>
QString printableText(char const (&text)[N])
{
    return printableText(text, N);
}

// DIGITIZE_PROGRESS: the fraction times 100, truncated, low 8 bits; a value
// outside the 32-bit range (or not a number) gives 0.
quint8 digitizeProgress(double fraction);

InGuardMessage::HARDWARE_RANGE_STATUS rangeStatus(InGuardMessage const& message);
quint32 packRangeStatus(InGuardMessage::HARDWARE_RANGE_STATUS const& status);

// The header announcing `data` followed by the framed packet, as the inguard
// sends it.
QByteArray encodePacket(MESSAGE_TYPE type, QByteArray const& data);

} // namespace Kestrune::InGuardReplies
