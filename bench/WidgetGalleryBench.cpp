#include "BenchMessageLoop.h"
#include "KrPictureLook.h"
#include "KrWidgetGallery.h"
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace
{
// One full paint of the widget gallery (every widget and look of the editor toolkit on an
// editor-sized page, 900 x 810) into an image with JUCE's software renderer, in each look.
void paintWidgetGallery (benchmark::State& state)
{
    // The gallery's alert is a window of its own until it is placed: it needs an X display.
    if (std::getenv ("DISPLAY") == nullptr)
    {
        state.SkipWithError ("needs an X display: run the benchmarks under xvfb-run");
        return;
    }

    const BenchAsApplication application;
    juce::ScopedJuceInitialiser_GUI juce;
    const auto& look = pictureLooks()[(size_t) state.range (0)];
    KrWidgetGallery gallery;
    gallery.setLook (look.background, look.main);
    juce::Image image (juce::Image::ARGB, gallery.getWidth(), gallery.getHeight(), true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        juce::Graphics g (image);
        gallery.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (450, 405));
    }

    state.SetLabel (look.name.toStdString());
}
} // namespace

BENCHMARK (paintWidgetGallery)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
