#include "host/FramedEditor.h"
#include "host/HostedEditor.h"
#include "host/HostedPlugin.h"
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

// Hosts that load the plug-in, run a block, open and close its editor and unload it, again and
// again, several instances at once and several hosts side by side: a fault that shows once in
// hundreds of such rounds (an abort in a host that only loaded, played a block and unloaded was
// seen once) must show here. Each host is a process of its own (the test program started again,
// on an X server of its own), so that the plug-in's module is loaded and unloaded with it; its
// standard output and error are kept, and so is a core file, so that a crash can be read
// afterwards. Longer runs than the default: VELAMOR_HOST_LOAD_LOOP_PROCESSES (hosts, in all) and
// VELAMOR_HOST_LOAD_LOOP_ROUNDS (rounds in each).
namespace
{
// What a host process of the loop does, from the test program's environment: how many rounds
// it runs, and whether it opens the editors.
constexpr auto childVariables = "VELAMOR_HOST_LOAD_LOOP_CHILD_";
constexpr auto childRoundsVariable = "VELAMOR_HOST_LOAD_LOOP_CHILD_ROUNDS";
constexpr auto childEditorsVariable = "VELAMOR_HOST_LOAD_LOOP_CHILD_EDITORS";

struct HostRun
{
    int rounds;
    bool editors;
};

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// A sanitizer build runs a host many times slower (a ThreadSanitizer build most of all).
constexpr int defaultProcesses = 12, defaultRounds = 3, slowdown = 10;
#else
constexpr int defaultProcesses = 48, defaultRounds = 9, slowdown = 1;
#endif
constexpr int processesAtOnce = 4, instancesAtOnce = 3;
// A host that has not finished by then is aborted by its own watchdog, which leaves a core of
// where it hung; the test ends it only if even that did not end it.
constexpr int childLimitSeconds = 120 * slowdown, childKillSeconds = childLimitSeconds + 60;

int fromEnvironment (const char* name, int fallback)
{
    const auto* value = std::getenv (name);
    return value != nullptr && std::atoi (value) > 0 ? std::atoi (value) : fallback;
}

//==============================================================================================
// The host's side.

// Blocks through every live instance on a thread of its own, as a host's audio thread runs
// them, with a chord now and then.
class PlayingInstances
{
public:
    ~PlayingInstances()
    {
        stopping = true;
        thread.join();
    }

    void add (HostedPlugin& plugin)
    {
        const std::scoped_lock lock (mutex);
        live.push_back (&plugin);
    }

    void remove (HostedPlugin& plugin)
    {
        const std::scoped_lock lock (mutex);
        live.erase (std::remove (live.begin(), live.end(), &plugin), live.end());
    }

