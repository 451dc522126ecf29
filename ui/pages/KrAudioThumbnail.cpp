/*
 * Draws the loaded sample's waveform with draggable start and end markers, the loop region between
 * them and a line for each sounding voice. It also takes audio files dropped onto it. Marker
 * positions are the sampler's 0 to 1 start and end values, mapped across the wave area by
 * markerAt; the mouse handlers hit-test the same rectangles and write back to the sampler.
 * Repaints come from repaintIfChanged, which compares a fingerprint of everything paint draws with
 * the last one and repaints only on a difference. For that to work, describeShown must change
 * whenever paint's output would.
 */
#include "ui/pages/KrAudioThumbnail.h"
#include "ui/widgets/KrDrawing.h"
#include "ui/widgets/KrFonts.h"
#include "ui/workarea/KrLookColours.h"

// The thumbnail reduces every 512 source samples to one thumbnail sample and reads files through
// the sampler's format manager.
KrAudioThumbnail::KrAudioThumbnail (KrManager& managerToUse)
    : manager (managerToUse),
      sampler (&managerToUse.getSampler()),
      thumbnail (512, sampler->getFormatManager(), thumbnailCache)
{
    // Marked opaque because paint fills every pixel with the background first.
    setOpaque (true);
}

KrAudioThumbnail::~KrAudioThumbnail()
{
    // The cache would stop its reading thread with a time limit, and kill it once that has
    // passed (a kill aborts the host): it is waited for here, however long its read takes.
    constexpr int waitWithoutLimit = -1;
    getReadingThread().stopThread (waitWithoutLimit);
}

juce::Rectangle<float> KrAudioThumbnail::getWaveArea() const
{
    // Inset by the margins on every side. A component smaller than twice a margin gets zero width
    // or height rather than a negative one.
    return { marginX, marginY, juce::jmax (0.0f, (float) getWidth() - 2.0f * marginX),
             juce::jmax (0.0f, (float) getHeight() - 2.0f * marginY) };
}

juce::Rectangle<float> KrAudioThumbnail::markerAt (float position) const
{
    const auto area = getWaveArea();
    // Position 0 maps to the wave area's left edge and 1 to its right; with the area at x 10 and
    // 200 wide, 0.25 gives x 60. The marker is centred on that x and starts at the top of the
    // component.
    const auto x = area.getX() + area.getWidth() * position;
    return { x - markerWidth / 2.0f, 0.0f, markerWidth, markerHeight };
}

juce::Rectangle<float> KrAudioThumbnail::getStartMarker() const { return markerAt (sampler->getStartPosition()); }
juce::Rectangle<float> KrAudioThumbnail::getEndMarker() const { return markerAt (sampler->getEndPosition()); }

bool KrAudioThumbnail::isOnMarker (juce::Rectangle<float> marker, juce::Point<float> point)
{
    // The test is half-open on the right and bottom edges, and its vertical range starts at 0, the
    // top every marker has.
    return point.x >= marker.getX() && point.x < marker.getRight() && point.y >= 0.0f && point.y < marker.getHeight();
}

//==============================================================================================
void KrAudioThumbnail::mouseMove (const juce::MouseEvent& e)
{
    const auto overMarker = isOnMarker (getStartMarker(), e.position) || isOnMarker (getEndMarker(), e.position);
    setMouseCursor (overMarker ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void KrAudioThumbnail::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void KrAudioThumbnail::mouseDown (const juce::MouseEvent& e)
{
    // When the markers overlap, the start marker wins; a press off both markers starts no drag.
    if (isOnMarker (getStartMarker(), e.position))
        draggingStart = true;
    else if (isOnMarker (getEndMarker(), e.position))
        draggingEnd = true;
}

// The loop points follow the markers, within the sampler's own limits.
void KrAudioThumbnail::mouseDrag (const juce::MouseEvent& e)
{
    // With the sampler inactive, a drag changes nothing and repaints nothing.
    if (! sampler->isActive())
        return;

    const auto width = getWaveArea().getWidth();
    // The pointer's x relative to the wave area, as a fraction of its width: margin 10, width 200
    // and x 110 give 0.5. A zero width gives 0 instead of dividing by zero.
    const auto p = width > 0.0f ? (e.position.x - marginX) / width : 0.0f;

    if (draggingStart)
    {
        // The start stays between 0 and the end position, and its loop point moves with it.
        const auto v = p < 0.0f ? 0.0f : juce::jmin (sampler->getEndPosition(), p);
        sampler->setStartPosition (v, false);
        sampler->setStartLoop (v, false);
    }

    if (draggingEnd)
    {
        const auto start = sampler->getStartPosition();
        // The end stays between the current start and 1, and its loop point moves with it.
        const auto v = p < start ? start : juce::jmin (1.0f, p);
        sampler->setEndPosition (v, false);
        sampler->setEndLoop (v, false);
    }

    repaint();
}

void KrAudioThumbnail::mouseUp (const juce::MouseEvent&)
{
    // Clears both flags, so the next drag needs a fresh press on a marker.
    draggingStart = draggingEnd = false;
}

void KrAudioThumbnail::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Double-clicking a marker resets it and its loop point to the sample's edge: the start to 0,
    // the end to 1.
    if (isOnMarker (getStartMarker(), e.position))
    {
        sampler->setStartPosition (0.0f, false);
        sampler->setStartLoop (0.0f, false);
    }
    else if (isOnMarker (getEndMarker(), e.position))
    {
        sampler->setEndPosition (1.0f, false);
        sampler->setEndLoop (1.0f, false);
    }
}

//==============================================================================================
bool KrAudioThumbnail::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Only the first file of the drag is checked, by its type; the others are ignored here and in
    // filesDropped.
    return ! files.isEmpty() && KrSampler::isReadableFileType (juce::File (files[0]));
}

