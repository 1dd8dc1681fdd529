/*
 * Checks that start-up creates the program's single objects, that an object already present is
 * kept, and that shutdown leaves all their instance pointers null. The pointers are gathered
 * afresh before and after the destroy call, so both loops look at the current state.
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
#include "support/TemporaryRoot.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Kestrune;

namespace {

// Reads the stored pointer itself, so that looking at an object cannot create it. The void pointer
// lets objects of unrelated types share one list.
template <class T>
void* instanceOf()
{
    return Quarl::Singleton<T>::m_pInstance;
}

// Every object the program makes at start-up, by instance pointer.
std::vector<void*> instances()
{
    return {instanceOf<FrontPanelEvents>(), instanceOf<FrontPanelManager>(), instanceOf<Capabilities>(),
            instanceOf<DateAndTime>(),      instanceOf<LookAndFeel>(),       instanceOf<HighSpeed>(),
            instanceOf<RemotePorts>(),      instanceOf<TriggerOutput>(),     instanceOf<SelfTest>(),
            instanceOf<ShuntPropertyList>(), instanceOf<AccessControl>(),    instanceOf<UiManager>(),
            instanceOf<IoManager>(),        instanceOf<FunctionManager>(),   instanceOf<RemoteManager>(),
            instanceOf<RemoteStorage>()};
}

TEST(SingleInstanceObjects, AreMadeOnceAndAllGoAgain)
{
    Testing::TemporaryRoot root;
    // One made before is kept, not replaced.
    auto* look = new LookAndFeel;
    // Registered by hand before the others are made. The test does not delete it;
    // destroySingleInstanceObjects has to clear this pointer along with the rest.
    LookAndFeel::m_pInstance = look;

    createSingleInstanceObjects();
    EXPECT_EQ(LookAndFeel::m_pInstance, look);
    for (void* instance : instances())
        EXPECT_NE(instance, nullptr);

    // The I/O thread never started: the join has nothing to wait for.
    destroySingleInstanceObjects();
    for (void* instance : instances())
        EXPECT_EQ(instance, nullptr);
}

} // namespace
