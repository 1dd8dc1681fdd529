#pragma once

#include "FunctionManager.h"
#include "InGuardSelectors.h"
#include "InputsOperation.h"
#include "MathOperation.h"
#include "MeasurementIo.h"
#include "MeasurementStatus.h"
#include "NumericUnit.h"
#include "QueuedType.h"
#include "RunDuration.h"
#include "ZeroOperation.h"
#include "OperationBase.h"
#include "primary/AcSettings.h"
#include "primary/AdjustOperation.h"
#include "primary/CounterOperation.h"
#include "primary/DigitizeOperation.h"
#include "primary/InputImpedanceSettings.h"
#include "primary/OhmsOperation.h"
#include "primary/SelfTestOperation.h"
#include "Singleton.h"
#include "guardcrossing/GuardCrossingPort.h"
#include "guardcrossing/InGuardMessage.h"
#include "setup/Capabilities.h"
#include "setup/GlobalSetupOperation.h"
#include "setup/MemorySetupOperation.h"
#include "setup/ShuntData.h"
#include "setup/TriggerOutput.h"
#include "setup/TriggerSettings.h"
#include "setup/TriggerSetupOperation.h"
#include "calculations/StatisticsCalculation.h"
#include "queue/RemoteFormattedReading.h"
#include "queue/TriggerRun.h"
#include "usb/UsbDeviceInfo.h"

#include <QObject>
#include <QSharedPointer>
#include <QThreadPool>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class QThread;
class QTimer;

namespace Quarl::usb {
class UsbDevice;
}

namespace Kestrune {

class DevorizeRanges;
class MeasurementQueue;
class RfPowerSensor;
class RunWatch;

// The instrument's I/O hub. Lives on its own thread with the guard-crossing
// port and the measurement queue; brings the inguard into a known state at
// start-up, refreshes the display, watches temperatures, the fan and the
// inguard's trigger state, and turns the model's change signals into inguard
// commands. Other threads reach it only through queued signals and calls.
class IoManager : public QObject, public MeasurementIo, public Quarl::Singleton<IoManager>
{
    Q_OBJECT
public:
    enum DISPLAY_MODE : int {
        DISPLAY_SELF_TEST = -1, // shown like DISPLAY_PRIMARY
        DISPLAY_PRIMARY = 0,
        DISPLAY_PRIMARY_AND_SECONDARY = 1,
        DISPLAY_NONE = 2,
    };

    struct SYSTEM_TEMPERATURE
    {
        float inguardTemperature;
        float devorizeTemperature;
    };

    static constexpr int DISPLAY_REFRESH_MS = 50;
    static constexpr int TEMPERATURE_CHECK_MS = 30000;
    static constexpr int FAN_CHECK_MS = 60000;
    static constexpr int TIME_STAMP_MS = 3600000;
    static constexpr int MODEL_QUERY_TIMEOUT_MS = 10000;
    static constexpr int FIRMWARE_RESUME_DELAY_MS = 4000;
    static constexpr int MODEL_REQUERY_DELAY_MS = 500;
    static constexpr float DEVORIZE_TEMPERATURE_LIMIT = 70.0f;
    static constexpr float INGUARD_TEMPERATURE_LIMIT = 80.0f;

    static constexpr short DEVORIZE_TEMPERATURE_ERROR = -26651;
    static constexpr short INGUARD_TEMPERATURE_ERROR = -26652;
    static constexpr short FAN_ERROR = -26650;
    // No model reply at start-up: the inguard never became ready.
    static constexpr short MODEL_QUERY_TIMEOUT_ERROR = -22473;

    IoManager();
    ~IoManager() override;

    // The longest the inguard may take to answer one settings change: the
    // begin and the end of its list and the ranges reported after it, each
    // in the inguard's answer time. Callable from any thread.
    static int longestListAnswer();

    void startThread();
    // Releases what the thread made and joins it; at shutdown, before the
    // objects the thread reads are deleted. Also done by the destructor.
    void stopThread();

