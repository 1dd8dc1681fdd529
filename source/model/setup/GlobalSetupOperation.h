/*
 * Declares the object through which screens, remote commands and the I/O side share the
 * instrument-wide settings. Callers change a setting by a method that answers with an MRESULT, and
 * listeners learn of it by signal. The I/O side connects to the signals and reports back through
 * the public slots. initialize() has to run before the I/O side hears anything, because it
 * attaches those links. The setup screens belong to this object as well and are reached through
 * its model methods.
 */
#pragma once

#include "KeyIndexes.h"
#include "MResult.h"
#include "SecondaryOperation.h"
#include "language/InternationalString.h"
#include "OwnedView.h"
#include "setup/Capabilities.h"
#include "usb/UsbDeviceInfo.h"

#include <QString>

#include <memory>

namespace Kestrune {

// Declared only: the header needs them just as pointers and as OwnedView arguments, so its users
// do not depend on the screens' headers.
class AdjustPasscodeAdapter;
class CalibrationAdjustmentAdapter;
class DisplaySettingsAdapter;
class InstrumentSettingsAdapter;
class LanguageSettingsAdapter;
class LimitsAdapter;
class RemoteEthernetSettingsAdapter;
class RemoteSettingsAdapter;

// Instrument setup: the settings that apply to every function (power-line
// frequency, external reference clock, reading limits and their alarms, where
// readings are stored, the high-voltage warning and the instrument model),
// and the requests that other areas pass through it to the I/O side. Line
// frequency and reference clock survive power cycles in the settings file.
class GlobalSetupOperation : public SecondaryOperation
{
    Q_OBJECT
public:
    // The numbers are stored in the settings file and the range checks rely on their order, so
    // existing values must not be renumbered.
    enum LINE_FREQUENCY {
        // The state before the first setting; being unlike every storable value, it lets the first
        // one through the "no change" test.
        LINE_FREQUENCY_UNSET = -1,
        LINE_FREQUENCY_AUTO = 0,
        LINE_FREQUENCY_50HZ = 1,
        LINE_FREQUENCY_60HZ = 2,
        // The remote automatic switch; stored as LINE_FREQUENCY_AUTO.
        LINE_FREQUENCY_AUTO_REMOTE = 3,
    };
    Q_ENUM(LINE_FREQUENCY)
    enum EXT_REF_CLOCK { EXT_REF_CLOCK_OFF = 0, EXT_REF_CLOCK_1MHZ = 1, EXT_REF_CLOCK_10MHZ = 2 };
    Q_ENUM(EXT_REF_CLOCK)
    enum STORE_READINGS_TO { VOLATILE_BUFFER_ONLY = 0, NON_VOLATILE_MEMORY = 1 };
    Q_ENUM(STORE_READINGS_TO)

    static constexpr double MINIMUM_LIMIT = -1.99999999e15;
    // Both bounds are themselves allowed as limits, and they are the power-on values.
    static constexpr double MAXIMUM_LIMIT = 1.99999999e15;
    static const QString LINE_FREQUENCY_KEY;
    static const QString EXT_REF_CLOCK_KEY;

    GlobalSetupOperation();
    ~GlobalSetupOperation() override;

    // Found through the function manager, so the operation must be registered there.
    static GlobalSetupOperation* instance();

    void initialize() override;
    // The argument has no effect in this operation.
    void setPowerCycleDefaults(bool enableAutoRanging) override;
    // Call it with a hardware list open; refreshHardware() opens one itself.
    void updateInGuardHardware() override;
    void updateUserInterface() override;
    void refreshLanguageDependentText() override;

    // MR_PENDING means that the request was sent; the model changes with onModelNumberResponse().
    MRESULT setModel(Capabilities::MODEL_NUMBER model);
    // Answers MR_NO_CHANGE for the value in force, MR_SAVE_FAILED if it could not be stored, and
    // MR_PENDING once it is sent.
    MRESULT setLineFrequency(LINE_FREQUENCY lineFrequency);
    // 0 fixes the frequency now in use, 1 selects automatic, and any other value selects automatic
    // and sends it even if already on.
    MRESULT setRemoteLineFrequency(unsigned char flag);
    MRESULT setExternalReferenceClock(EXT_REF_CLOCK extRefClock);
    MRESULT setStoreReadingsTo(STORE_READINGS_TO target);
    // The master switch: a limit is in effect only while this and its own switch are both on.
    MRESULT setLimitsEnabled(bool isEnabled);
    MRESULT setPrimaryLowerLimitEnabled(bool isEnabled);
    MRESULT setPrimaryUpperLimitEnabled(bool isEnabled);
    // Refuses a NaN or a value outside the bounds with MR_OUTSIDE_LIMITS and keeps the old limit.
    MRESULT setPrimaryLowerLimit(double limit);
    MRESULT setPrimaryUpperLimit(double limit);
    void setHighVoltageWarning(bool isVisible);

