#pragma once

#include "engine/chords/KrChordsModel.h"
#include "ui/workarea/KrRefreshQueue.h"
#include <utility>

// Brings a view of the chords model up to date without holding the model's lock for widget
// work. The view's model callbacks arrive while a setter holds the lock (or queued from the
// blocks, without it); they only ask for the view's refresh. It runs once on the next turn of
// the message loop, however often it was asked for: what it reads of the current pad it reads
// from a copy taken under the lock at its first pad(), and it sets its widgets with the lock
// released. The audio thread takes the lock for every block, so it never waits for a layout, a
// text or a repaint.
template <typename View>
class KrModelRefresh : private KrRefreshQueue::Client
{
public:
    using Refresh = void (View::*)();

    KrModelRefresh (View& viewToRefresh, const KrChordsModel& modelToShow, Refresh refreshToRun)
        : view (viewToRefresh), model (modelToShow), refresh (refreshToRun)
    {
    }

    ~KrModelRefresh() override { queue->remove (*this); }

    // Message thread only; cheap enough to call under the model lock (a flag, and one post per
    // turn of the loop for all views).
    void request()
    {
        if (std::exchange (due, true))
            return;

        queue->add (*this);
    }

    // Runs the refresh at once (a view's first showing).
    void runNow()
    {
        queue->remove (*this);
        runDueRefreshes();
    }

    // The current pad as the running refresh shows it, copied at its first call.
    const KrChordsModel::PadCopy& pad() const
    {
        if (! padCopied)
        {
            shown = model.copyCurrentPad();
            padCopied = true;
        }

        return shown;
    }

private:
    void runDueRefreshes() override
    {
        due = false;
        padCopied = false;
        (view.*refresh)();
    }

    View& view;
    const KrChordsModel& model;
    const Refresh refresh;
    bool due = false;
    mutable bool padCopied = false;
    mutable KrChordsModel::PadCopy shown;
    juce::SharedResourcePointer<KrRefreshQueue> queue;

    JUCE_DECLARE_NON_COPYABLE (KrModelRefresh)
};
