#include "primary/PrimaryOperation.h"

#include "HardwareUpdate.h"

namespace Kestrune {

PrimaryOperation::PrimaryOperation(FunctionManager::FUNCTION function)
    : m_function(function)
{
}

PrimaryOperation::~PrimaryOperation()
{
    if (m_pLastOperation == this)
        m_pLastOperation = nullptr;
}

void PrimaryOperation::initialize()
{
    m_pFunctionManager = FunctionManager::instance();
}

void PrimaryOperation::remoteReset()
{
    // Only the 3458A emulation resets with auto-ranging enabled; until the
    // remote port settings can report an emulation, none is active.
    setPowerCycleDefaults(false);
}

void PrimaryOperation::setPowerCycleDefaults(bool)
{
}

bool PrimaryOperation::isLastOperation() const
{
    return m_pLastOperation == this;
}

void PrimaryOperation::setLastOperation()
{
    m_pLastOperation = this;
}

Settings* PrimaryOperation::settings()
{
    return nullptr;
}

void PrimaryOperation::setEnabled()
{
    if (!m_isEnabled) {
        m_isEnabled = true;
        setLastOperation();
        emit primaryOperationChanged(m_function);
        {
            HardwareUpdate bracket(m_pFunctionManager);
            emit primaryInGuardFunctionChanged(m_function);
            updateInGuardHardware();
        }
        updateDevOrizeHardware();
    } else {
        emit primaryOperationChanged(m_function);
    }
    updateUserInterface();
}

void PrimaryOperation::setDisabled()
{
    m_isEnabled = false;
}

uint8_t PrimaryOperation::terminalsToIlluminate(InputsOperation const*) const
{
    return 0;
}

OperationBase::TERMINAL_SENSING PrimaryOperation::terminalSense() const
{
    return TWO_WIRE;
}

MRESULT PrimaryOperation::setTerminalSense(TERMINAL_SENSING)
{
    return MR_NO_CHANGE;
}

void PrimaryOperation::refreshLanguageDependentText()
{
}

void PrimaryOperation::updateInGuardHardware()
{
}

void PrimaryOperation::updateDevOrizeHardware()
{
}

void PrimaryOperation::updateUserInterface()
{
}

void PrimaryOperation::updateMeasurementHardwareRange(uint8_t inguardIndex)
{
    HardwareUpdate bracket(m_pFunctionManager);
    emit inguardRangesChangeRequested(inguardIndex);
}

} // namespace Kestrune