    // How long start-up waits for the first model reply before it goes on
    // without one. Set before startThread().
    void setModelQueryTimeout(int milliseconds) { m_modelQueryTimeout = milliseconds; }
    // The port's wait for the inguard's boot loader, and the wait after a
    // firmware load before start-up resumes. Set before startThread().
    void setUpdateModeDelay(int milliseconds) { m_updateModeDelay = milliseconds; }
    void setFirmwareResumeDelay(int milliseconds) { m_firmwareResumeDelay = milliseconds; }

    GuardCrossingPort* port() const { return m_pPort; }
    QSharedPointer<MeasurementQueue> measurementQueue() const { return m_pQueue; }

    // Callable from any thread.
    bool setDisplay(bool on) override;
    bool isDisplayEnabled() const override { return m_isDisplayEnabled; }
    void enableStatistics(bool on) override;
    bool isStatisticsEnabled() const override { return m_isStatisticsEnabled; }
    // How the readings are kept for the remote side: 0 native, 1 the 3458A
    // command set, 2 the 4470A's.
    void setEmulationMode(int mode) override;
    int emulationMode() const { return m_emulationMode; }
    DISPLAY_MODE displayMode() const { return m_displayMode; }
    void setDisplayMode(DISPLAY_MODE mode) { m_displayMode = mode; }
    SYSTEM_TEMPERATURE ambientTemperatures() const { return {m_inguardTemperature, m_devorizeTemperature}; }
    bool isTriggerTooFast() const;
    // The number of readings in the queue.
    unsigned measurementsQueued() const override;

    // True when the download folder holds no firmware; otherwise the load is
    // started and start-up resumes from onFirmwareUpdateFinished().
    bool checkFirmwareUpdates();

    // The readings interface. Each forwards to the measurement queue, which
    // takes its own mutex: callable from any thread.
    bool nextMeasurement(std::string& text);
    bool nextMeasurement(double& value);
    bool nextMeasurement(unsigned char* out, unsigned& length);
    bool nextMeasurement(double& value, unsigned char* out, unsigned& length);
    bool nextTimestamp(std::string& text);
    bool nextPrimaryMeasurement(double& value);
    bool nextSecondaryMeasurement(double& value);
    bool nextPrimaryMeasurementWithTimestamp(double& value, double& seconds) override;
    bool nextSecondaryMeasurementWithTimestamp(double& value, double& seconds);
    unsigned rawMeasurements(unsigned char** data, unsigned count);
    void resetReadCursor() override;
    bool hasReset() override;
    // The queue's run: it changes when the readings held are dropped.
    unsigned readingRunNumber() const;
    unsigned readingConfigurationNumber() const;
    // The queue's trigger runs: the latest one opened, and how one stands.
    unsigned latestTriggerRun() const;
    TriggerRun::STATE triggerRunState(unsigned run) const;
    // Whether the last reading is one taken under the configuration in
    // force. Any thread.
    bool hasConfigurationReading() const;
    // The last primary reading, the no-reading value when there is none.
    // Any thread.
    double lastPrimaryMeasurement() const;
    void restartMeasurements(unsigned count);
    // Drops the readings held and ends the run the inguard is taking, with
    // the readings it sends before it has taken the end in. Any thread.
    void clearMeasurements();
    void leaveFunction() override;
    bool setBlockSize(unsigned size);
    unsigned blockSize() const;
    double blockData(unsigned index) const;
    void blockData(std::string& text, unsigned index);
    void formatPrimaryMeasurementFor4470(std::string& text);
    void formatSecondaryMeasurementFor4470(std::string& text);
    void resetStatisticsMinimum();
    void resetStatisticsMaximum();
    void resetStatisticsSpan();
    StatisticsCalculation::STATISTICS_SUMMARY getStatsSummary(bool inPpm) const override;
    void statisticsMeanAsString(std::string& text);
    void statisticsMaximumAsString(std::string& text);
    void statisticsMinimumAsString(std::string& text);
    void statisticsSpanAsString(std::string& text);
    void statisticsStandardDeviationAsString(std::string& text, bool inPpm);
    RemoteFormattedReading::BINARY_SCALING reconfigureMeasurements(
        unsigned source, RemotePorts::DATA_FORMAT format, bool littleEndian);
    unsigned measurementItemSize() const;
    bool areReadingsTimestamped() const override;
    uint64_t unusedMemory() const;
    uint64_t freeSpace() const;
    unsigned storedRecords() const;

