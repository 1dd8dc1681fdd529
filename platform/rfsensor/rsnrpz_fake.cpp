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

// One scripted fetch result: the status the fetch returns and the code it leaves behind for the
// error query.
struct FAILURE
{
    RSNRPZ_STATUS status;
    int32_t errorCode;
};

// All of the fake's state in one object, guarded by s_mutex, so that reset() can replace it whole.
// A new field needs a default here and no line in reset().
struct LIBRARY
{
    std::vector<SENSOR> sensors;
    RSNRPZ_DEVICE_CHANGED callback = nullptr;
    long callbackArgument = 0;
    bool isEnvironmentApplied = false;

    // There is one session at a time; opening again replaces the number, and the earlier one is
    // then answered with RSNRPZ_INVALID_SESSION.
    RSNRPZ_SESSION session = 0; // 0: none open
    // Counts up and is not set back by a close, so a closed session's number does not match a
    // later one until reset().
    RSNRPZ_SESSION lastSession = 0;
    STATE state;

    double reading = DEFAULT_READING;
    // The scripted count; checksLeft is the copy that a started reading counts down.
    int completionChecks = 0;
    bool isReading = false;
    int checksLeft = 0;
    // Used up in order, one per fetch; once it is empty, fetches succeed again.
    std::deque<FAILURE> failures;
    int32_t lastError = 0;

    // The scripted count, not to be confused with state.zeroChecks, which counts the checks the
    // driver has made.
    int zeroChecks = 0;
    bool isZeroing = false;
    int zeroChecksLeft = 0;

    // The refusals stay in force until switched off or reset, unlike the queued failures.
    bool isOpenRefused = false;
    bool isFrequencyRefused = false;
    bool isAverageRefused = false;
};

// The frequency each opened sensor starts from, 50 MHz; before the first open the state shows 0.
constexpr double DEFAULT_CORRECTION_FREQUENCY = 50e6;

// Not recursive: code that holds it must not call a function that locks it again.
std::mutex s_mutex;
LIBRARY s_library;

void copyText(char* target, std::string const& text)
{
    // A caller that does not want a text may pass null.
    if (target == nullptr)
        return;
    // strncpy() adds no terminator when the text fills the count, so the last byte is set by hand;
    // at most 255 characters get through.
    std::strncpy(target, text.c_str(), RSNRPZ_TEXT_SIZE - 1);
    target[RSNRPZ_TEXT_SIZE - 1] = '\0';
}

bool isListed(std::string const& name)
{
    // Reads the list without locking, so the caller must hold s_mutex.
    return std::any_of(s_library.sensors.begin(), s_library.sensors.end(),
                       [&name](SENSOR const& sensor) { return sensor.name == name; });
}

// The open sensor's calls fail once it is gone.
RSNRPZ_STATUS check(RSNRPZ_SESSION session)
{
    // Zero is tested by itself because it is also the stored value while no session is open, and
    // would otherwise match.
    if (session == 0 || session != s_library.session)
        return RSNRPZ_INVALID_SESSION;
    // Unplugging leaves the session open, so plugging in a sensor of the same name makes its calls
    // work again.
    if (!isListed(s_library.state.openSensor))
        return RSNRPZ_NO_SENSOR;
    return RSNRPZ_SUCCESS;
}

// The library's notification runs on a thread of its own, never the caller's.
void notify(std::unique_lock<std::mutex>& lock)
{
    // Copied while the lock is held, because another thread may register a different callback once
    // it is released.
    RSNRPZ_DEVICE_CHANGED callback = s_library.callback;
    const long argument = s_library.callbackArgument;
    // The callback may ask for the sensor list, which takes s_mutex; calling it with the lock held
    // would deadlock.
    lock.unlock();
    // The join means the callback has finished when plug() or unplug() returns. A caller must
    // therefore not hold a lock that its callback needs.
    if (callback != nullptr)
        std::thread([callback, argument] { callback(argument); }).join();
}

// Runs `change` on the library under its lock.
template <class Change>
void update(Change change)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    change(s_library);
}

