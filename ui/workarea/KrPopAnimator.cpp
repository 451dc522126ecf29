/*
 * Times a pop from the clock reading taken at start, passing each tick's eased progress to onValue
 * until 500 ms have passed, then stops the timer and calls onFinished.
 */
#include "ui/workarea/KrPopAnimator.h"
#include "ui/workarea/KrCubicBezier.h"

KrPopAnimator::KrPopAnimator (std::function<void (float)> onValueIn, std::function<void()> onFinishedIn)
    : onValue (std::move (onValueIn)), onFinished (std::move (onFinishedIn))
{
}

KrPopAnimator::~KrPopAnimator()
{
    stopTimer();
}

float KrPopAnimator::ease (float t) noexcept
{
    // Static, so the curve is built once and shared by every animator.
    static const KrCubicBezier curve ({ 0.34f, 1.56f }, { 0.64f, 1.0f });
    return curve (t);
}

void KrPopAnimator::start()
{
    startMs = clock();
    startTimerHz (60);
}

void KrPopAnimator::timerCallback()
{
    const auto progress = (clock() - startMs) / durationMs;

    // Example: started at 1000 ms, a tick at 1250 ms gives 0.5. No value is sent at 1; onFinished
    // marks the end.
    if (progress < 1.0)
    {
        onValue (ease ((float) progress));
        return;
    }

    stopTimer();
    onFinished();
}