    // How many times the thread has run a block through every live instance.
    int passes() const { return numPasses; }

private:
    void run()
    {
        for (int pass = 0; ! stopping; ++pass)
        {
            juce::MidiBuffer midi;
            const auto note = 60 + (pass / 8) % 12;

            if (pass % 8 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
            else if (pass % 8 == 4)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);

            {
                const std::scoped_lock lock (mutex);

                for (auto* plugin : live)
                    plugin->process (midi);
            }

            ++numPasses;
            // A host's audio thread waits for the next block's time.
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }

    std::mutex mutex;
    std::vector<HostedPlugin*> live;
    std::atomic<bool> stopping { false };
    std::atomic<int> numPasses { 0 };
    std::thread thread { [this] { run(); } };
};

// Aborts the process if it is still running its rounds after the limit, so that the core shows
// where it hung.
class Watchdog
{
public:
    ~Watchdog()
    {
        {
            const std::scoped_lock lock (mutex);
            done = true;
        }

        wake.notify_all();
        thread.join();
    }

private:
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    std::thread thread { [this] {
        std::unique_lock lock (mutex);

        if (! wake.wait_for (lock, std::chrono::seconds (childLimitSeconds), [this] { return done; }))
        {
            std::fprintf (stderr, "the host's rounds did not end within %d s: aborting for a core\n", childLimitSeconds);
            std::abort();
        }
    } };
};

// The instance's editor in JUCE's host window, or in a frame of the test's own on a host run
// loop, in turn.
void openAndClose (HostedPlugin& plugin, HostRunLoop& loop, int round)
{
    if (round % 2 == 0)
        const HostedEditorWindow shown (plugin.get());
    else
        const FramedEditor framed (plugin.get(), loop, {});
}

// Each round loads an instance, runs blocks through it (with the others still loaded), opens
// and closes its editor unless the host opens none, and unloads the oldest instance once more
// are loaded than a host keeps here.
void runRounds (HostRun run)
{
    const Watchdog watchdog;
    HostRunLoop loop;
    std::deque<std::unique_ptr<HostedPlugin>> instances;
    PlayingInstances playing;

    for (int round = 0; round < run.rounds; ++round)
    {
        instances.push_back (std::make_unique<HostedPlugin>());
        auto& plugin = *instances.back();
        const auto before = playing.passes();
        playing.add (plugin);
        ASSERT_TRUE (runHostLoopsUntil ([&] { return playing.passes() > before + 1; }, hostedEditorLimit)) << "no block ran in round " << round;

        if (run.editors)
            openAndClose (plugin, loop, round);

        if ((int) instances.size() > instancesAtOnce)
        {
            playing.remove (*instances.front());
            instances.pop_front();
        }
    }
}

class ChildRounds : public ::testing::Test
{
public:
    explicit ChildRounds (HostRun r) : run (r) {}
    void TestBody() override { runRounds (run); }

private:
    const HostRun run;
};

// Only a host process of the loop has this test; the test program otherwise lists none of it.
[[maybe_unused]] const bool childRoundsRegistered = [] {
    const HostRun run { fromEnvironment (childRoundsVariable, 0), fromEnvironment (childEditorsVariable, 0) != 0 };

    if (run.rounds > 0)
    {
        ::testing::RegisterTest ("HostLoadLoopChild", "Rounds", nullptr, nullptr, __FILE__, __LINE__,
                                 [run]() -> ::testing::Test* { return new ChildRounds (run); });
    }

    return run.rounds > 0;
}();

//==============================================================================================
// The test's side: starting the hosts and reading what a failed one left.

// Of every three hosts, one opens the editors, one plays without ever opening one, and one only
// loads an instance, runs blocks through it and unloads it, as the host the abort showed in did.
HostRun hostRun (int index, int rounds)
{
    switch (index % 3)
    {
        case 0:
            return { rounds, true };
        case 1:
            return { rounds, false };
        default:
            return { 1, false };
    }
}

juce::File thisProgram()
{
    return juce::File ("/proc/self/exe").getLinkedTarget();
}

// A host process: the test program again, with the rounds to run, on an X server of its own,
// in a folder that keeps its output and core file.
class HostProcess
{
public:
    HostProcess (int number, HostRun run, const juce::File& keptIn)
        : index (number), folder (keptIn.getChildFile ("host-" + juce::String (number)))
    {
        folder.deleteRecursively();
        folder.createDirectory();

        // Everything the new process needs is made before the fork: between the fork and the
        // exec, a copy of a process with threads may only make system calls.
        const std::vector<std::string> arguments { VELAMOR_WITH_XVFB, thisProgram().getFullPathName().toStdString(),
                                                   "--gtest_filter=HostLoadLoopChild.*" };
        std::vector<std::string> environment { std::string (childRoundsVariable) + "=" + std::to_string (run.rounds),
                                               std::string (childEditorsVariable) + "=" + (run.editors ? "1" : "0") };

        // Not the test runner's sharding or output settings either: the host runs its one test.
        for (auto** variable = environ; *variable != nullptr; ++variable)
            if (std::strncmp (*variable, childVariables, std::strlen (childVariables)) != 0 && std::strncmp (*variable, "GTEST_", 6) != 0)
                environment.emplace_back (*variable);

        const auto argv = pointersTo (arguments);
        const auto envp = pointersTo (environment);
        const auto out = folder.getChildFile ("stdout.txt").getFullPathName().toStdString();
        const auto err = folder.getChildFile ("stderr.txt").getFullPathName().toStdString();
        const auto where = folder.getFullPathName().toStdString();

        pid = fork();
        startError = pid < 0 ? errno : 0;
        finished = pid < 0;

        if (pid == 0)
        {
            rlimit core {};
            getrlimit (RLIMIT_CORE, &core);
            core.rlim_cur = core.rlim_max;
            setrlimit (RLIMIT_CORE, &core);

            const auto outFd = open (out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const auto errFd = open (err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

            if (chdir (where.c_str()) != 0 || outFd < 0 || errFd < 0 || dup2 (outFd, STDOUT_FILENO) < 0 || dup2 (errFd, STDERR_FILENO) < 0)
                _exit (126);

            execve (argv[0], argv.data(), envp.data());
            _exit (127);
        }
    }

    // Whether it has ended; ends it once it has run past every limit.
    bool ended()
    {
        if (finished)
            return true;

        const auto result = waitpid (pid, &status, WNOHANG);

        if (result == pid || (result < 0 && errno != EINTR))
            return finished = true;

        if (juce::Time::getMillisecondCounterHiRes() - started > childKillSeconds * 1000.0 && ! killed)
        {
            // The X server's wrapper ends the host's whole process group with it.
            kill (pid, SIGTERM);
            killed = true;
        }

        return false;
    }

    // Empty when the host ended normally; else how it ended and what it left.
    std::string failure() const
    {
        const auto errors = folder.getChildFile ("stderr.txt").loadFileAsString();
        const auto output = folder.getChildFile ("stdout.txt").loadFileAsString();
        const auto exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
        const auto leaked = errors.contains ("Leaked objects detected");
        const auto ranItsRounds = output.contains ("[       OK ] HostLoadLoopChild.Rounds");

        if (! killed && exitCode == 0 && ! leaked && ranItsRounds)
            return {};

        if (pid < 0)
            return "host process " + std::to_string (index) + " could not be started: " + std::strerror (startError);

        std::string report = "host process " + std::to_string (index) + " (" + folder.getFullPathName().toStdString() + ") ";

        if (killed)
            report += "hung past " + std::to_string (childKillSeconds) + " s and was ended";
        else if (WIFSIGNALED (status))
            report += "was killed by signal " + std::string (strsignal (WTERMSIG (status)));
        else if (exitCode > 128)
            report += "ended by signal " + std::string (strsignal (exitCode - 128)) + " (exit code " + std::to_string (exitCode) + ")";
        else if (exitCode != 0)
            report += "ended with exit code " + std::to_string (exitCode);
        else if (leaked)
            report += "reported leaked objects";
        else
            report += "did not run its rounds";

        report += "\n--- its standard error (the end) ---\n" + tail (errors);
        report += "\n--- its standard output (the end) ---\n" + tail (output);

        for (const auto& core : folder.findChildFiles (juce::File::findFiles, false, "core*"))
        {
            report += "\n--- core file: " + core.getFullPathName().toStdString() + " ---\n";
            report += backtraceFrom (core);
        }

        return report;
    }

    void forget() const { folder.deleteRecursively(); }

private:
    static std::vector<char*> pointersTo (const std::vector<std::string>& strings)
    {
        std::vector<char*> pointers;

        for (const auto& s : strings)
            pointers.push_back (const_cast<char*> (s.c_str()));

        pointers.push_back (nullptr);
        return pointers;
    }

    static std::string tail (const juce::String& text)
    {
        constexpr int shown = 6000;
        return (text.length() > shown ? "..." + text.getLastCharacters (shown) : text).toStdString();
    }

    // The stack of the thread that crashed, then every thread's, when gdb is installed.
    static std::string backtraceFrom (const juce::File& core)
    {
        juce::ChildProcess gdb;

        if (! gdb.start (juce::StringArray { "gdb", "-batch", "-ex", "bt", "-ex", "thread apply all bt", thisProgram().getFullPathName(), core.getFullPathName() }))
            return "(no gdb to read it: gdb " + thisProgram().getFullPathName().toStdString() + " " + core.getFullPathName().toStdString() + ")\n";

        const auto stacks = gdb.readAllProcessOutput().fromFirstOccurrenceOf ("\n#0 ", true, false);
        constexpr int shown = 20000;
        return (stacks.length() > shown ? stacks.substring (0, shown) + "..." : stacks).toStdString();
    }

    const int index;
    const juce::File folder;
    const double started = juce::Time::getMillisecondCounterHiRes();
    pid_t pid = -1;
    int status = 0, startError = 0;
    bool finished = false, killed = false;
};
} // namespace

TEST (HostLoadLoop, HostsLoadPlayOpenTheEditorAndUnloadAgainAndAgainAndEveryOneEndsNormally)
{
    const auto processes = fromEnvironment ("VELAMOR_HOST_LOAD_LOOP_PROCESSES", defaultProcesses);
    const auto rounds = fromEnvironment ("VELAMOR_HOST_LOAD_LOOP_ROUNDS", defaultRounds);
    // Beside the test program's own folder: what a failed host left is kept there.
    const auto kept = juce::File::getCurrentWorkingDirectory().getChildFile ("host-load-loop");
    kept.createDirectory();

    std::vector<std::unique_ptr<HostProcess>> running;
    int started = 0, failed = 0;

    while (started < processes || ! running.empty())
    {
        while (started < processes && (int) running.size() < processesAtOnce)
        {
            running.push_back (std::make_unique<HostProcess> (started, hostRun (started, rounds), kept));
            ++started;
        }

        for (auto it = running.begin(); it != running.end();)
        {
            if (! (*it)->ended())
            {
                ++it;
                continue;
            }

            if (const auto failure = (*it)->failure(); ! failure.empty())
            {
                ADD_FAILURE() << failure;
                ++failed;
            }
            else
            {
                (*it)->forget();
            }

            it = running.erase (it);
        }

        // The hosts run for seconds each: a look every few milliseconds is plenty.
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    if (kept.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
        kept.deleteFile();

    EXPECT_EQ (failed, 0) << failed << " of " << processes << " hosts (" << rounds << " rounds each) did not end normally";
}
