#pragma once

#include "Clock.h"
#include "MathOperation.h"
#include "OperationBase.h"
#include "SecondaryOperation.h"
#include "FgpIoRearBncTriggerInput.h"
#include "FgpIoSync.h"
#include "OwnedView.h"
#include "setup/TriggerSettings.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QTimer>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace Kestrune {

// The trigger system as a whole: the three layers, the trigger model, how
// measurements are initiated (continuously or inside an epoch window), the
// level trigger, the rear trigger input's edge, the rear sync output, and
// how many readings a complete trigger sequence gives.
class ModelAdapterBase;

class TriggerSetupOperation : public SecondaryOperation
{
    Q_OBJECT
public:
    enum INITIATE_MODE { INITIATE_CONTINUOUS = 0, INITIATE_EPOCH = 1 };
    Q_ENUM(INITIATE_MODE)
    enum INITIATE_CONTINUOUS_MODE { CONTINUOUS_ON = 0, CONTINUOUS_OFF = 1 };
    Q_ENUM(INITIATE_CONTINUOUS_MODE)
    enum TRIGGER_MODEL { MODEL_NORMAL = 0, MODEL_4470_1 = 1, MODEL_4470_2 = 2 };
    Q_ENUM(TRIGGER_MODEL)
    enum SLOPE_SETTINGS { SLOPE_NEGATIVE = 0, SLOPE_POSITIVE = 1 };
    Q_ENUM(SLOPE_SETTINGS)
    enum FILTER_SETTINGS { FILTER_ON = 0, FILTER_OFF = 1 };
    Q_ENUM(FILTER_SETTINGS)
    enum EXTERNAL_EDGE { TTL_NEGATIVE = 0, TTL_POSITIVE = 1, BIPOLAR_NEGATIVE = 2, BIPOLAR_POSITIVE = 3 };
    Q_ENUM(EXTERNAL_EDGE)
    enum LIVE_TRIGGER_EVENT {
        LIVE_FRONT_PANEL_TRIGGER = 0,
        LIVE_RUN_STOP = 1,
        LIVE_BUS_TRIGGER = 2,
        LIVE_IMMEDIATE = 3,
        LIVE_CONTINUOUS_ON = 4,
        LIVE_CONTINUOUS_OFF = 5,
        LIVE_ABORT = 6,
        LIVE_SIGNAL_OVERRIDE_TRIGGER = 7,
        LIVE_SIGNAL_OVERRIDE_ARM_1 = 8,
        LIVE_SIGNAL_OVERRIDE_ARM_2 = 9,
        LIVE_IMMEDIATE_OVERRIDE_TRIGGER = 10,
        LIVE_IMMEDIATE_OVERRIDE_ARM_1 = 11,
        LIVE_IMMEDIATE_OVERRIDE_ARM_2 = 12,
        LIVE_READING = 13,
        LIVE_RF_READING = 14,
        LIVE_RF_POWER_ZERO = 15,
    };
    Q_ENUM(LIVE_TRIGGER_EVENT)

    // The signal level in percent of range, either way.
    static constexpr double MAX_SIGNAL_LEVEL = 200.0;
    static constexpr MRESULT MR_INVALID_EPOCH_DATE = -31707;
    static constexpr MRESULT MR_INVALID_EPOCH_TIME = -31708;
    static constexpr MRESULT MR_CONTINUOUS_INITIATION_LOCKED = -31697;

    static const QString EPOCH_DATE_FORMAT;
    static const QString EPOCH_TIME_FORMAT;
    static const QString EPOCH_DATE_AND_TIME_FORMAT;
    static const QDate DEFAULT_START_DATE;
    static const QDate DEFAULT_END_DATE;

    TriggerSetupOperation();
    ~TriggerSetupOperation() override;

    static TriggerSetupOperation* instance();

    // The captions of the level-trigger and initiation settings.
    static INTERNATIONAL_STRING convertToStringEnum(SLOPE_SETTINGS slope);
    static INTERNATIONAL_STRING convertToStringEnum(FILTER_SETTINGS filter);
    static INTERNATIONAL_STRING convertToStringEnum(INITIATE_MODE mode);
    static INTERNATIONAL_STRING convertToStringEnum(INITIATE_CONTINUOUS_MODE mode);

