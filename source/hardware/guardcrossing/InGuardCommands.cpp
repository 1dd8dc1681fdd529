#include "guardcrossing/InGuardCommands.h"

#include "Errors.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Kestrune::InGuardCommands {

namespace {

const COMMAND s_commands[] = {
    {SEND_BEGIN_TOKEN, PORT, MARKER},
    {SEND_END_TOKEN, PORT, MARKER},
    {MODEL_NUMBER_QUERY, LIVE, ZERO},
    {SELF_TEST_STEP_LIST_QUERY, LIVE, ZERO},
    {ADJUST_STEPS_LIST_QUERY, LIVE, ZERO},
    {INGUARD_TEMPERATURE_QUERY, LIVE, ZERO},
    {LINE_FREQUENCY_QUERY, LIVE, ZERO},
    {FIRMWARE_UPDATE_FINISH, PORT, ZERO},
    {APERTURE_TIME, LIST, DOUBLE},
    {COUNTER_GATE_TIME, LIST, DOUBLE},
    {COUNTER_TRIGGER_LEVEL, LIST, DOUBLE},
    {FRONT_INPUT_DELAY, LIST, DOUBLE},
    {REAR_INPUT_DELAY, LIST, DOUBLE},
    {TRIGGER_LAYER_DELAY, LIST, DOUBLE},
    {TRIGGER_LAYER_TIMER, LIST, DOUBLE},
    {SIGNAL_TRIGGER_LEVEL, LIST, DOUBLE},
    {TRIGGER_LAYER_HOLDOFF, LIST, DOUBLE},
    {ADJUST_VALUE, LIVE, DOUBLE},
    {CAL_QUERY, LIVE, SELECTOR},
    {TRIGGER_LAYER_COUNT, LIST, COUNT},
    {TRIGGER_LAYER_EVENT_COUNT, LIST, COUNT},
    {CLEAR_CERTIFIED_STORES, LIST, ZERO},
    {COPY_CERTIFIED_STORES_TO_BASELINE, LIST, ZERO},
    {DATE_TIME_STAMP, LIVE, COUNT},
    {FIRMWARE_UPDATE_START, PORT, COUNT},
    {FUNCTION_CHANGE_TOKEN, LIST, SELECTOR},
    {RANGE_CHANGE, LIST, SELECTOR},
    {INPUT_IMPEDANCE, LIST, SELECTOR},
    {SIGNAL_COUPLING, LIST, SELECTOR},
    {GUARD_SELECT, LIST, SELECTOR},
    {INPUT_SOURCE_CHANGE_TOKEN, LIST, SELECTOR},
    {RMS_FILTER_SELECT, LIST, SELECTOR},
    {AC_BANDWIDTH_SELECT, LIST, SELECTOR},
    {COUNTER_COUPLING, LIST, SELECTOR},
    {COUNTER_FILTER, LIST, SELECTOR},
    {COUNTER_INPUT_PATH, LIST, SELECTOR},
    {EXT_REF_CLOCK_SELECT, LIST, SELECTOR},
    {INPUT_SENSE_CHANGE_TOKEN, LIST, SELECTOR},
    {CURRENT_DRIVE, LIST, SELECTOR},
    {OHMS_FILTER_SELECT, LIST, SELECTOR},
    {DIGITIZE_LOW_PASS_FILTER, LIST, SELECTOR},
    {TRIGGER_MODEL_SELECT, LIST, SELECTOR},
    {ZERO_REQUEST, LIST, SELECTOR},
    {LIVE_TRIGGER, LIVE, SELECTOR},
    {READY_FOR_MORE, PORT, ZERO},
    {TRIGGER_LAYER_SELECT, LIST, SELECTOR},
    {TRIGGER_EVENT_SOURCE, LIST, SELECTOR},
    {SIGNAL_TRIGGER_SLOPE, LIST, SELECTOR},
    {SIGNAL_TRIGGER_COUPLING, LIST, SELECTOR},
    {SIGNAL_TRIGGER_FILTER, LIST, SELECTOR},
    {EXTERNAL_TRIGGER_EDGE, LIST, SELECTOR},
    {INITIATE_CONTINUOUS, LIST, SELECTOR},
    {TIMESTAMP_CONTROL, LIST, SELECTOR},
    {TRIGGER_OUTPUT_SELECT, LIST, SELECTOR},
    {HIGH_SPEED_MODE, LIST, SELECTOR},
    {LINE_FREQUENCY_SELECT, LIST, SELECTOR},
    {ADJUST_POINT, LIST, SELECTOR},
    {ACTIVE_STORE, LIST, SELECTOR},
    {APPLY_CAL_CORRECTION, LIST, SELECTOR},
    {MODEL_NUMBER_SELECT, LIST, SELECTOR},
    {SELF_TEST_STEP, LIST, SELECTOR},
    {SELF_TEST_LIMITS, LIST, SELECTOR},
    {FIRMWARE_LINE, PORT, COUNT},
    {OPERATION_COMPLETE_TOKEN, NEVER, ZERO},
};

// Live trigger events 0..15 in order; the reading (13) and RF reading (14)
// events cross over to codes 15 and 14.
const quint32 s_liveTriggerCodes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 14, 16};

std::optional<InGuardMessage::PAYLOAD> payloadFor(COMMAND const& command, double value)
{
    switch (command.payload) {
    case MARKER:
        return command.type == SEND_END_TOKEN ? InGuardMessage::END_MARKER : InGuardMessage::BEGIN_MARKER;
    case DOUBLE:
        return InGuardMessage::payloadFromDouble(value);
    case SELECTOR:
    case COUNT:
        if (!(value >= 0.0 && value <= 4294967295.0) || std::trunc(value) != value)
            return std::nullopt;
        return InGuardMessage::payloadFromWord(quint32(value));
    case ZERO:
        break;
    }
    return InGuardMessage::PAYLOAD{};
}

} // namespace

COMMAND const* find(unsigned short type)
{
    auto row = std::find_if(std::begin(s_commands), std::end(s_commands),
                            [type](COMMAND const& command) { return command.type == type; });
    return row == std::end(s_commands) ? nullptr : row;
}

std::optional<InGuardMessage> build(unsigned short type, double value)
{
    COMMAND const* command = find(type);
    if (command == nullptr)
        return std::nullopt;
    std::optional<InGuardMessage::PAYLOAD> payload = payloadFor(*command, value);
    if (!payload)
        return std::nullopt;
    return InGuardMessage(*payload, type);
}

std::optional<InGuardMessage> buildOrReport(unsigned short type, double value)
{
    std::optional<InGuardMessage> message = build(type, value);
    if (!message) {
        postError(COMMAND_REFUSED_ERROR, QStringLiteral("Inguard command refused: 0x%1 (%2)")
                                             .arg(type, 4, 16, QLatin1Char('0'))
                                             .arg(value, 0, 'g', 17));
    }
    return message;
}

quint32 liveTriggerCode(int event)
{
    if (event < 0 || event >= int(std::size(s_liveTriggerCodes)))
        return 0;
    return s_liveTriggerCodes[event];
}

quint32 dateTimeStampSeconds(QDateTime const& when)
{
    return quint32(std::max<qint64>(0, when.toMSecsSinceEpoch() / 1000));
}

} // namespace Kestrune::InGuardCommands
