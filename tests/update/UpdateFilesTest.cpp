#include "UpdateErrors.h"
#include "UpdateFiles.h"
#include "UpdateFixture.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Quarl::update;

namespace {

class UpdateFiles : public UpdateTesting::UpdateFixture
{
protected:
    mode_t mode(std::string const& name) const
    {
        struct stat status {};
        EXPECT_EQ(0, ::lstat(path(name).c_str(), &status)) << name;
        return status.st_mode;
    }
    bool present(std::string const& name) const
    {
        struct stat status {};
        return ::lstat(path(name).c_str(), &status) == 0;
    }
};

} // namespace

TEST_F(UpdateFiles, RenameNeverOverwritesAndTellsWhy)
{
    write("a", "A");
    write("b", "B");
    makeFolder("folder/inner");
    makeLink("nowhere", "dangling");
    struct Case
    {
        std::string from, to;
        int result;
    } const cases[] = {
        { path("a"), path("b"), RENAME_TARGET_EXISTS },
        { path("a"), path("dangling"), RENAME_TARGET_EXISTS },
        { "", path("c"), RENAME_NO_SOURCE_NAME },
        { path("a"), "", RENAME_NO_TARGET },
        { path("missing"), path("c"), RENAME_NO_SOURCE },
        { path("a"), path("no/such/folder"), RENAME_NO_ENTRY },
        { path("folder"), path("folder/inner/moved"), RENAME_OTHER },
    };
    for (Case const& testCase : cases) {
        EXPECT_EQ(testCase.result, Rename(testCase.from, testCase.to)) << testCase.from << " -> " << testCase.to;
        EXPECT_EQ("A", read("a"));
        EXPECT_EQ("B", read("b"));
    }
    EXPECT_EQ(RENAME_OK, Rename(path("a"), path("c")));
    EXPECT_FALSE(present("a"));
    EXPECT_EQ("A", read("c"));
}

TEST_F(UpdateFiles, SamePathIgnoresCaseAndBackslashes)
{
    EXPECT_TRUE(SamePath("/mnt/Firmware/App", "/mnt/firmware/app"));
    EXPECT_TRUE(SamePath("\\mnt\\firmware\\app", "/mnt/firmware/app"));
    EXPECT_FALSE(SamePath("/mnt/firmware/app", "/mnt/firmware/app2"));
    // Only the first 512 characters count.
    EXPECT_TRUE(SamePath(std::string(512, 'a') + "x", std::string(512, 'a') + "y"));
}

TEST_F(UpdateFiles, CopyMakesAFreshPrivateTarget)
{
    std::string content;
    for (int i = 0; i < 200000; ++i)
        content += static_cast<char>(i * 7);
    write("source", content);
    write("target", "older and longer than nothing");
    ASSERT_TRUE(CopyFile(path("source"), path("target")));
    EXPECT_EQ(content, read("target"));
    EXPECT_EQ(S_IFREG | 0600, mode("target"));
}

TEST_F(UpdateFiles, CopyRefusesWhatItMustNotTouch)
{
    write("dir/file", "original");
    write("other", "other");
    makeFolder("folder");
    makeLink(path("other"), "linked-source");
    ASSERT_EQ(0, ::link(path("dir/file").c_str(), path("hard").c_str()));
    struct Case
    {
        char const* name;
        std::string from, to;
    } const cases[] = {
        { "itself in another case", path("dir/file"), path("dir/FILE") },
        { "itself with backslashes", path("dir/file"), root() + "/dir\\file" },
        { "itself through ..", path("dir/file"), path("folder/../dir/file") },
        { "itself through a hard link", path("dir/file"), path("hard") },
        { "onto a folder", path("other"), path("folder") },
        { "from a link", path("linked-source"), path("fresh") },
        { "from a folder", path("folder"), path("fresh") },
        { "from nothing", path("missing"), path("fresh") },
        { "into a missing folder", path("other"), path("missing/fresh") },
        { "empty source name", "", path("fresh") },
        { "empty target name", path("other"), "" },
    };
    for (Case const& testCase : cases) {
        EXPECT_FALSE(CopyFile(testCase.from, testCase.to)) << testCase.name;
        EXPECT_EQ("original", read("dir/file")) << testCase.name;
        EXPECT_EQ("other", read("other")) << testCase.name;
        EXPECT_FALSE(present("fresh")) << testCase.name;
        EXPECT_FALSE(present("dir/FILE")) << testCase.name;
    }
    EXPECT_TRUE(S_ISDIR(mode("folder")));
}

TEST_F(UpdateFiles, CopyReplacesALinkWithoutFollowingIt)
{
    write("source", "new");
    write("sentinel", "keep me");
    makeLink(path("sentinel"), "target");
    ASSERT_TRUE(CopyFile(path("source"), path("target")));
    EXPECT_EQ("keep me", read("sentinel"));
    EXPECT_EQ(S_IFREG | 0600, mode("target"));
    EXPECT_EQ("new", read("target"));
}