    // Pauses of the record copy around mounting the stick, and how long the
    // "saving" prompt stays after a record is created. Set before use.
    static constexpr int USB_SETTLE_MS = 1000;
    static constexpr int RECORD_PROMPT_MS = 1000;
    void setUsbSettleDelay(int milliseconds) { m_usbSettleDelay = milliseconds; }
    void setRecordPromptDelay(int milliseconds) { m_recordPromptDelay = milliseconds; }

    // Takes ownership of a copy of the active function's ranges, which the
    // remote formatter uses from then on. Called on the GUI thread.
    void setPrimaryDisplayRange(DevorizeRanges* pRanges) override;
    // The same for a function with a secondary reading; either may be null.
    void setDisplayRanges(DevorizeRanges* pPrimary, DevorizeRanges* pSecondary) override;

    // The RF power sensor, for the RF power function; each call holds the RF
    // mutex. Callable from any thread.
    bool isRfSensorInitialized() const override;
    void rfAbort() override;
    void rfReset() override;
    void rfTakeMeasurement();
    bool rfSetFrequency(double hertz) override;
    double rfFrequency() const override;
    bool rfSetAverageCount(unsigned count) override;
    double rfPresentPower() const override { return m_rfPresentPower; }
    // The driver itself, whose poll and zero timing tests shorten on the
    // I/O thread.
    RfPowerSensor* rfPowerSensor() const { return m_pRfSensor; }

public slots:
    void onResumeInitialization();
    void onFirmwareUpdateFinished();
    void onContinueInitialization();
    void onModelNumberRequested();
    void onModelNumberResponse(int value);

    void onDisplayRefresh();
    void onDevorizeTemperatureRequest();
    void onInguardTemperatureRequest();
    void onInguardTemperatureResponse(float temperature);
    void onRearFanCheck();
    void onSendDateTimeStamp();
    void onTriggerStateChange(uint16_t triggerStateValue);
    void onErrorResponse(Kestrune::InGuardMessage::ERR_MESSAGE error);

    // Relays from the model.
    void onBeginHardwareUpdate();
    void onBeginFunctionChangeUpdate();
    void onEndHardwareUpdate();
    void onOperationCompletePending();
    void onTriggerAbort();
    void onGroupExecuteTriggerEvent();
    void onImmediateTriggerEvent(uint32_t count);
    void onReadingTriggerEvent(uint32_t count);
    void onRfReadingTriggerEvent(uint32_t count);
    void onSynReadingTriggerEvent(uint32_t count);
    void onResynchInguard();
    void onClearMeasurements();
    void onPrimaryFunction(Kestrune::FunctionManager::FUNCTION fn);
    void onHardwareRangeChangeRequested(uint8_t rangeIndex);
    void onHighSpeed(bool enable, bool is16bit, bool isLittleEndian);
    void onHighSpeedSequence(bool enable, bool is16bit, bool isLittleEndian);

