#include "SecondaryOperation.h"

namespace Kestrune {

SecondaryOperation::SecondaryOperation(FunctionManager::SUB_FUNCTION function)
    : m_pFunctionManager(FunctionManager::instance())
    , m_function(function)
{
}

SecondaryOperation::~SecondaryOperation()
{
    if (m_pLastOperation == this)
        m_pLastOperation = nullptr;
}

void SecondaryOperation::initialize()
{
    setDisabled();
    setPowerCycleDefaults(false);
}

void SecondaryOperation::remoteReset()
{
    setPowerCycleDefaults(false);
}

void SecondaryOperation::setPowerCycleDefaults(bool)
{
}

void SecondaryOperation::setEnabled()
{
    if (!m_isEnabled) {
        m_isEnabled = true;
        setLastOperation();
        emit secondaryOperationChanged(m_function);
    }
    updateUserInterface();
}

void SecondaryOperation::setDisabled()
{
    m_isEnabled = false;
}

void SecondaryOperation::updateInGuardHardware()
{
}

void SecondaryOperation::updateUserInterface()
{
}

void SecondaryOperation::refreshLanguageDependentText()
{
}

bool SecondaryOperation::isLastOperation() const
{
    return m_pLastOperation == this;
}

void SecondaryOperation::setLastOperation()
{
    m_pLastOperation = this;
}

void SecondaryOperation::onExitFunction()
{
    m_pFunctionManager->resetSecondary();
}

} // namespace Kestrune
