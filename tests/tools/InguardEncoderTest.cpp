#include "InguardEncoder.h"

#include "guardcrossing/FrameDecoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

using namespace Kestrune;
using namespace Kestrune::simulation;
using M = InGuardMessage;

namespace {

unsigned char const* bytesOf(QByteArray const& bytes)
{
    return reinterpret_cast<unsigned char const*>(bytes.constData());
}

FrameDecoder::Frame decodeOne(QByteArray const& wire)
{
    FrameDecoder decoder(FrameDecoder::FROM_INGUARD);
    const QVector<FrameDecoder::Frame> frames = decoder.feed(wire);
    EXPECT_EQ(frames.size(), 1);
    EXPECT_EQ(frames.value(0).error, 0);
    return frames.value(0);
}

// Encoded by the simulator, decoded by the instrument, encoded again: the
// same bytes, so no field is lost or moved on the way.
template <class T>
void expectRoundTrip(MESSAGE_TYPE type, T const& structure)
{
    SCOPED_TRACE(testing::Message() << std::hex << type);
    const FrameDecoder::Frame frame = decodeOne(InguardEncoder::packet(type, structure));
    EXPECT_EQ(frame.header.type(), type);
    const std::optional<T> parsed = PacketLayouts::decode<T>(bytesOf(frame.data), std::size_t(frame.data.size()));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(PacketLayouts::encode(*parsed), PacketLayouts::encode(structure));
}

template <std::size_t N>
void setText(char (&field)[N], char const* text)
{
    std::memset(field, 0, N);
    std::strncpy(field, text, N - 1);
}

} // namespace

TEST(InguardEncoder, EveryMessageParses)
{
    for (InGuardReplies::REPLY const& reply : InGuardReplies::catalogue()) {
        if (reply.kind != PACKET_KIND::NONE)
            continue;
        SCOPED_TRACE(testing::Message() << std::hex << reply.type);
        const FrameDecoder::Frame frame = decodeOne(InguardEncoder::word(reply.type, 0x1234));
        EXPECT_EQ(frame.header.type(), reply.type);
        EXPECT_EQ(frame.header.payloadAsLong(), 0x1234u);
    }
    EXPECT_EQ(decodeOne(InguardEncoder::real(SINGLE_READING, -9.9e37)).header.payloadAsDouble(), -9.9e37);
}

TEST(InguardEncoder, EveryFixedPacketParses)
{
    expectRoundTrip(TIMESTAMPED_MEASUREMENT_PACKET, M::TIMESTAMPED_MEASUREMENT{1.5, 77});
    expectRoundTrip(EXTENDED_MEASUREMENT_PACKET, M::EXTENDED_MEASUREMENT{1.0, 60.0, 1.4, -1.4, 8});
    expectRoundTrip(SCAN_MEASUREMENT_PACKET, M::SCAN_MEASUREMENT{1.0, 2.0, 3, 4, 5});
    expectRoundTrip(EXTENDED_SCAN_MEASUREMENT_PACKET,
                    M::EXTENDED_SCAN_MEASUREMENT{{1, 2, 3, 4, 5, 6, 7, 8}, 9, 10, 11});
    M::ADJUST_INFO adjust{10.0, 9.0, 11.0, 1, 2, 3, 4, 5, {}, {}, 2};
    setText(adjust.pointName, "Zero");
    setText(adjust.inputText, "Short the inputs");
    expectRoundTrip(ADJUST_INFO_RESPONSE, adjust);
    expectRoundTrip(CAL_INFO_RESPONSE, M::CAL_INFO{3, 100, 200, 300, {7, 8}});
    M::CAL_POINT_INFO point{{}, 0.25, {1, 2}};
    setText(point.text, "Gain");
    expectRoundTrip(CAL_POINT_INFO_RESPONSE, point);
    M::SELF_TEST_POINT_INFO selfTest{1.0, 1.1, 0.9, 4, 3, 5, {}};
    setText(selfTest.description, "Reference");
    expectRoundTrip(SELF_TEST_INFO_RESPONSE, selfTest);
    expectRoundTrip(SELF_TEST_RESULT_RESPONSE, M::SELF_TEST_RESULT{1.05, 50.0, 1});
    M::ERR_MESSAGE error{17, {}};
    setText(error.text, "Overload");
    expectRoundTrip(ERROR_MESSAGE_PACKET, error);
}

TEST(InguardEncoder, ListsAndBlocksParse)
{
    const QVector<quint16> ids{3, 1, 2};
    for (MESSAGE_TYPE type : {ADJUST_POINTS_LIST_RESPONSE, SELF_TEST_STEP_LIST_RESPONSE}) {
        const QByteArray data = decodeOne(InguardEncoder::idList(type, ids)).data;
        EXPECT_EQ(InGuardReplies::idList(bytesOf(data), unsigned(data.size())), ids);
    }

    const QVector<QString> names{QStringLiteral("Zero"), QStringLiteral("Full scale")};
    const QByteArray steps = decodeOne(InguardEncoder::stepsList({7, 8}, names)).data;
    const InGuardReplies::STEPS_LIST list = InGuardReplies::stepsList(bytesOf(steps), unsigned(steps.size()));
    EXPECT_EQ(list.ids, (QVector<quint16>{7, 8}));
    EXPECT_EQ(list.names, names);

    const QVector<M::TIMESTAMPED_MEASUREMENT> records{{1.0, 1}, {2.0, 2}};
    const QByteArray bulk = decodeOne(InguardEncoder::bulk64(records)).data;
    const auto parsed = InGuardReplies::bulk64Records(bytesOf(bulk), unsigned(bulk.size()));
    ASSERT_EQ(parsed.size(), 2);
    EXPECT_EQ(parsed[1].reading, 2.0);
    EXPECT_EQ(parsed[1].timeOffset, 2u);

    const QByteArray samples = QByteArray::fromHex("0102030405060708");
    for (MESSAGE_TYPE type : {BLOCK16_MEASUREMENT, BLOCK32_MEASUREMENT, BLOCK16_AC_MEASUREMENT, BLOCK32_AC_MEASUREMENT})
        EXPECT_EQ(decodeOne(InguardEncoder::block(type, samples)).data, samples);
}
