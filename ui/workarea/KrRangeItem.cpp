/*
 * A popup-menu row linking a triple slider in 0..1 to a voice's free-speed random range in Hz.
 * Slider moves are converted to Hz and written for the selected pads. showRangeOfCurrentPad reads
 * the current pad's range back into the slider, and each paint reads the MIN and MAX texts from
 * the model again.
 */
#include "ui/workarea/KrRangeItem.h"
#include "app/KrManager.h"
#include "engine/chords/KrChordsModel.h"
#include "ui/widgets/KrFonts.h"

KrRangeItem::KrRangeItem (KrManager& managerToUse)
    : juce::PopupMenu::CustomComponent (false), manager (managerToUse)
{
    slider = std::make_unique<KrCustomTripleSlider>();
    slider->onRangeChange = [this] (juce::Range<double> range) { rangeChanged (range); };
    addAndMakeVisible (*slider);
}

KrRangeItem::~KrRangeItem() = default;

juce::Range<double> KrRangeItem::readRangeOfCurrentPad() const
{
    return manager.getChordsModel().getVoiceRepeaterFreeSpeedRangeForSelectedPad (voiceIndex); // under the model lock
}

void KrRangeItem::showRangeOfCurrentPad()
{
    const auto hz = readRangeOfCurrentPad();
    slider->setMinValue (toNormalised (hz.getStart()));
    slider->setMaxValue (toNormalised (hz.getEnd()), false);
}

void KrRangeItem::rangeChanged (juce::Range<double> normalised)
{
    // Example: a normalised 0.5 gives 0.01 + 19.99 × 0.5 = 10.005 Hz. The top is never written
    // below the bottom, so the stored range is never inverted.
    const auto low = toHz (normalised.getStart());
    manager.getChordsModel().setRepeaterFreeSepeedRangeForVoiceAndSelectedPad (
        voiceIndex, { low, juce::jmax (low, toHz (normalised.getEnd())) });
    // A repaint makes paint read the new range for the MIN and MAX texts.
    repaint();
}

std::pair<juce::String, juce::String> KrRangeItem::getRangeTexts() const
{
    const auto hz = readRangeOfCurrentPad();
    // Two decimals, so the lowest value reads "MIN 0.01".
    return { "MIN " + juce::String (hz.getStart(), 2), "MAX " + juce::String (hz.getEnd(), 2) };
}

void KrRangeItem::getIdealSize (int& idealWidth, int& idealHeight)
{
    idealWidth = 150;
    idealHeight = 50;
}

void KrRangeItem::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    g.fillAll (backgroundColour);
    g.setColour (mainColour);
    g.setFont (KrFonts::getRegularFont (0.2f * h, 0.1f));
    g.drawText ("SPEED RANDOM RANGE", juce::Rectangle<float> (0.0f, 0.0f, w, 0.4f * h).toNearestInt(),
                juce::Justification::centredBottom, true);

    // Copied under the model lock (the audio thread holds it for whole blocks), drawn after it.
    const auto [minText, maxText] = getRangeTexts();
    const auto boxHeight = 0.327756f * h, boxY = 0.515607f * h;

    // Drawn whole even where the narrow boxes beside the bar are too small for the text.
    const auto baseline = (float) juce::roundToInt (boxY + 0.5f * (boxHeight + g.getCurrentFont().getAscent() - g.getCurrentFont().getDescent()));
    // The MIN text ends at this x, right-aligned. The MAX text below starts at its x,
    // left-aligned.
    g.drawSingleLineText (minText, juce::roundToInt ((0.0268246f + 0.115607f) * w),
                          (int) baseline, juce::Justification::right);
    g.drawSingleLineText (maxText, juce::roundToInt (0.855796f * w), (int) baseline,
                          juce::Justification::left);
}

void KrRangeItem::resized()
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto c = 0.16f * w;
    // The bar sits at the bottom. At the ideal 150 by 50, c is 24 and the bar is about 28.7 high,
    // giving the slider (24, 21, 102, 29).
    const auto barHeight = juce::jmin (h, 0.574767f * h);
    slider->setBounds (juce::Rectangle<float> (c, h - barHeight, juce::jmax (w - 2.0f * c, 0.0f), barHeight).toNearestInt());
}
