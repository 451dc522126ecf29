#include <JuceHeader.h>
#include <gtest/gtest.h>
#include <cstdlib>

namespace testing_support
{
void installForgivingXErrorHandler();
}

int main (int argc, char** argv)
{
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
    return result;
}
