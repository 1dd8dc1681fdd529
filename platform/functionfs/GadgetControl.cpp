/*
 * Builds the modprobe, mkdir, mount, umount and rmmod command lines and runs each in a child
 * process, returning its exit status. loadModule, mount and unmount go through the virtual run, so
 * a RecordingGadgetControl receives the same argument lists without starting a process.
 */
#include "GadgetControl.h"

#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace functionfs {

namespace {

const char* const MOUNT_POINT = "/dev/gadget";
GadgetControl s_realControl;
GadgetControl* s_active = &s_realControl;

} // namespace

std::string rootedPath(const std::string& path)
{
    const char* root = std::getenv("KESTRUNE_ROOT");
    // An empty KESTRUNE_ROOT counts as unset. With /tmp/x, /dev/gadget becomes /tmp/x/dev/gadget.
    return root && *root ? std::string(root) + path : path;
}

int GadgetControl::run(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return -1;
    std::vector<char*> argv;
    // The pointers borrow the strings of arguments; execvp needs the list to end with a null
    // pointer.
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        execvp(argv[0], argv.data());
        // Reached only when execvp fails. _exit keeps the child from running the parent's exit
        // handlers and flushing its copied stdio buffers.
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    // A child ended by a signal has no exit status and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int GadgetControl::loadModule(const std::vector<std::string>& parameters)
{
    std::vector<std::string> command{"modprobe", "g_ffs"};
    command.insert(command.end(), parameters.begin(), parameters.end());
    return run(command);
}

int GadgetControl::mount()
{
    const std::string point = rootedPath(MOUNT_POINT);
    const int made = run({"mkdir", "-p", point});
    return made != 0 ? made : run({"mount", "-t", "functionfs", "tmc", point});
}

int GadgetControl::unmount()
{
    const int unmounted = run({"umount", rootedPath(MOUNT_POINT)});
    // The modules are removed even after a failed umount, but the umount status is the one
    // reported then.
    const int removed = run({"rmmod", "g_ffs", "usb_f_fs"});
    return unmounted != 0 ? unmounted : removed;
}

GadgetControl& GadgetControl::active()
{
    return *s_active;
}

void GadgetControl::install(GadgetControl* control)
{
    s_active = control ? control : &s_realControl;
}

int RecordingGadgetControl::run(const std::vector<std::string>& arguments)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_commands.push_back(arguments);
    return !arguments.empty() && arguments.front() == m_failing ? m_failStatus : 0;
}

std::vector<std::vector<std::string>> RecordingGadgetControl::commands() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_commands;
}

void RecordingGadgetControl::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_commands.clear();
}

void RecordingGadgetControl::failProgram(const std::string& program, int status)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failing = program;
    m_failStatus = status;
}

} // namespace functionfs
