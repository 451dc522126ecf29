#pragma once

#include <JuceHeader.h>

// A short eased animation of one value: 500 ms along the shared overshooting curve at about
// the display's frame rate (60 Hz), then back to rest. Its timer runs only while it animates,
// so a resting animator costs nothing.
class KrPopAnimator : private juce::Timer
{
public:
    static constexpr double durationMs = 500.0;

    // Where the animation reads the time, in milliseconds: the system's clock, or one a test
    // steps, so that a frame a busy machine delays still sees the time the test set.
    using Clock = std::function<double()>;

    // onValue receives the eased value of each frame; onFinished runs once when it has ended.
    KrPopAnimator (std::function<void (float)> onValue, std::function<void()> onFinished);
    ~KrPopAnimator() override;

    // Starts from the beginning, also while running.
    void start();
    bool isRunning() const noexcept { return isTimerRunning(); }

    void setClock (Clock newClock) { clock = std::move (newClock); }

    // The easing all pop animations share: a cubic Bezier through (0.34, 1.56) and (0.64, 1.0).
    static float ease (float t) noexcept;

private:
    void timerCallback() override;

    std::function<void (float)> onValue;
    std::function<void()> onFinished;
    Clock clock = [] { return juce::Time::getMillisecondCounterHiRes(); };
    double startMs = 0.0;

    JUCE_DECLARE_NON_COPYABLE (KrPopAnimator)
};
