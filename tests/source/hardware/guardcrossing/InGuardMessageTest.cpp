#include "guardcrossing/InGuardMessage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using Kestrune::Fletcher16Sum;
using Kestrune::InGuardMessage;

namespace {

QByteArray hex(char const* text)
{
    return QByteArray::fromHex(text);
}

unsigned char const* bytesOf(QByteArray const& bytes)
{
    return reinterpret_cast<unsigned char const*>(bytes.constData());
}

InGuardMessage::PAYLOAD payloadOf(QByteArray const& wire)
{
    InGuardMessage::PAYLOAD payload;
    std::copy_n(bytesOf(wire), payload.size(), payload.begin());
    return payload;
}

struct GoldenMessage
{
    char const* name;
    unsigned short type;
    char const* wire;
};

const GoldenMessage s_goldenMessages[] = {
    {"begin token with marker", Kestrune::SEND_BEGIN_TOKEN, "08 07 06 05 04 03 02 01 F1 01 EE F9"},
    {"end token with marker", Kestrune::SEND_END_TOKEN, "08 09 0A 0B 0C 0D 0E 0F F2 01 9A 15"},
    {"begin token with zero payload", Kestrune::SEND_BEGIN_TOKEN, "00 00 00 00 00 00 00 00 F1 01 28 E4"},
    {"model number query", Kestrune::MODEL_NUMBER_QUERY, "00 00 00 00 00 00 00 00 AF 01 EE 60"},
    {"function change to code 1", Kestrune::FUNCTION_CHANGE_TOKEN, "01 00 00 00 00 00 00 00 01 30 91 3C"},
};

// Plain modulo-255 Fletcher sums, one byte at a time: what the folded sums
// must agree with however long the data.
unsigned short referenceFletcher(std::vector<unsigned char> const& data)
{
    unsigned sum1 = 0;
    unsigned sum2 = 0;
    for (unsigned char byte : data) {
        sum1 = (sum1 + byte) % 255;
        sum2 = (sum2 + sum1) % 255;
    }
    return static_cast<unsigned short>(sum1 | (sum2 << 8));
}

} // namespace

TEST(InGuardMessage, GoldenMessagesBuildAndCheck)
{
    for (GoldenMessage const& golden : s_goldenMessages) {
        SCOPED_TRACE(golden.name);
        const QByteArray wire = hex(golden.wire);
        const InGuardMessage built(payloadOf(wire), golden.type);
        EXPECT_EQ(built.bytes().toHex(' '), wire.toHex(' '));

        InGuardMessage received;
        EXPECT_TRUE(received.setFromBuffer(bytesOf(wire)));
        EXPECT_EQ(received.type(), golden.type);
        EXPECT_TRUE(InGuardMessage::isValidMessage(bytesOf(wire)));
    }
}

TEST(InGuardMessage, GoldenPacketFramesAndChecks)
{
    const QByteArray framed = InGuardMessage::framePacket(QByteArray("abc"));
    EXPECT_EQ(framed.toHex(' '), QByteArray("61 62 63 8c 4c"));
    EXPECT_TRUE(InGuardMessage::isValidBuffer(bytesOf(framed), 5));
}

TEST(InGuardMessage, AnySingleByteChangeFailsTheCheck)
{
    QByteArray packetData(300, '\0');
    for (int i = 0; i < packetData.size(); ++i)
        packetData[i] = char(i * 7 + 3);
    const std::vector<QByteArray> cases = {hex(s_goldenMessages[0].wire), hex(s_goldenMessages[4].wire),
                                           InGuardMessage::framePacket(packetData)};
    for (QByteArray const& valid : cases) {
        ASSERT_TRUE(InGuardMessage::isValidBuffer(bytesOf(valid), static_cast<unsigned short>(valid.size())));
        for (int position = 0; position < valid.size(); ++position) {
            for (int delta : {1, 0x80, 0xFF}) {
                QByteArray corrupted = valid;
                corrupted[position] = char(corrupted[position] + delta);
                // Sums modulo 255 cannot tell 0x00 from 0xFF: that one swap
                // passes on this link whatever the position.
                if (quint8(valid[position]) + quint8(corrupted[position]) == 0xFF
                    && (quint8(valid[position]) == 0 || quint8(corrupted[position]) == 0))
                    continue;
                EXPECT_FALSE(InGuardMessage::isValidBuffer(bytesOf(corrupted),
                                                           static_cast<unsigned short>(corrupted.size())))
                    << "byte " << position << " + " << delta;
            }
        }
    }
}

TEST(InGuardMessage, TwelveZeroBytesPassWithTypeZero)
{
    const QByteArray zeros(12, '\0');
    InGuardMessage message;
    EXPECT_TRUE(message.setFromBuffer(bytesOf(zeros)));
    EXPECT_EQ(message.type(), 0);
}

TEST(InGuardMessage, ReducedSumsTotallingTwoFiftyFiveGiveCheckByteZero)
{
    // Search the type-0 messages with a two-byte payload for one whose
    // reduced sums total exactly 255.
    bool found = false;
    for (int value = 0; value < 0x10000 && !found; ++value) {
        InGuardMessage::PAYLOAD payload{};
        payload[0] = static_cast<unsigned char>(value);
        payload[1] = static_cast<unsigned char>(value >> 8);
        Fletcher16Sum sum;
        sum.accumulate(payload.data(), payload.size());
        sum.accumulate(0);
        sum.accumulate(0);
        const unsigned short reduced = sum.finalize();
        if ((reduced & 0xFF) + (reduced >> 8) != 255)
            continue;
        found = true;
        EXPECT_EQ(sum.checkByte(), 0);
        const InGuardMessage message(payload, 0);
        EXPECT_EQ(message.buffer()[10], 0);
        EXPECT_TRUE(InGuardMessage::isValidMessage(message.buffer()));
    }
    EXPECT_TRUE(found);
}

