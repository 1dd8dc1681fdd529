#include "Command.h"

#include "UniqueFd.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Quarl::update {

char const* const COMMAND_PATH = "PATH=/usr/sbin:/usr/bin:/sbin:/bin";
char const* const COMMAND_IFS = "IFS= \t\n";

namespace {

// Only async-signal-safe calls between fork and exec.
[[noreturn]] void execChild(char* const* argv)
{
    ::setpgid(0, 0);
    int const input = ::open("/dev/null", O_RDONLY);
    if (input < 0 || ::dup2(input, STDIN_FILENO) < 0)
        ::_exit(127);
    ::close_range(3, UINT_MAX, 0);
    char* const environment[] = { const_cast<char*>(COMMAND_PATH), const_cast<char*>(COMMAND_IFS), nullptr };
    ::execve(argv[0], argv, environment);
    ::_exit(127);
}

int statusOf(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : COMMAND_KILLED;
}

int reap(pid_t child)
{
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return COMMAND_NOT_STARTED;
    }
    return statusOf(status);
}

// Waits for the child's end within `limit`; false when the limit passed.
bool endedWithin(pid_t child, std::chrono::milliseconds limit)
{
    UniqueFd process(static_cast<int>(::syscall(SYS_pidfd_open, child, 0)));
    if (!process.valid())
        return false;
    auto const deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() < 0)
            return false;
        pollfd ended { process.get(), POLLIN, 0 };
        int const ready = ::poll(&ended, 1, static_cast<int>(std::min<long long>(left.count(), INT_MAX)));
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

} // namespace

int runProgram(std::vector<std::string> const& argv, std::chrono::milliseconds limit)
{
    if (argv.empty())
        return COMMAND_NOT_STARTED;
    std::vector<char*> arguments;
    for (std::string const& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);

    pid_t const child = ::fork();
    if (child < 0)
        return COMMAND_NOT_STARTED;
    if (child == 0)
        execChild(arguments.data());
    // Also here, so that the group exists before a kill can be sent to it.
    ::setpgid(child, child);
    if (!endedWithin(child, limit)) {
        ::kill(-child, SIGKILL);
        reap(child);
        return COMMAND_KILLED;
    }
    return reap(child);
}

int runCommand(std::string const& commandLine, std::chrono::milliseconds limit)
{
    return runProgram({ "/bin/sh", "-c", commandLine }, limit);
}

} // namespace Quarl::update
