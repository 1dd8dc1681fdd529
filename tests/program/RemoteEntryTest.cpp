// Commands sent together with the entry into remote control act on the
// instrument as it is once remote control has taken over: the return to the
// last function that comes with the entry neither drops nor undoes them.
#include "RemoteControlFixture.h"
#include "support/Passcodes.h"

#include <ostream>

namespace {

using namespace Testing;

struct EntryCase {
    const char* name;
    std::string line;
    std::string answer;
};

void PrintTo(EntryCase const& entry, std::ostream* out)
{
    *out << entry.line;
}

class RemoteEntry : public NativeCommandSet, public ::testing::WithParamInterface<EntryCase>
{
protected:
    void SetUp() override
    {
        root.write(QStringLiteral("/home/Kestrune/nv/Passwords.txt"), passwordFile());
        NativeCommandSet::SetUp();
    }
};

// Each line is the first the instrument gets after the connection.
TEST_P(RemoteEntry, CommandsInTheLineThatEntersRemoteTakeEffect)
{
    EXPECT_EQ(query(GetParam().line), GetParam().answer);
    EXPECT_EQ(query("SYST:ERR?\n"), "+0,\"No error\"\n");
}

INSTANTIATE_TEST_SUITE_P(Lines, RemoteEntry,
    ::testing::Values(EntryCase{"FunctionChoice", "SYST:REM;:FUNC 'FRES';FUNC?\n", "\"FRES\"\n"},
        EntryCase{"AdjustmentEntry",
            "SYST:REM;:CAL:SEC:PASS \"" + USER_PASSCODE.toStdString() + "\";:CAL:SEC?\n", "USER\n"},
        EntryCase{"RangeZero", "SYST:REM;:ZERO? RANG\n", "0\n"},
        // Operation complete is no earlier than the entry's own return.
        EntryCase{"RangeZeroAfterOperationComplete", "SYST:REM;*OPC?;:ZERO? RANG\n", "1;0\n"}),
    [](::testing::TestParamInfo<EntryCase> const& info) { return std::string(info.param.name); });

} // namespace
