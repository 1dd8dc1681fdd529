/*
 * Feeds FrameDecoder damaged, refused and good bytes and compares the frames it gives back. A
 * table of malformed inputs drives two tests, one feeding each input whole and one feeding it byte
 * by byte; both add a good message at the end that must still decode. Two further tests send
 * random noise and a stream with one byte missing. A decoder keeps unfinished input between calls
 * to feed(), so each table row gets a decoder of its own, while the noise test keeps a single one
 * to show that it recovers without a reset.
 */
#include "guardcrossing/FrameDecoder.h"
#include "guardcrossing/InGuardReplies.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace Kestrune;

namespace {

constexpr short BAD = InGuardReplies::BAD_CHECKSUM;
constexpr short UNHANDLED = InGuardReplies::UNHANDLED_MESSAGE;

QByteArray message(unsigned short type, InGuardMessage::PAYLOAD const& payload = {})
{
    return InGuardMessage(payload, type).bytes();
}

// A header claiming `length` data bytes followed by `data` and its check bytes.
QByteArray packet(unsigned short type, unsigned length, QByteArray const& data)
{
    return message(type, InGuardMessage::payloadFromWord(length)) + InGuardMessage::framePacket(data);
}

// Takes the bytes by value, so the caller's message stays good and can serve several rows. XOR
// with 0x10 inverts one bit, so the byte is sure to change: the scan data 0x11 becomes 0x01.
QByteArray flipped(QByteArray bytes, int position)
{
    bytes[position] = char(bytes[position] ^ 0x10);
    return bytes;
}

// What one frame must look like. An error of 0 means a good frame. A type of 0 means the header's
// type is not compared, because a header that failed its check has no type to rely on.
struct Expected
{
    short error;
    unsigned short type;
    int dataSize;
};

struct Malformed
{
    char const* name;
    FrameDecoder::DIRECTION direction;
    QByteArray input;
    // The frames for the input alone; the trailer adds one more, which is not listed here.
    std::vector<Expected> frames;
};

std::vector<Malformed> malformedInputs()
{
    // 12 header bytes, 22 data bytes and 2 check bytes make 36. Flipping byte 20 therefore damages
    // the data and flipping the last one, byte 35, the packet's check bytes, with the header
    // intact both times.
    const QByteArray scan = packet(SCAN_MEASUREMENT_PACKET, 22, QByteArray(22, '\x11'));
    const QByteArray temperature = message(TEMPERATURE_RESPONSE, InGuardMessage::payloadFromDouble(25.0));
    // The length rules show at their edges. 20478 data bytes are accepted and 20479 are refused
    // from the header alone, with no data sent. A length of 0 is an error for a fixed-size packet
    // but a good, empty frame for a bulk one.
    return {
        {"header byte corrupted", FrameDecoder::FROM_INGUARD, flipped(temperature, 3), {{BAD, 0, 0}}},
        {"check byte corrupted", FrameDecoder::FROM_INGUARD, flipped(temperature, 11), {{BAD, 0, 0}}},
        {"twelve zero bytes", FrameDecoder::FROM_INGUARD, QByteArray(12, '\0'), {{UNHANDLED, 0, 0}}},
        {"type the inguard never sends", FrameDecoder::FROM_INGUARD, message(MODEL_NUMBER_QUERY),
         {{UNHANDLED, MODEL_NUMBER_QUERY, 0}}},
        {"packet data corrupted", FrameDecoder::FROM_INGUARD, flipped(scan, 20),
         {{BAD, SCAN_MEASUREMENT_PACKET, 0}}},
        {"packet check byte corrupted", FrameDecoder::FROM_INGUARD, flipped(scan, scan.size() - 1),
         {{BAD, SCAN_MEASUREMENT_PACKET, 0}}},
        {"fixed-size packet too short", FrameDecoder::FROM_INGUARD,
         packet(TIMESTAMPED_MEASUREMENT_PACKET, 11, QByteArray(11, '\x22')),
         {{BAD, TIMESTAMPED_MEASUREMENT_PACKET, 0}}},
        {"fixed-size packet too long", FrameDecoder::FROM_INGUARD,
         packet(EXTENDED_MEASUREMENT_PACKET, 37, QByteArray(37, '\x33')),
         {{BAD, EXTENDED_MEASUREMENT_PACKET, 0}}},
        {"fixed-size packet announced empty", FrameDecoder::FROM_INGUARD,
         message(ERROR_MESSAGE_PACKET, InGuardMessage::payloadFromWord(0)), {{BAD, ERROR_MESSAGE_PACKET, 0}}},
        {"packet longer than the receive buffer", FrameDecoder::FROM_INGUARD,
         message(BLOCK16_MEASUREMENT, InGuardMessage::payloadFromWord(20479)), {{BAD, BLOCK16_MEASUREMENT, 0}}},
        {"packet length 0xFFFF", FrameDecoder::FROM_INGUARD,
         message(BLOCK32_MEASUREMENT, InGuardMessage::payloadFromWord(0xFFFF)), {{BAD, BLOCK32_MEASUREMENT, 0}}},
        {"largest packet", FrameDecoder::FROM_INGUARD, packet(BLOCK16_MEASUREMENT, 20478, QByteArray(20478, '\xFE')),
         {{0, BLOCK16_MEASUREMENT, 20478}}},
        {"bulk header with no data", FrameDecoder::FROM_INGUARD,
         message(BLOCK32_MEASUREMENT, InGuardMessage::payloadFromWord(0)), {{0, BLOCK32_MEASUREMENT, 0}}},
        {"bad header between good ones", FrameDecoder::FROM_INGUARD, temperature + flipped(temperature, 0) + scan,
         {{0, TEMPERATURE_RESPONSE, 0}, {BAD, 0, 0}, {0, SCAN_MEASUREMENT_PACKET, 22}}},
        {"firmware line longer than the buffer", FrameDecoder::TO_INGUARD,
         message(FIRMWARE_LINE, InGuardMessage::payloadFromWord(0xFFFFFFFF)), {{BAD, FIRMWARE_LINE, 0}}},
        {"firmware line", FrameDecoder::TO_INGUARD, packet(FIRMWARE_LINE, 3, QByteArray("abc")),
         {{0, FIRMWARE_LINE, 3}}},
        {"controller sends an inguard type", FrameDecoder::TO_INGUARD, message(RESPONSE_BEGIN),
         {{UNHANDLED, RESPONSE_BEGIN, 0}}},
    };
}

// Every malformed input is followed by a good message, which must come
// through: a refusal never stalls or misaligns what follows.
QByteArray trailer(FrameDecoder::DIRECTION direction)
{
    // The type has to suit the direction: a MODEL_NUMBER_QUERY coming from the inguard is itself
    // refused as unhandled, as a row of the table shows.
    return direction == FrameDecoder::FROM_INGUARD ? message(SINGLE_READING, InGuardMessage::payloadFromDouble(2.0))
                                                   : message(MODEL_NUMBER_QUERY);
}

void expectFrames(QVector<FrameDecoder::Frame> const& frames, Malformed const& row)
{
    // Must stop here on a mismatch, since the indexing and last() below rely on this count. ASSERT
    // leaves only this helper, so the calling test goes on with its next row.
    ASSERT_EQ(std::size_t(frames.size()), row.frames.size() + 1);
    for (std::size_t i = 0; i < row.frames.size(); ++i) {
        Expected const& expected = row.frames[i];
        FrameDecoder::Frame const& frame = frames[int(i)];
        EXPECT_EQ(frame.error, expected.error) << i;
        EXPECT_EQ(frame.error != 0, !frame.errorText.isEmpty()) << i;
        if (expected.type != 0) {
            EXPECT_EQ(frame.header.type(), expected.type) << i;
        }
        EXPECT_EQ(frame.data.size(), expected.dataSize) << i;
    }
    EXPECT_EQ(frames.last().error, 0);
    EXPECT_EQ(frames.last().header.bytes(), trailer(row.direction));
}

} // namespace

