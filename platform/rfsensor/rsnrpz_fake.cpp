// The scripted fake of the RF power sensor library.
#include "rsnrpz_fake.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace rfsensor::fake {

namespace {

struct FAILURE
{
    RSNRPZ_STATUS status;
    int32_t errorCode;
};

struct LIBRARY
{
    std::vector<SENSOR> sensors;
    RSNRPZ_DEVICE_CHANGED callback = nullptr;
    long callbackArgument = 0;
    bool isEnvironmentApplied = false;

    RSNRPZ_SESSION session = 0; // 0: none open
    RSNRPZ_SESSION lastSession = 0;
    STATE state;

    double reading = DEFAULT_READING;
    int completionChecks = 0;
    bool isReading = false;
    int checksLeft = 0;
    std::deque<FAILURE> failures;
    int32_t lastError = 0;

    int zeroChecks = 0;
    bool isZeroing = false;
    int zeroChecksLeft = 0;

    bool isOpenRefused = false;
    bool isFrequencyRefused = false;
    bool isAverageRefused = false;
};

constexpr double DEFAULT_CORRECTION_FREQUENCY = 50e6;

std::mutex s_mutex;
LIBRARY s_library;

void copyText(char* target, std::string const& text)
{
    if (target == nullptr)
        return;
    std::strncpy(target, text.c_str(), RSNRPZ_TEXT_SIZE - 1);
    target[RSNRPZ_TEXT_SIZE - 1] = '\0';
}

bool isListed(std::string const& name)
{
    return std::any_of(s_library.sensors.begin(), s_library.sensors.end(),
                       [&name](SENSOR const& sensor) { return sensor.name == name; });
}

// The open sensor's calls fail once it is gone.
RSNRPZ_STATUS check(RSNRPZ_SESSION session)
{
    if (session == 0 || session != s_library.session)
        return RSNRPZ_INVALID_SESSION;
    if (!isListed(s_library.state.openSensor))
        return RSNRPZ_NO_SENSOR;
    return RSNRPZ_SUCCESS;
}

// The library's notification runs on a thread of its own, never the caller's.
void notify(std::unique_lock<std::mutex>& lock)
{
    RSNRPZ_DEVICE_CHANGED callback = s_library.callback;
    const long argument = s_library.callbackArgument;
    lock.unlock();
    if (callback != nullptr)
        std::thread([callback, argument] { callback(argument); }).join();
}

} // namespace

SENSOR defaultSensor()
{
    return {"USB::0x1234::0x0051::100123", "PSZ-51", "100123"};
}

void reset()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    const RSNRPZ_DEVICE_CHANGED callback = s_library.callback;
    const long argument = s_library.callbackArgument;
    s_library = LIBRARY();
    s_library.callback = callback;
    s_library.callbackArgument = argument;
}

void plug(SENSOR const& sensor)
{
    std::unique_lock<std::mutex> lock(s_mutex);
    s_library.sensors.push_back(sensor);
    notify(lock);
}

void unplug(std::string const& name)
{
    std::unique_lock<std::mutex> lock(s_mutex);
    auto& sensors = s_library.sensors;
    sensors.erase(std::remove_if(sensors.begin(), sensors.end(),
                                 [&name](SENSOR const& sensor) { return sensor.name == name; }),
                  sensors.end());
    notify(lock);
}

void setReading(double watts)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_library.reading = watts;
}

void setCompletionChecks(int checks)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_library.completionChecks = checks;
}

void queueFetchFailure(RSNRPZ_STATUS status, int32_t errorCode)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_library.failures.push_back({status, errorCode});
}

void setZeroChecks(int checks)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_library.zeroChecks = checks;
}

void refuseOpen(bool isRefused)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_library.isOpenRefused = isRefused;
}

void refuseCorrectionFrequency(bool isRefused)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_library.isFrequencyRefused = isRefused;
}

void refuseAverageCount(bool isRefused)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_library.isAverageRefused = isRefused;
}

STATE state()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    return s_library.state;
}

} // namespace rfsensor::fake

using namespace rfsensor::fake;