TEST(InGuardMessage, FoldedSumsMatchPlainFletcherOnLongData)
{
    for (std::size_t length : {20u, 21u, 22u, 43u, 64u, 20478u}) {
        for (unsigned char fill : {0x01, 0x7F, 0xFF}) {
            SCOPED_TRACE(testing::Message() << length << " bytes of " << int(fill));
            std::vector<unsigned char> data(length, fill);
            data.front() = 0xA5;
            Fletcher16Sum sum;
            sum.accumulate(data.data(), data.size());
            EXPECT_EQ(sum.finalize(), referenceFletcher(data));

            const QByteArray framed = InGuardMessage::framePacket(
                QByteArray(reinterpret_cast<char const*>(data.data()), int(data.size())));
            EXPECT_TRUE(InGuardMessage::isValidBuffer(bytesOf(framed), static_cast<unsigned short>(framed.size())));
        }
    }
}

TEST(InGuardMessage, AuxiliaryIsCopiedButNeverSent)
{
    const InGuardMessage withAuxiliary(InGuardMessage::payloadFromWord(2), Kestrune::INPUT_SOURCE_CHANGE_TOKEN, 7);
    const InGuardMessage without(InGuardMessage::payloadFromWord(2), Kestrune::INPUT_SOURCE_CHANGE_TOKEN);
    EXPECT_EQ(withAuxiliary.bytes(), without.bytes());

    InGuardMessage copy(withAuxiliary);
    EXPECT_EQ(copy.auxiliary(), 7);
    InGuardMessage assigned;
    assigned = withAuxiliary;
    EXPECT_EQ(assigned.auxiliary(), 7);
    EXPECT_EQ(assigned.bytes(), withAuxiliary.bytes());
    EXPECT_EQ(InGuardMessage().auxiliary(), 0);
    EXPECT_EQ(InGuardMessage().bytes(), QByteArray(12, '\0'));
}

TEST(InGuardMessage, PayloadReadings)
{
    const InGuardMessage one(InGuardMessage::payloadFromDouble(1.0), Kestrune::SINGLE_READING);
    EXPECT_EQ(one.payloadAsWord(), 0);
    EXPECT_EQ(one.payloadAsDouble(), 1.0);

    const InGuardMessage words(InGuardMessage::payloadFromWords(0xF0000001u, 0x00020003u), Kestrune::RESPONSE_BEGIN);
    EXPECT_EQ(words.payloadAsLong(0), 0xF0000001u);
    EXPECT_EQ(words.payloadAsLong(1), 0x00020003u);
    EXPECT_EQ(words.payloadAsWord(), 0x0001);
    EXPECT_EQ(words.bytes().left(8).toHex(' '), QByteArray("01 00 00 f0 03 00 02 00"));

    const InGuardMessage::MESSAGE image = words.packet();
    EXPECT_EQ(image.type, Kestrune::RESPONSE_BEGIN);
    EXPECT_EQ(image.c0, words.buffer()[10]);
    EXPECT_EQ(image.c1, words.buffer()[11]);
    EXPECT_EQ(image.payload, words.payload());
}

TEST(InGuardMessage, TokenTests)
{
    struct Token
    {
        unsigned short type;
        bool (InGuardMessage::*test)() const;
    };
    const Token tokens[] = {
        {0x01F1, &InGuardMessage::isSendBeginToken},
        {0x01F2, &InGuardMessage::isSendEndToken},
        {0x3001, &InGuardMessage::isFunctionChangeToken},
        {0x3016, &InGuardMessage::isInputSourceChangeToken},
        {0x3051, &InGuardMessage::isInputSenseChangeToken},
        {0xFFFF, &InGuardMessage::isOperationCompleteToken},
    };
    for (Token const& token : tokens) {
        for (Token const& other : tokens) {
            const InGuardMessage message(InGuardMessage::PAYLOAD{}, other.type);
            EXPECT_EQ((message.*token.test)(), token.type == other.type) << std::hex << token.type << " " << other.type;
        }
    }
}

TEST(InGuardMessage, PacketChecksRunOnSeveralThreadsAtOnce)
{
    // The port's reader and the simulator check packets at the same time.
    const QByteArray valid = InGuardMessage::framePacket(QByteArray(2000, '\x5A'));
    QByteArray invalid = valid;
    invalid[1000] = char(invalid[1000] ^ 0x01);
    std::atomic<int> wrong{0};
    std::atomic<int> ready{0};
    auto check = [&wrong, &ready](QByteArray const& bytes, bool expected) {
        ++ready;
        while (ready < 2) {
        }
        for (int i = 0; i < 3000; ++i) {
            if (InGuardMessage::isValidBuffer(bytesOf(bytes), static_cast<unsigned short>(bytes.size())) != expected)
                ++wrong;
        }
    };
    std::thread first(check, valid, true);
    std::thread second(check, invalid, false);
    first.join();
    second.join();
    EXPECT_EQ(wrong, 0);
}
