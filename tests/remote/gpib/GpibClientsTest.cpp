// Ordinary clients through the gpib-controller program: socat and, when it is
// installed, pyvisa-py's TCPIP SOCKET resource. The instrument side runs in
// this process behind the board's bus socket, as in the program.
#include "GpibFixture.h"

#include "GpibBus.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <memory>

extern char** environ;

namespace {

// A child process with its standard input and output on pipes.
class Child
{
public:
    explicit Child(const std::vector<std::string>& arguments)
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
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        m_input = input[1];
        m_output = output[0];
    }

    ~Child()
    {
        closeInput();
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_output >= 0)
            ::close(m_output);
    }

    bool started() const { return m_pid > 0; }

    void send(const std::string& text) { ASSERT_EQ(::write(m_input, text.data(), text.size()), static_cast<ssize_t>(text.size())); }

    void closeInput()
    {
        if (m_input >= 0)
            ::close(m_input);
        m_input = -1;
    }

    // Its output until it holds text or the deadline passes.
    std::string readUntil(const std::string& text, std::chrono::milliseconds limit = 10000ms)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (m_received.find(text) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd waiting{m_output, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&waiting, 1, static_cast<int>(left.count())) <= 0)
                break;
            char bytes[4096];
            const ssize_t n = ::read(m_output, bytes, sizeof bytes);
            if (n <= 0)
                break;
            m_received.append(bytes, static_cast<std::size_t>(n));
        }
        return m_received;
    }

    // Waits for the child to end by itself; its exit status.
    int wait()
    {
        int status = -1;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    std::string m_received;
};

bool installed(const char* path)
{
    return ::access(path, X_OK) == 0;
}

} // namespace

class GpibClientsTest : public GpibFixture
{
protected:
    void SetUp() override
    {
        GpibFixture::SetUp();
        m_server = std::make_unique<gpibio::GpibBusServer>(m_board, gpibio::busSocketPath());
        ASSERT_TRUE(m_server->listening());
        startHub();
        m_port = freePort();
        m_gateway = std::make_unique<Child>(std::vector<std::string>{
            GPIB_CONTROLLER_BINARY, "--port", std::to_string(m_port), "--read-wait", "2000"});
        ASSERT_TRUE(m_gateway->started());
        // The gateway prints its address once it listens.
        ASSERT_NE(m_gateway->readUntil("\n").find("127.0.0.1:" + std::to_string(m_port)), std::string::npos);
    }

    void TearDown() override
    {
        m_gateway.reset();
        m_server.reset();
        GpibFixture::TearDown();
    }

    std::unique_ptr<gpibio::GpibBusServer> m_server;
    std::unique_ptr<Child> m_gateway;
    unsigned short m_port = 0;
};

TEST_F(GpibClientsTest, SocatHoldsAConversationThroughTheGateway)
{
    if (!installed("/usr/bin/socat"))
        GTEST_SKIP() << "socat is not installed";
    Child socat({"/usr/bin/socat", "-", "TCP:127.0.0.1:" + std::to_string(m_port)});
    ASSERT_TRUE(socat.started());
    socat.send("*ESE 0\n*IDN?\n");
    EXPECT_EQ(socat.readUntil("\n"), "QUARL,STUB,0,0\n");
    // Once the answer has gone the status byte is clear again.
    ASSERT_TRUE(eventually([] { return RemoteStatus::instance().stb() == 0; }));
    socat.send("++spoll\n");
    EXPECT_EQ(socat.readUntil("0\n0\n"), "QUARL,STUB,0,0\n0\n");
    socat.closeInput();
    EXPECT_TRUE(logged("*ESE 0"));
}

TEST_F(GpibClientsTest, PyvisaSocketResourceQueriesTheInstrument)
{
    const char* script =
        "import sys, pyvisa\n"
        "rm = pyvisa.ResourceManager('@py')\n"
        "inst = rm.open_resource('TCPIP0::127.0.0.1::%s::SOCKET', read_termination='\\n',"
        " write_termination='\\n', timeout=10000)\n"
        "print(inst.query('*IDN?'))\n"
        "inst.write('*ESE 0')\n"
        "print(inst.query('SYST:ERR?'))\n"
        "inst.close()\n";
    Child probe({"/usr/bin/python3", "-c", "import importlib.util, sys\n"
                 "sys.exit(0 if importlib.util.find_spec('pyvisa_py') else 1)"});
    probe.closeInput();
    if (!probe.started() || probe.wait() != 0)
        GTEST_SKIP() << "pyvisa-py is not installed for /usr/bin/python3";
    char program[1024];
    std::snprintf(program, sizeof program, script, std::to_string(m_port).c_str());
    Child python({"/usr/bin/python3", "-c", program});
    python.closeInput();
    EXPECT_EQ(python.readUntil("No error\"\n"), "QUARL,STUB,0,0\n0,\"No error\"\n");
    EXPECT_EQ(python.wait(), 0);
}
