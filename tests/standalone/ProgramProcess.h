#pragma once

#include <JuceHeader.h>
#include <sys/types.h>

// Another program run by a test: its process identifier for signals, its standard error kept in
// a file for the test to print, and how it ended (exit code or signal). The destructor ends a
// program still running (SIGKILL) so no test leaves one behind.
class ProgramProcess
{
public:
    ProgramProcess() = default;
    ~ProgramProcess();

    // Starts the program with these extra environment variables ("NAME=value"); its standard
    // error goes to the file.
    bool start (const juce::StringArray& arguments, const juce::StringArray& environment, const juce::File& standardError);

    bool isRunning();
    // Waits for the program to end, up to the limit.
    bool waitForExit (int timeoutMilliseconds);
    bool signal (int signalNumber) const;
    // Whether the program's main thread (its message thread) sleeps at this moment: it waits for
    // events with nothing left to do. A thread that is ready but starved of the processor counts
    // as running.
    bool mainThreadSleeps() const;

    // The process started (the program, or what starts it).
    pid_t processId() const { return pid; }

    // After the program ended: its exit code, or -1 when a signal ended it.
    int exitCode() const { return exitStatus; }
    int endingSignal() const { return signalNumber; }
    // How the program is or was doing, for a failure's message.
    juce::String describe();
    // The last part of what the program wrote to its standard error.
    juce::String standardErrorTail (int maxCharacters = 6000) const;

private:
    pid_t pid = 0;
    bool ended = true;
    int exitStatus = -1, signalNumber = 0;
    juce::File errorFile;

    JUCE_DECLARE_NON_COPYABLE (ProgramProcess)
};
