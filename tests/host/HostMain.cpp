#include <JuceHeader.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <thread>
#include <unistd.h>

namespace testing_support
{
void installForgivingXErrorHandler();
}

namespace
{
// Passes everything written to stderr through and notes whether JUCE's leak detector spoke:
// it reports from the plug-in's own copy of JUCE when the host unloads the module, where no
// logger of the host's can catch it.
class LeakReportWatch
{
public:
    LeakReportWatch()
    {
        int ends[2];

        if (pipe (ends) != 0)
            return;

        original = dup (STDERR_FILENO);
        dup2 (ends[1], STDERR_FILENO);
        close (ends[1]);
        reader = std::thread ([this, from = ends[0]] { copy (from); });
    }

    // Call after the module is unloaded.
    bool leaksReported()
    {
        if (original >= 0)
        {
            // The reader passes everything on to the saved standard error until the pipe's last
            // writer closes: it ends only then, and the saved descriptor stays open until it has.
            std::fflush (stderr);
            dup2 (original, STDERR_FILENO);
            reader.join();
            close (original);
            original = -1;
        }

        return leaked;
    }

private:
    void copy (int from)
    {
        static const std::string report = "Leaked objects detected";
        std::string tail;
        char buffer[4096];

        for (ssize_t n; (n = read (from, buffer, sizeof (buffer))) > 0;)
        {
            [[maybe_unused]] const auto written = write (original, buffer, (size_t) n);
            tail.append (buffer, (size_t) n);
            leaked = leaked || tail.find (report) != std::string::npos;
            tail.erase (0, tail.size() > report.size() ? tail.size() - report.size() : 0);
        }

        close (from);
    }

    int original = -1;
    std::atomic<bool> leaked { false };
    std::thread reader;
};
} // namespace

int main (int argc, char** argv)
{
    // A host process of the load loop test (HostLoadLoopTests.cpp) leaves its standard error as
    // it is: the test keeps it and reads the leak report from it, and nothing written just
    // before a crash may stay behind in a pipe.
    std::optional<LeakReportWatch> leakReports;

    if (std::getenv ("VELAMOR_HOST_LOAD_LOOP_CHILD_ROUNDS") == nullptr)
        leakReports.emplace();

    // The editor tests open windows under Xvfb, where some atoms do not exist.
    testing_support::installForgivingXErrorHandler();
    ::testing::InitGoogleTest (&argc, argv);

    // A home of this run's own, made before the plug-in resolves its folders: the hosted plug-in
    // installs its presets and defaults file there, and tests running beside this one rewrite
    // the shared one.
    const auto* tmp = std::getenv ("TMPDIR");
    const juce::File home = juce::File (tmp != nullptr && *tmp != 0 ? tmp : "/tmp")
                                .getChildFile ("velamor-host-" + juce::String (juce::Time::currentTimeMillis())
                                               + "-" + juce::String (juce::Random::getSystemRandom().nextInt64()));
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    home.deleteRecursively();

    if (leakReports.has_value() && leakReports->leaksReported())
    {
        std::fprintf (stderr, "JUCE's leak detector reported leaked objects\n");
        return 1;
    }

    return result;
}