    void initialize() override;
    void remoteReset() override;
    void setPowerCycleDefaults(bool enableAutoRanging) override;
    void updateInGuardHardware() override;
    void updateUserInterface() override;
    // A reset changed the settings in the model only: they go to the inguard
    // with the active function's next list.
    void setInGuardUpdatePending() { m_isInGuardUpdatePending = true; }
    void updatePendingInGuardHardware();

    // The clock the epoch window is checked against; the machine's by default.
    void setClock(Quarl::Clock const* pClock);
    Quarl::Clock const& clock() const { return *m_pClock; }

    TRIGGER_MODEL triggerModel() const { return m_triggerModel; }
    INITIATE_MODE initiateMode() const { return m_initiateMode; }
    bool isInitiateModeIsEpoch() const { return m_initiateMode == INITIATE_EPOCH; }
    INITIATE_CONTINUOUS_MODE initiateContinuousMode() const;
    OperationBase::COUPLING couplingMode() const { return m_coupling; }
    bool isCouplingAc() const { return m_coupling == OperationBase::AC_COUPLING; }
    SLOPE_SETTINGS slopeSetting() const { return m_slope; }
    FILTER_SETTINGS filterSetting() const { return m_filter; }
    bool isFilterEnabled() const { return m_filter == FILTER_ON; }
    int signalLevel() const;
    EXTERNAL_EDGE triggerExternalEdge() const { return m_externalEdge; }
    int triggerExternalEdgeAsIndex() const { return m_externalEdge; }
    bool isExternalTriggerBipolar() const;
    TriggerSettings* layerSettings(TriggerSettings::TRIGGER_LAYER layer) const;
    QString epochStartDate() const { return m_epochStart.date().toString(EPOCH_DATE_FORMAT); }
    QString epochStopDate() const { return m_epochStop.date().toString(EPOCH_DATE_FORMAT); }
    QString epochStartTime() const { return m_epochStart.time().toString(EPOCH_TIME_FORMAT); }
    QString epochStopTime() const { return m_epochStop.time().toString(EPOCH_TIME_FORMAT); }
    QString epochStartDateTime() const { return dateTimeText(m_epochStart); }
    QString epochStopDateTime() const { return dateTimeText(m_epochStop); }
    // Read without a lock by the remote fetch and the digitize progress.
    uint32_t expectedMeasurements() const { return m_expectedReadings.load(); }

    MRESULT setTriggerModel(TRIGGER_MODEL model);
    MRESULT setInitiateMode(INITIATE_MODE mode);
    MRESULT setCouplingMode(OperationBase::COUPLING coupling);
    MRESULT setSlopeSetting(SLOPE_SETTINGS slope);
    MRESULT setFilterSetting(FILTER_SETTINGS filter);
    MRESULT setSignalLevel(double const& level);
    MRESULT setTriggerExternalEdge(EXTERNAL_EDGE edge);
    MRESULT setInitiateContinuousMode(INITIATE_CONTINUOUS_MODE mode);
    MRESULT setEpochStartDateAndTime(QDate const& date, QTime const& time);
    MRESULT setEpochStopDateAndTime(QDate const& date, QTime const& time);
    MRESULT setEpochStartDate(QString const& text);
    MRESULT setEpochStopDate(QString const& text);
    MRESULT setEpochStartTime(QString const& text);
    MRESULT setEpochStopTime(QString const& text);

    bool liveContinuousModeChange(bool on);
    void setContinuousTriggerOnRemoteChange(bool remote);
    void triggerImmediateOverrideEvent(unsigned int layer);
    void triggerSignalOverrideEvent(unsigned int layer);
    bool isDigitizeTriggerContinuousInitiationLockoutActive() const;

    void setExpectedMeasurements();
    void refreshHardware();
    void restoreDefaults();

    MRESULT setupSyncMode(unsigned char multiplier, bool transfer);
    MRESULT activateSyncMode(bool isActive);

    static QString translateString(EXTERNAL_EDGE edge);

