#include "LinkEnd.h"
#include "support/Deadline.h"
#include "support/TemporaryRoot.h"

#include "guardcrossing/InGuardCommands.h"

#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace Kestrune;

namespace {

// The program on a link of its own in a temporary root, the instrument's end
// of the link opened and asked for the model number.
class InguardSimProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        program.start(QStringLiteral(INGUARD_SIM_BINARY),
                      {QStringLiteral("--link"), linkPath, QStringLiteral("--model"), QStringLiteral("1"),
                       QStringLiteral("--rate"), QStringLiteral("0")});
        ASSERT_TRUE(program.waitForStarted(Testing::EVENT_DEADLINE_MS));
        ASSERT_TRUE(program.waitForReadyRead(Testing::EVENT_DEADLINE_MS)) << program.readAllStandardError().toStdString();
        const QString slavePath = QString::fromLocal8Bit(program.readLine()).trimmed();
        EXPECT_EQ(QFileInfo(linkPath).symLinkTarget(), slavePath);

        descriptor = ::open(QFile::encodeName(linkPath).constData(), O_RDWR | O_NOCTTY);
        ASSERT_GE(descriptor, 0);
        Testing::LinkEnd link(descriptor);
        ASSERT_TRUE(link.write(InGuardCommands::build(MODEL_NUMBER_QUERY)->bytes()));
        auto answer = link.next();
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->error, 0);
        EXPECT_EQ(answer->header.type(), MODEL_NUMBER_RESPONSE);
        EXPECT_EQ(answer->header.payloadAsWord(), 1);
    }

    void TearDown() override
    {
        if (descriptor >= 0)
            ::close(descriptor);
        program.kill();
        program.waitForFinished(Testing::EVENT_DEADLINE_MS);
    }

    // Ended by itself, tidily: its link is gone.
    void expectEndedTidily()
    {
        ASSERT_TRUE(program.waitForFinished(Testing::EVENT_DEADLINE_MS)) << "still running";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_FALSE(QFileInfo(linkPath).isSymLink());
    }

    Testing::TemporaryRoot root;
    const QString linkPath = root.file(QStringLiteral("/dev/ttyS2"));
    QProcess program;
    int descriptor = -1;
};

} // namespace

TEST_F(InguardSimProgram, EndsWhenAskedToWhileTheInstrumentHoldsTheLine)
{
    program.terminate();
    expectEndedTidily();
}

// An instrument that ends, or is killed, leaves nobody to answer: the
// simulator does not outlive it.
TEST_F(InguardSimProgram, EndsOnceTheInstrumentHasLeftTheLine)
{
    ::close(descriptor);
    descriptor = -1;
    expectEndedTidily();
}
