// Writes cut short by a kill leave their temporaries beside the files they
// were to replace; the next start removes them, and nothing else.
#include "RemoteControlFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using namespace Testing;

// What kills during saves left, each carrying the stored files' own marker.
const char* const LEFTOVERS[] = {
    "/home/Kestrune/nv/Kestrune.ini.tmp-a1B2c3",
    "/home/Kestrune/nv/Kestrune.ini.tmp-a1B2c3.lock",
    "/home/Kestrune/nv/REMSETUP.yml.tmp-Zz9Yx8",
    "/home/Kestrune/nv/Shunt.json.tmp-000aaa",
    "/home/Kestrune/config/ipenet.tmp-q1w2e3",
    "/home/Kestrune/log/Kestrune.log.damaged.tmp-QWERTY",
    "/var/lib/kestrune/clock-offset.tmp-r4t5y6",
    "/var/lib/kestrune/network/eth0.ini.tmp-u7i8o9",
    "/media/records.json.tmp-p0a9s8",
};

// The user's own files, however much their names look like temporaries.
const char* const USER_FILES[] = {
    "/home/Kestrune/nv/Kestrune.ini.tmp-XXXXXX",
    "/home/Kestrune/nv/Kestrune.ini.backup",
    "/home/Kestrune/nv/Kestrune.ini.tmp-a1B2c",
    "/home/Kestrune/nv/Kestrune.ini.tmp-a1B2c3.txt",
    "/home/Kestrune/nv/Kestrune.ini.tmp-a1_2c3",
    "/home/Kestrune/nv/.tmp-a1B2c3",
    "/home/Kestrune/download/notes.tmp-a1B2c3",
};

class LeftoverTemporaries : public NativeCommandSet
{
protected:
    void SetUp() override
    {
        for (const char* name : LEFTOVERS)
            root.write(QString::fromLatin1(name), "cut short");
        for (const char* name : USER_FILES)
            root.write(QString::fromLatin1(name), "the user's own");
        NativeCommandSet::SetUp();
    }
};

TEST_F(LeftoverTemporaries, AreRemovedAtStartAndTheUsersFilesKept)
{
    EXPECT_EQ(QString::fromStdString(query("*IDN?\n")).count(QLatin1Char(',')), 3);
    for (const char* name : LEFTOVERS)
        EXPECT_FALSE(QFileInfo::exists(root.file(QString::fromLatin1(name)))) << name;
    for (const char* name : USER_FILES)
        EXPECT_EQ(root.read(QString::fromLatin1(name)), "the user's own") << name;
    EXPECT_EQ(query("SYST:ERR?\n"), "+0,\"No error\"\n");
}

} // namespace
