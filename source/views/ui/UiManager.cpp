#include "UiManager.h"

#include "FunctionManager.h"
#include "InputsOperation.h"
#include "InstrumentException.h"
#include "IoManager.h"
#include "MainScreen.h"
#include "MathOperation.h"
#include "primary/PrimaryOperation.h"
#include "PromptEvent.h"
#include "language/Language.h"
#include "setup/Capabilities.h"

#include <QDebug>

namespace Kestrune {

UiManager::UiManager(QObject* parent)
    : QObject(parent)
{
}

UiManager::~UiManager()
{
    delete m_pMainScreen;
}

void UiManager::initialize()
{
    m_pMainScreen = new MainScreen;
    m_pMainScreen->initialize();
    InstrumentException::flushPendingFatalErrors();
    m_pMainScreen->show();
    InstrumentException::flushPendingNonFatalErrors();
    onPowerOnIoPending();
}

void UiManager::onPowerOnIoPending()
{
    IoManager* pIo = IoManager::m_pInstance;
    if (pIo == nullptr)
        return;
    connect(pIo, &IoManager::continueInitialization, this, &UiManager::onPowerOnHardwarePending);
    connect(pIo, &IoManager::initializationComplete, this, &UiManager::onPowerUpHardwareReady);
    connect(this, &UiManager::continueInitialization, pIo, &IoManager::onContinueInitialization);
    pIo->startThread();
}

void UiManager::onPowerOnHardwarePending()
{
    // The serial number and versions are known before any model area asks.
    if (Capabilities* pCapabilities = Capabilities::m_pInstance)
        pCapabilities->initialize();
    if (FunctionManager* pFunctions = FunctionManager::m_pInstance)
        pFunctions->initialize();
    emit continueInitialization();
}

void UiManager::onPowerUpHardwareReady()
{
    if (MathOperation* pMath = MathOperation::instance())
        connect(pMath, &MathOperation::mathOperationChanged, this, &UiManager::onMathOperationChanged);
    if (InputsOperation* pInputs = InputsOperation::instance())
        connect(pInputs, &InputsOperation::inputsChanged, this, &UiManager::onInputsChanged);
    if (FunctionManager* pFunctions = FunctionManager::m_pInstance) {
        pFunctions->unlockFunctionChanges();
        pFunctions->gotoLastPrimaryFunction();
    }
    qDebug("Power-on complete");
}

void UiManager::onMathOperationChanged()
{
    if (PrimaryOperation* pOperation = activePrimaryOperation())
        pOperation->checkForUnitOverride();
}

void UiManager::onInputsChanged(InputsOperation::INPUT_TYPE terminals)
{
    if (PrimaryOperation* pOperation = activePrimaryOperation())
        pOperation->checkSignalInputStatus(terminals);
}

PrimaryOperation* UiManager::activePrimaryOperation()
{
    FunctionManager* pFunctions = FunctionManager::m_pInstance;
    return pFunctions != nullptr ? pFunctions->activePrimaryOperation() : nullptr;
}

void UiManager::onUpdateFirmware()
{
    showSplashMessage(language::translateToString(STR_UPDATING_FIRMWARE));
}

void UiManager::onShowFirmwareUpdatingProgress(uchar percent)
{
    showSplashMessage(language::translateToString(STR_UPDATING_FIRMWARE) + QLatin1Char(' ') + QString::number(percent)
                      + language::translateToString(STR_PERCENTAGE));
}

void UiManager::onFinishedUpdatingFirmware()
{
    showSplashMessage(language::translateToString(STR_RESUMING_STARTUP));
}

void UiManager::onErrorUpdatingFirmware()
{
    showSplashMessage(language::translateToString(STR_ERROR_UPDATING_FIRMWARE));
}

void UiManager::showSplashMessage(QString const& message)
{
    m_splashMessage = message;
    PromptEvent::postPrompt(message, 0);
    emit splashMessageChanged(message);
}

} // namespace Kestrune
