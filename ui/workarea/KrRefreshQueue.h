#pragma once

#include <JuceHeader.h>
#include <vector>

// The views waiting to refresh from the model, run together on the next turn of the message
// loop. However many views a notification reaches, it posts one message: a view's request
// while its model lock is held costs a flag and, for the first view of a turn, one post.
class KrRefreshQueue : private juce::AsyncUpdater
{
public:
    class Client
    {
    public:
        virtual ~Client() = default;
        virtual void runDueRefreshes() = 0;
    };

    KrRefreshQueue();
    ~KrRefreshQueue() override;

    // Message thread only. A client asks once until it has run, and leaves before it goes.
    void add (Client& client);
    void remove (Client& client);

private:
    void handleAsyncUpdate() override;

    std::vector<Client*> waiting;

    JUCE_DECLARE_NON_COPYABLE (KrRefreshQueue)
};
