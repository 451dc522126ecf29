/*
 * Lets the user pick a sub-range of 0..1 on a horizontal bar and reports it to listeners. resized
 * stores the bounds, and updateZones rebuilds the two handle squares and the body between them
 * from that area and the current range whenever paint or getZoneAt needs them. A press records
 * which zone it hit and where both ends were in pixels. Drags then move one end through setMin or
 * setMax, or shift both through dragWholeRange and setRange, each notifying listeners. mouseUp
 * ends the drag.
 */
#include "ui/workarea/KrScrollAndRangeBar.h"

KrScrollAndRangeBar::KrScrollAndRangeBar()
{
    setOpaque (true);
}

void KrScrollAndRangeBar::setMin (float newMin, bool notify)
{
    // Out-of-range values are dropped, not clamped. With rangeMax 0.5 and minimumGap 0.1, any
    // newMin above 0.4 leaves the min where it was, so a handle dragged past its limit stops at
    // its last accepted position.
    if (newMin < 0.0f || newMin > rangeMax - minimumGap)
        return;

    rangeMin = newMin;
    repaint();

    if (notify)
        listeners.call ([this, newMin] (Listener& l) { l.rangeMinChanged (this, newMin); });
}

void KrScrollAndRangeBar::setMax (float newMax, bool notify)
{
    // Mirror of setMin: with rangeMin 0.3, any newMax below 0.4 or above 1 is ignored.
    if (newMax < rangeMin + minimumGap || newMax > 1.0f)
        return;

    rangeMax = newMax;
    repaint();

    if (notify)
        listeners.call ([this, newMax] (Listener& l) { l.rangeMaxChanged (this, newMax); });
}

void KrScrollAndRangeBar::setRange (float newMin, float newMax, bool notify)
{
    // There is no check against the gap or 0..1. The repaint is skipped when nothing changed, but
    // listeners are still told whenever notify is set.
    if (newMin != rangeMin || newMax != rangeMax)
    {
        rangeMin = newMin;
        rangeMax = newMax;
        repaint();
    }

    if (notify)
        listeners.call ([this, newMin, newMax] (Listener& l) { l.rangeChanged (this, newMin, newMax); });
}

//==============================================================================================
// Geometry: each handle is a square of the bar's height centred on its end; the body lies
// between them. The handles are not drawn, they are only where a press grabs.
void KrScrollAndRangeBar::resized()
{
    // updateZones works from this stored area, so the zones stay empty until the first layout.
    area = getLocalBounds();
}

void KrScrollAndRangeBar::updateZones()
{
    const auto h = getHeight();
    const auto half = juce::roundToInt ((float) h * 0.5f);
    const auto side = juce::jmax (h, 0);
    // Worked example with height 20 and width 200: rangeMin 0.25 gives minX 50 and a min handle
    // 40..60. rangeMax 0.75 gives maxX 150 and a max handle 140..160, so the body is 60..140. When
    // the handles overlap, the body has width 0.
    const auto minX = (int) ((float) area.getX() + (float) area.getWidth() * rangeMin);
    const auto maxX = (int) ((float) area.getX() + (float) area.getWidth() * rangeMax);

    minHandleArea = { minX - half, area.getY(), side, area.getHeight() };
    maxHandleArea = { maxX + half - side, area.getY(), side, area.getHeight() };
    bodyArea = { juce::jmin (maxHandleArea.getX(), minHandleArea.getRight()), area.getY(),
                 juce::jmax (maxHandleArea.getX() - minHandleArea.getRight(), 0), area.getHeight() };
}

KrScrollAndRangeBar::DragMode KrScrollAndRangeBar::getZoneAt (int x)
{
    updateZones();
    const juce::Point<int> probe (x, 10);

    if (minHandleArea.contains (probe))
        return minHandle;

    if (maxHandleArea.contains (probe))
        return maxHandle;

    return bodyArea.contains (probe) ? wholeRange : nothing;
}

float KrScrollAndRangeBar::normalise (float x) const noexcept
{
    return juce::jlimit (0.0f, 1.0f, (x - (float) area.getX()) / (float) area.getWidth());
}

