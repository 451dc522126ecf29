#pragma once

#include <JuceHeader.h>
#include <functional>

class KrThreadPool;

namespace library
{
// Runs work (i) for every i below count, on the calling thread and, side by side with it, on
// up to helperCount threads of the pool, and returns once every item has run. The calling thread
// takes items as well, so it never waits for a helper that the pool has not started (a pool busy
// with other work leaves the calling thread to do it all). shouldStop, asked on the calling
// thread between items, skips the items not yet begun. The work must be safe to run on several
// threads at once for different items.
//
// An item whose work throws (memory ran out) counts as run, on whichever thread it ran: what it
// was to produce stays as it was. Returns how many items threw.
size_t runSideBySide (KrThreadPool* pool, int helperCount, size_t count, const std::function<void (size_t)>& work,
                      const std::function<bool()>& shouldStop = {});
} // namespace library
