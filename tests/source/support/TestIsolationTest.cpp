#include "Errors.h"
#include "Paths.h"
#include "PromptEvent.h"
#include "support/RecordingScreen.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace Kestrune;

// Every test program runs in a throw-away root of its own, so a test that
// forgets to make one still cannot write to the instrument's real paths.
TEST(TestIsolation, TheProgramRunsInATemporaryRoot)
{
    const QString root = Quarl::Paths::root();
    ASSERT_FALSE(root.isEmpty());
    EXPECT_TRUE(QFileInfo(root).isDir());
    EXPECT_NE(QDir(root).canonicalPath(), QDir::rootPath());
    EXPECT_TRUE(QDir(root + QStringLiteral("/home/Kestrune/log")).exists());
}

// The two tests below run in this order when the program runs as a whole: the
// first leaves reporting state behind that would silence the second.
TEST(TestIsolation, LeavesReportingStateBehind)
{
    static Testing::RecordingScreen screen;
    PromptEvent::attach(&screen);
    postError(short(0xA0F1), QStringLiteral("first fatal"));
    postError(short(0x90F1), QStringLiteral("first non-fatal"));
    PromptEvent::postPrompt(STR_ERROR_OPERATION_BUSY, 0);
    EXPECT_FALSE(PromptEvent::isPromptEmpty());
}

TEST(TestIsolation, FindsReportingAsAtProgramStart)
{
    EXPECT_TRUE(PromptEvent::isPromptEmpty());
    QFile::remove(Quarl::Paths::resolve(QStringLiteral("/home/Kestrune/log/Kestrune.log")));
    postError(short(0xA0F1), QStringLiteral("again fatal"));
    postError(short(0x90F1), QStringLiteral("again non-fatal"));
    QFile log(Quarl::Paths::resolve(QStringLiteral("/home/Kestrune/log/Kestrune.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("again fatal"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("again non-fatal"))) << text.toStdString();
}
