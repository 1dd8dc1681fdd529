/*
 * Runs a USB power sensor through the rsnrpz library without blocking on a measurement. A poll
 * timer drives it: a tick first handles a raised device-changed flag by closing or opening a
 * sensor, then asks whether a started reading is complete and emits its value. Zeroing has its own
 * timer and holds readings back until it ends. m_mutex guards the session and the name buffers;
 * signals and error posts go out after it is released, because it is not recursive and a directly
 * connected slot may call back into this class.
 */
#include "rf/RfPowerSensor.h"

#include "Errors.h"
#include "MeasurementStatus.h"
#include "language/Language.h"

#include <QTimer>

#include <cstring>
#include <mutex>

namespace Kestrune {

namespace {

// Where long has 32 bits and pointers 64, as on 64-bit Windows, the build stops here instead of
// cutting the address short.
static_assert(sizeof(long) >= sizeof(void*), "the callback's argument carries the driver's address");

void postSensorError(INTERNATIONAL_STRING text)
{
    postError(RfPowerSensor::RF_SENSOR_ERROR, language::translateToString(text));
}

// The caller holds the mutex, so the session cannot be closed during the query. The zeroed buffer
// gives an empty text if nothing is written.
QString libraryMessage(RSNRPZ_SESSION session, RSNRPZ_STATUS status)
{
    char message[RSNRPZ_TEXT_SIZE] = {};
    rsnrpz_error_message(session, status, message);
    return QString::fromLatin1(message);
}

} // namespace

RfPowerSensor::RfPowerSensor() = default;

RfPowerSensor::~RfPowerSensor()
{
    // The callback holds this object's address, so it is removed before anything is torn down. An
    // existing poll timer shows that initialize() has run.
    if (m_pPollTimer)
        rsnrpz_status_setDeviceChangedCallback(nullptr, 0);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_isInitialized.load())
        rsnrpz_close(m_session);
}

void RfPowerSensor::initialize()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    rsnrpz_status_setDeviceChangedCallback(&RfPowerSensor::deviceCallback, reinterpret_cast<long>(this));
    // The timers are created here and not in the constructor, so they belong to the thread that
    // calls initialize(). The zero timer is not started until applyZero.
    m_pPollTimer.reset(new QTimer);
    m_pPollTimer->setInterval(m_pollInterval);
    connect(m_pPollTimer.data(), &QTimer::timeout, this, &RfPowerSensor::onStatusChanged);
    m_pZeroTimer.reset(new QTimer);
    m_pZeroTimer->setInterval(m_zeroCheckInterval);
    connect(m_pZeroTimer.data(), &QTimer::timeout, this, &RfPowerSensor::onZeroCheck);
    m_pPollTimer->start();
}

void RfPowerSensor::setPollInterval(int milliseconds)
{
    m_pollInterval = milliseconds;
    if (m_pPollTimer)
        m_pPollTimer->setInterval(milliseconds);
}

void RfPowerSensor::deviceCallback(long userArgument)
{
    reinterpret_cast<RfPowerSensor*>(userArgument)->m_statusChanged.store(true);
}

void RfPowerSensor::onStatusChanged()
{
    // The flag is taken before doInit works, so a change reported meanwhile is handled at the next
    // tick. Several changes between two ticks become one pass over the sensor list.
    if (m_statusChanged.exchange(false))
        doInit();
    if (!m_isZeroing.load())
        doAsyncRead();
}

// A device change: a sensor that is still listed stays open, a gone one is
// closed, and the first listed sensor is opened when none is.
void RfPowerSensor::doInit()
{
    // Outcomes are noted under the lock and announced after it.
    bool isClosed = false;
    bool wasReading = false;
    bool wasZeroing = false;
    bool isOpened = false;
    bool isOpenFailed = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int count = 0;
        // A failed count is treated as no sensors, which also closes an open one.
        if (rsnrpz_GetSensorCount(0, &count) != RSNRPZ_SUCCESS)
            count = 0;
        if (m_isInitialized.load()) {
            if (isOpenSensorListed(count))
                return;
            // Read before closeSensor, which clears m_asyncRead.
            wasReading = m_asyncRead.load();
            wasZeroing = m_isZeroing.load();
            closeSensor();
            isClosed = true;
        }
        // Also reached right after a close, so swapping sensors can give sensorClosed and then
        // sensorInitializationComplete in one pass.
        if (count > 0) {
            isOpened = openFirstSensor();
            isOpenFailed = !isOpened;
        }
    }
    if (isClosed) {
        // closeSensor leaves m_isZeroing set; finishZero clears it, stops the timer and reports
        // the failure.
        if (wasZeroing)
            finishZero(false);
        // The reading under way ends without a value; the chain stops here.
        if (wasReading)
            emit measurementComplete(MeasurementStatus::scpiNan(), false);
        emit sensorClosed();
    }
    // The open is not tried again at the next tick but at the next device change.
    if (isOpenFailed)
        postSensorError(STR_ERROR_RF_SENSOR_INIT);
    if (isOpened)
        emit sensorInitializationComplete();
}