void KrAudioThumbnail::fileDragEnter (const juce::StringArray&, int, int)
{
    // Turns on the "DROP IT" overlay and the thicker border in paint.
    draggingOver = true;
    repaint();
}

void KrAudioThumbnail::fileDragExit (const juce::StringArray&)
{
    draggingOver = false;
    repaint();
}

// A file the sampler cannot decode leaves the old sound and picture; the sampler says why.
void KrAudioThumbnail::filesDropped (const juce::StringArray& files, int, int)
{
    // Loads only the first file; the overlay is cleared whether or not a file came with the drop.
    if (! files.isEmpty())
        sampler->loadFileChosenByUser (juce::File (files[0]));

    draggingOver = false;
    repaint();
}

//==============================================================================================
// A hidden page (the editor keeps it while another page shows) repaints nothing.
void KrAudioThumbnail::repaintIfChanged()
{
    // While hidden, the stored fingerprint is left unchanged, so the first call after showing
    // compares against the state from before hiding.
    if (! isShowing())
        return;

    if (const auto now = describeShown(); now != shown)
    {
        shown = now;
        repaint();
    }
}

// A fingerprint of everything a paint draws, down to whole pixels and alpha steps.
juce::uint64 KrAudioThumbnail::describeShown() const
{
    // Each value is folded in by XOR followed by a multiply, so both the values and their order
    // change the result.
    juce::uint64 hash = 14695981039346656037ull;
    const auto mix = [&hash] (juce::uint64 value) { hash = (hash ^ value) * 1099511628211ull; };
    const auto look = KrLookColours::read (manager);
    const auto area = getWaveArea();

    mix (look.background.getARGB());
    mix (look.main.getARGB());
    mix ((juce::uint64) thumbnail.getHashCode());
    mix ((juce::uint64) thumbnail.getNumSamplesFinished());
    mix ((juce::uint64) thumbnail.getNumChannels());
    // Marker x is scaled by 16 before rounding, so a move of a sixteenth of a pixel or more
    // changes the fingerprint.
    mix ((juce::uint64) juce::roundToInt (getStartMarker().getX() * 16.0f));
    mix ((juce::uint64) juce::roundToInt (getEndMarker().getX() * 16.0f));
    // The four booleans share one value, one bit each: loop 1, active 2, enabled 4, drag-over 8.
    mix ((juce::uint64) ((sampler->isLoopActive() ? 1 : 0) | (sampler->isActive() ? 2 : 0) | (isEnabled() ? 4 : 0)
                         | (draggingOver ? 8 : 0)));

    // paint draws voice lines only when the sampler is active, so the voices are left out
    // otherwise.
    if (! sampler->isActive())
        return hash;

    // What the voices publish: the synthesiser's lock stays the audio thread's.
    for (int i = 0; i < KrSampler::numVoices; ++i)
    {
        const auto voice = sampler->getShownVoice (i);

        if (! voice.sounding)
            continue;

        // The index records which voices sound, since silent ones are skipped.
        mix ((juce::uint64) i);
        // Positions are taken in quarter-pixel steps, and levels in the same 0 to 255 alpha steps
        // paintVoiceLines uses.
        mix ((juce::uint64) juce::roundToInt ((area.getX() + voice.position * area.getWidth()) * 4.0f));
        mix ((juce::uint64) juce::roundToInt (juce::jlimit (0.0f, 1.0f, voice.level) * 255.0f));
    }

    return hash;
}

