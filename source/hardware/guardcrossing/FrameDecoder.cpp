#include "guardcrossing/FrameDecoder.h"

#include "guardcrossing/InGuardCommands.h"
#include "guardcrossing/InGuardReplies.h"

#include <algorithm>

namespace Kestrune {

namespace {

QString typeText(unsigned short type)
{
    return QStringLiteral("0x%1").arg(type, 4, 16, QLatin1Char('0'));
}

} // namespace

FrameDecoder::FrameDecoder(DIRECTION direction)
    : m_direction(direction)
{
}

void FrameDecoder::reset()
{
    m_skip = 0;
    m_isHunting = false;
    expectHeader();
}

void FrameDecoder::expectHeader()
{
    m_pending.clear();
    m_expected = InGuardMessage::SIZE;
    m_packetPending = false;
}

QVector<FrameDecoder::Frame> FrameDecoder::feed(QByteArray const& bytes)
{
    QVector<Frame> frames;
    int offset = 0;
    while (offset < bytes.size()) {
        if (m_skip > 0) {
            const int skipped = int(std::min<quint32>(m_skip, quint32(bytes.size() - offset)));
            m_skip -= quint32(skipped);
            offset += skipped;
            continue;
        }
        const int taken = std::min(m_expected - m_pending.size(), bytes.size() - offset);
        m_pending.append(bytes.constData() + offset, taken);
        offset += taken;
        if (m_pending.size() < m_expected)
            break;
        if (m_packetPending)
            onPacketComplete(frames);
        else
            onHeaderComplete(frames);
    }
    return frames;
}

void FrameDecoder::onHeaderComplete(QVector<Frame>& frames)
{
    Frame frame;
    const bool valid = frame.header.setFromBuffer(reinterpret_cast<unsigned char const*>(m_pending.constData()));
    if (m_isHunting && !(valid && isKnownType(frame.header.type()))) {
        // Still out of step: one byte further, and no report for each try.
        m_pending.remove(0, 1);
        return;
    }
    if (!valid || !isKnownType(frame.header.type())) {
        // A lost or broken byte puts every later header out of step: report
        // it once, then look for the next header one byte at a time. Sums
        // do not see zero bytes shifted in or out, so a sound header of a
        // type this end never receives is the same sign.
        m_isHunting = true;
        m_pending.remove(0, 1);
        frame.error = valid ? InGuardReplies::UNHANDLED_MESSAGE : InGuardReplies::BAD_CHECKSUM;
        frame.errorText = (valid ? QStringLiteral("Unhandled message: %1") : QStringLiteral("Bad checksum: %1"))
                              .arg(typeText(frame.header.type()));
        frames.append(frame);
        return;
    }
    m_isHunting = false;
    expectHeader();
    quint32 length = 0;
    frame.error = packetLength(frame.header, length, frame.errorText);
    if (frame.error == 0 && length > 0) {
        m_header = frame.header;
        m_packetPending = true;
        m_expected = int(length) + 2;
        return;
    }
    frames.append(frame);
}

bool FrameDecoder::isKnownType(unsigned short type) const
{
    return m_direction == TO_INGUARD ? InGuardCommands::find(type) != nullptr : InGuardReplies::find(type) != nullptr;
}

void FrameDecoder::onPacketComplete(QVector<Frame>& frames)
{
    Frame frame;
    frame.header = m_header;
    if (InGuardMessage::isValidBuffer(reinterpret_cast<unsigned char const*>(m_pending.constData()),
                                      static_cast<unsigned short>(m_pending.size()))) {
        frame.data = m_pending.left(m_pending.size() - 2);
    } else {
        frame.error = InGuardReplies::BAD_CHECKSUM;
        frame.errorText = QStringLiteral("Bad checksum (ext): %1").arg(typeText(m_header.type()));
    }
    expectHeader();
    frames.append(frame);
}

short FrameDecoder::packetLength(InGuardMessage const& header, quint32& length, QString& errorText)
{
    const unsigned short type = header.type();
    if (m_direction == TO_INGUARD) {
        length = type == FIRMWARE_LINE ? header.payloadAsLong() : 0;
        if (length + 2ull > MAXIMUM_PACKET_SIZE) {
            errorText = QStringLiteral("Bad packet length: %1 (%2)").arg(typeText(type)).arg(length);
            return InGuardReplies::BAD_CHECKSUM;
        }
        return 0;
    }
    // The header's type is known: onHeaderComplete looked.
    InGuardReplies::REPLY const* reply = InGuardReplies::find(type);
    if (reply->kind == PACKET_KIND::NONE)
        return 0;
    length = header.payloadAsWord();
    const bool isVariable = reply->size == 0;
    if ((length == 0 && isVariable) || InGuardReplies::checkPacketLength(reply->kind, length) == InGuardReplies::WIRE_OK)
        return 0;
    errorText = QStringLiteral("Bad packet length: %1 (%2)").arg(typeText(type)).arg(length);
    // A refused packet that fits the buffer is still on the line: step over
    // it so the next header is read where it starts. A longer one cannot be
    // trusted, so the following bytes are read as headers again.
    if (length > 0 && length + 2 <= MAXIMUM_PACKET_SIZE)
        m_skip = length + 2;
    length = 0;
    return InGuardReplies::BAD_CHECKSUM;
}

} // namespace Kestrune
