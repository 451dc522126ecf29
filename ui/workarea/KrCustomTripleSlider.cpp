/*
 * Keeps a normalised range minValue..maxValue and edits it with the mouse. zoneAt picks the end or
 * the middle lying within grabDistance pixels of the pointer, and mouseDown stores that choice as
 * dragMode. Each mouseDrag then moves the chosen part by the pointer's change since lastMouseX,
 * taken as a share of the width. report repaints and passes the range to onRangeChange after every
 * press and drag step, while setMaxValue reports only when asked and setMinValue never does.
 */
#include "ui/workarea/KrCustomTripleSlider.h"

KrCustomTripleSlider::KrCustomTripleSlider()
{
    setOpaque (true);
}

void KrCustomTripleSlider::setMinValue (double value)
{
    // Clamping before taking the minimum with maxValue keeps minValue <= maxValue; e.g. 1.4 with
    // maxValue 0.8 becomes 1.0, then 0.8.
    minValue = juce::jmin (juce::jlimit (0.0, 1.0, value), maxValue);
    repaint();
}

void KrCustomTripleSlider::setMaxValue (double value, bool notify)
{
    // E.g. -0.2 with minValue 0.3 becomes 0.0, then 0.3, so the high end never drops below the low
    // end.
    maxValue = juce::jmax (juce::jlimit (0.0, 1.0, value), minValue);
    repaint();

    if (notify && onRangeChange)
        onRangeChange ({ minValue, maxValue });
}

int KrCustomTripleSlider::zoneAt (float x)
{
    // Storing x here makes the first drag step after a press measure from the press point.
    lastMouseX = x;
    const auto w = (double) getWidth();
    const auto toLow = std::abs (x - minValue * w);
    const auto toHigh = std::abs (x - maxValue * w);
    const auto toMiddle = std::abs (x - 0.5 * (minValue + maxValue) * w);

    // The low end is tested first, so it wins when both ends are within reach, as on a range
    // narrower than 40 pixels.
    if (toLow < grabDistance)
        return lowEnd;

    if (toHigh < grabDistance)
        return highEnd;

    // E.g. on a 200 pixel bar with range 0.2..0.8, the ends sit at 40 and 160 and the middle at
    // 100, so x = 110 is 70 and 50 pixels from the ends and grabs the whole range.
    if (toMiddle < grabDistance && toLow > grabDistance && toHigh > grabDistance)
        return wholeRange;

    return none;
}

void KrCustomTripleSlider::report()
{
    repaint();

    if (onRangeChange)
        onRangeChange ({ minValue, juce::jmax (maxValue, minValue) });
}

void KrCustomTripleSlider::mouseMove (const juce::MouseEvent& e)
{
    switch (zoneAt (e.position.x))
    {
        case lowEnd:
        case highEnd:
            setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
            break;
        case wholeRange:
            setMouseCursor (juce::MouseCursor::DraggingHandCursor);
            break;
        default:
            setMouseCursor (juce::MouseCursor::NormalCursor);
            break;
    }
}

void KrCustomTripleSlider::mouseDown (const juce::MouseEvent& e)
{
    dragMode = zoneAt (e.position.x);
    report();
}

void KrCustomTripleSlider::mouseDrag (const juce::MouseEvent& e)
{
    const auto x = e.position.x;
    // A zero width yields no move instead of a division by zero.
    const auto delta = getWidth() > 0 ? (double) (x - lastMouseX) / getWidth() : 0.0;

    if (dragMode == lowEnd)
    {
        const auto moved = minValue + delta;
        // The low end stops at 0 and at least minimumDraggedWidth below the high end; e.g. min
        // 0.5, max 0.6, delta 0.1 gives moved 0.6, capped at 0.55.
        minValue = moved < 0.0 ? 0.0 : juce::jmin (moved, juce::jmax (maxValue - minimumDraggedWidth, 0.0));
    }
    else if (dragMode == highEnd)
    {
        const auto floor = juce::jmin (minValue + minimumDraggedWidth, 1.0);
        const auto moved = maxValue + delta;
        maxValue = moved < floor ? floor : juce::jmin (moved, 1.0);
    }
    else if (dragMode == wholeRange)
    {
        // Limiting delta to -minValue..1-maxValue keeps the width at either edge; e.g. 0.7..0.9
        // dragged by +0.2 moves only 0.1, to 0.8..1.0.
        const auto limited = juce::jlimit (-minValue, 1.0 - maxValue, delta);
        minValue += limited;
        maxValue += limited;
    }

    // Updated on every event, so pointer movement held back by a clamp is dropped, not saved up.
    lastMouseX = x;
    report();
}

void KrCustomTripleSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    // With the low end set first, the single report from setMaxValue carries 0..1.
    setMinValue (0.0);
    setMaxValue (1.0, true);
}

void KrCustomTripleSlider::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    g.fillAll (backgroundColour);

    const auto t = 0.338318f * h;
    const auto y = 0.5f * (h - t) - 0.05f * h;
    const juce::Rectangle<float> track (0.0f, y, w, t);
    const auto corner = 0.5f * t;

    // Clipping to the rounded track keeps every later fill inside its outline.
    KrDrawing::reduceToRoundedClip (g, track, corner);

    g.setColour (mainColour.withAlpha ((juce::uint8) 0x33));
    g.fillRoundedRectangle (track, corner);

    // The selection covers the span up to maxValue with a stronger tint than the 0x33 track.
    const auto from = (float) juce::jmin (minValue, maxValue) * w;
    g.setColour (mainColour.withAlpha ((juce::uint8) 0x80));
    g.fillRoundedRectangle (juce::Rectangle<float> (from, y, (float) maxValue * w - from, t), corner);

    g.setColour (mainColour);
    g.drawRoundedRectangle (track, corner, 2.0f);
}