void KrAudioThumbnail::paint (juce::Graphics& g)
{
    const auto look = KrLookColours::read (manager);
    const auto main = look.main;
    const auto h = (float) getHeight();
    const auto enabled = isEnabled();
    // The font size is 15 percent of the component's height.
    const auto font = KrFonts::getRegularFont (h * 0.15f, 0.1f);

    g.fillAll (look.background);

    // The drop overlay goes under everything else. With no sample loaded, the "DROP SAMPLE HERE"
    // text below is drawn over it as well.
    if (draggingOver)
    {
        g.fillAll (main.withAlpha ((juce::uint8) 0x40));
        g.setColour (main);
        g.setFont (font);
        g.drawText ("DROP IT", getLocalBounds(), juce::Justification::centred, false);
    }

    // With no channels, only the prompt is drawn, and the markers and loop region are skipped.
    if (thumbnail.getNumChannels() == 0)
    {
        g.setColour (main);
        g.setFont (font);
        g.drawText ("DROP SAMPLE HERE", getLocalBounds(), juce::Justification::centred, false);
        return;
    }

    const auto area = getWaveArea();
    // The waveform is dimmer when disabled: alpha 0.75 when enabled, 0.5 when disabled.
    g.setColour (main.withAlpha (enabled ? 0.75f : 0.5f));
    thumbnail.drawChannels (g, area.toNearestInt(), 0.0, thumbnail.getTotalLength(), 1.0f);

    {
        juce::Graphics::ScopedSaveState state (g);
        // Everything up to the marker heads is clipped to the wave area's rounded rectangle. The
        // saved state restores the clip before the heads are drawn.
        KrDrawing::reduceToRoundedClip (g, area, 5.0f);
        g.setColour (main.withAlpha ((juce::uint8) 0x1A));
        g.drawRoundedRectangle (area, 5.0f, draggingOver ? 4.0f : 2.0f);

        // The loop region spans the marker centres and is brighter when the loop is on.
        const auto startX = getStartMarker().getCentreX(), endX = getEndMarker().getCentreX();
        g.setColour (main.withAlpha (sampler->isLoopActive() ? 0.2f : 0.05f));
        g.fillRect (juce::Rectangle<float> (startX, area.getY(), endX - startX, area.getHeight()));

        g.setColour (main.withAlpha ((juce::uint8) (enabled ? 0xFF : 0x59)));
        // Marker stems start below the heads (at markerHeight, or at the area's bottom if that is
        // higher) and run down to the area's bottom.
        const auto top = juce::jmin (markerHeight, area.getBottom());

        for (const auto& marker : { getStartMarker(), getEndMarker() })
            g.fillRect (juce::Rectangle<float> (marker.getX() + markerWidth / 2.0f - 0.5f, top, 1.0f, area.getBottom() - top));

        if (sampler->isActive())
            paintVoiceLines (g, area, main);
    }

    // The heads are drawn outside the clip so the wave area's edge does not cut them: full alpha
    // when enabled, 0x59 when disabled.
    g.setColour (main.withAlpha ((juce::uint8) (enabled ? 0xFF : 0x59)));
    g.fillEllipse (getStartMarker());
    g.fillEllipse (getEndMarker());
}

// Each sounding voice's read position, as bright as its envelope is loud: values the voices
// publish, read without the synthesiser's lock, which a block must find free.
void KrAudioThumbnail::paintVoiceLines (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour main)
{
    for (int i = 0; i < KrSampler::numVoices; ++i)
    {
        const auto voice = sampler->getShownVoice (i);

        if (! voice.sounding)
            continue;

        const auto level = voice.level;
        // The level is clamped into 0 to 255 alpha: 0.2 gives 51, and anything at or above 1 gives
        // 255.
        const auto alpha = level <= 0.0f ? 0 : (level >= 1.0f ? 255 : juce::roundToInt (level * 255.0f));
        g.setColour (main.withAlpha ((juce::uint8) alpha));
        // The line spans the full component height, but when called from paint the rounded clip
        // limits it to the wave area.
        g.fillRect (juce::Rectangle<float> (area.getX() + voice.position * area.getWidth(), 0.0f, 1.0f, (float) getHeight()));
    }
}