TEST(FrameDecoder, MalformedInputsAreRefusedAndParsingGoesOn)
{
    for (Malformed const& row : malformedInputs()) {
        SCOPED_TRACE(row.name);
        FrameDecoder decoder(row.direction);
        expectFrames(decoder.feed(row.input + trailer(row.direction)), row);
    }
}

TEST(FrameDecoder, ByteByByteGivesTheSameFrames)
{
    for (Malformed const& row : malformedInputs()) {
        SCOPED_TRACE(row.name);
        // A single byte cannot hold a message, so the decoder has to carry partial headers and
        // packets across calls. The frames are gathered over the whole input before they are
        // compared.
        FrameDecoder decoder(row.direction);
        QVector<FrameDecoder::Frame> frames;
        const QByteArray input = row.input + trailer(row.direction);
        for (char byte : input)
            frames += decoder.feed(QByteArray(1, byte));
        expectFrames(frames, row);
    }
}

TEST(FrameDecoder, NoiseNeverStallsTheDecoder)
{
    // The fixed seed repeats the same noise on each run, so a failure can be reproduced.
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> byte(0, 255);
    FrameDecoder decoder(FrameDecoder::FROM_INGUARD);
    int frames = 0;
    for (int chunk = 0; chunk < 200; ++chunk) {
        QByteArray noise(1000, '\0');
        for (char& c : noise)
            c = char(byte(random));
        for (FrameDecoder::Frame const& frame : decoder.feed(noise)) {
            EXPECT_NE(frame.error, 0);
            ++frames;
        }
    }
    // Noise is refused once each time the decoder loses its place, not once
    // per twelve bytes, and what follows it decodes without a reset.
    EXPECT_GE(frames, 1);
    // 200 chunks of 1000 bytes are 200000 bytes, or more than 16000 groups of twelve, so a decoder
    // reporting each group would go far past this limit.
    EXPECT_LT(frames, 200);
    const QVector<FrameDecoder::Frame> after = decoder.feed(trailer(FrameDecoder::FROM_INGUARD));
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after[0].error, 0);
}

