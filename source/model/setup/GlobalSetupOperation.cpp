#include "setup/GlobalSetupOperation.h"

namespace Kestrune {

GlobalSetupOperation::GlobalSetupOperation()
    : SecondaryOperation(FunctionManager::SUB_FN_SETUP)
{
}

GlobalSetupOperation::~GlobalSetupOperation() = default;

GlobalSetupOperation* GlobalSetupOperation::instance()
{
    return fromManager<GlobalSetupOperation>(FunctionManager::SUB_FN_SETUP);
}

void GlobalSetupOperation::setHighVoltageWarning(bool isVisible)
{
    m_isHighVoltageWarning = isVisible;
    emit highVoltageWarning(m_isHighVoltageWarning);
}

} // namespace Kestrune
