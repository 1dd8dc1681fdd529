#include "setup/MemorySetupOperation.h"

#include "HardwareUpdate.h"
#include "HighSpeedGate.h"
#include "MeasurementIo.h"
#include "QueuedType.h"

namespace Kestrune {

namespace {

// The high-speed mode needs readings without time stamps.
void setTimeStampsOffCondition(MemorySetupOperation::TIMESTAMP_MODE mode)
{
    if (HighSpeedGate* pHighSpeed = HighSpeedGate::gate())
        pHighSpeed->set(HighSpeedGate::HS_TIME_STAMPS_OFF, mode == MemorySetupOperation::TIMESTAMP_OFF);
}

} // namespace

MemorySetupOperation::MemorySetupOperation()
    : SecondaryOperation(FunctionManager::SUB_FN_MEMORY_SETUP)
{
    registerQueuedType<TIMESTAMP_MODE>("MemorySetupOperation::TIMESTAMP_MODE");
    setTimeStampsOffCondition(m_timestampMode);
}

MemorySetupOperation::~MemorySetupOperation() = default;

MemorySetupOperation* MemorySetupOperation::instance()
{
    return fromManager<MemorySetupOperation>(FunctionManager::SUB_FN_MEMORY_SETUP);
}

void MemorySetupOperation::initialize()
{
    SecondaryOperation::initialize();
    // Linked after the defaults: the I/O side takes commands only inside a
    // list, and the function manager's list brackets reach it only once every
    // operation is initialised. The default (off) is what the queue starts with.
    if (auto link = MeasurementIoLinks::installed().memorySetupOperation)
        link(this);
}

void MemorySetupOperation::setPowerCycleDefaults(bool)
{
    setTimestampMode(TIMESTAMP_OFF);
}

void MemorySetupOperation::updateUserInterface()
{
    emit timestampModeChanged(convertToStringEnum(m_timestampMode));
}

MRESULT MemorySetupOperation::setTimestampMode(TIMESTAMP_MODE mode)
{
    if (mode != TIMESTAMP_ON && mode != TIMESTAMP_OFF)
        return MR_INV_PARAM;
    if (mode == m_timestampMode)
        return MR_NO_CHANGE;
    m_timestampMode = mode;
    {
        HardwareUpdate bracket(m_pFunctionManager);
        emit timestampControlChanged(mode);
    }
    emit timestampModeChanged(convertToStringEnum(mode));
    setTimeStampsOffCondition(mode);
    return MR_PENDING;
}

INTERNATIONAL_STRING MemorySetupOperation::timestampModeAsStringIndex(TIMESTAMP_MODE mode)
{
    return convertToStringEnum(mode);
}

INTERNATIONAL_STRING MemorySetupOperation::convertToStringEnum(TIMESTAMP_MODE mode)
{
    return mode == TIMESTAMP_ON ? STR_SK_ON : STR_SK_OFF;
}

void MemorySetupOperation::onToggleTimestampMode(KeyIndexes const&)
{
    setTimestampMode(m_timestampMode != TIMESTAMP_ON ? TIMESTAMP_ON : TIMESTAMP_OFF);
}

void MemorySetupOperation::onCreateRecordRequested(KeyIndexes const&)
{
    emit createRecordRequested();
}

} // namespace Kestrune
