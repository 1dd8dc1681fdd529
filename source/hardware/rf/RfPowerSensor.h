#pragma once

#include "rsnrpz.h"

#include <QObject>
#include <QScopedPointer>
#include <QString>

#include <atomic>
#include <mutex>

class QTimer;

namespace Kestrune {

// The external USB power sensor, through the sensor library: follows sensors
// being plugged and unplugged, opens and configures the first one, starts a
// reading on request and polls for it, zeroes the sensor, and sets averaging
// and the correction frequency. Owned by the I/O manager and used on its
// thread; the library's device-changed callback only raises a flag.
class RfPowerSensor : public QObject
{
    Q_OBJECT
public:
    static constexpr int POLL_INTERVAL_MS = 20;
    static constexpr int ZERO_CHECK_INTERVAL_MS = 1000;
    static constexpr int ZERO_CHECKS = 20;
    static constexpr int CHANNEL = 1;
    static constexpr int MODE_CONTINUOUS_AVERAGE = 0;
    static constexpr double AVERAGING_APERTURE = 0.02;
    static constexpr int TRIGGER_COUNT = 1;

    static constexpr short RF_SENSOR_ERROR = -26642;

    RfPowerSensor();
    ~RfPowerSensor() override;

    // The poll period and the time between zero checks, shortened by tests.
    // On the sensor's thread once it runs.
    void setPollInterval(int milliseconds);
    void setZeroCheckInterval(int milliseconds) { m_zeroCheckInterval = milliseconds; }

    void initialize();
    static void deviceCallback(long userArgument);

    // Starts a reading; without a sensor an invalid reading follows at once.
    void readMeasurement();
    bool abort();
    bool resetDevice();
    // Starts zeroing: false without a sensor. The outcome follows as
    // zeroComplete; readings wait meanwhile.
    bool applyZero();
    bool setAvgCount(unsigned count);
    double correctionFrequency();
    bool setCorrectionFrequency(double hertz);
    // The sensor keeps its zero; there is nothing to clear or close.
    void clearZero() {}
    void close() {}

    bool isInitialized() const { return m_isInitialized.load(); }
    bool isZeroing() const { return m_isZeroing.load(); }
    QString name() const;
    QString type() const;
    QString serialNumber() const;

public slots:
    void onStatusChanged();

signals:
    void sensorInitializationComplete();
    void sensorClosed();
    void measurementComplete(double measurement, bool isValid);
    void zeroComplete(bool isDone);

private slots:
    void onZeroCheck();

private:
    enum READ_OUTCOME { READ_PENDING, READ_DONE, READ_LOST };
    struct READ_RESULT
    {
        READ_OUTCOME outcome = READ_PENDING;
        double value = 0.0;
        short error = 0;
        QString errorText;
    };

    void doInit();
    bool isOpenSensorListed(int count);
    bool openFirstSensor();
    void closeSensor();
    void doAsyncRead();
    READ_RESULT fetchReading();
    bool startReading();
    void finishZero(bool isDone);

    mutable std::mutex m_mutex;
    QScopedPointer<QTimer> m_pPollTimer;
    QScopedPointer<QTimer> m_pZeroTimer;
    std::atomic<bool> m_isInitialized{false};
    std::atomic<bool> m_isZeroing{false};
    // Raised by the library's thread, taken by the poll. Raised at first, so
    // that a sensor plugged in before start-up is found.
    std::atomic<bool> m_statusChanged{true};
    RSNRPZ_SESSION m_session = 0;

    // A reading started and not yet fetched, and one asked for while
    // zeroing; an abort from another thread clears them.
    std::atomic<bool> m_asyncRead{false};
    std::atomic<bool> m_isReadWaitingForZero{false};

    // I/O thread only.
    int m_zeroChecksLeft = 0;
    int m_pollInterval = POLL_INTERVAL_MS;
    int m_zeroCheckInterval = ZERO_CHECK_INTERVAL_MS;

    char m_name[RSNRPZ_TEXT_SIZE] = {};
    char m_type[RSNRPZ_TEXT_SIZE] = {};
    char m_serialNumber[RSNRPZ_TEXT_SIZE] = {};
};

} // namespace Kestrune
