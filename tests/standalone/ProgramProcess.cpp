/*
 * Runs another program for a test and follows it by polling. `start` spawns it with our
 * environment plus the given variables, standard output discarded, standard error in a file and
 * signals reset. `isRunning` reaps it without blocking and records once how it ended; after that
 * `ended` keeps every later call away from the identifier. `waitForExit` polls `isRunning`, while
 * `describe` and `mainThreadSleeps` read Linux's /proc. The destructor kills and reaps a program
 * still running.
 */
#include "standalone/ProgramProcess.h"
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

ProgramProcess::~ProgramProcess()
{
    if (isRunning())
    {
        ::kill (pid, SIGKILL);
        // Reaps the killed child so that none is left as a zombie after the test.
        waitForExit (10000);
    }
}

bool ProgramProcess::start (const juce::StringArray& arguments, const juce::StringArray& environment,
                            const juce::File& standardError)
{
    errorFile = standardError;
    errorFile.deleteFile();

    // Our environment, with the given variables in place of ours of the same names.
    juce::StringArray variables;
    for (auto** variable = environ; *variable != nullptr; ++variable)
        variables.add (*variable);

    for (const auto& variable : environment)
    {
        // The name keeps its "=", so "HOME=/x" replaces "HOME=/root" but not "HOMEDIR=/y".
        const auto name = variable.upToFirstOccurrenceOf ("=", true, false);
        // Walks backwards so that removing an entry never skips the one after it.
        for (int i = variables.size(); --i >= 0;)
            if (variables[i].startsWith (name))
                variables.remove (i);
        variables.add (variable);
    }

    std::vector<char*> argv, envp;
    for (auto& argument : arguments)
        argv.push_back (const_cast<char*> (argument.toRawUTF8()));
    argv.push_back (nullptr);
    for (auto& variable : variables)
        envp.push_back (const_cast<char*> (variable.toRawUTF8()));
    envp.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, errorFile.getFullPathName().toRawUTF8(),
                                      O_WRONLY | O_CREAT | O_TRUNC, 0644);

    // Every signal at its default action and none blocked, as a terminal starts a program: the
    // tests themselves may run with SIGINT ignored (a script's background commands do).
    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    sigset_t allSignals, noSignals;
    sigfillset (&allSignals);
    sigemptyset (&noSignals);
    posix_spawnattr_setsigdefault (&attributes, &allSignals);
    posix_spawnattr_setsigmask (&attributes, &noSignals);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    // posix_spawn takes argv[0] as a path and does not search PATH. A nonzero result leaves no
    // child, so pid is reset to 0.
    const auto result = posix_spawn (&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy (&attributes);
    posix_spawn_file_actions_destroy (&actions);

    if (result != 0)
        pid = 0;

    // A failed start counts as ended, so `isRunning`, `signal` and `mainThreadSleeps` answer false
    // without using pid 0.
    ended = pid <= 0;
    return ! ended;
}

bool ProgramProcess::isRunning()
{
    if (ended || pid <= 0)
        return false;

    int status = 0;
    // With WNOHANG a result of 0 means the child still runs. Any other result sets `ended`, so the
    // status is read once and never asked for again.
    const auto result = waitpid (pid, &status, WNOHANG);

    if (result == 0)
        return true;

    ended = true;

    if (result != pid)
        return false; // not our child any more: nothing to learn of its end

    // exit(3) gives exitStatus 3 and signalNumber 0; a SIGTERM gives -1 and 15.
    exitStatus = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    signalNumber = WIFSIGNALED (status) ? WTERMSIG (status) : 0;
    return false;
}

bool ProgramProcess::waitForExit (int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMilliseconds;

    while (isRunning())
    {
        // The loop sleeps 20 ms between checks, so an end can be seen up to about 20 ms after it
        // happens. A child still running at the deadline gives false.
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;

        juce::Thread::sleep (20);
    }

    return true;
}

bool ProgramProcess::signal (int number) const
{
    return pid > 0 && ! ended && ::kill (pid, number) == 0;
}

bool ProgramProcess::mainThreadSleeps() const
{
    if (pid <= 0 || ended)
        return false;

    const auto stat = juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString();
    // The command name in parentheses may hold spaces or ")", so the state letter is read after
    // the last ")".
    return stat.fromLastOccurrenceOf (")", false, false).trim().startsWithChar ('S');
}

juce::String ProgramProcess::describe()
{
    if (pid <= 0)
        return "the program did not start";

    if (! isRunning())
        return signalNumber != 0 ? "the program ended by signal " + juce::String (signalNumber)
                                 : "the program ended with status " + juce::String (exitStatus);

    // The kernel's view of each thread: its state (R running, S sleeping, D waiting on a device)
    // and the CPU time it has used, in ticks.
    juce::String text ("the program is running; its threads:");
    // /proc/<pid>/task holds one directory per thread.
    const auto tasks = juce::File ("/proc/" + juce::String (pid) + "/task").findChildFiles (juce::File::findDirectories, false);

    for (const auto& task : tasks)
    {
        const auto stat = task.getChildFile ("stat").loadFileAsString();
        const auto name = stat.fromFirstOccurrenceOf ("(", false, false).upToLastOccurrenceOf (")", false, false);
        // Tokens after ")" begin at stat field 3, the state, so tokens 11 and 12 are fields 14 and
        // 15: user and system time.
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false).trim(), " ", "");
        text << "\n  " << task.getFileName() << " \"" << name << "\" state " << fields[0] << ", "
             << (fields[11].getIntValue() + fields[12].getIntValue()) << " ticks";
    }

    return text;
}

juce::String ProgramProcess::standardErrorTail (int maxCharacters) const
{
    const auto text = errorFile.loadFileAsString();
    // With 10000 characters and a limit of 6000, the result is "..." followed by the last 6000.
    return text.length() > maxCharacters ? "..." + text.getLastCharacters (maxCharacters) : text;
}
