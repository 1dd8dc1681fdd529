#include "setup/SettingsFile.h"
#include "ViewHooks.h"
#include "support/StoredSetting.h"
#include "support/TemporaryRoot.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace Kestrune;

namespace {

int s_damageReports = 0;

class SettingsFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_damageReports = 0;
        ViewHooks::installStoredFileDamageReporter([] { ++s_damageReports; });
    }

    void TearDown() override { ViewHooks::installStoredFileDamageReporter(nullptr); }

    Testing::TemporaryRoot root;
};

// A value out of its range or of the wrong kind reads as the fallback; the
// other settings hold, and a copy of the file is kept and reported once, not
// at every read.
TEST_F(SettingsFileTest, AValueOutOfRangeOrOfTheWrongKindIsReportedOnceAndTheOthersHold)
{
    struct Case
    {
        const char* name;
        QByteArray value;
    };
    const Case cases[] = {{"OutOfRange", "500"}, {"Negative", "-1"}, {"WrongKind", "bright"}, {"NotWhole", "5.5"}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        s_damageReports = 0;
        QFile::remove(root.file(SettingsFile::PATH + QStringLiteral(".damaged")));
        const QByteArray text = "[General]\nbrightness=" + c.value + "\nlanguage=1\n";
        root.write(SettingsFile::PATH, text);
        EXPECT_EQ(SettingsFile::readInt(QStringLiteral("brightness"), 50, 0, 100), 50);
        EXPECT_EQ(SettingsFile::readInt(QStringLiteral("language"), 0, 0, 3), 1);
        EXPECT_EQ(SettingsFile::readInt(QStringLiteral("brightness"), 50, 0, 100), 50);
        EXPECT_EQ(s_damageReports, 1);
        EXPECT_EQ(root.read(SettingsFile::PATH + QStringLiteral(".damaged")), text);
        EXPECT_FALSE(QFile::exists(root.file(SettingsFile::PATH + QStringLiteral(".damaged-2"))));
        EXPECT_EQ(root.read(SettingsFile::PATH), text);
    }
    // A setting never stored is no damage.
    s_damageReports = 0;
    EXPECT_EQ(SettingsFile::readInt(QStringLiteral("dimmingLevel"), 30, 0, 100), 30);
    EXPECT_EQ(s_damageReports, 0);
}

// A write leaves the settings file and nothing beside it, and what it wrote
// reads back, in its section too.
TEST_F(SettingsFileTest, AWriteLeavesNoTemporaryNorLockBehind)
{
    ASSERT_TRUE(SettingsFile::write(QStringLiteral("brightness"), 40));
    ASSERT_TRUE(SettingsFile::write(QStringLiteral("Display/Contrast"), 5));
    EXPECT_EQ(SettingsFile::readInt(QStringLiteral("brightness"), 50, 0, 100), 40);
    EXPECT_EQ(SettingsFile::readInt(QStringLiteral("Display/Contrast"), 0, 0, 10), 5);
    EXPECT_EQ(Testing::storedSetting(root, QStringLiteral("Display/Contrast")).toInt(), 5);
    EXPECT_EQ(QDir(root.file(QStringLiteral("/home/Kestrune/nv"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Kestrune.ini")});
}

} // namespace