bool RfPowerSensor::isOpenSensorListed(int count)
{
    // The library counts sensors from 1. An entry whose information cannot be read is passed over,
    // and the caller holds the mutex.
    for (int index = 1; index <= count; ++index) {
        char name[RSNRPZ_TEXT_SIZE] = {};
        char type[RSNRPZ_TEXT_SIZE] = {};
        char serial[RSNRPZ_TEXT_SIZE] = {};
        if (rsnrpz_GetSensorInfo(0, index, name, type, serial) == RSNRPZ_SUCCESS && std::strcmp(name, m_name) == 0)
            return true;
    }
    return false;
}

bool RfPowerSensor::openFirstSensor()
{
    // The first call fills m_name, which the second one opens. The caller holds the mutex.
    if (rsnrpz_GetSensorInfo(0, 1, m_name, m_type, m_serialNumber) != RSNRPZ_SUCCESS
        || rsnrpz_init(m_name, 1, 1, &m_session) != RSNRPZ_SUCCESS)
        return false;
    int channels = 0;
    rsnrpz_chans_abort(m_session);
    rsnrpz_chans_getCount(m_session, &channels);
    // The reset precedes the settings, which it would otherwise undo.
    rsnrpz_chan_reset(m_session, CHANNEL);
    rsnrpz_chan_mode(m_session, CHANNEL, MODE_CONTINUOUS_AVERAGE);
    // With continuous initiation off, a measurement needs the rsnrpz_chans_initiate in
    // startReading.
    rsnrpz_chan_setInitContinuousEnabled(m_session, CHANNEL, 0);
    rsnrpz_trigger_setCount(m_session, CHANNEL, TRIGGER_COUNT);
    rsnrpz_chan_setContAvAperture(m_session, CHANNEL, AVERAGING_APERTURE);
    // Set after the configuration, because other methods test this flag without the lock.
    m_isInitialized.store(true);
    return true;
}

// Called with the mutex held. Clearing the two reading flags keeps a request made to this sensor
// from passing to the next one.
void RfPowerSensor::closeSensor()
{
    rsnrpz_close(m_session);
    m_session = 0;
    m_isInitialized.store(false);
    m_asyncRead = false;
    m_isReadWaitingForZero = false;
    m_name[0] = m_type[0] = m_serialNumber[0] = '\0';
}

void RfPowerSensor::readMeasurement()
{
    if (!m_isInitialized.load()) {
        // False marks a missing sensor. A reading that fails on an open sensor is sent as NaN with
        // true.
        emit measurementComplete(MeasurementStatus::scpiNan(), false);
        return;
    }
    // One reading at a time; a request while zeroing waits for the zero.
    if (m_isZeroing.load()) {
        m_isReadWaitingForZero = true;
        return;
    }
    // A reading already under way answers this request too, so no second one is started.
    if (m_asyncRead || startReading())
        return;
    emit measurementComplete(MeasurementStatus::scpiNan(), true);
}

bool RfPowerSensor::startReading()
{
    RSNRPZ_STATUS status;
    QString message;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        status = rsnrpz_chans_initiate(m_session);
        if (status == RSNRPZ_SUCCESS) {
            m_asyncRead = true;
            return true;
        }
        // The text is fetched while the session is still locked, and posted once the lock is gone.
        message = libraryMessage(m_session, status);
    }
    postError(RF_SENSOR_ERROR, message);
    return false;
}

void RfPowerSensor::doAsyncRead()
{
    if (!m_isInitialized.load() || !m_asyncRead)
        return;
    const READ_RESULT result = fetchReading();
    if (result.outcome == READ_PENDING)
        return;
    // An over-range reading carries a text but error 0, so it is emitted without a post.
    if (result.error != 0)
        postError(result.error, result.errorText);
    emit measurementComplete(result.value, true);
}