extern "C" {

RSNRPZ_STATUS rsnrpz_status_setDeviceChangedCallback(RSNRPZ_DEVICE_CHANGED callback, long userArgument)
{
    std::unique_lock<std::mutex> lock(s_mutex);
    s_library.callback = callback;
    s_library.callbackArgument = userArgument;
    // The environment switch plugs its sensor in once a driver listens.
    const char* switchValue = std::getenv("KESTRUNE_RF_SENSOR");
    if (callback == nullptr || s_library.isEnvironmentApplied || switchValue == nullptr
        || std::strcmp(switchValue, "plugged") != 0)
        return RSNRPZ_SUCCESS;
    s_library.isEnvironmentApplied = true;
    s_library.sensors.push_back(defaultSensor());
    notify(lock);
    return RSNRPZ_SUCCESS;
}

RSNRPZ_STATUS rsnrpz_GetSensorCount(long, int* pCount)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    *pCount = static_cast<int>(s_library.sensors.size());
    return RSNRPZ_SUCCESS;
}

RSNRPZ_STATUS rsnrpz_GetSensorInfo(long, int index, char* name, char* type, char* serial)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    if (index < 1 || index > static_cast<int>(s_library.sensors.size()))
        return RSNRPZ_NO_SENSOR;
    SENSOR const& sensor = s_library.sensors[static_cast<size_t>(index - 1)];
    copyText(name, sensor.name);
    copyText(type, sensor.type);
    copyText(serial, sensor.serial);
    return RSNRPZ_SUCCESS;
}

RSNRPZ_STATUS rsnrpz_init(char const* name, int, int, RSNRPZ_SESSION* pSession)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    if (s_library.isOpenRefused || name == nullptr || !isListed(name))
        return RSNRPZ_NO_SENSOR;
    s_library.session = ++s_library.lastSession;
    s_library.state.openSensor = name;
    ++s_library.state.opens;
    s_library.state.isAutoAveraging = true;
    s_library.state.averageCount = 0;
    s_library.state.correctionFrequency = DEFAULT_CORRECTION_FREQUENCY;
    s_library.isReading = s_library.isZeroing = false;
    *pSession = s_library.session;
    return RSNRPZ_SUCCESS;
}

RSNRPZ_STATUS rsnrpz_close(RSNRPZ_SESSION session)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    if (session == 0 || session != s_library.session)
        return RSNRPZ_INVALID_SESSION;
    s_library.session = 0;
    s_library.state.openSensor.clear();
    ++s_library.state.closes;
    return RSNRPZ_SUCCESS;
}

RSNRPZ_STATUS rsnrpz_chans_abort(RSNRPZ_SESSION session)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_library.isReading = false;
    return check(session);
}

RSNRPZ_STATUS rsnrpz_chans_getCount(RSNRPZ_SESSION session, int* pCount)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    *pCount = 1;
    return check(session);
}

RSNRPZ_STATUS rsnrpz_chan_reset(RSNRPZ_SESSION session, int)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    ++s_library.state.channelResets;
    return check(session);
}

RSNRPZ_STATUS rsnrpz_chan_mode(RSNRPZ_SESSION session, int, int mode)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_library.state.mode = mode;
    return check(session);
}

RSNRPZ_STATUS rsnrpz_chan_setInitContinuousEnabled(RSNRPZ_SESSION session, int, int enabled)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_library.state.isInitContinuous = enabled != 0;
    return check(session);
}

RSNRPZ_STATUS rsnrpz_trigger_setCount(RSNRPZ_SESSION session, int, int count)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_library.state.triggerCount = count;
    return check(session);
}

RSNRPZ_STATUS rsnrpz_chan_setContAvAperture(RSNRPZ_SESSION session, int, double seconds)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_library.state.aperture = seconds;
    return check(session);
}

RSNRPZ_STATUS rsnrpz_chan_abort(RSNRPZ_SESSION session, int)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_library.isReading = false;
    ++s_library.state.channelAborts;
    return check(session);
}

RSNRPZ_STATUS rsnrpz_chans_initiate(RSNRPZ_SESSION session)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    const RSNRPZ_STATUS status = check(session);
    if (status != RSNRPZ_SUCCESS)
        return status;
    ++s_library.state.initiates;
    s_library.isReading = true;
    s_library.checksLeft = s_library.completionChecks;
    return RSNRPZ_SUCCESS;
}

