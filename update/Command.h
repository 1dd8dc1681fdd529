#pragma once

#include <chrono>
#include <string>
#include <vector>

// Runs the outside programs of an update: package command lines through the
// shell and tools by their argument vector, each in a process group of its
// own with a fixed environment, no input and a time limit.
namespace Quarl::update {

// runProgram() results below 0; 0 and above are the program's exit status.
constexpr int COMMAND_NOT_STARTED = -1;
constexpr int COMMAND_KILLED = -2; // by a signal, or at the time limit

// The environment every program run by the updater gets, and nothing else;
// the instrument's own programs also get KESTRUNE_ROOT when it is set.
extern char const* const COMMAND_PATH;
extern char const* const COMMAND_IFS;
enum class CommandEnvironment {
    Fixed,
    FixedWithRoot,
};

// Runs `argv` (argv[0] a path, or a name looked up in the fixed PATH) and
// waits at most `limit`; past it the whole process group is killed.
int runProgram(std::vector<std::string> const& argv, std::chrono::milliseconds limit,
    CommandEnvironment environment = CommandEnvironment::Fixed);

// Runs a command line of a verified package description with "/bin/sh -c".
int runCommand(std::string const& commandLine, std::chrono::milliseconds limit);

// Starts `argv` in a session of its own and returns without waiting; false
// when it could not be started.
bool startDetached(std::vector<std::string> const& argv);

} // namespace Quarl::update
