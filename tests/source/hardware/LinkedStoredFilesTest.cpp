// Every settings and record write replaces a link standing at the file's name
// instead of writing through it: neither the file it points to nor a device
// is ever written.
#include "Paths.h"
#include "queue/RecordFiles.h"
#include "setup/SettingsFile.h"
#include "setup/ShuntFormat.h"
#include "support/RootDevices.h"
#include "support/TemporaryRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Kestrune;

namespace {

struct LinkedWrite
{
    const char* name;
    const char* fixedPath;
    bool (*write)();
};

const LinkedWrite LINKED_WRITES[] = {
    {"Settings", "/home/Kestrune/nv/Kestrune.ini", [] { return SettingsFile::write(QStringLiteral("Display/Contrast"), 5); }},
    {"ShuntFile", "/home/Kestrune/nv/Shunt.json",
     [] {
         ShuntFormat shunts;
         shunts.setFileName(Quarl::Paths::resolve(ShuntFormat::PATH));
         return shunts.writeData({ShuntFormat::defaultImmediateShuntProperties()});
     }},
    {"RecordIndex", "/media/records.json",
     [] {
         return RecordIndex(Quarl::Paths::resolve(QStringLiteral("/media")))
             .setComment(QStringLiteral("RECORD_20240102030405.rec"), QStringLiteral("kept"));
     }},
};

class LinkedStoredFile : public ::testing::TestWithParam<LinkedWrite>
{
protected:
    QString path() const { return root.file(QString::fromLatin1(GetParam().fixedPath)); }

    Testing::TemporaryRoot root;
};

TEST_P(LinkedStoredFile, IsReplacedNotWrittenThrough)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path()).absolutePath()));
    const QString userFile = root.file(QStringLiteral("/home/user/notes.txt"));
    root.write(QStringLiteral("/home/user/notes.txt"), "the user's own\n");
    // A device of the root's own: a write through the link must never reach
    // one of the host's.
    const QString device = Testing::rootDevice(root, Testing::MemoryDevice::NUL);
    for (QString const& target : {userFile, device}) {
        SCOPED_TRACE(target.toStdString());
        QFile::remove(path());
        ASSERT_TRUE(QFile::link(target, path()));
        EXPECT_TRUE(GetParam().write());
        EXPECT_FALSE(QFileInfo(path()).isSymLink());
        EXPECT_TRUE(QFileInfo(path()).isFile());
        EXPECT_GT(QFileInfo(path()).size(), 0);
    }
    EXPECT_EQ(root.read(QStringLiteral("/home/user/notes.txt")), "the user's own\n");
}

INSTANTIATE_TEST_SUITE_P(Writes, LinkedStoredFile, ::testing::ValuesIn(LINKED_WRITES),
                         [](::testing::TestParamInfo<LinkedWrite> const& info) { return info.param.name; });

} // namespace
