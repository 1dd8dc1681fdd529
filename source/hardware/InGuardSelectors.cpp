#include "InGuardSelectors.h"

#include "guardcrossing/InGuardCommands.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

namespace Kestrune::InGuardSelectors {

namespace {

struct ROW
{
    int model;
    quint32 wire;
};

struct RULE
{
    SELECTOR selector;
    MESSAGE_TYPE command;
    std::initializer_list<ROW> rows;
    quint32 otherwise;
};

// Model value -> wire value, as the model's enumerations number them.
const RULE s_rules[] = {
    // 1 10 MOhm, 2 1 MOhm; automatic otherwise.
    {INPUT_IMPEDANCE_SELECTOR, INPUT_IMPEDANCE, {{1, 2}, {2, 3}}, 1},
    // Front, rear, the three scans, isolated, rear BNC and external port.
    {TERMINALS_SELECTOR, INPUT_SOURCE_CHANGE_TOKEN, {{0, 2}, {1, 3}, {2, 4}, {3, 4}, {4, 4}, {5, 1}, {6, 1}, {7, 1}}, 0},
    // 0 off.
    {GUARD_SELECTOR, GUARD_SELECT, {{0, 1}}, 2},
    // Auto, 50 Hz, 60 Hz.
    {LINE_FREQUENCY_SELECTOR, LINE_FREQUENCY_SELECT, {{0, 1}, {1, 2}, {2, 3}}, 0},
    // 6130A, 6170A.
    {MODEL_NUMBER_SELECTOR, MODEL_NUMBER_SELECT, {{0, 1}, {1, 2}}, 0},
    // 1 MHz, 10 MHz; off otherwise.
    {EXT_REF_CLOCK_SELECTOR, EXT_REF_CLOCK_SELECT, {{1, 2}, {2, 3}}, 1},
    // 0 time stamps on.
    {TIMESTAMP_SELECTOR, TIMESTAMP_CONTROL, {{0, 2}}, 1},
    // 0 on.
    {INITIATE_CONTINUOUS_SELECTOR, INITIATE_CONTINUOUS, {{0, 2}}, 1},
    {TRIGGER_MODEL_SELECTOR, TRIGGER_MODEL_SELECT, {{1, 1}, {2, 2}}, 0},
    {TRIGGER_LAYER_SELECTOR, TRIGGER_LAYER_SELECT, {{1, 1}, {2, 2}}, 0},
    // Bus, external, hold, immediate, internal, line, manual, synchronous, timer.
    {TRIGGER_EVENT_SOURCE_SELECTOR,
     TRIGGER_EVENT_SOURCE,
     {{0, 2}, {1, 64}, {2, 0}, {3, 32}, {4, 16}, {5, 8}, {6, 1}, {7, 128}, {8, 4}},
     0},
    // TTL and bipolar, negative and positive.
    {EXTERNAL_TRIGGER_EDGE_SELECTOR, EXTERNAL_TRIGGER_EDGE, {{0, 2}, {2, 2}, {1, 1}, {3, 1}}, 0},
    // 1 DC.
    {SIGNAL_TRIGGER_COUPLING_SELECTOR, SIGNAL_TRIGGER_COUPLING, {{1, 1}}, 2},
    // 1 off.
    {SIGNAL_TRIGGER_FILTER_SELECTOR, SIGNAL_TRIGGER_FILTER, {{1, 1}}, 2},
    // 1 positive.
    {SIGNAL_TRIGGER_SLOPE_SELECTOR, SIGNAL_TRIGGER_SLOPE, {{1, 1}}, 2},
    // Off and on event, signal acquired, aperture open, reading counts
    // complete, reading complete.
    {TRIGGER_OUTPUT_SELECTOR, TRIGGER_OUTPUT_SELECT, {{0, 1}, {4, 1}, {1, 2}, {2, 5}, {3, 4}, {5, 3}}, 0},
    // 1 DC.
    {SIGNAL_COUPLING_SELECTOR, SIGNAL_COUPLING, {{1, 1}}, 2},
    // The digitize input is an inguard function of its own: 0 volts.
    {DIGITIZE_ROUTING_SELECTOR,
     FUNCTION_CHANGE_TOKEN,
     {{0, InGuardCommands::DIGITIZE_VOLTAGE}},
     InGuardCommands::DIGITIZE_CURRENT},
    // Off, 100 kHz; 3 MHz otherwise.
    {DIGITIZE_LOW_PASS_FILTER_SELECTOR, DIGITIZE_LOW_PASS_FILTER, {{0, 1}, {1, 3}}, 2},
    // The six filter corners, 0.1 Hz to 1 kHz.
    {RMS_FILTER_SELECTOR, RMS_FILTER_SELECT, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}}, 0},
    // The frequency path of the AC functions; 1 DC.
    {COUNTER_COUPLING_SELECTOR, COUNTER_COUPLING, {{1, 1}}, 2},
    // 0 wideband; extended high frequency otherwise.
    {AC_BANDWIDTH_SELECTOR, AC_BANDWIDTH_SELECT, {{0, 1}}, 3},
    // The frequency path's bandwidth limit; 1 on.
    {COUNTER_FILTER_SELECTOR, COUNTER_FILTER, {{1, 2}}, 1},
    // Resistance and capacitance: 1 low current.
    {CURRENT_DRIVE_SELECTOR, CURRENT_DRIVE, {{1, 1}}, 2},
    // Each resistance mode is an inguard function of its own.
    {OHMS_MODE_SELECTOR,
     FUNCTION_CHANGE_TOKEN,
     {{1, InGuardCommands::RESISTANCE_TRUE_OHMS}, {2, InGuardCommands::RESISTANCE_HIGH_VOLTAGE}},
     InGuardCommands::RESISTANCE_NORMAL},
    // 0 off.
    {OHMS_FILTER_SELECTOR, OHMS_FILTER_SELECT, {{0, 1}}, 2},
    // 4-wire, 3-wire; 2-wire otherwise.
    {SENSE_SELECTOR, INPUT_SENSE_CHANGE_TOKEN, {{2, 2}, {1, 3}}, 1},
    // The counter's own settings: rear BNC, ACV signal; ACI signal otherwise.
    {COUNTER_PATH_SELECTOR, COUNTER_INPUT_PATH, {{0, 1}, {1, 2}}, 3},
    // 0 AC; DC otherwise.
    {COUNTER_OPERATION_COUPLING_SELECTOR, COUNTER_COUPLING, {{0, 2}}, 1},
    // 0 limit on; off otherwise.
    {COUNTER_OPERATION_FILTER_SELECTOR, COUNTER_FILTER, {{0, 2}}, 1},
};

// nullptr for a selector without a rule.
RULE const* ruleOf(SELECTOR selector)
{
    const auto rule = std::find_if(std::begin(s_rules), std::end(s_rules),
                                   [selector](RULE const& candidate) { return candidate.selector == selector; });
    return rule == std::end(s_rules) ? nullptr : rule;
}

} // namespace

MESSAGE_TYPE commandOf(SELECTOR selector)
{
    // No type at all: the command builder refuses it, and says so.
    RULE const* rule = ruleOf(selector);
    return rule == nullptr ? MESSAGE_TYPE(0) : rule->command;
}

quint32 wireValue(SELECTOR selector, int modelValue)
{
    RULE const* rule = ruleOf(selector);
    if (rule == nullptr)
        return 0;
    const auto row = std::find_if(rule->rows.begin(), rule->rows.end(),
                                  [modelValue](ROW const& candidate) { return candidate.model == modelValue; });
    return row == rule->rows.end() ? rule->otherwise : row->wire;
}

} // namespace Kestrune::InGuardSelectors