TEST(FrameDecoder, ALostByteCostsOneMessage)
{
    for (FrameDecoder::DIRECTION direction : {FrameDecoder::TO_INGUARD, FrameDecoder::FROM_INGUARD}) {
        SCOPED_TRACE(direction);
        const QByteArray good = trailer(direction);
        // Without byte 5 the input is 11 + 20 * 12 = 251 bytes. The first twelve bytes then end
        // with the first byte of the next message, which the decoder must not give up when it
        // refuses them: 21 frames are due, one refused and 20 good.
        QByteArray input = good;
        input.remove(5, 1);
        for (int i = 0; i < 20; ++i)
            input += good;
        // Feeds all 251 bytes at once, then singly, then in sevens, which cut the messages at
        // changing places. The last piece of seven has only 6 bytes, as mid() stops at the end.
        for (int chunk : {int(input.size()), 1, 7}) {
            SCOPED_TRACE(chunk);
            FrameDecoder decoder(direction);
            QVector<FrameDecoder::Frame> frames;
            for (int offset = 0; offset < input.size(); offset += chunk)
                frames += decoder.feed(input.mid(offset, chunk));
            ASSERT_EQ(frames.size(), 21);
            EXPECT_NE(frames[0].error, 0);
            for (int i = 1; i < frames.size(); ++i) {
                EXPECT_EQ(frames[i].error, 0) << i;
                EXPECT_EQ(frames[i].header.bytes(), good) << i;
            }
        }
    }
}
