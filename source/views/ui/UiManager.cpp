#include "UiManager.h"

#include "FunctionManager.h"
#include "InstrumentException.h"
#include "IoManager.h"
#include "MainScreen.h"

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
    if (FunctionManager* pFunctions = FunctionManager::m_pInstance)
        pFunctions->initialize();
    emit continueInitialization();
}

void UiManager::onPowerUpHardwareReady()
{
    if (FunctionManager* pFunctions = FunctionManager::m_pInstance) {
        pFunctions->unlockFunctionChanges();
        pFunctions->gotoLastPrimaryFunction();
    }
    qDebug("Power-on complete");
}

} // namespace Kestrune
