// The relays of the temperature functions and the frequency counter.
#include "IoManager.h"

#include "primary/PrtOperation.h"
#include "primary/ThermocoupleOperation.h"
#include "queue/MeasurementQueue.h"

namespace Kestrune {

void IoManager::initializePrt()
{
    auto* pPrt = FunctionManager::m_pInstance == nullptr ? nullptr : PrtOperation::instance();
    if (pPrt == nullptr)
        return;
    connect(pPrt, &PrtOperation::terminalSenseChanged, this, &IoManager::onSenseSelect);
    connect(pPrt, &PrtOperation::primaryUnitChanged, this, &IoManager::onPrimaryUnitTypeChanged);
    connect(pPrt, &PrtOperation::probeValueChanged, this, &IoManager::onProbeResistanceChanged);
    connect(pPrt->acquisitionSettings(), &AcquisitionSettings::apertureChanged, this,
            &IoManager::onApertureTimeChanged);
}

void IoManager::initializeThermocouple()
{
    auto* pThermocouple = FunctionManager::m_pInstance == nullptr ? nullptr : ThermocoupleOperation::instance();
    if (pThermocouple == nullptr)
        return;
    connect(pThermocouple, &ThermocoupleOperation::thermocoupleTypeChanged, this,
            &IoManager::onThermocoupleTypeChanged);
    connect(pThermocouple, &ThermocoupleOperation::primaryUnitChanged, this, &IoManager::onPrimaryUnitTypeChanged);
    connect(pThermocouple->acquisitionSettings(), &AcquisitionSettings::apertureChanged, this,
            &IoManager::onApertureTimeChanged);
}

void IoManager::initializeFrequencyCounter()
{
    auto* pCounter = FunctionManager::m_pInstance == nullptr ? nullptr : CounterOperation::instance();
    if (pCounter == nullptr)
        return;
    connect(pCounter, &CounterOperation::primaryUnitChanged, this, &IoManager::onPrimaryUnitTypeChanged);
    connect(pCounter, &CounterOperation::counterGateTimeHardwareChanged, this, &IoManager::onCounterGateTimeChanged);
    connect(pCounter, &CounterOperation::counterTriggerLevelChanged, this, &IoManager::onCounterTriggerLevelChanged);
    connect(pCounter, &CounterOperation::counterHardwareInputPathChanged, this, &IoManager::onCounterPathChanged);
    connect(pCounter, &CounterOperation::counterSignalCouplingChanged, this,
            &IoManager::onCounterSignalCouplingChanged);
    connect(pCounter, &CounterOperation::counterFilterChanged, this, &IoManager::onCounterFilterChanged);
}

void IoManager::onPrimaryUnitTypeChanged(NumericUnit::UNIT_TYPE unitType)
{
    m_pQueue->setPrimaryUnitType(unitType);
}

void IoManager::onProbeResistanceChanged(double resistance)
{
    m_pQueue->setProbeResistance(resistance);
}

void IoManager::onThermocoupleTypeChanged(uint8_t type)
{
    m_pQueue->setThermocoupleType(type);
}

void IoManager::onCounterTriggerLevelChanged(double level)
{
    postCommand(COUNTER_TRIGGER_LEVEL, level);
}

void IoManager::onCounterPathChanged(CounterOperation::FC_INPUT_PATH inputPath)
{
    postSelector(InGuardSelectors::COUNTER_PATH_SELECTOR, inputPath);
}

void IoManager::onCounterSignalCouplingChanged(OperationBase::COUPLING coupling)
{
    postSelector(InGuardSelectors::COUNTER_OPERATION_COUPLING_SELECTOR, coupling);
}

void IoManager::onCounterFilterChanged(CounterOperation::FC_BANDWIDTH_LIMIT filter)
{
    postSelector(InGuardSelectors::COUNTER_OPERATION_FILTER_SELECTOR, filter);
}

} // namespace Kestrune
