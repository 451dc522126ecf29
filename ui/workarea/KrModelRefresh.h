#pragma once

#include "engine/chords/KrChordsModel.h"
#include "ui/workarea/KrRefreshQueue.h"
#include <algorithm>
#include <vector>

// Brings a view of the chords model up to date without holding the model's lock for widget
// work. The view's model callbacks arrive while a setter holds the lock (or queued from the
// blocks, without it); they only ask for the refreshes they need. Those run on the next turn of
// the message loop, each once and in the order first asked: the current pad is copied under the
// lock, then every refresh sets its widgets from the copy with the lock released. The audio
// thread takes the lock for every block, so it never waits for a layout, a text or a repaint.
template <typename View>
class KrModelRefresh : private KrRefreshQueue::Client
{
public:
    using Refresh = void (View::*)();

    KrModelRefresh (View& viewToRefresh, const KrChordsModel& modelToShow)
        : view (viewToRefresh), model (modelToShow), shown (model.copyCurrentPad())
    {
        due.reserve (maxDue);
    }

    ~KrModelRefresh() override { queue->remove (*this); }

    // Message thread only; cheap enough to call under the model lock (no allocation while few
    // refreshes are due, one post per turn of the loop for all views).
    void request (Refresh refresh)
    {
        if (std::find (due.begin(), due.end(), refresh) != due.end())
            return;

        if (due.empty())
            queue->add (*this);

        due.push_back (refresh);
    }

    // Copies the pad and runs one refresh at once, with what is due (a view's first showing).
    void runNow (Refresh refresh)
    {
        request (refresh);
        queue->remove (*this);
        runDueRefreshes();
    }

    // The copy the refreshes read: the current pad when they last ran.
    const KrChordsModel::PadCopy& pad() const noexcept { return shown; }

private:
    void runDueRefreshes() override
    {
        shown = model.copyCurrentPad();
        running.swap (due);

        for (auto refresh : running)
            (view.*refresh)();

        running.clear();
    }

    static constexpr size_t maxDue = 32;

    View& view;
    const KrChordsModel& model;
    KrChordsModel::PadCopy shown;
    std::vector<Refresh> due, running;
    juce::SharedResourcePointer<KrRefreshQueue> queue;

    JUCE_DECLARE_NON_COPYABLE (KrModelRefresh)
};
