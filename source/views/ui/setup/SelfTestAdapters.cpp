#include "setup/SelfTestAdapters.h"

#include "primary/SelfTestOperation.h"
#include "setup/AccessControl.h"

namespace Kestrune {

DiagnosticsSettingsAdapter::DiagnosticsSettingsAdapter(QObject* parent)
    : ModelAdapterBase(parent)
{
}

SelfTestPasswordAdapter::SelfTestPasswordAdapter(QObject* parent)
    : ModelAdapterBase(parent)
{
}

short SelfTestPasswordAdapter::enterPasscode(QString const& passcode)
{
    AccessControl* pAccess = AccessControl::m_pInstance;
    SelfTestOperation* pSelfTest = SelfTestOperation::instance();
    if (pAccess == nullptr || pSelfTest == nullptr)
        return MR_SETTINGS_CONFLICT;
    const short result = pAccess->validatePassword(passcode);
    if (result >= 0 && pAccess->isFactoryAccessEnabled()) {
        pSelfTest->setSelfTestType(SelfTestOperation::FACTORY_RUN_TEST);
        pSelfTest->reset();
    }
    return result;
}

SelfTestFactoryOnlyAdapter::SelfTestFactoryOnlyAdapter(QObject* parent)
    : ModelAdapterBase(parent)
{
}

SelfTestPathwayAdapter::SelfTestPathwayAdapter(QObject* parent)
    : ModelAdapterBase(parent)
{
}

void SelfTestPathwayAdapter::onSelfTestCompleted()
{
    beginResetModel();
    endResetModel();
}

SelfFactoryRunTestAdapter::SelfFactoryRunTestAdapter(QObject* parent)
    : ModelAdapterBase(parent)
{
}

void SelfFactoryRunTestAdapter::runTest()
{
    if (SelfTestOperation* pSelfTest = SelfTestOperation::instance()) {
        pSelfTest->setSelfTestType(SelfTestOperation::FACTORY_RUN_TEST);
        pSelfTest->startSelfTest();
    }
}

SelfRunTestFailuresAdapter::SelfRunTestFailuresAdapter(QObject* parent)
    : ModelAdapterBase(parent)
{
}

int SelfRunTestFailuresAdapter::rowCount(QModelIndex const&) const
{
    SelfTestOperation const* pSelfTest = SelfTestOperation::instance();
    return pSelfTest != nullptr ? pSelfTest->numberOfFailures() : 0;
}

int SelfRunTestFailuresAdapter::columnCount(QModelIndex const&) const
{
    return 3;
}

QVariant SelfRunTestFailuresAdapter::data(QModelIndex const& index, int role) const
{
    SelfTestOperation const* pSelfTest = SelfTestOperation::instance();
    if (role != Qt::DisplayRole || pSelfTest == nullptr)
        return QVariant();
    const SelfTestOperation::FAILED_TEST_INFO failure = pSelfTest->failedTestListItem(index.row());
    switch (index.column()) {
    case 0:
        return failure.testId;
    case 1:
        return failure.description;
    default:
        return failure.percentage;
    }
}

} // namespace Kestrune
