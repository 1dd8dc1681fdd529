// The update program itself, run as a child process under a temporary root.
// None of these runs gets as far as mounting.
#include "UpdateFixture.h"

#include <fcntl.h>
#include <regex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Starts the built program with fork and exec, so it sees KESTRUNE_ROOT through the inherited
// environment. Its output, its error file and the arguments handed to qsplash all end up as files
// under the root, where the tests read them.
class UpdateProgram : public UpdateTesting::UpdateFixture
{
protected:
    void SetUp() override
    {
        makeFolder("home/Kestrune/log");
        // One call becomes one line, with a bar after each argument: a call with a and b gives
        // "a|b|". Calls append, so an empty log means qsplash was not run.
        write("home/Kestrune/bin/qsplash", "#!/bin/sh\nprintf '%s|' \"$@\" >> " + path("splash.log") + "\necho >> "
                + path("splash.log") + "\n");
        ::chmod(path("home/Kestrune/bin/qsplash").c_str(), 0755);
    }

    // Runs the program; its standard output and error land in files.
    int run(std::vector<std::string> const& arguments) const
    {
        pid_t const child = ::fork();
        if (child == 0) {
            // Truncated on opening, so a second run in the same test is seen without the first
            // one's text.
            int const out = ::open(path("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int const err = ::open(path("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, STDOUT_FILENO);
            ::dup2(err, STDERR_FILENO);
            // The strings must be complete before argv takes pointers to them, since growing the
            // vector could move them.
            std::vector<std::string> words { UPDATE_BINARY };
            words.insert(words.end(), arguments.begin(), arguments.end());
            std::vector<char*> argv;
            for (std::string& word : words)
                argv.push_back(word.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // A program ended by a signal gives -1, which no expected exit status equals.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string banner() const
    {
        std::string const out = read("stdout");
        // Without any newline find() gives npos, and npos + 1 wraps to 0, so the banner is empty.
        return out.substr(0, out.find('\n') + 1);
    }
};

} // namespace

TEST_F(UpdateProgram, HelpPrintsOnlyTheBannerAndUsage)
{
    EXPECT_EQ(1, run({ "-f", "-h" }));
    std::string const usage = "Usage: ./update [-d <device>] [-t <timestamp>] [-f] [-m]\n"
                              "       where:\n"
                              "            -d  -  device name\n"
                              "                   <device> ex: /dev/sda1\n"
                              "            -t  -  specify build timestamp of current firmware\n"
                              "                   <timestamp> format is YYYY-MM-DD HH:MM:SS\n"
                              "            -f  -  force override of timestamp check\n"
                              "            -s  -  perform SSL check\n"
                              "            -h  -  display usage message, then terminate\n"
                              "            -m  -  enable MSG macro\n";
    // The banner holds the build time, so it is compared with itself here and its form is checked
    // below.
    EXPECT_EQ(banner() + usage, read("stdout"));
    // The build time in asctime form: "Fri Jan 24 12:50:32 2020".
    EXPECT_TRUE(std::regex_match(banner(),
        std::regex("6170A firmware updater v0\\.4 \\([A-Z][a-z]{2} [A-Z][a-z]{2} [ 1-3][0-9] "
                   "[0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}\\)\n")))
        << banner();
    EXPECT_EQ("", read("stderr"));
    EXPECT_EQ("", read("splash.log"));
    EXPECT_EQ("", read("home/Kestrune/log/UpdateErrorLog.txt"));
}

TEST_F(UpdateProgram, OverlongOptionsEndTheRun)
{
    // "/dev/" and 59 letters make 64 characters, one more than allowed.
    EXPECT_EQ(1, run({ "-d", "/dev/" + std::string(59, 'x') }));
    EXPECT_EQ("1902 669\n", read("home/Kestrune/log/UpdateErrorLog.txt"));
    EXPECT_EQ("update: error 669: -d value longer than 63 characters\n", read("stderr"));

    // 19 characters of time stamp and 13 spaces make 32.
    EXPECT_EQ(1, run({ "-t", "2020-01-01 00:00:00" + std::string(13, ' ') }));
    EXPECT_EQ("1902 621\n", read("home/Kestrune/log/UpdateErrorLog.txt"));
}

TEST_F(UpdateProgram, NoStickLeavesTheErrorFileAndMessage)
{
    EXPECT_EQ(1, run({}));
    EXPECT_EQ("1902 652\n", read("home/Kestrune/log/UpdateErrorLog.txt"));
    EXPECT_EQ(path("home/Kestrune/bin/KestruneSplash.png")
            + "|Error updating firmware: 652|-platform|linuxfb:nographicsmodeswitch:size=480x272:mmsize=95x54|\n",
        read("splash.log"));
    // SetUp made no download folder, so the run itself must have.
    struct stat status {};
    EXPECT_EQ(0, ::stat(path("home/Kestrune/download").c_str(), &status));
    EXPECT_TRUE(S_ISDIR(status.st_mode));
}

TEST_F(UpdateProgram, ErrorFileLinkIsReplacedNotFollowed)
{
    write("sentinel", "keep me");
    makeLink(path("sentinel"), "home/Kestrune/log/UpdateErrorLog.txt");
    EXPECT_EQ(1, run({ "-d", path("no-such-device") }));
    EXPECT_EQ("keep me", read("sentinel"));
    struct stat status {};
    // lstat looks at the name itself; stat would follow a link to the sentinel and find a regular
    // file either way.
    ASSERT_EQ(0, ::lstat(path("home/Kestrune/log/UpdateErrorLog.txt").c_str(), &status));
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ("1902 652\n", read("home/Kestrune/log/UpdateErrorLog.txt"));
}

TEST_F(UpdateProgram, DeviceValueAlsoActsAsAnOption)
{
    // The word after -d is read a second time as an option, so this run ends in the help instead
    // of looking for a device called -h.
    EXPECT_EQ(1, run({ "-d", "-h" }));
    EXPECT_NE(std::string::npos, read("stdout").find("Usage: ./update"));
    EXPECT_EQ("", read("splash.log"));

    // A time stamp never does.
    EXPECT_EQ(1, run({ "-mm", "-t", "-h" }));
    // The run got past the options and looked for a stick. Two m in one word still print their
    // line once.
    EXPECT_EQ(std::string::npos, read("stdout").find("Usage: ./update"));
    EXPECT_EQ("calling dpr_config to enable MESG\nupdate: error 652: no stick found\n", read("stderr"));
}
