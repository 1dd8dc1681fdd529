/*
 * Builds the byte sequences the simulated inguard sends. Short answers carry their value in the
 * message's own payload through message(), while longer ones are written field by field with a
 * WireWriter and handed to block(), which puts the header around them. The functions keep no
 * state, so they can be called in any order.
 */
#include "InguardEncoder.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Kestrune::simulation::InguardEncoder {

QByteArray message(MESSAGE_TYPE type, InGuardMessage::PAYLOAD const& payload)
{
    return InGuardMessage(payload, type).bytes();
}

QByteArray word(MESSAGE_TYPE type, quint32 value)
{
    return message(type, InGuardMessage::payloadFromWord(value));
}

QByteArray real(MESSAGE_TYPE type, double value)
{
    return message(type, InGuardMessage::payloadFromDouble(value));
}

QByteArray block(MESSAGE_TYPE type, QByteArray const& data)
{
    return Kestrune::InGuardReplies::encodePacket(type, data);
}

QByteArray idList(MESSAGE_TYPE type, QVector<quint16> const& ids)
{
    // An empty list still gives a packet, with no ids in it.
    Kestrune::PacketLayouts::WireWriter writer;
    for (quint16 id : ids)
        writer(id);
    return block(type, writer.bytes());
}

QByteArray stepsList(QVector<quint16> const& ids, QVector<QString> const& names)
{
    Kestrune::PacketLayouts::WireWriter writer;
    for (int i = 0; i < ids.size(); ++i) {
        writer(ids[i]);
        // value() returns an empty string past the end of names, so a step without a name is sent
        // as its id and a single zero byte.
        const QByteArray name = names.value(i).toLatin1();
        for (char c : name)
            writer(quint8(c));
        writer(quint8(0));
    }
    // A zero id closes the list. Id 5 named "AB" is written as the word 5, the bytes of A and B, a
    // zero byte, and this zero word.
    writer(quint16(0));
    return block(Kestrune::ADJUST_STEPS_LIST_RESPONSE, writer.bytes());
}

QByteArray bulk64(QVector<InGuardMessage::TIMESTAMPED_MEASUREMENT> const& records)
{
    Kestrune::PacketLayouts::WireWriter writer;
    for (auto const& record : records) {
        writer(record.reading);
        writer(record.timeOffset);
        // Reading, time and this gap make the 16 bytes for each record that setBulkRecords counts
        // with.
        writer.skip(4);
    }
    return block(Kestrune::BLOCK64_MEASUREMENT, writer.bytes());
}

QByteArray bulk32(QVector<InGuardMessage::TIMESTAMPED_MEASUREMENT> const& records, double scale, bool isTimestamped)
{
    // An overload is the largest sample of its sign.
    constexpr double LARGEST = std::numeric_limits<qint32>::max();
    Kestrune::PacketLayouts::WireWriter writer;
    for (auto const& record : records) {
        // The clamp comes before the cast, as converting a double outside the range of qint32 is
        // undefined. With a scale of 0.001 a reading of 0.5 becomes 500. Going through qint32
        // keeps the two's complement bits of negative samples.
        writer(quint32(qint32(std::clamp(std::round(record.reading / scale), -LARGEST, LARGEST))));
        if (isTimestamped)
            writer(record.timeOffset);
    }
    return block(Kestrune::BLOCK32_MEASUREMENT, writer.bytes());
}

} // namespace Kestrune::simulation::InguardEncoder