    void onApertureTimeChanged(double seconds);
    void onInputImpedance(Kestrune::InputImpedanceSettings::INPUT_Z inputZ);
    void onTerminalsChanged(Kestrune::InputsOperation::INPUT_TYPE terminals);
    void onGuardSelect(Kestrune::InputsOperation::GUARD guard);
    void onFrontInputDelayChanged(double delay);
    void onRearInputDelayChanged(double delay);
    void onZeroRangingRequested();
    void onZeroFunctionRequested();
    void onClearRangeRequested();
    void onClearFunctionRequested();
    void onResynchInguardOnZeroAbort();
    void onMathActivationChanged(bool isActive);
    void onMathScalingChanged(double m, double c, double z, bool isNormalized);
    void onMathAveragingChanged(bool isAveraging, Kestrune::MathOperation::MATH_AVERAGE_TYPE type,
                                uint32_t blockSize, uint32_t rollingSize);
    void onMathUnitsChanged(bool isUsingUnits, Kestrune::MathOperation::MATH_REFERENCE_TYPE type);

    void onSendLiveTriggerEvent(Kestrune::TriggerSetupOperation::LIVE_TRIGGER_EVENT event);
    void onContinuousTriggerOn();
    void onContinuousTriggerOff();
    void onInitiateContinuousModeChanged(Kestrune::TriggerSetupOperation::INITIATE_CONTINUOUS_MODE mode);
    void onSetTriggerModel(Kestrune::TriggerSetupOperation::TRIGGER_MODEL model);
    void onTriggerLayerConfigChanged(Kestrune::TriggerSettings::TRIGGER_LAYER layer);
    void onTriggerLayerEventSourceChanged(Kestrune::TriggerSettings::EVENT_SOURCE source);
    void onTriggerLayerDelayChanged(double delay);
    void onTriggerLayerCountChanged(unsigned count);
    void onTriggerLayerEventCountChanged(unsigned count);
    void onTriggerLayerTimerPeriodChanged(double period);
    void onTriggerLayerHoldoffChanged(double holdoff);
    void onTriggerLayerExternalEdgeChanged(Kestrune::TriggerSetupOperation::EXTERNAL_EDGE edge);
    void onSignalTriggerCouplingChanged(Kestrune::OperationBase::COUPLING coupling);
    void onSignalTriggerFilterChanged(Kestrune::TriggerSetupOperation::FILTER_SETTINGS filter);
    void onSignalTriggerSlopeChanged(Kestrune::TriggerSetupOperation::SLOPE_SETTINGS slope);
    void onSignalTriggerLevelChanged(double level);
    void onTriggerOutputChanged(Kestrune::TriggerOutput::TRIGGER_OUTPUT output);
    void onHardButtonTriggerEvent();
    // Decided on this thread from what it knows itself: the function it last
    // programmed and the digitize operation's atomic acquisition flag.
    void onRunStopTriggerEvent();

    void onDigitizeInputRoutingChanged(Kestrune::DigitizeOperation::DIGITIZING_INPUT input);
    void onDigitizeLowPassFilter(Kestrune::DigitizeOperation::LOW_PASS_FILTER filter);
    void onInputImpedanceAndCouplingChanged(Kestrune::InputImpedanceSettings::INPUT_Z inputZ,
                                            Kestrune::OperationBase::COUPLING coupling);

