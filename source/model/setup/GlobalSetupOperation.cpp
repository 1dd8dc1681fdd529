/*
 * Holds the settings that are shared by the measuring functions and passes their changes on as
 * signals. A setter checks the range, refuses a value already in force where that matters, saves
 * line frequency and reference clock to the settings file, and only then changes the member and
 * emits. Signals meant for the hardware go out inside a HardwareUpdate bracket, and MR_PENDING
 * tells the caller that a request was sent. Answers from the I/O side return through the on...
 * slots, which update the kept values. Limits, alarms and the storage target are kept in memory
 * only and start from defaults.
 */
#include "setup/GlobalSetupOperation.h"

#include "HardwareUpdate.h"
#include "HighSpeedGate.h"
#include "MeasurementIo.h"
#include "QueuedType.h"
#include "primary/AcquisitionSettings.h"
#include "primary/AdjustOperation.h"
#include "setup/AccessControl.h"
#include "setup/SettingsFile.h"
#include "setup/TriggerOutput.h"

#include <QDebug>

namespace Kestrune {

namespace {

// What the measured frequency is compared with in automatic mode; every other reading counts as 60
// Hz.
constexpr unsigned FIFTY_HERTZ = 50;

bool isWithinLimitRange(double limit)
{
    // Written so that a NaN is refused as well.
    return limit >= GlobalSetupOperation::MINIMUM_LIMIT && limit <= GlobalSetupOperation::MAXIMUM_LIMIT;
}

void setHighSpeedCondition(HighSpeedGate::HIGHSPEED_FLAG flag, bool value)
{
    // Without a gate the condition is dropped, and callers need no check of their own.
    if (HighSpeedGate* pHighSpeed = HighSpeedGate::gate())
        pHighSpeed->set(flag, value);
}

} // namespace

// The names in the settings file. With a changed name the value stored under the old one is no
// longer found at power-on.
const QString GlobalSetupOperation::LINE_FREQUENCY_KEY = QStringLiteral("powerLineFreq");
const QString GlobalSetupOperation::EXT_REF_CLOCK_KEY = QStringLiteral("extRefClock");

GlobalSetupOperation::GlobalSetupOperation()
    : SecondaryOperation(FunctionManager::SUB_FN_SETUP)
{
    // Qt can carry an argument through a queued connection only if its type is registered, so this
    // is done before initialize() links the I/O side.
    registerQueuedType<LINE_FREQUENCY>("GlobalSetupOperation::LINE_FREQUENCY");
    registerQueuedType<EXT_REF_CLOCK>("GlobalSetupOperation::EXT_REF_CLOCK");
    registerQueuedType<STORE_READINGS_TO>("GlobalSetupOperation::STORE_READINGS_TO");
    registerQueuedType<Capabilities::MODEL_NUMBER>("Capabilities::MODEL_NUMBER");
    registerQueuedType<Quarl::usb::UsbDeviceInfo>("Quarl::usb::UsbDeviceInfo");
    // Readings go to the volatile buffer only.
    setStoreToHighSpeedCondition();
}

GlobalSetupOperation::~GlobalSetupOperation() = default;

GlobalSetupOperation* GlobalSetupOperation::instance()
{
    // The function manager holds the object; no pointer of its own is kept here.
    return fromManager<GlobalSetupOperation>(FunctionManager::SUB_FN_SETUP);
}

void GlobalSetupOperation::initialize()
{
    setPowerCycleDefaults(false);
    // Linked after the defaults: the I/O side takes commands only inside a
    // list, and the function manager's list brackets reach it only once every
    // operation is initialised. The I/O side asks for refreshHardware() then.
    attachIoManagerLinks();
    emit highVoltageWarning(m_isHighVoltageWarning);
}

void GlobalSetupOperation::attachIoManagerLinks()
{
    // The link is a function installed by the I/O side. With none installed, the operation still
    // works, but its signals have no listener there.
    if (auto link = MeasurementIoLinks::installed().globalSetupOperation)
        link(this);
}

void GlobalSetupOperation::setPowerCycleDefaults(bool)
{
    // Set directly, without signals: initialize() and the update methods announce the state
    // afterwards.
    m_areLimitsEnabled = false;
    m_isLowerLimitEnabled = false;
    m_isUpperLimitEnabled = false;
    m_isLowerAlarmLatched = false;
    m_isUpperAlarmLatched = false;
    m_isHighVoltageWarning = false;
    m_lowerLimit = MINIMUM_LIMIT;
    m_upperLimit = MAXIMUM_LIMIT;
    m_storeReadingsTo = VOLATILE_BUFFER_ONLY;
    // The stored frequency (or its default) applies also when a full card
    // cannot take it back.
    const auto lineFrequency = LINE_FREQUENCY(
        SettingsFile::readInt(LINE_FREQUENCY_KEY, LINE_FREQUENCY_AUTO, LINE_FREQUENCY_AUTO, LINE_FREQUENCY_60HZ));
    // At the first call the member is still LINE_FREQUENCY_UNSET, so a stored 0, 1 or 2 differs
    // from it, is written back and sent. A later call with the same value gives MR_NO_CHANGE and
    // sends nothing.
    if (setLineFrequency(lineFrequency) == MR_SAVE_FAILED)
        applyLineFrequency(lineFrequency);
    // The member starts as off, so a stored "off" ends in MR_NO_CHANGE, with neither a write nor a
    // signal; a stored 10 MHz is written back and announced.
    setExternalReferenceClock(EXT_REF_CLOCK(
        SettingsFile::readInt(EXT_REF_CLOCK_KEY, EXT_REF_CLOCK_OFF, EXT_REF_CLOCK_OFF, EXT_REF_CLOCK_10MHZ)));
}

void GlobalSetupOperation::updateInGuardHardware()
{
    // Sent whether changed or not, since the hardware may have lost its state. No list is opened
    // here: the caller must hold one, as refreshHardware() does.
    emit lineFrequencyChanged(m_lineFrequency);
    emit externalReferenceClockChanged(m_externalReferenceClock);
    setStoreToHighSpeedCondition();
}

void GlobalSetupOperation::updateUserInterface()
{
    // Repeats the kept state for screens that may have missed the earlier signals.
    emit highVoltageWarning(m_isHighVoltageWarning);
    emit externalReferenceClockModeChanged(m_externalReferenceClock);
    emit storageModeChanged(m_storeReadingsTo);
}

void GlobalSetupOperation::refreshLanguageDependentText()
{
    // The signal carries a text number, not a text, so sending it again lets listeners translate
    // it into the new language.
    onLimitStatusChange();
}

void GlobalSetupOperation::refreshHardware()
{
    // The list stays open until the method returns, so all the settings travel in one.
    HardwareUpdate bracket(m_pFunctionManager);
    updateInGuardHardware();
}

// ---------------------------------------------------------------- model

MRESULT GlobalSetupOperation::setModel(Capabilities::MODEL_NUMBER model)
{
    if (model != Capabilities::MODEL_6130A && model != Capabilities::MODEL_6170A)
        return MR_INV_PARAM;
    // Only the factory may make an instrument a 6170A; the irreversible
    // downgrade is the user's own, confirmed choice.
    if (model == Capabilities::MODEL_6170A) {
        // With no access control object the change to a 6170A is refused, just as if factory mode
        // were off.
        AccessControl const* pAccess = AccessControl::m_pInstance;
        if (pAccess == nullptr)
            return AccessControl::MR_FACTORY_MODE_NOT_ACTIVATED;
        // Zero means access is granted; any other code goes back to the caller unchanged.
        if (const short refusal = pAccess->checkFactoryAccess(); refusal != 0)
            return refusal;
    }
    Capabilities const* pCapabilities = Capabilities::m_pInstance;
    // Without a capabilities object the current model is unknown, so the request goes out.
    if (pCapabilities != nullptr && pCapabilities->modelNumberAsEnumeration() == model)
        return MR_NO_CHANGE;
    qDebug() << "ATTENTION! Model number changed: " << model;
    HardwareUpdate bracket(m_pFunctionManager);
    // Only a request: the capabilities keep the old model until onModelNumberResponse() is called.
    emit modelNumberChanged(model);
    return MR_PENDING;
}

void GlobalSetupOperation::onModelNumberResponse(int value)
{
    // Only 1 stands for the 6130A; every other answer is taken as a 6170A.
    const Capabilities::MODEL_NUMBER model = value == 1 ? Capabilities::MODEL_6130A : Capabilities::MODEL_6170A;
    // Updated before the signal, so that a listener asking the capabilities finds the new model.
    if (Capabilities* pCapabilities = Capabilities::m_pInstance)
        pCapabilities->setModelNumberAsEnumeration(model);
    emit updateModelNumber(model);
}

// ---------------------------------------------------------------- line frequency and reference clock

MRESULT GlobalSetupOperation::setLineFrequency(LINE_FREQUENCY lineFrequency)
{
    // This also refuses LINE_FREQUENCY_UNSET, which is -1.
    if (lineFrequency < LINE_FREQUENCY_AUTO || lineFrequency > LINE_FREQUENCY_AUTO_REMOTE)
        return MR_INV_PARAM;
    // Compared before the remote value is mapped. The member never holds
    // LINE_FREQUENCY_AUTO_REMOTE (3), so the remote switch is written and sent again even when
    // automatic (0) is already in force.
    if (lineFrequency == m_lineFrequency)
        return MR_NO_CHANGE;
    const LINE_FREQUENCY stored = lineFrequency == LINE_FREQUENCY_AUTO_REMOTE ? LINE_FREQUENCY_AUTO : lineFrequency;
    // After a failed write the old frequency stays in force. Only setPowerCycleDefaults() then
    // applies the value regardless.
    if (!SettingsFile::write(LINE_FREQUENCY_KEY, stored))
        return MR_SAVE_FAILED;
    applyLineFrequency(stored);
    return MR_PENDING;
}

void GlobalSetupOperation::applyLineFrequency(LINE_FREQUENCY lineFrequency)
{
    // Stored first, so that a listener reading lineFrequency() gets the value it is told.
    m_lineFrequency = lineFrequency;
    HardwareUpdate bracket(m_pFunctionManager);
    emit lineFrequencyChanged(m_lineFrequency);
}

MRESULT GlobalSetupOperation::setRemoteLineFrequency(unsigned char flag)
{
    // With automatic already on, 1 answers MR_NO_CHANGE, while any other nonzero flag sends the
    // setting again.
    if (flag == 1)
        return setLineFrequency(LINE_FREQUENCY_AUTO);
    if (flag != 0)
        return setLineFrequency(LINE_FREQUENCY_AUTO_REMOTE);
    // Automatic off: keep the frequency in use, without telling anyone.
    m_lineFrequency = AcquisitionSettings::islineFrequency50Hz() ? LINE_FREQUENCY_50HZ : LINE_FREQUENCY_60HZ;
    return MR_OK;
}

void GlobalSetupOperation::onLineFrequencyResponse(unsigned short hertz)
{
    // Kept in every mode, though it decides only in automatic.
    m_measuredLineFrequency = hertz;
    updateFrequencyValue();
}

void GlobalSetupOperation::updateFrequencyValue()
{
    // In automatic a measured 50 gives 50 Hz; 60, or the 0 from before any answer, gives 60 Hz.
    // With a fixed choice the measurement is ignored: LINE_FREQUENCY_50HZ gives 50 Hz even if 60
    // was measured.
    const bool is50Hz = m_lineFrequency == LINE_FREQUENCY_AUTO ? m_measuredLineFrequency == FIFTY_HERTZ
                                                                : m_lineFrequency == LINE_FREQUENCY_50HZ;
    if (is50Hz)
        AcquisitionSettings::setLineFrequencyTo50Hz();
    else
        AcquisitionSettings::setLineFrequencyTo60Hz();
}

MRESULT GlobalSetupOperation::setExternalReferenceClock(EXT_REF_CLOCK extRefClock)
{
    if (extRefClock < EXT_REF_CLOCK_OFF || extRefClock > EXT_REF_CLOCK_10MHZ)
        return MR_INV_PARAM;
    if (extRefClock == m_externalReferenceClock)
        return MR_NO_CHANGE;
    if (!SettingsFile::write(EXT_REF_CLOCK_KEY, extRefClock))
        return MR_SAVE_FAILED;
    m_externalReferenceClock = extRefClock;
    {
        // The inner block closes the hardware list before the screens are told, so their slots do
        // not run inside it.
        HardwareUpdate bracket(m_pFunctionManager);
        emit externalReferenceClockChanged(extRefClock);
    }
    emit externalReferenceClockModeChanged(extRefClock);
    return MR_PENDING;
}

// ---------------------------------------------------------------- storage and warning

MRESULT GlobalSetupOperation::setStoreReadingsTo(STORE_READINGS_TO target)
{
    if (target != VOLATILE_BUFFER_ONLY && target != NON_VOLATILE_MEMORY)
        return MR_INV_PARAM;
    if (target == m_storeReadingsTo)
        return MR_NO_CHANGE;
    m_storeReadingsTo = target;
    // Must follow the assignment: the gate condition is worked out from the member.
    setStoreToHighSpeedCondition();
    emit storageModeChanged(target);
    return MR_OK;
}

// Memory only is what is in force now, and what the setting answers.
void GlobalSetupOperation::onStorageModeEnded()
{
    // Goes through the setter, so the gate and the screens follow. If memory only was already set,
    // nothing is sent.
    setStoreReadingsTo(VOLATILE_BUFFER_ONLY);
}

void GlobalSetupOperation::setStoreToHighSpeedCondition()
{
    // The condition holds only while readings stay in volatile memory; choosing non-volatile
    // memory withdraws it.
    setHighSpeedCondition(HighSpeedGate::HS_STORE_TARGET, m_storeReadingsTo == VOLATILE_BUFFER_ONLY);
}

void GlobalSetupOperation::setHighVoltageWarning(bool isVisible)
{
    m_isHighVoltageWarning = isVisible;
    // Emitted at every call, also when the state is the same.
    emit highVoltageWarning(isVisible);
}

// ---------------------------------------------------------------- limits and alarms

// Every reading page switches limits off on a function change: only the
// first of them changes anything.
MRESULT GlobalSetupOperation::setLimitsEnabled(bool isEnabled)
{
    if (isEnabled == m_areLimitsEnabled)
        return MR_OK;
    m_areLimitsEnabled = isEnabled;
    // The single switches keep their values; only their effect changes. With the lower switch on
    // and the upper off, turning the master on sends true and false.
    emitLimitStatus();
    onLimitStatusChange();
    return MR_OK;
}

MRESULT GlobalSetupOperation::setPrimaryLowerLimitEnabled(bool isEnabled)
{
    m_isLowerLimitEnabled = isEnabled;
    // With the master switch off, an enabled limit is remembered but announced as false;
    // setLimitsEnabled(true) announces it as true later.
    emit primaryLowerLimitsStatusChanged(m_areLimitsEnabled && m_isLowerLimitEnabled);
    return MR_OK;
}

MRESULT GlobalSetupOperation::setPrimaryUpperLimitEnabled(bool isEnabled)
{
    m_isUpperLimitEnabled = isEnabled;
    emit primaryUpperLimitsStatusChanged(m_areLimitsEnabled && m_isUpperLimitEnabled);
    return MR_OK;
}

// Each check is on only while the master switch is on as well.
void GlobalSetupOperation::emitLimitStatus()
{
    emit primaryLowerLimitsStatusChanged(m_areLimitsEnabled && m_isLowerLimitEnabled);
    emit primaryUpperLimitsStatusChanged(m_areLimitsEnabled && m_isUpperLimitEnabled);
}

MRESULT GlobalSetupOperation::setPrimaryLowerLimit(double limit)
{
    return setLimit(m_lowerLimit, limit, &GlobalSetupOperation::primaryLowerLimitChanged);
}

MRESULT GlobalSetupOperation::setPrimaryUpperLimit(double limit)
{
    return setLimit(m_upperLimit, limit, &GlobalSetupOperation::primaryUpperLimitChanged);
}

// Announced every time, also when unchanged.
MRESULT GlobalSetupOperation::setLimit(double& member, double limit, void (GlobalSetupOperation::*signal)(double))
{
    // A refused value leaves the old limit in place and sends nothing.
    if (!isWithinLimitRange(limit))
        return MR_OUTSIDE_LIMITS;
    member = limit;
    // Calls whichever signal the caller passed, so both limits share one check.
    emit(this->*signal)(limit);
    return MR_OK;
}

void GlobalSetupOperation::onToggleLimitsStatusChanged(KeyIndexes const&)
{
    // The key's indexes are not needed: each press inverts the master switch.
    setLimitsEnabled(!m_areLimitsEnabled);
}

void GlobalSetupOperation::onLimitStatusChange()
{
    emit limitsToggleChanged(m_areLimitsEnabled ? STR_SK_ON : STR_SK_OFF);
}

void GlobalSetupOperation::onPrimaryLowerLimitTripped()
{
    latchAlarm(m_isLowerAlarmLatched, &GlobalSetupOperation::primaryLowerLimitTripped);
}

void GlobalSetupOperation::onPrimaryUpperLimitTripped()
{
    latchAlarm(m_isUpperAlarmLatched, &GlobalSetupOperation::primaryUpperLimitTripped);
}

void GlobalSetupOperation::latchAlarm(bool& latch, void (GlobalSetupOperation::*signal)())
{
    // Set before the event and the signal, so isLimitAlarmTripped() is already true for whoever
    // reacts. An alarm already latched does not stop a further trip from raising both again.
    latch = true;
    if (TriggerOutput* pOutput = TriggerOutput::m_pInstance) {
        pOutput->generateEvent();
    }
    emit(this->*signal)();
}

void GlobalSetupOperation::onClearAlarmRequested()
{
    // Both latches go together, and the signal is sent even when neither was set.
    m_isLowerAlarmLatched = false;
    m_isUpperAlarmLatched = false;
    emit clearAlarm();
}

MRESULT GlobalSetupOperation::remoteClearLimits()
{
    // The same path as the front panel's clearing, with a result for the remote command.
    onClearAlarmRequested();
    return MR_OK;
}

// ---------------------------------------------------------------- requests

void GlobalSetupOperation::getCalInfo(unsigned int index)
{
    // Nothing is returned: like the requests below, this leaves as a signal and does nothing
    // without a listener.
    emit calQueryRequested(index);
}

void GlobalSetupOperation::getAdjustStepsList()
{
    emit adjustStepsListRequested();
}

void GlobalSetupOperation::requestCopyRecord(QString const& fileName)
{
    emit copyRecord(fileName);
}

void GlobalSetupOperation::requestDeleteRecord(QString const& fileName)
{
    emit deleteRecord(fileName);
}

void GlobalSetupOperation::requestRecordResynchronization()
{
    emit resynchronizeRecords();
}

void GlobalSetupOperation::requestSaveRecordComment(QString const& fileName, QString const& comment)
{
    emit saveRecordComment(fileName, comment);
}

void GlobalSetupOperation::requestRemoveRecordIndex()
{
    emit removeRecordIndex();
}

void GlobalSetupOperation::onResetInstrument()
{
    m_pFunctionManager->reset(false);
}

void GlobalSetupOperation::onDeviceAdded(Quarl::usb::UsbDeviceInfo devInfo)
{
    m_deviceNode = QString::fromStdString(devInfo.deviceNode);
}

void GlobalSetupOperation::onDeviceRemoved(Quarl::usb::UsbDeviceInfo devInfo)
{
    // The node is kept on removal as well, so deviceNode() names the device of the latest event,
    // not necessarily one still plugged in.
    m_deviceNode = QString::fromStdString(devInfo.deviceNode);
}

// ---------------------------------------------------------------- texts and screens

INTERNATIONAL_STRING GlobalSetupOperation::convertToStringEnum(LINE_FREQUENCY lineFrequency)
{
    switch (lineFrequency) {
    // Both automatic values share a caption, as the remote one is only another way to ask for the
    // same mode. LINE_FREQUENCY_UNSET ends in the default, STR_NULL.
    case LINE_FREQUENCY_AUTO:
    case LINE_FREQUENCY_AUTO_REMOTE:
        return STR_SK_AUTO;
    case LINE_FREQUENCY_50HZ:
        return STR_SK_HERTZ_50;
    case LINE_FREQUENCY_60HZ:
        return STR_SK_HERTZ_60;
    default:
        return STR_NULL;
    }
}

INTERNATIONAL_STRING GlobalSetupOperation::convertToStringEnum(EXT_REF_CLOCK extRefClock)
{
    switch (extRefClock) {
    case EXT_REF_CLOCK_1MHZ:
        return STR_SK_EXT_CLOCK_1MHZ;
    case EXT_REF_CLOCK_10MHZ:
        return STR_SK_EXT_CLOCK_10MHZ;
    // Off and any value outside the enum share this caption.
    default:
        return STR_SK_EXT_CLOCK_OFF;
    }
}

INTERNATIONAL_STRING GlobalSetupOperation::convertToStringEnum(STORE_READINGS_TO target)
{
    return target == VOLATILE_BUFFER_ONLY ? STR_BUFFER_ONLY : STR_BUFFER_AND_INTERNAL;
}

} // namespace Kestrune
