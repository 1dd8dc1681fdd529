/*
 * Runs the updater inside the test process, with runUpdate() given a FakeSystem and an instrument
 * laid out under the temporary root. A test fills the stick's folder, lets package() write and
 * sign the description, calls run() and then looks at calls.log and at the files. The installed
 * main program reports its start through the FIFO "started", whose reading end stays open from
 * SetUp to TearDown and is emptied by mainStarted().
 */
#include "UpdateRunFixture.h"

#include "Update.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace UpdateTesting {

int FakeSystem::mount(std::string const& device, std::string const& target, std::string const& type,
    unsigned long flags)
{
    mounts.push_back(device + " " + target + " " + type + " " + std::to_string(flags));
    sleepsSinceMount = 0;
    return mountResult;
}

int FakeSystem::unmount(std::string const&)
{
    ++unmounts;
    return 0;
}

void FakeSystem::sleep(std::chrono::seconds duration)
{
    sleeps.push_back(static_cast<long>(duration.count()));
    // Equality makes the node go away once per mount: with unplugAfter at 2, during the second
    // sleep.
    if (++sleepsSinceMount == unplugAfter)
        ::unlink(deviceNode.c_str());
}

void UpdateRunFixture::SetUp()
{
    makeFolder("sys/bus/usb/drivers/usb-storage/2-1.1:1.0");
    // An ordinary empty file serves as the device node. A run that waits for the stick's removal
    // deletes it, so a test has to write it again before the next run.
    system.deviceNode = write("dev/disk/by-label/KESTRUNE", "");
    makeFolder("mnt/firmware");
    makeFolder("home/Kestrune/log");
    makeFolder("home/Kestrune/bin");
    makeFolder("tmp");
    signer = makeKey("signer.key", "rsa2048");
    write("home/Kestrune/bin/QuarlCal.pub", read("signer.key.pub"));
    ASSERT_EQ(0, ::mkfifo(path("started").c_str(), 0600));
    // The reading end comes first: a non-blocking open for writing fails while the FIFO has no
    // reader.
    m_started = ::open(path("started").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // A writer of its own keeps the pipe from reporting a hang-up between runs.
    m_keepOpen = ::open(path("started").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    script("home/Kestrune/bin/qsplash", "printf '%s\\n' \"$2\" >> " + path("calls.log") + "\nprintf '%s|' \"$@\" > "
            + path("splash.args") + "\n");
    write("home/Kestrune/bin/kestrune", mainProgram("old"));
    ::chmod(path("home/Kestrune/bin/kestrune").c_str(), 0755);
    script("sbin/reboot", "echo reboot >> " + path("calls.log") + "\n");
    limits.command = std::chrono::seconds(10);
}

void UpdateRunFixture::TearDown()
{
    ::close(m_started);
    ::close(m_keepOpen);
}

std::string UpdateRunFixture::mainProgram(std::string const& version) const
{
    // Opened read-write so that the write never waits for a reader.
    return "#!/bin/sh\n# " + version + "\nexec 3<>" + path("started") + "\necho \"$KESTRUNE_ROOT\" >&3\n";
}

void UpdateRunFixture::script(std::string const& name, std::string const& body) const
{
    write(name, "#!/bin/sh\n" + body);
    ::chmod(path(name).c_str(), 0755);
}

std::string UpdateRunFixture::tool(std::string const& name, std::string const& extra) const
{
    // The extra lines run after the logging, so a tool that is made to fail still shows up in
    // calls.log.
    script("tools/" + name, "echo " + name + " \"$@\" >> " + path("calls.log") + "\n" + extra);
    return path("tools/" + name);
}

std::string UpdateRunFixture::stickFile(std::string const& name, std::string const& content) const
{
    // The hashes are those of the content as written now; a test that rewrites the file later gets
    // a package whose hashes no longer fit.
    std::string const file = write("mnt/firmware/" + name, content);
    return "MD5Hash = " + output({ "/usr/bin/md5sum", file }).substr(0, 32) + "\nSHA256Hash = "
        + output({ "/usr/bin/sha256sum", file }).substr(0, 64) + "\n";
}

void UpdateRunFixture::package(std::string const& description) const
{
    write("mnt/firmware/AuxInfo.txt", description);
    sign(path("mnt/firmware/AuxInfo.txt"), signer);
}

int UpdateRunFixture::run(std::vector<std::string> const& arguments)
{
    std::vector<std::string> words { "update" };
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    return Quarl::update::runUpdate(static_cast<int>(words.size()), argv.data(), system, limits);
}

bool UpdateRunFixture::mainStarted(std::chrono::milliseconds wait) const
{
    pollfd started { m_started, POLLIN, 0 };
    if (::poll(&started, 1, static_cast<int>(wait.count())) != 1)
        return false;
    char text[512];
    // Reading takes the report out of the pipe, so each call answers for the starts since the last
    // one.
    ssize_t const got = ::read(m_started, text, sizeof text);
    // The main program runs under the same root.
    return got > 0 && std::string(text, static_cast<std::size_t>(got)) == root() + "\n";
}

} // namespace UpdateTesting
