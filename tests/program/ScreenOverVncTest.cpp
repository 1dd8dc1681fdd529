// The screen as scripts/run serves it without a desktop: the program on an X
// display of its own, served by a VNC server. A viewer may ask for the screen
// without ever setting a pixel format; it then reads the server's own, and
// must neither stop the program nor see red and blue swapped. The program
// starts on the display without waiting for the server.
#include "RemoteControlFixture.h"
#include "support/RealClients.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>
#include <regex>

namespace {

using namespace Testing;

const std::regex IDENTITY("QUARL,6170A,[0-9]+,[0-9]+\\.[0-9]+\n");
// Areas of the main screen after the power-on and a colour each holds: the
// function's name in the title bar is yellow, the settings lines at the left
// are teal. With red and blue swapped neither colour is there.
const std::vector<std::string> MAIN_SCREEN = {"--expect", "0,0,480,20,ffc20e", "--expect", "0,170,240,40,05b0a0"};

class ScreenOverVnc : public RemoteControl
{
protected:
    void TearDown() override
    {
        RemoteControl::TearDown();
        display.terminate();
        display.waitForFinished(20000);
    }

    // Starts the display served on the port; its DISPLAY value, empty when it
    // did not start.
    QString startDisplay(unsigned short port)
    {
        display.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        display.start(QStringLiteral(VNC_DISPLAY), {QString::number(port)});
        QByteArray line;
        const bool answered = QTest::qWaitFor(
            [&] {
                line += display.readAllStandardOutput();
                return line.contains('\n') || display.state() == QProcess::NotRunning;
            },
            60000);
        return answered && line.startsWith("DISPLAY=") ? QString::fromUtf8(line.mid(8).trimmed()) : QString();
    }

    // What each of a number of viewers, connected at once and keeping the
    // server's pixel format, finds in the main screen's areas: empty for a
    // viewer that sees their colours.
    std::vector<std::string> viewMainScreen(unsigned short port, int viewers = 1)
    {
        std::vector<std::string> arguments = {realclients::PYTHON, RFB_FRAME, "--port", std::to_string(port)};
        arguments.insert(arguments.end(), MAIN_SCREEN.begin(), MAIN_SCREEN.end());
        std::vector<std::unique_ptr<ClientProcess>> running;
        for (int viewer = 0; viewer < viewers; ++viewer)
            running.push_back(std::make_unique<ClientProcess>(arguments));
        std::vector<std::string> seen;
        for (auto& viewer : running) {
            const std::string output = viewer->output();
            const int status = viewer->wait();
            seen.push_back(status == 0 && output.rfind("480x272 ", 0) == 0 ? std::string()
                                                                           : output + "(status " + std::to_string(status) + ")");
        }
        return seen;
    }

    QProcess display;
};

// Why a test that needs these programs cannot run; empty when all are installed.
std::string missingPrograms(std::initializer_list<std::pair<char const*, char const*>> programsAndPackages)
{
    std::string missing;
    for (const auto& [program, package] : programsAndPackages) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            missing += std::string(program) + " is not installed (package " + package + "). ";
    }
    return missing;
}

TEST_F(ScreenOverVnc, ViewersThatNeverSetAPixelFormatSeeTheRightColoursAndLeaveTheProgramRunning)
{
    const std::string missing = missingPrograms({{"Xvfb", "xvfb"}, {"x11vnc", "x11vnc"}});
    if (!missing.empty())
        GTEST_SKIP() << missing << "The test is skipped";
    const unsigned short vncPort = reservePort();
    const QString xDisplay = startDisplay(vncPort);
    ASSERT_FALSE(xDisplay.isEmpty()) << "the display did not start";
    displayEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    displayEnvironment.insert(QStringLiteral("DISPLAY"), xDisplay);
    const unsigned short port = powerOnWithEthernet();
    ASSERT_FALSE(HasFailure());

    // The main screen is drawn on the program's own time after the power-on.
    std::string seen;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return (seen = viewMainScreen(vncPort).front()).empty() || instrument.state() != QProcess::Running; },
        EVENT_DEADLINE_MS));
    ASSERT_EQ(seen, "");
    const std::vector<std::string> viewers = viewMainScreen(vncPort, 10);
    for (std::size_t viewer = 0; viewer < viewers.size(); ++viewer)
        EXPECT_EQ(viewers[viewer], "") << "viewer " << viewer + 1;
    ASSERT_EQ(instrument.state(), QProcess::Running);
    TcpClient client;
    ASSERT_TRUE(client.connect(port));
    client.send("*IDN?\n");
    const std::string identity = client.readThrough();
    EXPECT_TRUE(std::regex_match(identity, IDENTITY)) << identity;
}

// The keys reach the program through its panel and never through a viewer,
// so the VNC server must not take the session for idle, nor for bogged down
// under load, and poll the screen only now and then: a viewer would trail the
// keys by seconds. The running server is asked for those settings.
TEST_F(ScreenOverVnc, TheVncServerKeepsPollingWithoutViewerInput)
{
    const std::string missing = missingPrograms({{"Xvfb", "xvfb"}, {"x11vnc", "x11vnc"}});
    if (!missing.empty())
        GTEST_SKIP() << missing << "The test is skipped";
    const QString xDisplay = startDisplay(reservePort());
    ASSERT_FALSE(xDisplay.isEmpty()) << "the display did not start";

    // The server comes up beside the display; until then a query goes
    // unanswered.
    QString answer;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            QProcess query;
            query.start(QStringLiteral("x11vnc"), {QStringLiteral("-display"), xDisplay, QStringLiteral("-Q"),
                                                   QStringLiteral("nap,sb,wait_bog")});
            query.waitForFinished(EVENT_DEADLINE_MS);
            answer = QString::fromLatin1(query.readAllStandardOutput()).trimmed();
            return answer.startsWith(QStringLiteral("ans=")) || display.state() != QProcess::Running;
        },
        EVENT_DEADLINE_MS));
    EXPECT_EQ(answer.toStdString(), "ans=nap:0,ans=sb:0,ans=wait_bog:0");
}

// A VNC server slow to come up, as under a heavy load, or one that never
// listens, holds up neither the display nor so the program's start.
TEST_F(ScreenOverVnc, TheDisplayIsHandedOutBeforeTheVncServerListens)
{
    const std::string missing = missingPrograms({{"Xvfb", "xvfb"}});
    if (!missing.empty())
        GTEST_SKIP() << missing << "The test is skipped";
    QTemporaryDir programs;
    ASSERT_TRUE(programs.isValid());
    QFile server(programs.filePath(QStringLiteral("x11vnc")));
    ASSERT_TRUE(server.open(QIODevice::WriteOnly));
    server.write("#!/bin/sh\nexec sleep 600\n");
    server.close();
    ASSERT_TRUE(server.setPermissions(server.permissions() | QFileDevice::ExeOwner));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), programs.path() + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
    display.setProcessEnvironment(environment);

    EXPECT_FALSE(startDisplay(reservePort()).isEmpty());
}

} // namespace
