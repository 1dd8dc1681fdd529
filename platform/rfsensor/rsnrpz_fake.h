#pragma once

// Script of the fake sensor library: what the tests (and scripts/run) make
// the sensors do. Callable from any thread.

#include "rsnrpz.h"

#include <string>

namespace rfsensor::fake {

struct SENSOR
{
    std::string name;
    std::string type;
    std::string serial;
};

// What the fake was told by its caller, for tests to check.
struct STATE
{
    std::string openSensor; // empty while none is open
    int opens = 0;
    int closes = 0;
    int initiates = 0;
    int zeroes = 0;
    int zeroChecks = 0;
    int channelAborts = 0;
    int channelResets = 0;
    int mode = -1;
    int triggerCount = -1;
    bool isInitContinuous = true;
    double aperture = 0.0;
    bool isAutoAveraging = true;
    int averageCount = 0;
    double correctionFrequency = 0.0;
};

// The sensor the environment switch plugs in.
SENSOR defaultSensor();
// Its reading in watts (1 mW).
constexpr double DEFAULT_READING = 0.001;

// No sensors, every behaviour back to its default; a registered callback
// stays registered, and the environment switch applies again when the next
// one registers.
void reset();

// Adds or removes a sensor and tells the registered callback, from a thread
// of the library's own, before returning.
void plug(SENSOR const& sensor);
void unplug(std::string const& name);

// Readings: the value in watts, and how many completion checks a started
// reading answers "not yet" before it is complete (0: complete at the first).
void setReading(double watts);
void setCompletionChecks(int checks);
// The next fetches answer these statuses in turn; an error status leaves
// `errorCode` for rsnrpz_error_query.
void queueFetchFailure(RSNRPZ_STATUS status, int32_t errorCode);

// Zeroing completes after this many checks; -1 never completes.
void setZeroChecks(int checks);

// Refusals: opening a sensor, a correction frequency, a manual average count.
void refuseOpen(bool isRefused);
void refuseCorrectionFrequency(bool isRefused);
void refuseAverageCount(bool isRefused);

STATE state();

} // namespace rfsensor::fake
