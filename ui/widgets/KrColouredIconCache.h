#pragma once

#include <JuceHeader.h>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

// The icons as the widgets draw them, shared by every widget of every instance in the process.
// An icon in a colour (the embedded "<name>_svg", else "<name>_png", its black parts in the
// colour) is built when it is first asked for and handed to every widget that draws it in that
// colour: an icon never drawn is never built, and a second editor builds nothing the first one
// drew.
//
// A look uses a few dozen icons in a few colours, but a colour editor makes new colours
// without end: the cache keeps the most recently used coloured icons only. A widget holds on to
// the icon it draws, so one leaving the cache (or the cache being deleted when the framework
// shuts down) never takes it from a widget.
//
// Lookups may come from any thread: the cache's state is guarded by a lock of its own.
class KrColouredIconCache : private juce::DeletedAtShutdown
{
public:
    ~KrColouredIconCache() override;

    // The icon with its black replaced by the colour, never to be changed by its holders; null
    // for a name without artwork (or whose bytes make no drawable).
    std::shared_ptr<const juce::Drawable> getIcon (const juce::String& name, juce::Colour colour);

    // How many coloured icons the cache keeps at most, and keeps now.
    static constexpr size_t maxColouredIcons = 256;
    size_t getNumColouredIcons() const;

    JUCE_DECLARE_SINGLETON (KrColouredIconCache, false)

private:
    KrColouredIconCache() = default;

    using ColouredKey = std::pair<juce::String, juce::uint32>;
    using ColouredIcon = std::pair<ColouredKey, std::shared_ptr<const juce::Drawable>>;

    mutable std::mutex lock;
    std::list<ColouredIcon> coloured; // most recently used first
    std::map<ColouredKey, std::list<ColouredIcon>::iterator> colouredByKey;

    JUCE_DECLARE_NON_COPYABLE (KrColouredIconCache)
};
