#include "LinkEnd.h"
#include "support/TemporaryRoot.h"

#include "guardcrossing/InGuardCommands.h"

#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace Kestrune;

TEST(InguardSimProgram, ServesTheLinkItNames)
{
    Testing::TemporaryRoot root;
    const QString linkPath = root.file(QStringLiteral("/dev/ttyS2"));
    QProcess program;
    program.start(QStringLiteral(INGUARD_SIM_BINARY),
                  {QStringLiteral("--link"), linkPath, QStringLiteral("--model"), QStringLiteral("1"),
                   QStringLiteral("--rate"), QStringLiteral("0")});
    ASSERT_TRUE(program.waitForStarted(5000));
    ASSERT_TRUE(program.waitForReadyRead(5000)) << program.readAllStandardError().toStdString();
    const QString slavePath = QString::fromLocal8Bit(program.readLine()).trimmed();
    EXPECT_EQ(QFileInfo(linkPath).symLinkTarget(), slavePath);

    const int descriptor = ::open(QFile::encodeName(linkPath).constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(descriptor, 0);
    Testing::LinkEnd link(descriptor);
    ASSERT_TRUE(link.write(InGuardCommands::build(MODEL_NUMBER_QUERY)->bytes()));
    auto answer = link.next();
    ::close(descriptor);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->error, 0);
    EXPECT_EQ(answer->header.type(), MODEL_NUMBER_RESPONSE);
    EXPECT_EQ(answer->header.payloadAsWord(), 1);

    program.terminate();
    ASSERT_TRUE(program.waitForFinished(5000));
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_FALSE(QFileInfo(linkPath).isSymLink());
}
