#include "guardcrossing/InGuardMessage.h"

#include <QtEndian>

#include <cstring>

namespace Kestrune {

InGuardMessage::InGuardMessage() = default;

InGuardMessage::InGuardMessage(PAYLOAD const& payload, unsigned short type)
{
    setFromPayload(payload, type);
}

InGuardMessage::InGuardMessage(PAYLOAD const& payload, unsigned short type, unsigned short auxiliary)
    : m_auxiliary(auxiliary)
{
    setFromPayload(payload, type);
}

InGuardMessage::~InGuardMessage() = default;

void InGuardMessage::setFromPayload(PAYLOAD payload, unsigned short type)
{
    m_checksum.reset();
    std::copy(payload.begin(), payload.end(), m_buffer.begin());
    qToLittleEndian<quint16>(type, m_buffer.data() + PAYLOAD_SIZE);
    m_checksum.accumulate(m_buffer.data(), SIZE - 2);
    m_checksum.finalize();
    m_buffer[10] = m_checksum.checkByte();
    m_buffer[11] = static_cast<unsigned char>(m_checksum.sum2());
}

bool InGuardMessage::setFromBuffer(unsigned char const* data)
{
    m_checksum.reset();
    for (int i = 0; i < SIZE; ++i) {
        m_checksum.accumulate(data[i]);
        m_buffer[i] = data[i];
    }
    return m_checksum.finalize() == 0;
}

bool InGuardMessage::isValidBuffer(unsigned char const* data, unsigned short length)
{
    // A sum of its own per call: the decoder runs on the port's reader and on
    // the simulator's thread at once, and three words cost nothing to set up.
    Fletcher16Sum sum;
    sum.accumulate(data, length);
    return sum.finalize() == 0;
}

bool InGuardMessage::isValidMessage(unsigned char const* data)
{
    return isValidBuffer(data, SIZE);
}

QByteArray InGuardMessage::framePacket(QByteArray const& data)
{
    Fletcher16Sum sum;
    sum.accumulate(reinterpret_cast<unsigned char const*>(data.constData()), std::size_t(data.size()));
    sum.finalize();
    QByteArray framed = data;
    framed.append(char(sum.checkByte()));
    framed.append(char(sum.sum2()));
    return framed;
}

InGuardMessage::PAYLOAD InGuardMessage::payloadFromDouble(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    PAYLOAD payload{};
    qToLittleEndian<quint64>(bits, payload.data());
    return payload;
}

InGuardMessage::PAYLOAD InGuardMessage::payloadFromWord(quint32 word)
{
    return payloadFromWords(word, 0);
}

InGuardMessage::PAYLOAD InGuardMessage::payloadFromWords(quint32 first, quint32 second)
{
    PAYLOAD payload{};
    qToLittleEndian<quint32>(first, payload.data());
    qToLittleEndian<quint32>(second, payload.data() + 4);
    return payload;
}

unsigned short InGuardMessage::type() const
{
    return qFromLittleEndian<quint16>(m_buffer.data() + PAYLOAD_SIZE);
}

InGuardMessage::PAYLOAD InGuardMessage::payload() const
{
    PAYLOAD payload;
    std::copy_n(m_buffer.begin(), PAYLOAD_SIZE, payload.begin());
    return payload;
}

unsigned short InGuardMessage::payloadAsWord() const
{
    return qFromLittleEndian<quint16>(m_buffer.data());
}

quint32 InGuardMessage::payloadAsLong(int index) const
{
    return qFromLittleEndian<quint32>(m_buffer.data() + (index == 0 ? 0 : 4));
}

double InGuardMessage::payloadAsDouble() const
{
    const quint64 bits = qFromLittleEndian<quint64>(m_buffer.data());
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

InGuardMessage::MESSAGE InGuardMessage::packet() const
{
    MESSAGE message;
    message.payload = payload();
    message.type = type();
    message.c0 = m_buffer[10];
    message.c1 = m_buffer[11];
    return message;
}

QByteArray InGuardMessage::bytes() const
{
    return QByteArray(reinterpret_cast<char const*>(m_buffer.data()), SIZE);
}

} // namespace Kestrune
