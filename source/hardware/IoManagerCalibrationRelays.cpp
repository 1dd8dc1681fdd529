// The relays of calibration adjustment and of the self test: their settings
// to the inguard and the inguard's answers back to the operations.
#include "IoManager.h"

#include "primary/AdjustOperation.h"
#include "primary/SelfTestOperation.h"

namespace Kestrune {

// Ties the self test to this manager in both directions. The manager pointer is tested before
// instance() is called, and without a function manager or a self test nothing is connected. Run it
// once only: Qt adds a second connection for a repeated connect, and each request would then
// arrive twice.
void IoManager::initializeSelfTest()
{
    SelfTestOperation* pSelfTest = FunctionManager::m_pInstance != nullptr ? SelfTestOperation::instance() : nullptr;
    if (pSelfTest == nullptr)
        return;
    connect(pSelfTest, &SelfTestOperation::requestSelfTestStepList, this, &IoManager::onRequestSelfTestStepList);
    connect(pSelfTest, &SelfTestOperation::setSelfTestStep, this, &IoManager::onSetSelfTestStep);
    connect(pSelfTest, &SelfTestOperation::sendLiveTriggerEvent, this, &IoManager::onSendLiveTriggerEvent);
    connect(pSelfTest, &SelfTestOperation::sendSelfTestLimits, this, &IoManager::onSendSelfTestLimits);
    // From here on the direction turns: signals of this class carry the inguard's answers to the
    // operation.
    connect(this, &IoManager::selftestPointInfo, pSelfTest, &SelfTestOperation::onSelfTestPointInfo);
    connect(this, &IoManager::selftestResult, pSelfTest, &SelfTestOperation::onSelfTestResult);
    connect(this, &IoManager::selftestStepsListResponse, pSelfTest, &SelfTestOperation::onSelfTestStepsListResponse);
}

// Follows the pattern of initializeSelfTest. The activity answers and the cal point info are tied
// elsewhere, in linkAdjustOperation.
void IoManager::initializeAdjust()
{
    AdjustOperation* pAdjust = FunctionManager::m_pInstance != nullptr ? AdjustOperation::instance() : nullptr;
    if (pAdjust == nullptr)
        return;
    connect(pAdjust, &AdjustOperation::adjustPointChanged, this, &IoManager::onAdjustPointChanged);
    connect(pAdjust, &AdjustOperation::adjustValue, this, &IoManager::onAdjustValue);
    connect(pAdjust, &AdjustOperation::applyCalCorrectionChanged, this, &IoManager::onApplyCalCorrectionChanged);
    connect(pAdjust, &AdjustOperation::activeStoreChanged, this, &IoManager::onActiveStoreChanged);
    connect(pAdjust, &AdjustOperation::clearCertifiedStores, this, &IoManager::onClearCertifiedStores);
    connect(pAdjust, &AdjustOperation::copyCertifiedStoresToBaseline, this,
            &IoManager::onCopyCertifiedStoresToBaseline);
    connect(this, &IoManager::calInfoResponse, pAdjust, &AdjustOperation::onCalInfoResponse);
    connect(this, &IoManager::adjustInfoResponse, pAdjust, &AdjustOperation::onAdjustInfoResponse);
    connect(this, &IoManager::adjustPointsListResponse, pAdjust, &AdjustOperation::onAdjustPointsListResponse);
    connect(this, &IoManager::adjustStepsListResponse, pAdjust, &AdjustOperation::onAdjustStepsListResponse);
}

void IoManager::onAdjustPointChanged(uint16_t pointId)
{
    // Posted with no begin or end around it, so the bracket of the hardware update has to come
    // from the model (compare onHighSpeedSequence, which makes its own).
    postCommand(ADJUST_POINT, pointId);
}

void IoManager::onAdjustValue(double target)
{
    // Sent live and outside any list, unlike the point it belongs to, which is posted.
    sendLiveCommand(ADJUST_VALUE, target);
}

// The inguard's selector: 1 corrections off, 2 on.
void IoManager::onApplyCalCorrectionChanged(AdjustOperation::APPLY_CORRECTION applyCorrections)
{
    // Whatever is not CORRECTION_ON goes out as 1, corrections off.
    postCommand(APPLY_CAL_CORRECTION, applyCorrections == AdjustOperation::CORRECTION_ON ? 2 : 1);
}

// The inguard's selector: 1 certified, 2 baseline.
void IoManager::onActiveStoreChanged(AdjustOperation::ACTIVE_STORES activeStore)
{
    // Here the remaining case falls to 2: a value other than STORE_CERTIFIED selects baseline.
    postCommand(ACTIVE_STORE, activeStore == AdjustOperation::STORE_CERTIFIED ? 1 : 2);
}

void IoManager::onClearCertifiedStores()
{
    postCommand(CLEAR_CERTIFIED_STORES);
}

void IoManager::onCopyCertifiedStoresToBaseline()
{
    postCommand(COPY_CERTIFIED_STORES_TO_BASELINE);
}

void IoManager::onRequestSelfTestStepList()
{
    sendLiveCommand(SELF_TEST_STEP_LIST_QUERY);
}

void IoManager::onSetSelfTestStep(uint16_t stepId)
{
    postCommand(SELF_TEST_STEP, stepId);
}

// The inguard's selector: 1 customer limits, 2 factory limits.
void IoManager::onSendSelfTestLimits(SelfTestOperation::SELFTEST_LIMITS limits)
{
    // Whatever is not LIMITS_FACTORY goes out as 1, the customer limits.
    postCommand(SELF_TEST_LIMITS, limits == SelfTestOperation::LIMITS_FACTORY ? 2 : 1);
}

} // namespace Kestrune
