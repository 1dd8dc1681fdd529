// Loads and unloads the FunctionFS gadget and mounts its file system. Every
// command runs from an argument list: no shell ever sees a parameter.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace functionfs {

// A fixed path below the folder named by KESTRUNE_ROOT (unset: the real one).
std::string rootedPath(const std::string& path);

class GadgetControl
{
public:
    virtual ~GadgetControl() = default;

    // Runs one command; its exit status, or -1 when it could not be run.
    virtual int run(const std::vector<std::string>& arguments);

    // modprobe g_ffs with the given name=value parameters.
    int loadModule(const std::vector<std::string>& parameters);
    // Creates the mount point and mounts the function's file system "tmc".
    int mount();
    // Unmounts the file system and unloads the gadget modules.
    int unmount();

    // The control in use (the real one unless a test installed another).
    static GadgetControl& active();
    static void install(GadgetControl* control);
};

// Records every command and runs none; a command can be made to fail.
class RecordingGadgetControl : public GadgetControl
{
public:
    int run(const std::vector<std::string>& arguments) override;
    std::vector<std::vector<std::string>> commands() const;
    void clear();
    // Commands whose first argument is program exit with status.
    void failProgram(const std::string& program, int status);

private:
    mutable std::mutex m_mutex;
    std::vector<std::vector<std::string>> m_commands;
    std::string m_failing;
    int m_failStatus = 0;
};

} // namespace functionfs