TEST_F(UpdateFiles, CopyThatCannotWriteEverythingLeavesNothing)
{
    write("source", std::string(64 * 1024, 's'));
    EXPECT_FALSE(withFileSizeLimit(1000, [&] { return CopyFile(path("source"), path("target")); }));
    EXPECT_FALSE(present("target"));
}

TEST_F(UpdateFiles, PackagePathsMeanWhatTheySay)
{
    struct Case
    {
        std::string text;
        PathRole role;
        bool ok;
    } const cases[] = {
        { "/home/Kestrune/bin", PathRole::Directory, true },
        { "/", PathRole::Directory, true },
        { "/mnt/firmware/", PathRole::Directory, true },
        { "/a/..b/c.", PathRole::Directory, true },
        { "home/Kestrune/bin", PathRole::Directory, false },
        { "./x", PathRole::Directory, false },
        { "", PathRole::Directory, false },
        { "/home/../etc", PathRole::Directory, false },
        { "/home/./bin", PathRole::Directory, false },
        { "/home/..", PathRole::Directory, false },
        { "/..", PathRole::Directory, false },
        { "kestrune", PathRole::File, true },
        { "..kestrune", PathRole::File, true },
        { "a/b", PathRole::File, false },
        { "/kestrune", PathRole::File, false },
        { "..", PathRole::File, false },
        { ".", PathRole::File, false },
        { "", PathRole::File, false },
        // The system would see only "/home/Kestrune/bin" and "kestrune".
        { std::string("/home/Kestrune/bin\0/../../etc", 30), PathRole::Directory, false },
        { std::string("kestrune\0.cfg", 14), PathRole::File, false },
    };
    for (Case const& testCase : cases)
        EXPECT_EQ(testCase.ok, checkedPath(testCase.text, testCase.role))
            << testCase.text << (testCase.role == PathRole::File ? " as a file" : " as a folder");
}

TEST_F(UpdateFiles, ConfigurationLinesSplitAfterTheFirstWord)
{
    write("config", "V2.0\nGain(1) 1.5\n\n  Off\t0\nlast");
    std::vector<Line2> lines;
    ASSERT_TRUE(ReadFile2(path("config"), lines));
    ASSERT_EQ(5u, lines.size());
    EXPECT_EQ("V2.0", lines[0].first);
    EXPECT_EQ("Gain", lines[1].first);
    EXPECT_EQ("(1) 1.5", lines[1].rest);
    EXPECT_EQ("", lines[2].first);
    EXPECT_EQ("  Off", lines[3].first);
    EXPECT_EQ("   0", lines[3].rest);
    EXPECT_EQ("last", lines[4].first);
}

TEST_F(UpdateFiles, ConfigurationReadNeverStopsSilently)
{
    write("fits", "V1\n" + std::string(511, 'k') + "\n");
    write("too-long", "V1\n" + std::string(512, 'k') + "\nlater line\n");
    makeFolder("folder");
    std::vector<Line2> lines;
    EXPECT_TRUE(ReadFile2(path("fits"), lines));
    EXPECT_EQ(2u, lines.size());
    for (char const* name : { "too-long", "folder", "missing" }) {
        lines.assign(1, Line2 { "stale", "" });
        EXPECT_FALSE(ReadFile2(path(name), lines)) << name;
        EXPECT_TRUE(lines.empty()) << name;
    }
}

TEST_F(UpdateFiles, InstalledNameAlwaysHoldsAWholeFile)
{
    std::string const oldContent(100000, 'o');
    std::string const newContent(150000, 'n');
    write("bin/app", oldContent);
    write("bin/app.bak", "stale backup");
    write("tmp/app.new", newContent);
    std::vector<InstallStep> steps;
    InstallProbe const probe = [&](InstallStep step) {
        steps.push_back(step);
        std::string const installed = read("bin/app");
        EXPECT_TRUE(installed == oldContent || installed == newContent) << static_cast<int>(step);
    };
    ASSERT_EQ(NO_ERROR, installFile({ path("tmp/app.new"), path("bin/app"), path("bin/app.bak") }, false, probe));
    EXPECT_EQ((std::vector<InstallStep> { InstallStep::InterimPrepared, InstallStep::OldBackupRemoved,
                  InstallStep::BackupLinked, InstallStep::Replaced, InstallStep::FolderSynced }),
        steps);
    EXPECT_EQ(newContent, read("bin/app"));
    EXPECT_EQ(S_IFREG | 0755, mode("bin/app"));
    EXPECT_EQ(oldContent, read("bin/app.bak"));
    EXPECT_FALSE(present("tmp/app.new"));
}

TEST_F(UpdateFiles, InstallOfANewFile)
{
    write("tmp/new", "fresh");
    makeFolder("bin");
    EXPECT_EQ(BACKUP_NOT_MADE, installFile({ path("tmp/new"), path("bin/new"), path("bin/new.bak") }, false));
    EXPECT_EQ("fresh", read("tmp/new"));
    EXPECT_FALSE(present("bin/new"));

    EXPECT_EQ(NO_ERROR, installFile({ path("tmp/new"), path("bin/new"), path("bin/new.bak") }, true));
    EXPECT_EQ("fresh", read("bin/new"));
    EXPECT_FALSE(present("bin/new.bak"));
}

