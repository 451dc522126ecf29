#include "KrEditorStage.h"
#include "engine/tables/EmbeddedResources.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace
{
// Watches a folder for files being opened in it (the folder itself included).
class OpenWatch
{
public:
    explicit OpenWatch (const juce::File& folder) : fd (inotify_init1 (IN_NONBLOCK | IN_CLOEXEC))
    {
        if (fd >= 0)
            inotify_add_watch (fd, folder.getFullPathName().toRawUTF8(), IN_OPEN);
    }

    ~OpenWatch()
    {
        if (fd >= 0)
            close (fd);
    }

    bool isWatching() const { return fd >= 0; }

    // How many opens happened since the last call.
    int takeOpens()
    {
        alignas (inotify_event) char buffer[4096];
        int opens = 0;

        for (;;)
        {
            const auto length = read (fd, buffer, sizeof (buffer));

            if (length <= 0)
                return opens;

            for (ssize_t at = 0; at < length;)
            {
                const auto* event = reinterpret_cast<const inotify_event*> (buffer + at);
                opens += (event->mask & IN_OPEN) != 0 ? 1 : 0;
                at += (ssize_t) (sizeof (inotify_event) + event->len);
            }
        }
    }

private:
    int fd;
};

} // namespace

// The editor draws only its embedded fonts, so opening it must not make JUCE open every font of
// the system (with a few hundred fonts installed that costs a host tens of milliseconds at the
// first opening). A folder of JUCE's font path holding one font shows whether the system's
// fonts are read: its font is opened only by a scan. This suite runs in a process of its own,
// where nothing has looked a font up by name before.
TEST (EditorSystemFonts, OpeningAndDrawingTheEditorReadsNoSystemFont)
{
    const auto fonts = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("velamor-font-path");
    ASSERT_TRUE (fonts.createDirectory());
    int size = 0;
    const auto* bytes = tables::lookupEmbeddedResource ("MontserratRegular_ttf", size);
    ASSERT_NE (bytes, nullptr);
    ASSERT_TRUE (fonts.getChildFile ("probe.ttf").replaceWithData (bytes, (size_t) size));
    setenv ("JUCE_FONT_PATH", fonts.getFullPathName().toRawUTF8(), 1);

    OpenWatch watch (fonts);
    ASSERT_TRUE (watch.isWatching());

    // The editor on the desktop as a host embeds it: a window of its own, without a title bar.
    auto stage = std::make_unique<KrEditorStage> (KrEditorStage::Build::plugin, 900, 810);
    stage->addToDesktop (0);
    stage->setVisible (true);
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return stage->isShowing(); }));
    stage->getManager().setShowLibraryPanel (true);
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return stage->getEditor().getLibraryPanel().isShowing(); }));
    stage->getEditor().createComponentSnapshot (stage->getEditor().getLocalBounds());
    stage.reset();
    EXPECT_EQ (watch.takeOpens(), 0) << "the editor made JUCE read the system's fonts";

    // A font looked up by name still finds the system's fonts (and the watch sees it).
    EXPECT_TRUE (juce::Font::findAllTypefaceNames().contains ("Montserrat"));
    EXPECT_GT (watch.takeOpens(), 0);

    unsetenv ("JUCE_FONT_PATH");
    fonts.deleteRecursively();
}