    void onRmsFilterSelect(Kestrune::AcSettings::RMS_FILTER filter);
    void onSignalCoupling(Kestrune::OperationBase::COUPLING coupling);
    void onFrequencyCouplingChanged(Kestrune::OperationBase::COUPLING coupling);
    void onAcBandwidth(Kestrune::AcSettings::AC_BANDWIDTH bandwidth);
    void onFrequencyBandwidthLimitChanged(Kestrune::AcSettings::FREQUENCY_BANDWIDTH_LIMIT limit);
    void onCounterGateTimeChanged(double seconds);
    void onSecondaryTypeChanged(Kestrune::AcSettings::SECONDARY_TYPE type,
                                Kestrune::AcSettings::PEAK_TO_PEAK_METHOD method);
    void onShuntDataChanged(Kestrune::ShuntData const& shunt);
    void onShuntCorrectionsChanged(bool isCorrecting);
    void onOhmsCurrentDrive(Kestrune::OhmsSenseGroup::OHMS_CURRENT_DRIVE drive);
    void onOhmsMode(Kestrune::OhmsSenseGroup::OHMS_MODE mode);
    void onOhmsFilter(Kestrune::OhmsOperation::OHMS_FILTER filter);
    void onSenseSelect(Kestrune::OperationBase::TERMINAL_SENSING sensing);
    void onCapacitanceCurrentDrive(bool isLowCurrentDrive);
    void onPrimaryUnitTypeChanged(Kestrune::NumericUnit::UNIT_TYPE unitType);
    void onProbeResistanceChanged(double resistance);
    void onThermocoupleTypeChanged(uint8_t type);
    void onCounterTriggerLevelChanged(double level);
    void onCounterPathChanged(Kestrune::CounterOperation::FC_INPUT_PATH inputPath);
    void onCounterSignalCouplingChanged(Kestrune::OperationBase::COUPLING coupling);
    void onCounterFilterChanged(Kestrune::CounterOperation::FC_BANDWIDTH_LIMIT filter);

    void onLineFrequencyRequested();
    void onLineFrequencyChanged(Kestrune::GlobalSetupOperation::LINE_FREQUENCY lineFrequency);
    void onModelNumberChanged(Kestrune::Capabilities::MODEL_NUMBER model);
    void onExternalReferenceClockChanged(Kestrune::GlobalSetupOperation::EXT_REF_CLOCK extRefClock);
    void onCalQueryRequested(size_t pointId);
    void onAdjustStepsListRequested();
    void onCheckLowerLimitChanged(bool isChecked);
    void onCheckUpperLimitChanged(bool isChecked);
    void onPrimaryLowerLimitsChanged(double limit);
    void onPrimaryUpperLimitsChanged(double limit);
    void onClearLimitsAlarm();
    void onTimestampControlChanged(Kestrune::MemorySetupOperation::TIMESTAMP_MODE mode);

    // Record storage.
    void onStorageModeChanged(Kestrune::GlobalSetupOperation::STORE_READINGS_TO target);
    void onCreateRecordRequested();
    void onDeleteRecord(QString const& fileName);
    void onCopyRecord(QString const& fileName);
    void onResynchronizeRecords();
    void onSaveRecordComment(QString const& fileName, QString const& comment);
    void onRemoveRecordIndex();
    void onNoMoreDigitizedData();
    void onRunStopStateChange(uint16_t runStopStateValue);
    // Called on the USB watcher's thread.
    void onDeviceAdded(Quarl::usb::UsbDeviceInfo info);
    void onDeviceRemoved(Quarl::usb::UsbDeviceInfo info);

    // The RF power sensor: the inguard's read requests, the sensor's
    // signals and the RF power function's settings.
    void onRfPowerZeroFunctionRequested();
    void onRfPowerClearFunctionRequested();
    void onRfPowerReferenceLevelChanged(bool isRelative, double level);
    void onTriggerRfMeasurement();
    void onAbortRfMeasurement();
    void onRfMeasurementComplete(double measurement, bool isValid);
    void onRfSensorInitializionComplete();
    void onRfSensorUnplugged();
    // The look and feel's backlight settings, for the front panel.
    void onBrightnessChanged(int percent);
    void onDimmingLevelChanged(int percent);
    void onScreenTimeoutChanged(int seconds);

    // Calibration adjustment.
    void onAdjustPointChanged(uint16_t pointId);
    void onAdjustValue(double target);
    void onApplyCalCorrectionChanged(Kestrune::AdjustOperation::APPLY_CORRECTION applyCorrections);
    void onActiveStoreChanged(Kestrune::AdjustOperation::ACTIVE_STORES activeStore);
    void onClearCertifiedStores();
    void onCopyCertifiedStoresToBaseline();
    // Self test.
    void onRequestSelfTestStepList();
    void onSetSelfTestStep(uint16_t stepId);
    void onSendSelfTestLimits(Kestrune::SelfTestOperation::SELFTEST_LIMITS limits);

signals:
    void continueInitialization();
    void initializationComplete();

