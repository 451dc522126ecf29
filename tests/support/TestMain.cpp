#include <JuceHeader.h>
#include <cstdlib>
#include <gtest/gtest.h>

namespace testing_support
{
void installForgivingXErrorHandler();
}

namespace
{
// Every test process gets a home folder of its own: the program keeps its defaults file,
// presets and looks under the user's folders, and CTest runs many test processes at once.
juce::File isolateHomeFolder()
{
    const auto base = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    auto home = base.getChildFile ("run-" + juce::String (juce::Time::getHighResolutionTicks()) + "-"
                                   + juce::String (juce::Random::getSystemRandom().nextInt (1000000)));
    home.createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    return home;
}
}

// One main for every test program: the test thread is JUCE's message thread.
int main (int argc, char** argv)
{
    testing_support::installForgivingXErrorHandler();
    ::testing::InitGoogleTest (&argc, argv);
    const auto home = isolateHomeFolder();

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    home.deleteRecursively();
    return result;
}
