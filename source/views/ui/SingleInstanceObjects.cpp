/*
 * Creates and deletes the program's singletons through two templates that work on each class's
 * static instance pointer. Deletion is not the reverse of creation: the I/O thread is stopped
 * first, UiManager and RemoteManager go next, and IoManager goes last.
 */
#include "SingleInstanceObjects.h"

#include "FrontPanelEvents.h"
#include "FrontPanelManager.h"
#include "FunctionManager.h"
#include "HighSpeed.h"
#include "IoManager.h"
#include "RemoteManager.h"
#include "RemoteStorage.h"
#include "UiManager.h"
#include "setup/AccessControl.h"
#include "setup/Capabilities.h"
#include "setup/DateAndTime.h"
#include "setup/LookAndFeel.h"
#include "setup/RemotePorts.h"
#include "setup/SelfTest.h"
#include "setup/ShuntPropertyList.h"
#include "setup/TriggerOutput.h"

#include <utility>

namespace Kestrune {

namespace {

template <class T, class... Args>
void create(Args&&... args)
{
    // When the object exists the arguments are dropped unused, so a second call does not
    // reconfigure it.
    if (Quarl::Singleton<T>::m_pInstance == nullptr)
        Quarl::Singleton<T>::m_pInstance = new T(std::forward<Args>(args)...);
}

template <class T>
void destroy()
{
    delete Quarl::Singleton<T>::m_pInstance;
    // Cleared after the delete, so code that tests the pointer sees null and a later create()
    // builds a new object.
    Quarl::Singleton<T>::m_pInstance = nullptr;
}

} // namespace

void createSingleInstanceObjects()
{
    // The nullptr keeps its own type through the forwarding; a literal 0 would arrive as an int
    // and not convert to a pointer.
    create<FrontPanelEvents>(nullptr);
    create<FrontPanelManager>();
    create<Capabilities>();
    create<DateAndTime>();
    create<LookAndFeel>();
    create<HighSpeed>();
    create<RemotePorts>();
    create<TriggerOutput>();
    create<SelfTest>();
    create<ShuntPropertyList>();
    create<AccessControl>();
    create<UiManager>();
    create<IoManager>();
    create<FunctionManager>();
    create<RemoteManager>();
    create<RemoteStorage>();
}

void destroySingleInstanceObjects()
{
    // Null if the object was never created or is already destroyed, which lets this function run
    // twice.
    if (IoManager* pIo = IoManager::m_pInstance)
        pIo->stopThread();
    destroy<UiManager>();
    // The remote manager's end stops the remote tasks, which read the remote
    // store, the ports and the model until then.
    destroy<RemoteManager>();
    destroy<FrontPanelEvents>();
    destroy<FrontPanelManager>();
    destroy<Capabilities>();
    destroy<DateAndTime>();
    destroy<LookAndFeel>();
    destroy<HighSpeed>();
    destroy<RemotePorts>();
    destroy<TriggerOutput>();
    destroy<SelfTest>();
    destroy<ShuntPropertyList>();
    destroy<FunctionManager>();
    destroy<RemoteStorage>();
    destroy<AccessControl>();
    destroy<IoManager>();
}

} // namespace Kestrune
