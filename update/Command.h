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

// The environment every program run by the updater gets, and nothing else.
extern char const* const COMMAND_PATH;
extern char const* const COMMAND_IFS;

// Runs argv[0] with `argv` and waits at most `limit`; past it the whole
// process group is killed.
int runProgram(std::vector<std::string> const& argv, std::chrono::milliseconds limit);

// Runs a command line of a verified package description with "/bin/sh -c".
int runCommand(std::string const& commandLine, std::chrono::milliseconds limit);

} // namespace Quarl::update
