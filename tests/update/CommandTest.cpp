#include "Command.h"
#include "UpdateFixture.h"

#include <fcntl.h>
#include <cerrno>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Quarl::update;
using namespace std::chrono_literals;

namespace {

class Command : public UpdateTesting::UpdateFixture
{
};

} // namespace

TEST_F(Command, LineReachesTheProgramAsTheShellSplitsIt)
{
    std::string const log = path("calls.log");
    std::string const script = write("tool.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '<%s>\\n' \"$a\"; done >> " + log + "\n");
    ::chmod(script.c_str(), 0755);
    ASSERT_EQ(0, runCommand(script + " one \"two words\" 'three' four\\ five six;  " + script + " again", 5s));
    EXPECT_EQ("<one>\n<two words>\n<three>\n<four five>\n<six>\n<again>\n", read("calls.log"));
}

TEST_F(Command, ExitStatusIsPassedOn)
{
    EXPECT_EQ(0, runCommand("true", 5s));
    EXPECT_EQ(7, runCommand("exit 7", 5s));
    EXPECT_EQ(127, runCommand("/no/such/program", 5s));
    EXPECT_EQ(127, runProgram({ "/no/such/program" }, 5s));
    EXPECT_EQ(COMMAND_KILLED, runCommand("kill -TERM $$", 5s));
    EXPECT_EQ(COMMAND_NOT_STARTED, runProgram({}, 5s));
}

// The program would see only the part before a NUL: "true" instead of the
// whole line, or an argument cut short.
TEST_F(Command, ArgumentsHoldingANulAreNotRun)
{
    EXPECT_EQ(COMMAND_NOT_STARTED, runCommand(std::string("true\0; exit 3", 13), 5s));
    EXPECT_EQ(COMMAND_NOT_STARTED, runProgram({ "/bin/true", std::string("a\0b", 3) }, 5s));
    EXPECT_FALSE(startDetached({ "/bin/true", std::string("a\0b", 3) }));
}

TEST_F(Command, RunsInAFixedEnvironmentWithoutInputOrOpenDescriptors)
{
    ::setenv("KESTRUNE_CALLER_SECRET", "leaked", 1);
    int const open = ::open(path("calls.log").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(open, 3);
    std::string const out = path("out");
    ASSERT_EQ(0, runCommand("printf '%s|%s|' \"${KESTRUNE_CALLER_SECRET-unset}\" \"$PATH\" > " + out
            + "; cat >> " + out + "; [ -e /proc/$$/fd/" + std::to_string(open) + " ] && echo open >> " + out
            + "; echo end >> " + out,
        5s));
    ::close(open);
    EXPECT_EQ(std::string("unset|") + (COMMAND_PATH + 5) + "|end\n", read("out"));
}

TEST_F(Command, TimeLimitKillsTheWholeGroup)
{
    std::string const pidFile = path("pid");
    EXPECT_EQ(COMMAND_KILLED, runCommand("sleep 30", 1s));
    EXPECT_EQ(COMMAND_KILLED, runCommand("sleep 30 & echo $! > " + pidFile + "; wait", 1s));
    std::string const pid = read("pid");
    ASSERT_FALSE(pid.empty());
    // The background sleep ends within moments of the kill, not after 30 s.
    int const process = static_cast<int>(::syscall(SYS_pidfd_open, std::stoi(pid), 0));
    if (process >= 0) {
        pollfd ended { process, POLLIN, 0 };
        EXPECT_EQ(1, ::poll(&ended, 1, 5000));
        ::close(process);
    } else {
        EXPECT_EQ(ESRCH, errno);
    }
}
