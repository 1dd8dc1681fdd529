#include "support/Deadline.h"
#include "support/TemporaryRoot.h"

#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

// The program a person runs beside the instrument: typed key names become
// key codes on the link, and lamp changes come back as text.
TEST(FrontPanelSimProgram, TypedKeyNamesAndLampChanges)
{
    Testing::TemporaryRoot root;
    const QString linkPath = root.file(QStringLiteral("/dev/ttyS1"));
    QProcess program;
    program.start(QStringLiteral(FRONTPANEL_SIM_BINARY), {QStringLiteral("--link"), linkPath});
    ASSERT_TRUE(program.waitForStarted(Testing::EVENT_DEADLINE_MS));
    ASSERT_TRUE(program.waitForReadyRead(Testing::EVENT_DEADLINE_MS)) << program.readAllStandardError().toStdString();
    program.readLine();

    const int descriptor = ::open(QFile::encodeName(linkPath).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(descriptor, 0);
    termios settings{};
    ::tcgetattr(descriptor, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(descriptor, TCSANOW, &settings);

    program.write("help\nDCV\nnone\n");
    QByteArray fromPanel;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            char byte = 0;
            while (::read(descriptor, &byte, 1) == 1)
                fromPanel += byte;
            return !fromPanel.isEmpty();
        },
        Testing::EVENT_DEADLINE_MS));
    EXPECT_EQ(fromPanel, QByteArray("R")) << "the DCV key's code";

    ASSERT_EQ(::write(descriptor, "L1,10\n", 6), 6);
    QByteArray printed;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            printed += program.readAllStandardOutput();
            return printed.contains("lamp 2 off");
        },
        Testing::EVENT_DEADLINE_MS))
        << printed.toStdString();
    EXPECT_TRUE(printed.contains("keys:"));
    EXPECT_TRUE(printed.contains("DCV"));
    EXPECT_TRUE(printed.contains("no key \"none\""));
    EXPECT_TRUE(printed.contains("lamp 1 on"));
    ::close(descriptor);

    program.terminate();
    ASSERT_TRUE(program.waitForFinished(Testing::EVENT_DEADLINE_MS));
    EXPECT_EQ(program.exitCode(), 0);
}
