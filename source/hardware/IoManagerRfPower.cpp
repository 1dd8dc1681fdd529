// The RF power sensor on the I/O thread: the inguard's read requests, the
// readings that go to the queue, the sensor's arrival and removal, its zero,
// and the RF power function's settings.
#include "IoManager.h"

#include "primary/RfPowerOperation.h"
#include "queue/MeasurementQueue.h"
#include "rf/RfPowerSensor.h"

#include <QDebug>

#include <mutex>

namespace Kestrune {

// Wires a power sensor's signals to slots that feed its readings into a queue and pass its
// arrival, removal and zero results on to the function objects. Requests come back the other way,
// from the guard-crossing port and from those function objects, and end in calls on the sensor.
// Calls that start, stop or configure the sensor hold m_pRfMutex, which is not recursive, so code
// that holds it must not call another method here that locks it. The connections are not unique
// ones: running the setup twice would make each slot run twice per signal.
void IoManager::initializeRfPower()
{
    {
        std::lock_guard<std::mutex> lock(*m_pRfMutex);
        m_pRfSensor->initialize();
    }
    connect(m_pRfSensor, &RfPowerSensor::sensorInitializationComplete, this,
            &IoManager::onRfSensorInitializionComplete);
    connect(m_pRfSensor, &RfPowerSensor::sensorClosed, this, &IoManager::onRfSensorUnplugged);
    connect(m_pRfSensor, &RfPowerSensor::measurementComplete, this, &IoManager::onRfMeasurementComplete);
    connect(m_pRfSensor, &RfPowerSensor::zeroComplete, this, &IoManager::onRfZeroComplete);
    connect(m_pPort, &GuardCrossingPort::triggerRfMeasurement, this, &IoManager::onTriggerRfMeasurement);
    connect(m_pPort, &GuardCrossingPort::abortRfMeasurement, this, &IoManager::onAbortRfMeasurement);

    FunctionManager* pFunctions = FunctionManager::m_pInstance;
    // Without a function manager the sensor and port connections above stay in place, but nothing
    // is linked to the RF power or zero operations.
    if (pFunctions == nullptr)
        return;
    if (auto* pRfPower = qobject_cast<RfPowerOperation*>(pFunctions->primaryOperation(FunctionManager::FN_RF_POWER))) {
        connect(this, &IoManager::rfSensorInitializationComplete, pRfPower,
                &RfPowerOperation::onRfSensorInitializationComplete);
        connect(pRfPower, &RfPowerOperation::rfPowerReferenceLevelChanged, this,
                &IoManager::onRfPowerReferenceLevelChanged);
        connect(pRfPower, &RfPowerOperation::primaryUnitChanged, this, &IoManager::onPrimaryUnitTypeChanged);
    }
    if (auto* pZero = qobject_cast<ZeroOperation*>(pFunctions->secondaryOperation(FunctionManager::SUB_FN_ZERO))) {
        // Queued, so the request returns to its emitter before the zero starts, and a refusal
        // cannot answer from inside that emit.
        connect(pZero, &ZeroOperation::rfPowerZeroFunctionRequested, this, &IoManager::onRfPowerZeroFunctionRequested,
                Qt::QueuedConnection);
        connect(pZero, &ZeroOperation::rfPowerClearFunctionRequested, this,
                &IoManager::onRfPowerClearFunctionRequested);
        connect(this, &IoManager::rfPowerActivityResponse, pZero, &ZeroOperation::onRfPowerActivityResponse);
    }
}

// ---------------------------------------------------------------- access for the RF power function

bool IoManager::isRfSensorInitialized() const
{
    std::lock_guard<std::mutex> lock(*m_pRfMutex);
    return m_pRfSensor != nullptr && m_pRfSensor->isInitialized();
}

void IoManager::rfAbort()
{
    std::lock_guard<std::mutex> lock(*m_pRfMutex);
    if (m_pRfSensor != nullptr)
        m_pRfSensor->abort();
}

void IoManager::rfReset()
{
    std::lock_guard<std::mutex> lock(*m_pRfMutex);
    if (m_pRfSensor != nullptr)
        m_pRfSensor->resetDevice();
}

// The reading is started on the sensor's own thread, which follows it.
void IoManager::rfTakeMeasurement()
{
    // The lock covers the null check and the hand-over. When the call is queued to another thread,
    // the reading itself runs later, without this lock.
    std::lock_guard<std::mutex> lock(*m_pRfMutex);
    if (m_pRfSensor != nullptr)
        QMetaObject::invokeMethod(m_pRfSensor, &RfPowerSensor::readMeasurement, Qt::AutoConnection);
}

bool IoManager::rfSetFrequency(double hertz)
{
    std::lock_guard<std::mutex> lock(*m_pRfMutex);
    // False means either that there is no sensor or that the sensor refused the frequency.
    return m_pRfSensor != nullptr && m_pRfSensor->setCorrectionFrequency(hertz);
}

double IoManager::rfFrequency() const
{
    std::lock_guard<std::mutex> lock(*m_pRfMutex);
    // 0.0 stands for no sensor, so callers should not take it as a real correction frequency.
    return m_pRfSensor != nullptr ? m_pRfSensor->correctionFrequency() : 0.0;
}

bool IoManager::rfSetAverageCount(unsigned count)
{
    std::lock_guard<std::mutex> lock(*m_pRfMutex);
    return m_pRfSensor != nullptr && m_pRfSensor->setAvgCount(count);
}

// ---------------------------------------------------------------- relays

void IoManager::onTriggerRfMeasurement()
{
    std::lock_guard<std::mutex> lock(*m_pRfMutex);
    m_pRfSensor->readMeasurement();
}

void IoManager::onAbortRfMeasurement()
{
    std::lock_guard<std::mutex> lock(*m_pRfMutex);
    m_pRfSensor->abort();
}

// A reading that ends after RF power was left belongs to no function shown.
void IoManager::onRfMeasurementComplete(double measurement, bool isValid)
{
    if (m_programmedFunction != FunctionManager::FN_RF_POWER)
        return;
    m_rfPresentPower = measurement;
    // An invalid reading is still stored and queued; only the live trigger below depends on
    // validity.
    m_pQueue->push(measurement);
    if (isValid)
        sendLiveTrigger(TriggerSetupOperation::LIVE_RF_READING);
}

void IoManager::onRfSensorInitializionComplete()
{
    const QString type = m_pRfSensor->type();
    const QString serialNumber = m_pRfSensor->serialNumber();
    qDebug().noquote() << "RF power sensor initialized" << type << serialNumber;
    // Both arguments are filled in one pass, so a percent sign in the type is not expanded again.
    // Type A1 with serial 123 gives "A1, S/N: 123".
    const QString description = QStringLiteral("%1, S/N: %2").arg(type, serialNumber);
    // Read before the signals and written back after them, so a frequency set by a directly
    // connected slot in between is replaced by this one. Both helpers lock for themselves, so the
    // mutex must not be held here.
    const double hertz = rfFrequency();
    emit sendLiveTriggerEvent(TriggerSetupOperation::LIVE_RF_READING);
    emit rfSensorInitializationComplete(description);
    rfSetFrequency(hertz);
}

void IoManager::onRfSensorUnplugged()
{
    qDebug("RF power sensor unplugged");
    // Removal uses the same signal as arrival. The empty description tells them apart, since an
    // arrival's text always contains at least the "S/N" part.
    emit rfSensorInitializationComplete(QString());
}

void IoManager::onRfPowerZeroFunctionRequested()
{
    bool isStarted;
    {
        std::lock_guard<std::mutex> lock(*m_pRfMutex);
        isStarted = m_pRfSensor->applyZero();
    }
    // A zero that could not start is reported as a failed one, so the requester still gets an
    // answer. The lock is released first because slots run by that report may call back into
    // methods that take it.
    if (!isStarted)
        onRfZeroComplete(false);
}

void IoManager::onRfZeroComplete(bool isDone)
{
    // Sent for failure as well as success; only the response that follows carries the outcome.
    emit sendLiveTriggerEvent(TriggerSetupOperation::LIVE_RF_POWER_ZERO);
    emit rfPowerActivityResponse(isDone ? ZeroOperation::RF_ZERO_DONE : ZeroOperation::RF_ZERO_FAILED);
}

void IoManager::onRfPowerClearFunctionRequested()
{
    std::lock_guard<std::mutex> lock(*m_pRfMutex);
    m_pRfSensor->clearZero();
}

void IoManager::onRfPowerReferenceLevelChanged(bool isRelative, double level)
{
    // The reference goes to the queue and the sensor is not touched, so no lock is needed.
    m_pQueue->setRfPowerReference(isRelative, level);
}

} // namespace Kestrune
