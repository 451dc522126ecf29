#pragma once

#include "library/KrUserDialogs.h"
#include <deque>

namespace testing_support
{
// Stands in for the user: records each file chooser and alert the library or the look manager
// raises, and answers them when the test says so, on the message thread as a user would.
class FakeUserDialogs : public KrUserDialogs
{
public:
    struct Chooser
    {
        ChooserRequest request;
        ChooserResult onChosen;
    };

    struct Alert
    {
        int kind;
        juce::String subject;
        std::function<void (int)> onResult;
    };

    void launchChooser (std::unique_ptr<juce::FileChooser>& holder, const ChooserRequest& request,
                        ChooserResult onChosen) override
    {
        holder.reset();
        choosers.push_back ({ request, std::move (onChosen) });
    }

    void showAlert (KrAlerts&, int kind, const juce::String& subject, std::function<void (int)> onResult) override
    {
        alerts.push_back ({ kind, subject, std::move (onResult) });
        log.add (juce::String (kind) + ":" + subject);
    }

    // Answers the last chooser with these files; none means the dialog was cancelled.
    void choose (const juce::Array<juce::File>& files)
    {
        auto chooser = std::move (choosers.back());
        choosers.pop_back();
        chooser.onChosen (files);
    }

    // Answers the oldest open alert: 1 is its first button.
    void answer (int result)
    {
        auto alert = std::move (alerts.front());
        alerts.pop_front();

        if (alert.onResult)
            alert.onResult (result);
    }

    // Forgets every question asked so far.
    void clear()
    {
        choosers.clear();
        alerts.clear();
        log.clear();
    }

    const ChooserRequest& lastRequest() const { return choosers.back().request; }

    std::deque<Chooser> choosers;
    std::deque<Alert> alerts;
    juce::StringArray log; // "<kind>:<subject>" of every alert, in order
};
}
