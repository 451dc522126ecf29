#pragma once

#include "app/KrManager.h"
#include "sampler/KrSampler.h"

// The sound page's sample view: the loaded sample's waveform, the start and end markers (drag
// them, double-click to reset), the played span, a fading line per sounding voice, and a drop
// target for audio files. At each frame of the display it shows on, it repaints if what it
// would draw has changed (voices playing, markers moved, the waveform loading further).
class KrAudioThumbnail : public juce::Component,
                         public juce::FileDragAndDropTarget
{
public:
    explicit KrAudioThumbnail (KrManager& manager);
    ~KrAudioThumbnail() override;

    juce::AudioThumbnail& getThumbnail() noexcept { return thumbnail; }
    // The thread that reads the sample for the waveform.
    juce::TimeSliceThread& getReadingThread() noexcept { return thumbnailCache.getTimeSliceThread(); }

    // The waveform's area, inside the view's margins.
    juce::Rectangle<float> getWaveArea() const;
    // The marker boxes along the top edge, centred on the start and end positions.
    juce::Rectangle<float> getStartMarker() const;
    juce::Rectangle<float> getEndMarker() const;

    bool isDraggingOver() const noexcept { return draggingOver; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray&, int, int) override;
    void fileDragExit (const juce::StringArray&) override;
    void filesDropped (const juce::StringArray& files, int, int) override;

private:
    void repaintIfChanged();
    juce::uint64 describeShown() const;
    juce::Rectangle<float> markerAt (float position) const;
    static bool isOnMarker (juce::Rectangle<float> marker, juce::Point<float> point);
    void paintVoiceLines (juce::Graphics&, juce::Rectangle<float> area, juce::Colour main);

    KrManager& manager;
    KrSampler* sampler;
    juce::AudioThumbnailCache thumbnailCache { 1 };
    juce::AudioThumbnail thumbnail;
    bool draggingOver = false, draggingStart = false, draggingEnd = false;
    const float markerWidth = 10.0f, markerHeight = 10.0f;
    const float marginX = 5.0f, marginY = 5.0f;
    juce::uint64 shown = 0;
    juce::VBlankAttachment frames { this, [this] { repaintIfChanged(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrAudioThumbnail)
};
