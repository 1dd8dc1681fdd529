// Under an emulation every change between remote and local control resets the
// instrument, also a go-to-local that the controller follows at once with the
// next line: the program powered on with the GPIB port in the emulation's
// language, and a controller on the far end of the board's bus socket.
#include "EmulationOnTheBus.h"

namespace {

using namespace Testing;

struct EmulationSetting
{
    const char* name;
    const char* language;   // the stored language number
    const char* probe;      // answered once the GPIB port is up
    const char* change;     // a setting away from the reset's
    const char* query;      // reads the setting back
    const char* changed;    // its answer after the change
    const char* afterReset; // its answer after a reset
};

class EmulationRemoteChanges : public EmulationOnTheBus, public testing::WithParamInterface<EmulationSetting>
{
protected:
    void SetUp() override { powerOnInLanguage(GetParam().language, GetParam().probe); }
};

// Nothing waits between the go-to-local and the next line, as in a script
// piped through the gateway in one piece.
TEST_P(EmulationRemoteChanges, AGoToLocalFollowedAtOnceByALineResets)
{
    const EmulationSetting& setting = GetParam();
    m_bus->setRen(true);
    // Addressed under remote enable, the instrument enters remote (and resets).
    ASSERT_EQ(query(setting.query), setting.afterReset);
    send(setting.change);
    ASSERT_EQ(query(setting.query), setting.changed);

    m_bus->goToLocal();
    EXPECT_EQ(query(setting.query), setting.afterReset);

    send(setting.change);
    ASSERT_EQ(query(setting.query), setting.changed);
    m_bus->setRen(false);
    m_bus->setRen(true);
    EXPECT_EQ(query(setting.query), setting.afterReset);
}

INSTANTIATE_TEST_SUITE_P(Emulations, EmulationRemoteChanges,
                         testing::Values(EmulationSetting{"E3458A", "2", "ID?", "NDIG 5", "NDIG?", "5", "7"},
                                         EmulationSetting{"E4470A", "1", "*IDN?", "N 5", "N?", "5", "4"}),
                         [](const testing::TestParamInfo<EmulationSetting>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
