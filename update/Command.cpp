#include "Command.h"

#include "UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Quarl::update {

char const* const COMMAND_PATH = "PATH=/usr/sbin:/usr/bin:/sbin:/bin";
char const* const COMMAND_IFS = "IFS= \t\n";

namespace {

// What the child needs, built before fork: between fork and exec only
// async-signal-safe calls are made.
class ChildImage
{
public:
    ChildImage(std::vector<std::string> const& argv, CommandEnvironment environment)
        : m_argv(argv)
    {
        if (!m_argv.empty() && m_argv.front().find('/') == std::string::npos)
            m_argv.front() = searched(m_argv.front());
        m_environment = { COMMAND_PATH, COMMAND_IFS };
        char const* root = ::secure_getenv("KESTRUNE_ROOT");
        if (environment == CommandEnvironment::FixedWithRoot && root != nullptr)
            m_environment.push_back(std::string("KESTRUNE_ROOT=") + root);
        for (std::string& argument : m_argv)
            m_arguments.push_back(argument.data());
        m_arguments.push_back(nullptr);
        for (std::string& variable : m_environment)
            m_variables.push_back(variable.data());
        m_variables.push_back(nullptr);
    }

    // Nothing to run, or an argument with a NUL in it, of which the program
    // would see only the part before the NUL.
    bool unrunnable() const
    {
        return m_argv.empty() || std::any_of(m_argv.begin(), m_argv.end(), [](std::string const& argument) {
            return argument.find('\0') != std::string::npos;
        });
    }

    // Replaces the child: input from /dev/null, every other descriptor closed
    // at the exec. A failed exec writes one byte to `report` when given.
    [[noreturn]] void exec(int report = -1) const
    {
        int const input = ::open("/dev/null", O_RDONLY);
        if (input >= 0 && ::dup2(input, STDIN_FILENO) >= 0) {
            ::close_range(3, UINT_MAX, CLOSE_RANGE_CLOEXEC);
            ::execve(m_arguments[0], m_arguments.data(), m_variables.data());
        }
        char const failed = 1;
        if (report >= 0 && ::write(report, &failed, 1) < 0)
            ::_exit(126);
        ::_exit(127);
    }

private:
    // A bare name is looked up in the fixed PATH, never the caller's.
    static std::string searched(std::string const& name)
    {
        std::string const folders = COMMAND_PATH + 5;
        std::size_t begin = 0;
        while (begin <= folders.size()) {
            std::size_t end = std::min(folders.find(':', begin), folders.size());
            std::string const candidate = folders.substr(begin, end - begin) + "/" + name;
            if (::access(candidate.c_str(), X_OK) == 0)
                return candidate;
            begin = end + 1;
        }
        return name;
    }

    std::vector<std::string> m_argv;
    std::vector<std::string> m_environment;
    std::vector<char*> m_arguments;
    std::vector<char*> m_variables;
};

int reap(pid_t child)
{
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return COMMAND_NOT_STARTED;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : COMMAND_KILLED;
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

int runProgram(std::vector<std::string> const& argv, std::chrono::milliseconds limit,
    CommandEnvironment environment)
{
    ChildImage const image(argv, environment);
    if (image.unrunnable())
        return COMMAND_NOT_STARTED;
    pid_t const child = ::fork();
    if (child < 0)
        return COMMAND_NOT_STARTED;
    if (child == 0) {
        ::setpgid(0, 0);
        image.exec();
    }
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

bool startDetached(std::vector<std::string> const& argv)
{
    ChildImage const image(argv, CommandEnvironment::FixedWithRoot);
    // The program's exec failure comes back through a pipe that a successful
    // exec closes.
    int report[2];
    if (image.unrunnable() || ::pipe2(report, O_CLOEXEC) != 0)
        return false;
    UniqueFd reading(report[0]);
    UniqueFd writing(report[1]);
    pid_t const child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        ::setsid();
        pid_t const program = ::fork();
        if (program == 0)
            image.exec(report[1]);
        ::_exit(program < 0 ? 1 : 0);
    }
    writing.close();
    bool const forked = reap(child) == 0;
    char failed = 0;
    ssize_t got = 0;
    while ((got = ::read(reading.get(), &failed, 1)) < 0 && errno == EINTR) {
    }
    return forked && got == 0;
}

} // namespace Quarl::update