//==============================================================================================
void KrScrollAndRangeBar::paint (juce::Graphics& g)
{
    updateZones();
    const auto h = (float) getHeight();
    // The track is half the bar's height and starts a quarter of the way down, so it sits centred
    // vertically.
    const auto trackHeight = juce::jmax (0.0f, (float) area.getHeight() - h / 2.0f);
    const auto corner = 0.35f * trackHeight;

    g.fillAll (backgroundColour);
    KrDrawing::reduceToRoundedClip (g, { 0.0f, (float) area.getY() + h / 4.0f, (float) getWidth(), trackHeight }, corner);

    g.setColour (mainColour.withAlpha ((juce::uint8) 0xb2));
    // The fill reaches half a handle past each side of the body, so it spans exactly minX to maxX.
    // In the example above, body 60..140 is filled as 50..150.
    g.fillRoundedRectangle ((float) bodyArea.getX() - h / 2.0f, (float) bodyArea.getY() + h / 4.0f,
                            juce::jmax (0.0f, (float) bodyArea.getWidth() + h), trackHeight, corner);

    g.setColour (mainColour);
    g.drawRoundedRectangle ((float) area.getX(), (float) area.getY() + h / 4.0f, (float) area.getWidth(), trackHeight, corner, 2.0f);
}

//==============================================================================================
void KrScrollAndRangeBar::mouseMove (const juce::MouseEvent& e)
{
    // The cursor shows what a press here would grab.
    switch (getZoneAt (e.x))
    {
        case minHandle:
        case maxHandle:
            setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
            break;
        case wholeRange:
            setMouseCursor (juce::MouseCursor::DraggingHandCursor);
            break;
        case nothing:
            setMouseCursor (juce::MouseCursor::NormalCursor);
            break;
    }
}

void KrScrollAndRangeBar::mouseDown (const juce::MouseEvent& e)
{
    dragMode = getZoneAt (e.x);
    // Both ends are kept in pixels at the press, so a whole-range drag is measured from where it
    // started rather than accumulated event by event.
    minPixelAtDown = (float) area.getX() + (float) area.getWidth() * rangeMin;
    maxPixelAtDown = (float) area.getX() + (float) area.getWidth() * rangeMax;
}

void KrScrollAndRangeBar::mouseDrag (const juce::MouseEvent& e)
{
    // A bar without width has no positions to drag to.
    if (dragMode == nothing || area.getWidth() <= 0)
        return;

    // Handle drags follow the pointer's absolute x, while the whole range moves by the distance
    // from the press.
    if (dragMode == minHandle)
        setMin (normalise ((float) e.x), true);
    else if (dragMode == maxHandle)
        setMax (normalise ((float) e.x), true);
    else
        dragWholeRange (e.getDistanceFromDragStartX());
}

void KrScrollAndRangeBar::dragWholeRange (int distance)
{
    auto newMin = normalise (minPixelAtDown + (float) distance);
    auto newMax = normalise (maxPixelAtDown + (float) distance);

    // The range stops at either end instead of shrinking, and snaps to it exactly.
    if (std::floor (newMin * 100.0f) / 100.0f <= 0.0f)
    {
        // Worked example with width 200: a min at 0.1 dragged 19 pixels left gives 0.005, which
        // floors to 0.00. The min then lands on 0 and the max keeps its current value instead of
        // moving with it.
        newMin = lowerLimit;
        newMax = rangeMax;
    }

    if (std::floor (newMax * 100.0f) / 100.0f >= 1.0f)
    {
        // The same holds at the top: anything from 0.99 up counts as reaching the end. If both
        // tests fire, this one wins and the min stays where it was.
        newMax = upperLimit;
        newMin = rangeMin;
    }

    setRange (newMin, newMax, true);
}

void KrScrollAndRangeBar::mouseDoubleClick (const juce::MouseEvent&)
{
    // Restores the full range and notifies, as a drag would.
    setRange (lowerLimit, upperLimit, true);
}