RSNRPZ_STATUS rsnrpz_chan_isMeasurementComplete(RSNRPZ_SESSION session, int, int* pComplete)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    *pComplete = 0;
    const RSNRPZ_STATUS status = check(session);
    if (status != RSNRPZ_SUCCESS || !s_library.isReading)
        return status;
    if (s_library.checksLeft > 0)
        --s_library.checksLeft;
    else
        *pComplete = 1;
    return RSNRPZ_SUCCESS;
}

RSNRPZ_STATUS rsnrpz_meass_fetchMeasurement(RSNRPZ_SESSION session, int, double* pWatts)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    const RSNRPZ_STATUS status = check(session);
    if (status != RSNRPZ_SUCCESS)
        return status;
    s_library.isReading = false;
    if (!s_library.failures.empty()) {
        const FAILURE failure = s_library.failures.front();
        s_library.failures.pop_front();
        s_library.lastError = failure.errorCode;
        return failure.status;
    }
    *pWatts = s_library.reading;
    return RSNRPZ_SUCCESS;
}

RSNRPZ_STATUS rsnrpz_error_query(RSNRPZ_SESSION, int32_t* pErrorCode, char* message)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    *pErrorCode = s_library.lastError;
    copyText(message, s_library.lastError == 0 ? "No error" : "Sensor error");
    s_library.lastError = 0;
    return RSNRPZ_SUCCESS;
}

RSNRPZ_STATUS rsnrpz_error_message(RSNRPZ_SESSION, RSNRPZ_STATUS status, char* message)
{
    copyText(message, status == RSNRPZ_SUCCESS ? "No error" : status == RSNRPZ_TIMEOUT ? "Timeout" : "Sensor error");
    return RSNRPZ_SUCCESS;
}

RSNRPZ_STATUS rsnrpz_chan_zero(RSNRPZ_SESSION session, int)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    const RSNRPZ_STATUS status = check(session);
    if (status != RSNRPZ_SUCCESS)
        return status;
    ++s_library.state.zeroes;
    s_library.isZeroing = true;
    s_library.zeroChecksLeft = s_library.zeroChecks;
    return RSNRPZ_SUCCESS;
}

RSNRPZ_STATUS rsnrpz_chans_isZeroingComplete(RSNRPZ_SESSION session, int* pComplete)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    *pComplete = 0;
    ++s_library.state.zeroChecks;
    const RSNRPZ_STATUS status = check(session);
    if (status != RSNRPZ_SUCCESS || !s_library.isZeroing || s_library.zeroChecksLeft < 0)
        return status;
    if (s_library.zeroChecksLeft > 0) {
        --s_library.zeroChecksLeft;
    } else {
        s_library.isZeroing = false;
        *pComplete = 1;
    }
    return RSNRPZ_SUCCESS;
}

RSNRPZ_STATUS rsnrpz_avg_setAutoEnabled(RSNRPZ_SESSION session, int, int enabled)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    const RSNRPZ_STATUS status = check(session);
    if (status == RSNRPZ_SUCCESS)
        s_library.state.isAutoAveraging = enabled != 0;
    return status;
}

RSNRPZ_STATUS rsnrpz_avg_configureAvgManual(RSNRPZ_SESSION session, int, int count)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    const RSNRPZ_STATUS status = check(session);
    if (status != RSNRPZ_SUCCESS)
        return status;
    if (s_library.isAverageRefused || count < 1)
        return RSNRPZ_INSTRUMENT_ERROR;
    s_library.state.averageCount = count;
    return RSNRPZ_SUCCESS;
}

RSNRPZ_STATUS rsnrpz_chan_getCorrectionFrequency(RSNRPZ_SESSION session, int, double* pHertz)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    const RSNRPZ_STATUS status = check(session);
    *pHertz = status == RSNRPZ_SUCCESS ? s_library.state.correctionFrequency : 0.0;
    return status;
}

RSNRPZ_STATUS rsnrpz_chan_setCorrectionFrequency(RSNRPZ_SESSION session, int, double hertz)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    const RSNRPZ_STATUS status = check(session);
    if (status != RSNRPZ_SUCCESS)
        return status;
    if (s_library.isFrequencyRefused)
        return RSNRPZ_INSTRUMENT_ERROR;
    s_library.state.correctionFrequency = hertz;
    return RSNRPZ_SUCCESS;
}

} // extern "C"
