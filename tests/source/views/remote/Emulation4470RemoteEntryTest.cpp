// The 4470A language's first message, sent as the bus puts the instrument
// into remote control, acts on the instrument as the entry leaves it.
#include "Emulation4470Fixture.h"

namespace {

using namespace Testing;
using Kestrune::FunctionManager;

class Emulation4470RemoteEntry : public Emulation4470OnTheInstrument
{
protected:
    Emulation4470RemoteEntry() { m_settlesRemoteEntry = false; }
};

TEST_F(Emulation4470RemoteEntry, AFunctionChosenInTheFirstMessageIsKept)
{
    send("PRT \"PT100\"\n");
    EXPECT_EQ(FunctionManager::instance()->activePrimaryFunction(), FunctionManager::FN_PRT);
    EXPECT_EQ(query("EXQ?\n"), "0\n");
}

} // namespace
