#include "RunGuard.h"
#include "support/TemporaryRoot.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(RunGuard, OneHolderAtATime)
{
    Testing::TemporaryRoot root;
    RunGuard first(QStringLiteral("devorize"));
    RunGuard second(QStringLiteral("devorize"));
    RunGuard otherKey(QStringLiteral("another"));

    EXPECT_FALSE(second.isAnotherRunning());
    ASSERT_TRUE(first.tryToRun());
    EXPECT_FALSE(first.isAnotherRunning()) << "the holder is not another instance";
    EXPECT_TRUE(second.isAnotherRunning());
    EXPECT_FALSE(second.tryToRun());
    EXPECT_TRUE(second.errorString().isEmpty()) << "another holder is not a failure";
    EXPECT_TRUE(otherKey.tryToRun());

    first.release();
    EXPECT_FALSE(second.isAnotherRunning());
    EXPECT_TRUE(second.tryToRun());
}

// The lock lives in the program's own folder, not in a folder anyone can
// write to.
TEST(RunGuard, LockFileIsInTheProgramsOwnFolder)
{
    Testing::TemporaryRoot root;
    RunGuard guard(QStringLiteral("devorize"));
    EXPECT_TRUE(guard.lockFileName().startsWith(root.file(QStringLiteral("/home/Kestrune/"))))
        << guard.lockFileName().toStdString();
}

TEST(RunGuard, UnopenableLockIsReportedAsSuch)
{
    Testing::TemporaryRoot root;
    RunGuard guard(QStringLiteral("devorize"));
    // A file where the lock's folder should be: the lock cannot be opened.
    const QString folder = QFileInfo(guard.lockFileName()).absolutePath();
    QDir(folder).removeRecursively();
    root.write(folder.mid(root.path().size()), "a file, not a folder\n");
    EXPECT_FALSE(guard.isAnotherRunning());
    EXPECT_FALSE(guard.tryToRun());
    EXPECT_FALSE(guard.errorString().isEmpty());
    EXPECT_TRUE(guard.errorString().contains(guard.lockFileName())) << guard.errorString().toStdString();
}
