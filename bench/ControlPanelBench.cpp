#include "BenchMessageLoop.h"
#include "KrControlPanelSample.h"
#include "KrPictureLook.h"
#include <benchmark/benchmark.h>

namespace
{
// One full paint of the whole work area at the editor's default size (900 x 704: the pads, the
// chord editor, the repeater panel with its pies, the voice strip, the selectors, the keyboards
// and the capture controls) into an image with JUCE's software renderer, in each look, with the
// current pad's repeater running.
void paintControlPanel (benchmark::State& state)
{
    const BenchAsApplication application;
    juce::ScopedJuceInitialiser_GUI juce;
    const auto& look = pictureLooks()[(size_t) state.range (0)];
    KrControlPanelSample sample (KrControlPanelSample::Scene::repeater, look.background, look.main);
    auto& panel = sample.getPanel();
    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        juce::Graphics g (image);
        panel.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (450, 352));
    }

    state.SetLabel (look.name.toStdString());
}
} // namespace

BENCHMARK (paintControlPanel)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
