#pragma once

#include "guardcrossing/MessageTypes.h"

#include <QtGlobal>

namespace Kestrune::InGuardSelectors {

// Every model setting that reaches the inguard as a 1-based selector. One
// command may carry settings of several senders with rules of their own.
// A fixed underlying type: any int is a value, so a slip outside the rows is
// found by the lookup instead of being undefined.
enum SELECTOR : int {
    INPUT_IMPEDANCE_SELECTOR,
    TERMINALS_SELECTOR,
    GUARD_SELECTOR,
    LINE_FREQUENCY_SELECTOR,
    MODEL_NUMBER_SELECTOR,
    EXT_REF_CLOCK_SELECTOR,
    TIMESTAMP_SELECTOR,
    INITIATE_CONTINUOUS_SELECTOR,
    TRIGGER_MODEL_SELECTOR,
    TRIGGER_LAYER_SELECTOR,
    TRIGGER_EVENT_SOURCE_SELECTOR,
    EXTERNAL_TRIGGER_EDGE_SELECTOR,
    SIGNAL_TRIGGER_COUPLING_SELECTOR,
    SIGNAL_TRIGGER_FILTER_SELECTOR,
    SIGNAL_TRIGGER_SLOPE_SELECTOR,
    TRIGGER_OUTPUT_SELECTOR,
    SIGNAL_COUPLING_SELECTOR,
    DIGITIZE_ROUTING_SELECTOR,
    DIGITIZE_LOW_PASS_FILTER_SELECTOR,
    RMS_FILTER_SELECTOR,
    COUNTER_COUPLING_SELECTOR,
    AC_BANDWIDTH_SELECTOR,
    COUNTER_FILTER_SELECTOR,
    CURRENT_DRIVE_SELECTOR,
    OHMS_MODE_SELECTOR,
    OHMS_FILTER_SELECTOR,
    SENSE_SELECTOR,
    COUNTER_PATH_SELECTOR,
    COUNTER_OPERATION_COUPLING_SELECTOR,
    COUNTER_OPERATION_FILTER_SELECTOR,
};

// The command a selector travels in; type 0, which is no command, for a
// selector without a rule.
MESSAGE_TYPE commandOf(SELECTOR selector);
// The wire value of a model value; a model value without a row of its own
// takes the selector's fallback (0 for a selector without a rule).
quint32 wireValue(SELECTOR selector, int modelValue);

} // namespace Kestrune::InGuardSelectors
