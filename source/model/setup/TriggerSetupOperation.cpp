#include "setup/TriggerSetupOperation.h"

namespace Kestrune {

TriggerSetupOperation::TriggerSetupOperation()
    : SecondaryOperation(FunctionManager::SUB_FN_TRIGGER_SETUP)
{
}

} // namespace Kestrune
