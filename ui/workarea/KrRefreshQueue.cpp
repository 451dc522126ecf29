#include "ui/workarea/KrRefreshQueue.h"
#include <algorithm>

KrRefreshQueue::KrRefreshQueue()
{
    waiting.reserve (64);
}

KrRefreshQueue::~KrRefreshQueue()
{
    cancelPendingUpdate();
}

void KrRefreshQueue::add (Client& client)
{
    waiting.push_back (&client);
    triggerAsyncUpdate();
}

void KrRefreshQueue::remove (Client& client)
{
    waiting.erase (std::remove (waiting.begin(), waiting.end(), &client), waiting.end());
}

void KrRefreshQueue::handleAsyncUpdate()
{
    // A client that refreshes may add itself or others again, or remove a client still waiting.
    while (! waiting.empty())
    {
        auto* client = waiting.front();
        waiting.erase (waiting.begin());
        client->runDueRefreshes();
    }
}