    void primaryReadingChanged(double value, uint8_t rangeIndex);
    void secondaryReadingChanged(double value, uint8_t rangeIndex);
    void readingComplete();
    void triggerStateChange(uint16_t triggerStateValue);
    void externalRefClockWarning(bool status);
    void highVoltageWarning(bool isVisible);
    void modelNumberResponse(int value);
    void triggerAcknowledged(bool isSuccess);
    // The inguard's run/stop state: the live trigger code it answered.
    void runStopStateChange(uint16_t runStopStateValue);
    // The I/O manager's own live trigger requests.
    void sendLiveTriggerEvent(Kestrune::TriggerSetupOperation::LIVE_TRIGGER_EVENT event);

    // Relayed from the port under this object's name.
    void activityResponse(int8_t response);
    void lineFrequencyResponse(ushort lineFrequency);
    void calInfoResponse(Kestrune::InGuardMessage::CAL_INFO info);
    void adjustInfoResponse(Kestrune::InGuardMessage::ADJUST_INFO info);
    void calPointInfoResponse(Kestrune::InGuardMessage::CAL_POINT_INFO info);
    void adjustPointsListResponse(QVector<quint16> pointIds);
    void adjustStepsListResponse(QVector<quint16> stepIds, QVector<QString> stepNames);
    void selftestPointInfo(Kestrune::InGuardMessage::SELF_TEST_POINT_INFO info);
    void selftestResult(Kestrune::InGuardMessage::SELF_TEST_RESULT result);
    void selftestStepsListResponse(QVector<quint16> steps);
    void digitizeStartAcquisition();
    void digitizeCaptureProgress(uchar progress);
    // The RF power sensor's description ("" once it is gone) and zero result.
    void rfSensorInitializationComplete(QString const& description);
    void rfPowerActivityResponse(int8_t response);
    // The run/stop key, for the digitize operation to abort its acquisition.
    void hardButtonRunStopEvent();

    void deviceAdded(Quarl::usb::UsbDeviceInfo info);
    void deviceRemoved(Quarl::usb::UsbDeviceInfo info);
    // Emitted by the measurement queue when a record it could not close
    // ended storage mode.
    void storageModeEnded();

    // Emitted by the measurement queue when a reading trips a limit.
    void signalLowerLimitTripped();
    void signalUpperLimitTripped();

private slots:
    void onStart();
    void onCommunicationsReady();
    void onModelQueryTimeout();
    void onRfZeroComplete(bool isDone);

private:
    void initialize();
    void initializeGuardCrossingPort();
    void initializeMeasurementQueue();
    void initializeTimers();
    void initializeGlobalSetup();
    void initializeDateTime();
    void initializeLookAndFeel();
    void initializeInputs();
    void initializeZero();
    void initializeDcv();
    void initializeAcv();
    void initializeAci();
    void initializeAciShunt();
    void initializeDciShunt();
    void initializeAdjust();
    void initializeSelfTest();
    void initializeOhms();
    void initializeCapacitance();
    void initializePrt();
    void initializeFrequencyCounter();
    void initializeThermocouple();
    void initializeDigitization();
    void initializeMath();
    void initializeTriggers();
    void initializeHighSpeed();
    void initializeRfPower();
    void initializeStorage();
    void initializeStorageRelays();
    // The record's file in the storage directory, for a name of the form the
    // store gives its records; empty for anything else.
    static QString recordPath(QString const& fileName);
    void deleteRecord(QString const& path);
    void copyRecordToUsb(QString const& path);
    bool convertRecordToCsv(QString const& path, QString const& destination);
    static void deleteFile(QString const& path);
    void startHardwareMonitoring();
    void releaseResources();
    void finishModelQuery(Capabilities::MODEL_NUMBER model);
    void notifyTriggerFlags(uint16_t triggerStateValue);

