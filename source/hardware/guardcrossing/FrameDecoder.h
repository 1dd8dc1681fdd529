#pragma once

#include "guardcrossing/InGuardMessage.h"

#include <QByteArray>
#include <QString>
#include <QVector>

namespace Kestrune {

// Cuts a byte stream of the guard-crossing link into messages and their data
// packets. Memory is bounded by the largest packet; every refusal is a frame
// carrying the reader's error code, and decoding goes on with the next bytes.
// Like the instrument's reader, it finds its place again after a lost byte.
class FrameDecoder
{
public:
    // Which end sent the bytes decides which headers announce a packet.
    enum DIRECTION {
        FROM_INGUARD, // packet headers of the inguard's catalogue, L a 16-bit word
        TO_INGUARD,   // FIRMWARE_LINE, L a 32-bit word
    };

    struct Frame
    {
        InGuardMessage header;
        QByteArray data;   // the packet without its check bytes; empty if none
        short error = 0;   // 0, or the code the frame was refused with
        QString errorText;
    };

    explicit FrameDecoder(DIRECTION direction);

    QVector<Frame> feed(QByteArray const& bytes);
    void reset();

private:
    void onHeaderComplete(QVector<Frame>& frames);
    void onPacketComplete(QVector<Frame>& frames);
    // 0 when the header's packet may be read; the refusal otherwise.
    short packetLength(InGuardMessage const& header, quint32& length, QString& errorText);
    bool isKnownType(unsigned short type) const;
    void expectHeader();

    DIRECTION m_direction;
    QByteArray m_pending;
    int m_expected = InGuardMessage::SIZE;
    bool m_packetPending = false;
    quint32 m_skip = 0;
    // After a broken header: sliding a byte at a time until a sound header
    // of a known type starts.
    bool m_isHunting = false;
    InGuardMessage m_header;
};

} // namespace Kestrune