    // The setup screens, each made on first use and kept.
    enum SETTING_MODEL {
        SUMMARY_TRIGGER_MODEL,
        SIGNAL_LEVEL_MODEL,
        ADVANCED_TRIGGER_SETUP_MODEL,
        ADVANCED_ARM2_EVENT_MODEL,
        ADVANCED_ARM1_EVENT_MODEL,
        ADVANCED_TRIGGER_INITIATE_MODE_MODEL,
        ARM1_ADVANCED_DELAYS_COUNTS_MODEL,
        TRIGGER_EVENT_ADVANCED_DELAYS_COUNTS_MODEL,
        ARM2_ADVANCED_DELAYS_COUNTS_MODEL,
        EPOCH_START_STOP_MODEL,
        EDIT_EPOCH_START_MODEL,
        EDIT_EPOCH_STOP_MODEL,
        EXTERNAL_EDGE_MODEL,
        ARM2_EXTERNAL_EDGE_MODEL,
        ARM1_EXTERNAL_EDGE_MODEL,
        ADVANCED_TRIGGER_ARM2_DELAY_MODEL,
        ADVANCED_TRIGGER_ARM1_DELAY_MODEL,
        ADVANCED_TRIGGER_EVENT_DELAY_MODEL,
        ADVANCED_TRIGGER_EVENT_HOLDOFF_MODEL,
        EXTENDED_TRIGGER_MODEL,
        EXTERNAL_EDGE_SETTINGS_MODEL,
        TRIGGER_TIMER_SETTINGS_MODEL,
        SETTING_MODEL_COUNT
    };
    // The screen entry the signal level list opens on from the extended settings.
    static constexpr int EXTENDED_SIGNAL_LEVEL_ENTRY = 5;

