#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace platform {

// Show states a caller passes to runAndWait (the Windows values).
constexpr int showStateHide = 0; // SW_HIDE
constexpr int showStateShow = 5; // SW_SHOW

// Longest command line runAndWait accepts, and longest command line and output path of
// createDosProcessRedirected, in characters (not bytes of UTF-8). Longer values are refused with a
// ProcessError, never cut.
constexpr std::size_t runAndWaitMaxCommandLine = 512;
constexpr std::size_t redirectedMaxCommandLine = 260;
constexpr std::size_t redirectedMaxOutputPath = 260;

// Starts the Windows-style command line as a child with the caller's environment and current folder
// and waits for it without a time limit. A visible child (showState other than showStateHide) gets a
// terminal window of its own when a display and a terminal emulator exist; otherwise it shares the
// caller's output. The program is found by findProgramLikeWindows (programFolder first).
// Returns 0 once the child has ended, whatever its exit code; 1 when it cannot be started.
// Throws ProcessError for a command line longer than runAndWaitMaxCommandLine.
int runAndWait(const std::string& commandLine, int showState, const std::string& programFolder);

// Runs the command line hidden with its standard output in outputPath (created anew, emptied when it
// exists, flushed to disk before returning), standard input from /dev/null and standard error
// discarded, in workingFolder (the caller's current folder when empty); waits without a time limit and
// returns true, whatever the child's exit code.
// Throws ProcessError when the output file cannot be created, when the process cannot be created
// (both messages end with errorText), and for over-long command lines or output paths.
bool createDosProcessRedirected(const std::string& commandLine, const std::string& outputPath,
                                const std::string& errorText, const std::string& programFolder,
                                const std::string& workingFolder = {});

// The same, for a caller that needs to know how the child ended: its exit code (0 to 255) when it ended by
// itself, -1 when a signal ended it (killed, or crashed).
int runRedirected(const std::string& commandLine, const std::string& outputPath, const std::string& errorText,
                  const std::string& programFolder, const std::string& workingFolder = {});

// Starts the command line without waiting for it (the program is looked up as runAndWait does) and returns
// whether it could be started. The child is handed to the system, so it outlives the caller and leaves no
// zombie.
bool startDetached(const std::string& commandLine, const std::string& programFolder);

// The shell's "open" of a program file with its parameters, without waiting: a bare name is looked up as
// runAndWait does (programFolder first, letters without regard to case, ".exe" not needed). Returns whether
// the program could be started.
bool shellOpen(const std::string& file, const std::string& parameters, const std::string& programFolder);

// Replaces what shellOpen starts: the hook gets the file and the parameters as given and answers in its
// place, so that a test never starts a real program. An empty function restores the real start.
void setShellOpenForTesting(std::function<bool(const std::string& file, const std::string& parameters)> hook);

} // namespace platform