// A call on the open sensor: `call` runs only while the session is that
// sensor's and it is still plugged in.
template <class Call>
RSNRPZ_STATUS onSensor(RSNRPZ_SESSION session, Call call)
{
    // The check and the call share one lock, so the sensor cannot be unplugged between them.
    std::lock_guard<std::mutex> lock(s_mutex);
    const RSNRPZ_STATUS status = check(session);
    return status == RSNRPZ_SUCCESS ? call(s_library) : status;
}

} // namespace

SENSOR defaultSensor()
{
    return {"USB::0x1234::0x0051::100123", "PSZ-51", "100123"};
}

void reset()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    // Saved across the replacement below, so a driver that registered once keeps being told of
    // sensors.
    const RSNRPZ_DEVICE_CHANGED callback = s_library.callback;
    const long argument = s_library.callbackArgument;
    // This also drops the open session without counting a close; the counters themselves start
    // again at 0.
    s_library = LIBRARY();
    s_library.callback = callback;
    s_library.callbackArgument = argument;
}

void plug(SENSOR const& sensor)
{
    // A unique_lock, because notify() has to release it before the callback runs.
    std::unique_lock<std::mutex> lock(s_mutex);
    s_library.sensors.push_back(sensor);
    notify(lock);
}

void unplug(std::string const& name)
{
    std::unique_lock<std::mutex> lock(s_mutex);
    auto& sensors = s_library.sensors;
    // Removes every sensor of that name; a name that is not listed changes nothing, yet the
    // callback is still told.
    sensors.erase(std::remove_if(sensors.begin(), sensors.end(),
                                 [&name](SENSOR const& sensor) { return sensor.name == name; }),
                  sensors.end());
    notify(lock);
}

void setReading(double watts)
{
    // The value is looked up at the fetch, so a change made after a reading has started still
    // shows in it.
    update([watts](LIBRARY& library) { library.reading = watts; });
}

void setCompletionChecks(int checks)
{
    // Copied when a reading starts, so a reading already under way keeps its own count.
    update([checks](LIBRARY& library) { library.completionChecks = checks; });
}

void queueFetchFailure(RSNRPZ_STATUS status, int32_t errorCode)
{
    update([=](LIBRARY& library) { library.failures.push_back({status, errorCode}); });
}

void setZeroChecks(int checks)
{
    update([checks](LIBRARY& library) { library.zeroChecks = checks; });
}

void refuseOpen(bool isRefused)
{
    update([isRefused](LIBRARY& library) { library.isOpenRefused = isRefused; });
}

void refuseCorrectionFrequency(bool isRefused)
{
    update([isRefused](LIBRARY& library) { library.isFrequencyRefused = isRefused; });
}

void refuseAverageCount(bool isRefused)
{
    update([isRefused](LIBRARY& library) { library.isAverageRefused = isRefused; });
}

STATE state()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    // Returns a copy made under the lock, a snapshot that later calls do not change.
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
    // Removing the callback with null does not use up the switch; it waits for a real
    // registration.
    if (callback == nullptr || s_library.isEnvironmentApplied || switchValue == nullptr
        || std::strcmp(switchValue, "plugged") != 0)
        return RSNRPZ_SUCCESS;
    // Marks the switch as used, so that registering again does not list the same sensor twice.
    s_library.isEnvironmentApplied = true;
    s_library.sensors.push_back(defaultSensor());
    // The new callback runs before this registration returns, so the driver must be ready for it
    // when it registers.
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
    // With two sensors, indexes 1 and 2 reach elements 0 and 1, while 0 and 3 are answered with
    // RSNRPZ_NO_SENSOR. Unplugging a sensor moves the later ones down.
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
    // A refused open looks just like a missing sensor, and leaves the session, the counters and
    // *pSession as they were.
    if (s_library.isOpenRefused || name == nullptr || !isListed(name))
        return RSNRPZ_NO_SENSOR;
    s_library.session = ++s_library.lastSession;
    s_library.state.openSensor = name;
    ++s_library.state.opens;
    // Opening restores averaging and frequency only; mode, trigger count and aperture keep what
    // was last set.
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
    // Does not go through check(), so a session can still be closed after its sensor was
    // unplugged.
    if (session == 0 || session != s_library.session)
        return RSNRPZ_INVALID_SESSION;
    s_library.session = 0;
    s_library.state.openSensor.clear();
    ++s_library.state.closes;
    return RSNRPZ_SUCCESS;
}

