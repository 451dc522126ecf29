/*
 * Puts the library's questions to the user: a native file chooser, launched asynchronously and
 * kept alive by the caller's holder, alerts passed on to the presenter, and a start folder picked
 * from a stored path.
 */
#include "library/KrUserDialogs.h"
#include "library/KrAlerts.h"

void KrUserDialogs::launchChooser (std::unique_ptr<juce::FileChooser>& holder, const ChooserRequest& request,
                                   ChooserResult onChosen)
{
    // The old chooser is destroyed before the new one is made, so its dialog is gone before
    // another opens.
    holder.reset();
    holder = std::make_unique<juce::FileChooser> (request.title, request.initialLocation, request.filePatterns, true);
    holder->launchAsync (request.flags, [onChosen = std::move (onChosen)] (const juce::FileChooser& chooser) {
        onChosen (chooser.getResults());
    });
}

void KrUserDialogs::showAlert (KrAlerts& presenter, int kind, const juce::String& subject,
                               std::function<void (int)> onResult)
{
    presenter.showAlert (kind, subject, std::move (onResult));
}

juce::File KrUserDialogs::startLocation (const juce::String& storedPath, const juce::File& fallback)
{
    if (! juce::File::isAbsolutePath (storedPath))
        return fallback;

    const juce::File stored (storedPath);
    return stored.exists() && stored.getFileName().isNotEmpty() ? stored : fallback;
}