TEST_F(UpdateFiles, InstallReplacesAPlantedLink)
{
    write("sentinel", "keep me");
    write("tmp/app", "new");
    makeFolder("bin");
    makeLink(path("sentinel"), "bin/app");
    ASSERT_EQ(NO_ERROR, installFile({ path("tmp/app"), path("bin/app"), path("bin/app.bak") }, false));
    EXPECT_EQ("keep me", read("sentinel"));
    EXPECT_EQ(S_IFREG | 0755, mode("bin/app"));
    EXPECT_EQ("new", read("bin/app"));
}

TEST_F(UpdateFiles, InstallFailuresKeepTheInstalledFile)
{
    write("bin/app", "old");
    write("tmp/app", "new");
    makeFolder("bin/app.bak/full");
    struct Case
    {
        char const* name;
        InstallPaths paths;
        int error;
    } const cases[] = {
        { "no interim", { path("tmp/missing"), path("bin/app"), path("bin/backup") }, MODE_NOT_SET },
        { "backup is the installed file", { path("tmp/app"), path("bin/app"), path("bin/APP") }, BACKUP_NOT_MADE },
        { "backup cannot be removed", { path("tmp/app"), path("bin/app"), path("bin/app.bak") }, OLD_BACKUP_NOT_REMOVED },
        { "backup folder missing", { path("tmp/app"), path("bin/app"), path("none/app.bak") }, BACKUP_NOT_MADE },
    };
    for (Case const& testCase : cases) {
        EXPECT_EQ(testCase.error, installFile(testCase.paths, false)) << testCase.name;
        EXPECT_EQ("old", read("bin/app")) << testCase.name;
    }
}

namespace {

// fsync() failing for open files of one kind only.
template <mode_t Kind>
int failingSyncOf(int fd)
{
    struct stat status {};
    if (::fstat(fd, &status) == 0 && (status.st_mode & S_IFMT) == Kind) {
        errno = EIO;
        return -1;
    }
    return ::fsync(fd);
}

} // namespace

TEST_F(UpdateFiles, InstallReportsWhichSyncFailed)
{
    struct Case
    {
        char const* name;
        SyncFunction sync;
        int error;
        char const* installed;
    } const cases[] = {
        { "interim copy", failingSyncOf<S_IFREG>, COPY_FAILED, "old" },
        { "folder after the rename", failingSyncOf<S_IFDIR>, INSTALL_NOT_SYNCED, "new" },
    };
    for (Case const& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        write("bin/app", "old");
        write("tmp/app", "new");
        setSyncFunction(testCase.sync);
        int const result = installFile({ path("tmp/app"), path("bin/app"), path("bin/app.bak") }, false);
        setSyncFunction(nullptr);
        EXPECT_EQ(testCase.error, result);
        EXPECT_EQ(testCase.installed, read("bin/app"));
    }
}

// Only names with the updater's own marker are leftovers: a user's file that
// merely ends in six letters or digits ("backup", "Xy12Zq") is kept.
TEST_F(UpdateFiles, OnlyTemporariesOfTheNamedFileAreLeftovers)
{
    for (char const* name : { "nv/a.cfg", "nv/a.cfg.update-partial-Xy12Zq", "nv/a.cfg.backup", "nv/a.cfg.Xy12Zq",
             "nv/a.cfg.backup1", "nv/a.cfg.bak", "nv/a.cfg.update-partial-Xy12Z", "nv/b.cfg.update-partial-Xy12Zq" })
        write(name, "x");
    makeFolder("nv/a.cfg.update-partial-Qq11Qq");
    removeLeftoverTemporaries(path("nv/a.cfg"));
    EXPECT_FALSE(present("nv/a.cfg.update-partial-Xy12Zq"));
    for (char const* name : { "nv/a.cfg", "nv/a.cfg.backup", "nv/a.cfg.Xy12Zq", "nv/a.cfg.backup1", "nv/a.cfg.bak",
             "nv/a.cfg.update-partial-Xy12Z", "nv/b.cfg.update-partial-Xy12Zq", "nv/a.cfg.update-partial-Qq11Qq" })
        EXPECT_TRUE(present(name)) << name;
}

// The temporary a write leaves on failure is one the next run takes for a leftover.
TEST_F(UpdateFiles, AWrittenTemporaryCarriesTheLeftoverMarker)
{
    write("nv/a.cfg", "old");
    std::string temporary;
    ASSERT_EQ(WriteResult::Written, writeTemporary(path("nv/a.cfg"), "new", 0644, temporary));
    ASSERT_EQ(0, ::access(temporary.c_str(), F_OK));
    removeLeftoverTemporaries(path("nv/a.cfg"));
    EXPECT_NE(0, ::access(temporary.c_str(), F_OK));
    EXPECT_EQ("old", read("nv/a.cfg"));
}