RSNRPZ_STATUS rsnrpz_chans_abort(RSNRPZ_SESSION session)
{
    return onSensor(session, [](LIBRARY& library) {
        // Not counted, unlike rsnrpz_chan_abort(), which adds to channelAborts.
        library.isReading = false;
        return RSNRPZ_SUCCESS;
    });
}

RSNRPZ_STATUS rsnrpz_chans_getCount(RSNRPZ_SESSION session, int* pCount)
{
    *pCount = 1;
    return onSensor(session, [](LIBRARY&) { return RSNRPZ_SUCCESS; });
}

RSNRPZ_STATUS rsnrpz_chan_reset(RSNRPZ_SESSION session, int)
{
    return onSensor(session, [](LIBRARY& library) {
        // Only counted: the settings recorded in the state stay as they are.
        ++library.state.channelResets;
        return RSNRPZ_SUCCESS;
    });
}

RSNRPZ_STATUS rsnrpz_chan_mode(RSNRPZ_SESSION session, int, int mode)
{
    return onSensor(session, [mode](LIBRARY& library) {
        library.state.mode = mode;
        return RSNRPZ_SUCCESS;
    });
}

RSNRPZ_STATUS rsnrpz_chan_setInitContinuousEnabled(RSNRPZ_SESSION session, int, int enabled)
{
    return onSensor(session, [enabled](LIBRARY& library) {
        library.state.isInitContinuous = enabled != 0;
        return RSNRPZ_SUCCESS;
    });
}

RSNRPZ_STATUS rsnrpz_trigger_setCount(RSNRPZ_SESSION session, int, int count)
{
    return onSensor(session, [count](LIBRARY& library) {
        library.state.triggerCount = count;
        return RSNRPZ_SUCCESS;
    });
}

RSNRPZ_STATUS rsnrpz_chan_setContAvAperture(RSNRPZ_SESSION session, int, double seconds)
{
    return onSensor(session, [seconds](LIBRARY& library) {
        library.state.aperture = seconds;
        return RSNRPZ_SUCCESS;
    });
}

RSNRPZ_STATUS rsnrpz_chan_abort(RSNRPZ_SESSION session, int)
{
    return onSensor(session, [](LIBRARY& library) {
        library.isReading = false;
        ++library.state.channelAborts;
        return RSNRPZ_SUCCESS;
    });
}

RSNRPZ_STATUS rsnrpz_chans_initiate(RSNRPZ_SESSION session)
{
    return onSensor(session, [](LIBRARY& library) {
        ++library.state.initiates;
        library.isReading = true;
        // Starting again during a reading begins the countdown afresh.
        library.checksLeft = library.completionChecks;
        return RSNRPZ_SUCCESS;
    });
}

RSNRPZ_STATUS rsnrpz_chan_isMeasurementComplete(RSNRPZ_SESSION session, int, int* pComplete)
{
    *pComplete = 0;
    return onSensor(session, [pComplete](LIBRARY& library) {
        // With completionChecks at 2 the counter reads 2, 1, 0, so the third check is the first to
        // answer complete. Later checks keep answering so until a fetch or an abort ends the
        // reading; with none started, the counter is not touched.
        if (library.isReading && library.checksLeft-- <= 0)
            *pComplete = 1;
        return RSNRPZ_SUCCESS;
    });
}

RSNRPZ_STATUS rsnrpz_meass_fetchMeasurement(RSNRPZ_SESSION session, int, double* pWatts)
{
    return onSensor(session, [pWatts](LIBRARY& library) {
        // A fetch ends the reading whether it succeeds or fails, so the next one needs a new
        // initiate.
        library.isReading = false;
        if (library.failures.empty()) {
            *pWatts = library.reading;
            return RSNRPZ_SUCCESS;
        }
        const FAILURE failure = library.failures.front();
        library.failures.pop_front();
        // *pWatts is left alone on a queued failure; the code waits here for rsnrpz_error_query().
        library.lastError = failure.errorCode;
        return failure.status;
    });
}