    LINE_FREQUENCY lineFrequency() const { return m_lineFrequency; }
    // The enum value itself, hence -1 while the frequency is unset.
    int lineFrequencyAsIndex() const { return m_lineFrequency; }
    // In hertz, and 0 until the I/O side has answered.
    unsigned measuredLineFrequency() const { return m_measuredLineFrequency; }
    EXT_REF_CLOCK externalReferenceClock() const { return m_externalReferenceClock; }
    int externalReferenceClockAsIndex() const { return m_externalReferenceClock; }
    bool isExternalReferenceClockApplied() const { return m_externalReferenceClock != EXT_REF_CLOCK_OFF; }
    STORE_READINGS_TO storeReadingsTo() const { return m_storeReadingsTo; }
    int storeToRecordsAsIndex() const { return m_storeReadingsTo; }
    bool areLimitsEnabled() const { return m_areLimitsEnabled; }
    // The limit's own switch, which may be true while the master is off; the status signals carry
    // the two combined.
    bool isPrimaryLowerLimitEnabled() const { return m_isLowerLimitEnabled; }
    bool isPrimaryUpperLimitEnabled() const { return m_isUpperLimitEnabled; }
    double primaryLowerLimit() const { return m_lowerLimit; }
    double primaryUpperLimit() const { return m_upperLimit; }
    // Stays true after a trip until the alarms are cleared or the power-on defaults are set.
    bool isLimitAlarmTripped() const { return m_isLowerAlarmLatched || m_isUpperAlarmLatched; }
    bool isHighVoltageWarningVisible() const { return m_isHighVoltageWarning; }
    // Empty until a USB device has been added or removed.
    QString deviceNode() const { return m_deviceNode; }

    // Gives the number of a text; translating it is left to the caller.
    static INTERNATIONAL_STRING convertToStringEnum(LINE_FREQUENCY lineFrequency);
    static INTERNATIONAL_STRING convertToStringEnum(EXT_REF_CLOCK extRefClock);
    static INTERNATIONAL_STRING convertToStringEnum(STORE_READINGS_TO target);

    // Requests passed on to the I/O side.
    void getCalInfo(unsigned int index);
    void getAdjustStepsList();
    void requestCopyRecord(QString const& fileName);
    void requestDeleteRecord(QString const& fileName);
    void requestRecordResynchronization();
    // The record index has one writer on the I/O side; these changes queue
    // behind the deletions asked for before them.
    void requestSaveRecordComment(QString const& fileName, QString const& comment);
    void requestRemoveRecordIndex();
    MRESULT remoteClearLimits();
    // Sends the stored settings to the inguard in one list.
    void refreshHardware();

