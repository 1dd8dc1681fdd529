#include "UiManager.h"

#include "InstrumentException.h"
#include "MainScreen.h"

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
}

} // namespace Kestrune