// Takes any session, so the last error can still be asked for after the sensor has gone.
RSNRPZ_STATUS rsnrpz_error_query(RSNRPZ_SESSION, int32_t* pErrorCode, char* message)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    *pErrorCode = s_library.lastError;
    copyText(message, s_library.lastError == 0 ? "No error" : "Sensor error");
    // Reading the error clears it: a second query answers 0 and "No error".
    s_library.lastError = 0;
    return RSNRPZ_SUCCESS;
}

RSNRPZ_STATUS rsnrpz_error_message(RSNRPZ_SESSION, RSNRPZ_STATUS status, char* message)
{
    // Needs no lock, as the text depends only on the status passed in.
    copyText(message, status == RSNRPZ_SUCCESS ? "No error" : status == RSNRPZ_TIMEOUT ? "Timeout" : "Sensor error");
    return RSNRPZ_SUCCESS;
}

RSNRPZ_STATUS rsnrpz_chan_zero(RSNRPZ_SESSION session, int)
{
    return onSensor(session, [](LIBRARY& library) {
        ++library.state.zeroes;
        library.isZeroing = true;
        // Zeroing again before completion restarts the countdown from the scripted count.
        library.zeroChecksLeft = library.zeroChecks;
        return RSNRPZ_SUCCESS;
    });
}

RSNRPZ_STATUS rsnrpz_chans_isZeroingComplete(RSNRPZ_SESSION session, int* pComplete)
{
    *pComplete = 0;
    // Counted before the session is checked, so checks that fail count too. It is a step of its
    // own because onSensor() takes the same lock.
    update([](LIBRARY& library) { ++library.state.zeroChecks; });
    return onSensor(session, [pComplete](LIBRARY& library) {
        // A negative count never completes.
        if (library.isZeroing && library.zeroChecksLeft >= 0 && library.zeroChecksLeft-- == 0) {
            // With zeroChecks at 2 the third check gets here. Completion is reported once; further
            // checks answer 0 until the next zeroing starts.
            library.isZeroing = false;
            *pComplete = 1;
        }
        return RSNRPZ_SUCCESS;
    });
}

RSNRPZ_STATUS rsnrpz_avg_setAutoEnabled(RSNRPZ_SESSION session, int, int enabled)
{
    return onSensor(session, [enabled](LIBRARY& library) {
        // Independent of the manual count, which keeps its value when this is switched.
        library.state.isAutoAveraging = enabled != 0;
        return RSNRPZ_SUCCESS;
    });
}

RSNRPZ_STATUS rsnrpz_avg_configureAvgManual(RSNRPZ_SESSION session, int, int count)
{
    return onSensor(session, [count](LIBRARY& library) {
        // A refused count leaves the earlier one in place.
        if (library.isAverageRefused || count < 1)
            return RSNRPZ_INSTRUMENT_ERROR;
        library.state.averageCount = count;
        return RSNRPZ_SUCCESS;
    });
}

RSNRPZ_STATUS rsnrpz_chan_getCorrectionFrequency(RSNRPZ_SESSION session, int, double* pHertz)
{
    *pHertz = 0.0;
    // The output was set to 0 beforehand, so a call that fails the session check leaves 0 there,
    // not an old value.
    return onSensor(session, [pHertz](LIBRARY& library) {
        *pHertz = library.state.correctionFrequency;
        return RSNRPZ_SUCCESS;
    });
}

RSNRPZ_STATUS rsnrpz_chan_setCorrectionFrequency(RSNRPZ_SESSION session, int, double hertz)
{
    return onSensor(session, [hertz](LIBRARY& library) {
        // On refusal the previous frequency stays and is what the getter goes on answering.
        if (library.isFrequencyRefused)
            return RSNRPZ_INSTRUMENT_ERROR;
        library.state.correctionFrequency = hertz;
        return RSNRPZ_SUCCESS;
    });
}

} // extern "C"