    // The instrument setup screens, created on first use.
    DisplaySettingsAdapter* displaySettingsModel();
    LanguageSettingsAdapter* languageSettingsModel();
    InstrumentSettingsAdapter* instrumentSettingsModel();
    RemoteSettingsAdapter* remoteSettingsModel();
    RemoteEthernetSettingsAdapter* remoteEthernetSettingsModel();
    CalibrationAdjustmentAdapter* calibrationAdjustmentModel();
    AdjustPasscodeAdapter* adjustPasscodeModel();
    LimitsAdapter* limitsSetupModel();

public slots:
    // 1 is the 6130A, anything else the 6170A.
    void onModelNumberResponse(int value);
    // Also chooses the 50 or 60 Hz acquisition settings, which therefore follow the answer rather
    // than the setter.
    void onLineFrequencyResponse(unsigned short hertz);
    void onToggleLimitsStatusChanged(Kestrune::KeyIndexes const& keyIndexes);
    void onLimitStatusChange();
    void onClearAlarmRequested();
    void onResetInstrument();
    void onDeviceAdded(Quarl::usb::UsbDeviceInfo devInfo);
    void onDeviceRemoved(Quarl::usb::UsbDeviceInfo devInfo);
    // The I/O side ended storage mode (a record it could not close).
    void onStorageModeEnded();
    void onPrimaryLowerLimitTripped();
    void onPrimaryUpperLimitTripped();

signals:
    // The argument types are written with their full scope because Qt compares and looks up signal
    // types by the name as written.
    void modelNumberChanged(Kestrune::Capabilities::MODEL_NUMBER modelNumber);
    void lineFrequencyChanged(Kestrune::GlobalSetupOperation::LINE_FREQUENCY lineFrequency);
    // For the hardware, sent inside a list; the next signal tells the screens the same once the
    // list is closed.
    void externalReferenceClockChanged(Kestrune::GlobalSetupOperation::EXT_REF_CLOCK extRefClock);
    void externalReferenceClockModeChanged(Kestrune::GlobalSetupOperation::EXT_REF_CLOCK extRefClock);
    void storageModeChanged(Kestrune::GlobalSetupOperation::STORE_READINGS_TO target);
    void adjustStepsListRequested();
    void calQueryRequested(unsigned pointId);
    // Carries the model's enum value as a plain int, after the capabilities were updated.
    void updateModelNumber(int value);
    void limitsToggleChanged(INTERNATIONAL_STRING limits);
    // True only if the master switch and the limit's own switch are both on.
    void primaryLowerLimitsStatusChanged(bool isEnabled);
    void primaryUpperLimitsStatusChanged(bool isEnabled);
    void primaryLowerLimitChanged(double lowerLimit);
    void primaryUpperLimitChanged(double higherLimit);
    // Sent at every trip, also when the alarm is already latched.
    void primaryLowerLimitTripped();
    void primaryUpperLimitTripped();
    void clearAlarm();
    void highVoltageWarning(bool isVisible);
    void copyRecord(QString fileName);
    void deleteRecord(QString fileName);
    void resynchronizeRecords();
    void saveRecordComment(QString fileName, QString comment);
    void removeRecordIndex();
    // Connected by the I/O side to its queries; never emitted here.
    void modelNumberRequested();
    void lineFrequencyRequested();

private:
    void attachIoManagerLinks();
    // Puts the frequency in force and sends it; storing it is the caller's.
    void applyLineFrequency(LINE_FREQUENCY lineFrequency);
    void updateFrequencyValue();
    void emitLimitStatus();
    // The reference must be the member that belongs to the signal, since the new limit is written
    // through it.
    MRESULT setLimit(double& member, double limit, void (GlobalSetupOperation::*signal)(double));
    void latchAlarm(bool& latch, void (GlobalSetupOperation::*signal)());
    void setStoreToHighSpeedCondition();

    // Holds unset, automatic, 50 Hz or 60 Hz; the remote value is turned into automatic before it
    // gets here.
    LINE_FREQUENCY m_lineFrequency = LINE_FREQUENCY_UNSET;
    unsigned m_measuredLineFrequency = 0;
    EXT_REF_CLOCK m_externalReferenceClock = EXT_REF_CLOCK_OFF;
    bool m_isHighVoltageWarning = false;
    bool m_isLowerAlarmLatched = false;
    bool m_isUpperAlarmLatched = false;
    // The screens are owned here and stay empty until their model method is first called.
    OwnedView<DisplaySettingsAdapter> m_pDisplaySettings;
    OwnedView<LanguageSettingsAdapter> m_pLanguageSettings;
    OwnedView<InstrumentSettingsAdapter> m_pInstrumentSettings;
    OwnedView<RemoteSettingsAdapter> m_pRemoteSettings;
    OwnedView<RemoteEthernetSettingsAdapter> m_pRemoteEthernetSettings;
    OwnedView<CalibrationAdjustmentAdapter> m_pCalibrationAdjustment;
    OwnedView<AdjustPasscodeAdapter> m_pAdjustPasscode;
    OwnedView<LimitsAdapter> m_pLimits;
    // Not stored in the settings file: limits are off after each power-on.
    bool m_areLimitsEnabled = false;
    bool m_isLowerLimitEnabled = false;
    bool m_isUpperLimitEnabled = false;
    double m_lowerLimit = MINIMUM_LIMIT;
    double m_upperLimit = MAXIMUM_LIMIT;
    QString m_deviceNode;
    // The high-speed gate's condition is derived from this, so a change must be followed by
    // setStoreToHighSpeedCondition().
    STORE_READINGS_TO m_storeReadingsTo = VOLATILE_BUFFER_ONLY;
};

} // namespace Kestrune
