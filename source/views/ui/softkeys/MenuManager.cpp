#include "softkeys/MenuManager.h"

#include "FunctionManager.h"
#include "MResult.h"
#include "primary/SelfTestOperation.h"

#include <QVariant>

namespace Kestrune {

MenuManager::MenuManager(QObject* parent)
    : QObject(parent)
{
    FunctionManager* pFunctions = FunctionManager::m_pInstance;
    if (pFunctions == nullptr)
        return;
    connect(pFunctions, &FunctionManager::certifiedStoresAdjustmentSelected, this,
            &MenuManager::certifiedStoresAdjustmentSelected);
    if (SelfTestOperation* pSelfTest = SelfTestOperation::instance())
        connect(pSelfTest, &SelfTestOperation::runSelfTestAborted, this, &MenuManager::onRunSelfTestAborted);
}

// A remote self test passes only without failures.
void MenuManager::onRunSelfTestAborted(bool, bool hasFailures)
{
    if (FunctionManager* pFunctions = FunctionManager::m_pInstance) {
        pFunctions->setOperationComplete(QVariant::fromValue<short>(hasFailures ? MR_FAILED : MR_OK),
                                         CommandAction::PENDING_SELF_TEST);
    }
}

} // namespace Kestrune