    // The relays' senders of inguard commands.
    void postCommand(unsigned short type, double value = 0.0);
    void postSelector(InGuardSelectors::SELECTOR selector, int modelValue);
    void sendLiveCommand(unsigned short type, double value = 0.0);
    void sendFunction(unsigned short code);
    void sendLiveTrigger(TriggerSetupOperation::LIVE_TRIGGER_EVENT event);
    // A run of `count` readings asked of the inguard with the trigger.
    void openTriggerRun(uint32_t count, TriggerSetupOperation::LIVE_TRIGGER_EVENT event);
    void blankReadings();

    QThread* m_pThread = nullptr;
    GuardCrossingPort* m_pPort = nullptr;
    // I/O thread only: the trigger settings and the aperture sent, which the
    // run watch made with the port reads.
    RunDuration m_runDuration;
    RunWatch* m_pRunWatch = nullptr;
    QSharedPointer<MeasurementQueue> m_pQueue;
    std::mutex* m_pRfMutex = nullptr;
    RfPowerSensor* m_pRfSensor = nullptr;
    QTimer* m_pDisplayTimer = nullptr;
    QTimer* m_pTemperatureTimer = nullptr;
    QTimer* m_pFanTimer = nullptr;
    QTimer* m_pTimeStampTimer = nullptr;
    QTimer* m_pModelQueryTimer = nullptr;
    int m_modelQueryTimeout = MODEL_QUERY_TIMEOUT_MS;
    int m_updateModeDelay = GuardCrossingPort::UPDATE_MODE_DELAY_MS;
    int m_firmwareResumeDelay = FIRMWARE_RESUME_DELAY_MS;

    std::atomic<bool> m_isDisplayEnabled{false};
    std::atomic<bool> m_isStatisticsEnabled{false};
    std::atomic<int> m_emulationMode{0};
    std::atomic<DISPLAY_MODE> m_displayMode{DISPLAY_PRIMARY_AND_SECONDARY};
    std::atomic<float> m_inguardTemperature{0.0f};
    std::atomic<float> m_devorizeTemperature{0.0f};
    // The node was found holding no temperature and that was reported.
    std::atomic<bool> m_isDevorizeTemperatureDamageReported{false};

    // Written by the I/O thread with each sensor reading it queues.
    std::atomic<double> m_rfPresentPower{MeasurementStatus::scpiNan()};

    // I/O thread only: the function whose settings went to the inguard last.
    FunctionManager::FUNCTION m_programmedFunction = FunctionManager::FN_NONE;
    // Asked only for its atomic acquisition flag.
    DigitizeOperation const* m_pDigitizeOperation = nullptr;

    uint16_t m_triggerState = 0;
    uint16_t m_triggerSubState = 0;
    // Last seen value of the trigger-state bits that are reported one by one.
    std::atomic<uint16_t> m_triggerFlags{0};
    bool m_isAwaitingFirstModelReply = false;

    // Keeps deletion, the USB copy and the flush apart; guards the stick path.
    // A standard mutex: ThreadSanitizer sees it, unlike Qt's.
    std::mutex m_storageMutex;
    QString m_usbDevicePath = QStringLiteral("/dev/sda1");
    std::unique_ptr<Quarl::usb::UsbDevice> m_pUsbDevice;
    // Deletion, flushing and the copy run here, off this object's thread;
    // shutdown waits for them.
    QThreadPool m_storagePool;
    int m_usbSettleDelay = USB_SETTLE_MS;
    int m_recordPromptDelay = RECORD_PROMPT_MS;
    QString m_inguardFirmwarePath;
    QString m_fpgaFirmwarePath;
};

} // namespace Kestrune

KESTRUNE_DECLARE_QUEUED_TYPE(Kestrune::IoManager::SYSTEM_TEMPERATURE)
