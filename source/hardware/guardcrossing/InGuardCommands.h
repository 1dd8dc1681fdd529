#pragma once

#include "guardcrossing/InGuardMessage.h"

#include <QDateTime>

#include <optional>

namespace Kestrune::InGuardCommands {

// How a command reaches the inguard.
enum SENT {
    LIST,  // posted into the open settings transaction
    LIVE,  // sent at once, or right after the list in flight
    PORT,  // written by the port itself
    NEVER, // answered inside the port
};

// What the eight payload bytes carry.
enum PAYLOAD_KIND {
    MARKER,   // the begin or end marker of a transaction
    SELECTOR, // unsigned 32-bit word, bytes 4-7 zero
    COUNT,    // the same layout as a selector
    DOUBLE,   // IEEE-754 double
    ZERO,     // eight zero bytes
};

struct COMMAND
{
    MESSAGE_TYPE type;
    SENT sent;
    PAYLOAD_KIND payload;
};

// Inguard function codes of FUNCTION_CHANGE_TOKEN.
enum INGUARD_FUNCTION : quint32 {
    NEUTRAL = 0,
    DC_VOLTAGE = 1,
    AC_VOLTAGE = 2,
    DC_CURRENT = 3,
    AC_CURRENT = 4,
    RESISTANCE_NORMAL = 5,
    RESISTANCE_TRUE_OHMS = 6,
    RESISTANCE_HIGH_VOLTAGE = 7,
    CAPACITANCE = 8,
    DIGITIZE_VOLTAGE = 9,
    DIGITIZE_CURRENT = 10,
    FREQUENCY_COUNTER = 11,
    PRT_TEMPERATURE = 12,
    THERMOCOUPLE_TEMPERATURE = 13,
    DC_SHUNT_CURRENT = 14,
    AC_SHUNT_CURRENT = 15,
    RF_POWER = 16,
    ADJUSTMENT = 17,
    SELF_TEST = 18,
    FIRMWARE_UPDATE_MODE = 999,
};

// The catalogue row of a command type; nullptr for a type the controller
// never sends.
COMMAND const* find(unsigned short type);

// The one builder of every command: the catalogue decides how `value` is
// laid out. Refuses (nullopt) a type that is not a command, and a selector or
// count that is not a whole number in 0..0xFFFFFFFF.
std::optional<InGuardMessage> build(unsigned short type, double value = 0.0);

// Reported when the builder refuses what a sender asked for: the model then
// believes in a setting the inguard never gets.
constexpr short COMMAND_REFUSED_ERROR = -26592;
// build(), with a refusal posted as COMMAND_REFUSED_ERROR naming the type and
// value, so a sender and the catalogue that disagree are seen.
std::optional<InGuardMessage> buildOrReport(unsigned short type, double value = 0.0);

// The wire code of a live trigger event; 0 for an event without one.
quint32 liveTriggerCode(int event);

// The payload of DATE_TIME_STAMP: whole seconds since 1970 UTC, the fraction
// of the second dropped.
quint32 dateTimeStampSeconds(QDateTime const& when);

} // namespace Kestrune::InGuardCommands