// Every fetched reading gives a value: the reading, over range, or no
// reading when the library failed.
RfPowerSensor::READ_RESULT RfPowerSensor::fetchReading()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    READ_RESULT result;
    int complete = 0;
    const RSNRPZ_STATUS checked = rsnrpz_chan_isMeasurementComplete(m_session, CHANNEL, &complete);
    // A failed check does not count as pending: it ends the reading, and its status takes the
    // error path below.
    if (checked == RSNRPZ_SUCCESS && complete == 0)
        return result;
    // Cleared before the value is emitted, so that a slot asking for the next reading can start
    // it.
    m_asyncRead = false;
    result.outcome = READ_DONE;
    double watts = 0.0;
    const RSNRPZ_STATUS status
        = checked == RSNRPZ_SUCCESS ? rsnrpz_meass_fetchMeasurement(m_session, CHANNEL, &watts) : checked;
    if (status == RSNRPZ_SUCCESS) {
        result.value = watts;
        return result;
    }
    result.value = MeasurementStatus::scpiNan();
    result.error = RF_SENSOR_ERROR;
    if (status == RSNRPZ_TIMEOUT) {
        result.errorText = language::translateToString(STR_ERROR_RF_SENSOR_TIMEOUT);
        return result;
    }
    int32_t code = 0;
    char message[RSNRPZ_TEXT_SIZE] = {};
    rsnrpz_error_query(m_session, &code, message);
    // Both codes give the over-range value, but an overload alone is also posted as an error.
    if (code == RSNRPZ_ERROR_OVER_RANGE || code == RSNRPZ_ERROR_OVERLOAD) {
        result.value = MeasurementStatus::scpiOverRange();
        result.error = code == RSNRPZ_ERROR_OVERLOAD ? RF_SENSOR_ERROR : 0;
        result.errorText = language::translateToString(STR_ERROR_RF_SENSOR_OVERLOAD);
        return result;
    }
    // With no code from the error query, the text of the status is used.
    result.errorText = code != 0 ? QString::fromLatin1(message) : libraryMessage(m_session, status);
    return result;
}

bool RfPowerSensor::abort()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_isInitialized.load())
        return false;
    // The reading is dropped without a measurementComplete. One waiting for the zero is dropped as
    // well.
    m_asyncRead = false;
    m_isReadWaitingForZero = false;
    return rsnrpz_chan_abort(m_session, CHANNEL) == RSNRPZ_SUCCESS;
}

bool RfPowerSensor::resetDevice()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_isInitialized.load() && rsnrpz_chan_reset(m_session, CHANNEL) == RSNRPZ_SUCCESS;
}

// The zero is checked by a timer, so neither this thread nor the mutex waits
// for it.
bool RfPowerSensor::applyZero()
{
    // A request during zeroing joins the one under way, and a single zeroComplete answers both.
    if (m_isZeroing.load())
        return true;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_isInitialized.load() || rsnrpz_chan_zero(m_session, CHANNEL) != RSNRPZ_SUCCESS)
            return false;
        m_isZeroing.store(true);
    }
    // At the default interval, 20 checks of 1000 ms give the sensor about 20 s.
    m_zeroChecksLeft = ZERO_CHECKS;
    m_pZeroTimer->start(m_zeroCheckInterval);
    return true;
}

void RfPowerSensor::onZeroCheck()
{
    int complete = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A failed query counts as not finished and uses up one check, so repeated failures still
        // end the zeroing.
        if (rsnrpz_chans_isZeroingComplete(m_session, &complete) != RSNRPZ_SUCCESS)
            complete = 0;
    }
    if (complete != 0)
        finishZero(true);
    else if (--m_zeroChecksLeft <= 0)
        finishZero(false);
}

void RfPowerSensor::finishZero(bool isDone)
{
    m_pZeroTimer->stop();
    // Cleared before the signal and the waiting reading; otherwise readMeasurement would put the
    // reading back to wait. The mutex must be free here, as startReading locks it.
    m_isZeroing.store(false);
    emit zeroComplete(isDone);
    if (m_isReadWaitingForZero.exchange(false))
        readMeasurement();
}

bool RfPowerSensor::setAvgCount(unsigned count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_isInitialized.load())
        return false;
    // A count of 0 selects automatic averaging. For 16, automatic averaging is turned off first
    // and then the count is set to 16.
    if (count == 0)
        return rsnrpz_avg_setAutoEnabled(m_session, CHANNEL, 1) == RSNRPZ_SUCCESS;
    rsnrpz_avg_setAutoEnabled(m_session, CHANNEL, 0);
    return rsnrpz_avg_configureAvgManual(m_session, CHANNEL, static_cast<int>(count)) == RSNRPZ_SUCCESS;
}

double RfPowerSensor::correctionFrequency()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    double hertz = 0.0;
    // 0.0 stands for both a missing sensor and a failed query.
    if (!m_isInitialized.load() || rsnrpz_chan_getCorrectionFrequency(m_session, CHANNEL, &hertz) != RSNRPZ_SUCCESS)
        return 0.0;
    return hertz;
}

bool RfPowerSensor::setCorrectionFrequency(double hertz)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_isInitialized.load() && rsnrpz_chan_setCorrectionFrequency(m_session, CHANNEL, hertz) == RSNRPZ_SUCCESS;
}

QString RfPowerSensor::name() const
{
    // doInit rewrites the buffer under this lock, so the caller gets a whole copy, empty after a
    // close.
    std::lock_guard<std::mutex> lock(m_mutex);
    return QString::fromLatin1(m_name);
}

QString RfPowerSensor::type() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return QString::fromLatin1(m_type);
}

QString RfPowerSensor::serialNumber() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return QString::fromLatin1(m_serialNumber);
}

} // namespace Kestrune
