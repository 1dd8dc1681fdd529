// The native command set over the GPIB port's fake board: remote control
// belongs to the bus there.
#include "GpibFixture.h"

#include "native_language.h"

namespace {

TEST_F(GpibFixture, NativeRemoteControlCommandsAreRefusedOnGpib)
{
    startHub();
    Parser::registerNativeLanguage();
    for (const char* command : {"SYST:REM\n", "SYST:RWL\n", "SYST:LOC\n"}) {
        SCOPED_TRACE(command);
        write(command);
        EXPECT_EQ(nextError(), "-221,\"Settings conflict;Operation only available when using ethernet port\"\n");
    }
    EXPECT_EQ(nextError(), "+0,\"No error\"\n");
    EXPECT_EQ(m_listener.count("remote"), 0);
}

} // namespace
