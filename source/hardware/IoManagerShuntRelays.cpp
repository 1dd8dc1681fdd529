// The relays of the two external-shunt functions.
#include "IoManager.h"

#include "primary/AciShuntOperation.h"
#include "primary/DciShuntOperation.h"
#include "queue/MeasurementQueue.h"

namespace Kestrune {

void IoManager::initializeAciShunt()
{
    AciShuntOperation* pAci = FunctionManager::m_pInstance != nullptr ? AciShuntOperation::instance() : nullptr;
    if (pAci == nullptr)
        return;
    connect(pAci->settings(), &AcSettings::secondaryReadingTypeChanged, this, &IoManager::onSecondaryTypeChanged);
    connect(pAci, &ShuntOperation::shuntDataChanged, this, &IoManager::onShuntDataChanged);
    connect(pAci, &ShuntOperation::shuntCorrectionsChanged, this, &IoManager::onShuntCorrectionsChanged);
}

void IoManager::initializeDciShunt()
{
    DciShuntOperation* pDci = FunctionManager::m_pInstance != nullptr ? DciShuntOperation::instance() : nullptr;
    if (pDci == nullptr)
        return;
    connect(pDci, &DciShuntOperation::secondaryReadingTypeChanged, this, &IoManager::onSecondaryTypeChanged);
    connect(pDci->acquisitionSettings(), &AcquisitionSettings::apertureChanged, this,
            &IoManager::onApertureTimeChanged);
    connect(pDci, &ShuntOperation::shuntDataChanged, this, &IoManager::onShuntDataChanged);
    connect(pDci, &ShuntOperation::shuntCorrectionsChanged, this, &IoManager::onShuntCorrectionsChanged);
}

void IoManager::onShuntDataChanged(ShuntData const& shunt)
{
    m_pQueue->setShuntData(shunt);
}

void IoManager::onShuntCorrectionsChanged(bool isCorrecting)
{
    m_pQueue->setShuntCorrections(isCorrecting);
}

} // namespace Kestrune
