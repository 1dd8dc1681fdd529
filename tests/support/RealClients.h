// The clients a user drives the instrument with, run as processes: socat,
// pyvisa with its pure-Python backend under Debian's python3, and lxi-tools'
// lxi (found on PATH). A test whose client is missing skips, naming the
// package that brings it:
//   if (const std::string missing = realclients::missingPyvisa(); !missing.empty())
//       GTEST_SKIP() << missing;
#pragma once

#include "Deadline.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

// A child process with its standard input and output on pipes; its errors
// go to the test's own output.
class ClientProcess
{
public:
    explicit ClientProcess(const std::vector<std::string>& arguments)
    {
        int input[2];
        int output[2];
        if (::pipe(input) < 0 || ::pipe(output) < 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        posix_spawn_file_actions_addclose(&actions, input[1]);
        posix_spawn_file_actions_addclose(&actions, output[0]);
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        if (posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        m_input = input[1];
        m_output = output[0];
    }

    ~ClientProcess()
    {
        closeInput();
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_output >= 0)
            ::close(m_output);
    }

    ClientProcess(const ClientProcess&) = delete;
    ClientProcess& operator=(const ClientProcess&) = delete;

    bool started() const { return m_pid > 0; }

    void send(const std::string& text) { ASSERT_EQ(::write(m_input, text.data(), text.size()), static_cast<ssize_t>(text.size())); }

    void closeInput()
    {
        if (m_input >= 0)
            ::close(m_input);
        m_input = -1;
    }

    // Its output until it holds text or the deadline passes.
    std::string readUntil(const std::string& text, std::chrono::milliseconds limit = std::chrono::milliseconds(Testing::EVENT_DEADLINE_MS))
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (m_received.find(text) == std::string::npos && readMore(deadline)) {
        }
        return m_received;
    }

    // Everything it writes until it closes its output (or the deadline).
    std::string output(std::chrono::milliseconds limit = std::chrono::milliseconds(60000))
    {
        closeInput();
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (readMore(deadline)) {
        }
        return m_received;
    }

    // Waits for the child to end by itself; its exit status.
    int wait()
    {
        if (m_pid <= 0)
            return -1;
        int status = -1;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    // False at the end of its output or at the deadline.
    bool readMore(std::chrono::steady_clock::time_point deadline)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd waiting{m_output, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&waiting, 1, static_cast<int>(left.count())) <= 0)
            return false;
        char bytes[4096];
        const ssize_t n = ::read(m_output, bytes, sizeof bytes);
        if (n <= 0)
            return false;
        m_received.append(bytes, static_cast<std::size_t>(n));
        return true;
    }

    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    std::string m_received;
};

namespace realclients {

const std::string PYTHON = "/usr/bin/python3";

// Empty when the probe runs and exits with 0; otherwise why the test skips.
inline std::string missing(const std::vector<std::string>& probe, const std::string& why)
{
    ClientProcess process(probe);
    process.output();
    if (process.started() && process.wait() == 0)
        return std::string();
    return why + ": the test is skipped";
}

inline std::string missingSocat()
{
    return missing({"socat", "-V"}, "socat is not installed (package socat)");
}

inline std::string missingPyvisa()
{
    return missing({PYTHON, "-c", "import pyvisa, pyvisa_py"},
                   "pyvisa-py is not installed for " + PYTHON + " (package python3-pyvisa-py)");
}

inline std::string missingLxi()
{
    return missing({"lxi", "--version"}, "lxi is not installed (package lxi-tools)");
}

// python3 running body with inst, pyvisa's SOCKET resource on the loopback
// port (lines end in a newline both ways). Until the port listens the open
// is refused; the script tries again for 20 s.
inline std::vector<std::string> pyvisaSession(unsigned short port, const std::string& body)
{
    return {PYTHON, "-c",
            "import sys, time, pyvisa\n"
            "rm = pyvisa.ResourceManager('@py')\n"
            "deadline = time.monotonic() + 20\n"
            "while True:\n"
            "    try:\n"
            "        inst = rm.open_resource('TCPIP0::127.0.0.1::" + std::to_string(port) + "::SOCKET',"
            " read_termination='\\n', write_termination='\\n', timeout=10000)\n"
            "        break\n"
            "    except Exception:\n"
            "        if time.monotonic() > deadline:\n"
            "            raise\n"
            "        time.sleep(0.05)\n"
            + body + "inst.close()\n"};
}

// A Python string literal of text.
inline std::string pythonString(const std::string& text)
{
    std::string literal = "'";
    for (const char c : text) {
        if (c == '\\' || c == '\'')
            literal += '\\';
        literal += c;
    }
    return literal + "'";
}

// pyvisa's answers to the queries, in order, each without its line end.
inline std::vector<std::string> askWithPyvisa(unsigned short port, const std::vector<std::string>& queries)
{
    std::string list;
    for (const std::string& query : queries)
        list += pythonString(query) + ", ";
    ClientProcess python(pyvisaSession(port, "for query in [" + list + "]:\n"
                                             "    print(inst.query(query).rstrip('\\r'))\n"));
    const std::string output = python.output();
    EXPECT_EQ(python.wait(), 0);
    std::vector<std::string> answers;
    for (std::size_t start = 0, end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
        answers.push_back(output.substr(start, end - start));
    return answers;
}

// lxi sending one command over raw TCP and printing the answer.
inline std::vector<std::string> lxiScpi(unsigned short port, const std::string& command)
{
    return {"lxi", "scpi", "-a", "127.0.0.1", "-p", std::to_string(port), "-r", command};
}

} // namespace realclients
