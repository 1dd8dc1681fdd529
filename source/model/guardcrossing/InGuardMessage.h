#pragma once

#include "QueuedType.h"
#include "guardcrossing/Fletcher16Sum.h"
#include "guardcrossing/MessageTypes.h"

#include <QByteArray>
#include <QMetaType>

#include <array>
#include <cstdint>

namespace Kestrune {

// One 12-byte message of the guard-crossing link: 8 payload bytes, the type
// and two Fletcher check bytes, multi-byte fields little-endian.
class InGuardMessage
{
public:
    static constexpr int SIZE = 12;
    static constexpr int PAYLOAD_SIZE = 8;

    using PAYLOAD = std::array<unsigned char, PAYLOAD_SIZE>;

    // The parsed image of a received message, in wire order.
    struct MESSAGE
    {
        PAYLOAD payload;
        quint16 type;
        quint8 c0;
        quint8 c1;
    };

    // The inguard's range confirmation (first payload word of CHANGE_RANGE).
    struct HARDWARE_RANGE_STATUS
    {
        quint8 rangeIndex;
        quint8 zeroStatus;
        quint8 stimulusCurrentIndex;
        quint8 fullScaleVoltageIndex;
    };

    // Data packets; the wire layouts are in guardcrossing/PacketLayouts.h.
    struct TIMESTAMPED_MEASUREMENT
    {
        double reading;
        quint32 timeOffset;
    };

    struct EXTENDED_MEASUREMENT
    {
        double rms;
        double frequency;
        double positivePeak;
        double negativePeak;
        quint32 timeOffset;
    };

    struct SCAN_MEASUREMENT
    {
        double firstReading;
        double secondReading;
        quint32 timeOffset;
        quint8 firstRangeIndex;
        quint8 secondRangeIndex;
    };

    struct EXTENDED_SCAN_MEASUREMENT
    {
        double values[8];
        quint32 timeOffset;
        quint8 firstRangeIndex;
        quint8 secondRangeIndex;
    };

    struct ADJUST_INFO
    {
        double target;
        double targetMinimum;
        double targetMaximum;
        quint16 pointId;
        quint16 nextPointId;
        quint16 previousPointId;
        quint16 mode;
        quint16 rangeIndex;
        char pointName[32];
        char inputText[32];
        quint16 flags;
    };

    struct CAL_INFO
    {
        quint32 dumpItemCount;
        quint32 certifiedDate;
        quint32 baselineDate;
        quint32 copyToBaselineDate;
        quint32 reserved[2];
    };

    struct CAL_POINT_INFO
    {
        char text[32];
        double value;
        quint32 words[2];
    };

    struct SELF_TEST_POINT_INFO
    {
        double nominalValue;
        double highLimit;
        double lowLimit;
        quint16 stepId;
        quint16 previousStepId;
        quint16 nextStepId;
        char description[64];
    };

    struct SELF_TEST_RESULT
    {
        double measuredValue;
        double percentOfLimit;
        quint8 pass;
    };

    struct ERR_MESSAGE
    {
        quint16 errorNumber;
        char text[64];
    };

    static constexpr PAYLOAD BEGIN_MARKER = {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01};
    static constexpr PAYLOAD END_MARKER = {0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F};

    InGuardMessage();
    InGuardMessage(PAYLOAD const& payload, unsigned short type);
    InGuardMessage(PAYLOAD const& payload, unsigned short type, unsigned short auxiliary);
    InGuardMessage(InGuardMessage const&) = default;
    InGuardMessage& operator=(InGuardMessage const&) = default;
    virtual ~InGuardMessage();

    void setFromPayload(PAYLOAD payload, unsigned short type);
    // Stores the 12 bytes whether or not they pass; true when they do.
    bool setFromBuffer(unsigned char const* data);

    // True when the Fletcher sums over all `length` bytes (check bytes last)
    // reduce to 0. Safe on any thread.
    static bool isValidBuffer(unsigned char const* data, unsigned short length);
    static bool isValidMessage(unsigned char const* data);
    // The data followed by its two check bytes, as a packet goes on the line.
    static QByteArray framePacket(QByteArray const& data);

    static PAYLOAD payloadFromDouble(double value);
    static PAYLOAD payloadFromWord(quint32 word);
    static PAYLOAD payloadFromWords(quint32 first, quint32 second);

    unsigned short type() const;
    PAYLOAD payload() const;
    unsigned short payloadAsWord() const;
    quint32 payloadAsLong(int index = 0) const;
    double payloadAsDouble() const;
    MESSAGE packet() const;
    unsigned char const* buffer() const { return m_buffer.data(); }
    QByteArray bytes() const;
    unsigned short auxiliary() const { return m_auxiliary; }
    void setAuxiliary(unsigned short auxiliary) { m_auxiliary = auxiliary; }

    bool isSendBeginToken() const { return type() == SEND_BEGIN_TOKEN; }
    bool isSendEndToken() const { return type() == SEND_END_TOKEN; }
    bool isFunctionChangeToken() const { return type() == FUNCTION_CHANGE_TOKEN; }
    bool isInputSourceChangeToken() const { return type() == INPUT_SOURCE_CHANGE_TOKEN; }
    bool isInputSenseChangeToken() const { return type() == INPUT_SENSE_CHANGE_TOKEN; }
    bool isOperationCompleteToken() const { return type() == OPERATION_COMPLETE_TOKEN; }

private:
    unsigned short m_auxiliary = 0;
    Fletcher16Sum m_checksum;
    std::array<unsigned char, SIZE> m_buffer{};
};

} // namespace Kestrune

KESTRUNE_DECLARE_QUEUED_TYPE(Kestrune::InGuardMessage::HARDWARE_RANGE_STATUS)
KESTRUNE_DECLARE_QUEUED_TYPE(Kestrune::InGuardMessage::ADJUST_INFO)
KESTRUNE_DECLARE_QUEUED_TYPE(Kestrune::InGuardMessage::CAL_INFO)
KESTRUNE_DECLARE_QUEUED_TYPE(Kestrune::InGuardMessage::CAL_POINT_INFO)
KESTRUNE_DECLARE_QUEUED_TYPE(Kestrune::InGuardMessage::SELF_TEST_POINT_INFO)
KESTRUNE_DECLARE_QUEUED_TYPE(Kestrune::InGuardMessage::SELF_TEST_RESULT)
KESTRUNE_DECLARE_QUEUED_TYPE(Kestrune::InGuardMessage::ERR_MESSAGE)