    ModelAdapterBase* settingModel(SETTING_MODEL model);
    ModelAdapterBase* summaryTriggerModel() { return settingModel(SUMMARY_TRIGGER_MODEL); }
    ModelAdapterBase* signalLevelModel() { return settingModel(SIGNAL_LEVEL_MODEL); }
    ModelAdapterBase* extendedSettingsSignalLevelModel();
    ModelAdapterBase* advancedTriggerSetupModel() { return settingModel(ADVANCED_TRIGGER_SETUP_MODEL); }
    ModelAdapterBase* advancedArm2EventModel() { return settingModel(ADVANCED_ARM2_EVENT_MODEL); }
    ModelAdapterBase* advancedArm1EventModel() { return settingModel(ADVANCED_ARM1_EVENT_MODEL); }
    ModelAdapterBase* advancedTriggerInitiateModeModel() { return settingModel(ADVANCED_TRIGGER_INITIATE_MODE_MODEL); }
    ModelAdapterBase* arm1AdvancedDelaysCountsModel() { return settingModel(ARM1_ADVANCED_DELAYS_COUNTS_MODEL); }
    ModelAdapterBase* triggerEventAdvancedDelaysCountsModel()
    {
        return settingModel(TRIGGER_EVENT_ADVANCED_DELAYS_COUNTS_MODEL);
    }
    ModelAdapterBase* arm2AdvancedDelaysCountsModel() { return settingModel(ARM2_ADVANCED_DELAYS_COUNTS_MODEL); }
    ModelAdapterBase* epochStartStopModel() { return settingModel(EPOCH_START_STOP_MODEL); }
    ModelAdapterBase* triggerEditEpochStartSettings() { return settingModel(EDIT_EPOCH_START_MODEL); }
    ModelAdapterBase* triggerEditEpochStopSettings() { return settingModel(EDIT_EPOCH_STOP_MODEL); }
    ModelAdapterBase* externalEdgeModel() { return settingModel(EXTERNAL_EDGE_MODEL); }
    ModelAdapterBase* arm2ExternalEdgeModel() { return settingModel(ARM2_EXTERNAL_EDGE_MODEL); }
    ModelAdapterBase* arm1ExternalEdgeModel() { return settingModel(ARM1_EXTERNAL_EDGE_MODEL); }
    ModelAdapterBase* advancedTriggerArm2DelayModel() { return settingModel(ADVANCED_TRIGGER_ARM2_DELAY_MODEL); }
    ModelAdapterBase* advancedTriggerArm1DelayModel() { return settingModel(ADVANCED_TRIGGER_ARM1_DELAY_MODEL); }
    ModelAdapterBase* advancedTriggerEventDelayModel() { return settingModel(ADVANCED_TRIGGER_EVENT_DELAY_MODEL); }
    ModelAdapterBase* advancedTriggerEventHoldoffModel() { return settingModel(ADVANCED_TRIGGER_EVENT_HOLDOFF_MODEL); }
    ModelAdapterBase* extendedTriggerModel() { return settingModel(EXTENDED_TRIGGER_MODEL); }
    ModelAdapterBase* externalEdgeSettingsModel() { return settingModel(EXTERNAL_EDGE_SETTINGS_MODEL); }
    ModelAdapterBase* triggerTimerSettingsModel() { return settingModel(TRIGGER_TIMER_SETTINGS_MODEL); }

public slots:
    void onSetInitiateMode(int mode);
    void onRunStopStateChange(unsigned short state);
    void onMathAveragingChanged(bool isAveraging, Kestrune::MathOperation::MATH_AVERAGE_TYPE averagingType,
        unsigned int blockAveragingSize, unsigned int);
    void onCheckEpoch();

signals:
    void continuousTriggerOn();
    void continuousTriggerOff();
    void initiateContinuousModeChanged(Kestrune::TriggerSetupOperation::INITIATE_CONTINUOUS_MODE mode);
    void triggerModelChanged(Kestrune::TriggerSetupOperation::TRIGGER_MODEL model);
    void initiateModeChanged(Kestrune::TriggerSetupOperation::INITIATE_MODE mode);
    void couplingModeChanged(Kestrune::OperationBase::COUPLING coupling);
    void slopeSettingChanged(Kestrune::TriggerSetupOperation::SLOPE_SETTINGS slope);
    void filterSettingChanged(Kestrune::TriggerSetupOperation::FILTER_SETTINGS filter);
    void signalLevelChanged(double signalLevel);
    void triggerExternalEdgeChanged(Kestrune::TriggerSetupOperation::EXTERNAL_EDGE externaTrigger);
    void sendLiveTriggerEvent(Kestrune::TriggerSetupOperation::LIVE_TRIGGER_EVENT event);
    void externalEdgeIndexChanged(int index);
    void intiateModeRefresh();
    void triggerCountChanged(uint32_t count);
    void measurementCountChanged(uint32_t numberOfSamples);

private:
    template <class Value, class Signal>
    MRESULT storeAndSend(Value& stored, Value value, Signal signal);
    MRESULT setEpochDateAndTime(QDateTime& stored, QDate const& date, QTime const& time);
    MRESULT setEpochDate(QDateTime& stored, QString const& text);
    MRESULT setEpochTime(QDateTime& stored, QString const& text);
    uint32_t storeExpectedReadings(bool isBlockAveraging, unsigned blockSize);
    static QString dateTimeText(QDateTime const& value);
    static LIVE_TRIGGER_EVENT overrideEvent(LIVE_TRIGGER_EVENT first, unsigned int layer);

    std::array<OwnedView<ModelAdapterBase>, SETTING_MODEL_COUNT> m_settingModels;
    TriggerSettings m_arm1;
    TriggerSettings m_arm2;
    TriggerSettings m_trigger;
    TRIGGER_MODEL m_triggerModel = MODEL_NORMAL;
    INITIATE_MODE m_initiateMode = INITIATE_CONTINUOUS;
    INITIATE_CONTINUOUS_MODE m_continuousMode = CONTINUOUS_ON;
    OperationBase::COUPLING m_coupling = OperationBase::DC_COUPLING;
    SLOPE_SETTINGS m_slope = SLOPE_POSITIVE;
    FILTER_SETTINGS m_filter = FILTER_OFF;
    double m_signalLevel = 0.0;
    EXTERNAL_EDGE m_externalEdge = TTL_NEGATIVE;
    QDateTime m_epochStart;
    QDateTime m_epochStop;
    QTimer m_epochTimer;
    bool m_isEpochStarted = false;
    bool m_isInGuardUpdatePending = false;
    Quarl::fgpio::FgpIoRearBncTriggerInput m_triggerInput;
    Quarl::fgpio::FgpIoSync m_sync;
    std::atomic<uint32_t> m_expectedReadings{1};
    Quarl::Clock const* m_pClock = &Quarl::Clock::system();
};

} // namespace Kestrune
