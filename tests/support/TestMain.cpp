#include <JuceHeader.h>
#include <gtest/gtest.h>

namespace testing_support
{
void installForgivingXErrorHandler();
}

// One main for every test program: the test thread is JUCE's message thread.
int main (int argc, char** argv)
{
    testing_support::installForgivingXErrorHandler();
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
