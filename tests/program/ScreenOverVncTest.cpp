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

    // Starts the display served on the port, into xDisplay; skips the test
    // where Xvfb or x11vnc is missing and fails it when the display does not
    // start.
    void startServedDisplay(unsigned short port, QString& xDisplay)
    {
        const std::string missing = missingPrograms({{"Xvfb", "xvfb"}, {"x11vnc", "x11vnc"}});
        if (!missing.empty())
            GTEST_SKIP() << missing << "The test is skipped";
        xDisplay = startDisplay(port);
        ASSERT_FALSE(xDisplay.isEmpty()) << "the display did not start";
    }

    // What each of a number of viewers, connected at once and keeping the
    // server's pixel format, finds in the first frame it gets, against the
    // areas and colours expected there ("--expect" arguments, as
    // MAIN_SCREEN): empty for a viewer that sees them.
    std::vector<std::string> view(unsigned short port, const std::vector<std::string>& expected, int viewers = 1)
    {
        std::vector<std::string> arguments = {realclients::PYTHON, RFB_FRAME, "--port", std::to_string(port)};
        arguments.insert(arguments.end(), expected.begin(), expected.end());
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

    // The running VNC server's answer to a query of its settings (x11vnc
    // -Q); empty while it does not answer. It answers in its main loop,
    // between two of its looks at the screen.
    static QString askServer(const QString& xDisplay, const QString& settings)
    {
        QProcess query;
        query.start(QStringLiteral("x11vnc"), {QStringLiteral("-display"), xDisplay, QStringLiteral("-Q"), settings});
        query.waitForFinished(EVENT_DEADLINE_MS);
        const QString answer = QString::fromLatin1(query.readAllStandardOutput()).trimmed();
        return answer.startsWith(QStringLiteral("ans=")) ? answer : QString();
    }

    QProcess display;
};

TEST_F(ScreenOverVnc, ViewersThatNeverSetAPixelFormatSeeTheRightColoursAndLeaveTheProgramRunning)
{
    const unsigned short vncPort = reservePort();
    QString xDisplay;
    startServedDisplay(vncPort, xDisplay);
    if (IsSkipped() || HasFatalFailure())
        return;
    displayEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    displayEnvironment.insert(QStringLiteral("DISPLAY"), xDisplay);
    const unsigned short port = powerOnWithEthernet();
    ASSERT_FALSE(HasFailure());

    // The main screen is drawn on the program's own time after the power-on.
    std::string seen;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return (seen = view(vncPort, MAIN_SCREEN).front()).empty() || instrument.state() != QProcess::Running; },
        EVENT_DEADLINE_MS));
    ASSERT_EQ(seen, "");
    const std::vector<std::string> viewers = view(vncPort, MAIN_SCREEN, 10);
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
    QString xDisplay;
    startServedDisplay(reservePort(), xDisplay);
    if (IsSkipped() || HasFatalFailure())
        return;

    // The server comes up beside the display; until then a query goes
    // unanswered.
    QString answer;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            answer = askServer(xDisplay, QStringLiteral("nap,sb,wait_bog"));
            return !answer.isEmpty() || display.state() != QProcess::Running;
        },
        EVENT_DEADLINE_MS));
    EXPECT_EQ(answer.toStdString(), "ans=nap:0,ans=sb:0,ans=wait_bog:0");
}

// x11vnc looks at the screen only while a viewer is connected. What is drawn
// while none is must be in the first frame of the next viewer, not only once
// the server has come across it, seconds later; so must thin lines within a
// large area drawn at once (a changed label in a repainted menu).
TEST_F(ScreenOverVnc, AViewerGetsWhatWasDrawnWhileNoneWasConnectedFromItsFirstFrame)
{
    const unsigned short vncPort = reservePort();
    QString xDisplay;
    startServedDisplay(vncPort, xDisplay);
    if (IsSkipped() || HasFatalFailure())
        return;
    // The server comes up beside the display: a viewer gets a frame once it
    // listens.
    std::string seen;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return (seen = view(vncPort, {}).front()).empty() || display.state() != QProcess::Running; },
        EVENT_DEADLINE_MS));
    ASSERT_EQ(seen, "");
    // Once the server has answered twice, it has gone through its main loop
    // since the questions: it has seen the viewer before leave, and looked at
    // the screen if it looks at all.
    const auto serverLoopsTwice = [&] {
        for (int answer = 0; answer < 2; ++answer) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !askServer(xDisplay, QStringLiteral("nap")).isEmpty(); },
                                        EVENT_DEADLINE_MS))
                << "the server does not answer";
        }
    };
    serverLoopsTwice();

    // Each time in other colours, on rows the server's polls come across at
    // different times.
    for (const char* colour : {"ff0000", "00ff00", "0000ff"}) {
        std::vector<std::string> fill = {realclients::PYTHON, X_FILL, xDisplay.toStdString()};
        std::vector<std::string> expected;
        for (const int row : {37, 150, 251}) {
            fill.push_back("10," + std::to_string(row) + ",400,1," + colour);
            expected.insert(expected.end(), {"--expect", fill.back()});
        }
        ClientProcess drawing(fill);
        drawing.output();
        ASSERT_EQ(drawing.wait(), 0) << "the lines were not drawn";
        serverLoopsTwice();
        EXPECT_EQ(view(vncPort, expected).front(), "") << "lines in " << colour;
    }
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
