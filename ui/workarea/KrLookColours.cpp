/*
 * Reads the look manager's background and main colours and forces both fully opaque, so a
 * translucent stored colour never lets anything show through.
 */
#include "ui/workarea/KrLookColours.h"
#include "app/KrManager.h"
#include "library/KrLookManager.h"

KrLookColours KrLookColours::read (KrManager& manager)
{
    auto& look = manager.getLookManager();
    return { look.getColourForDestination (KrDestinationsColours::background).withAlpha (1.0f),
             look.getColourForDestination (KrDestinationsColours::main).withAlpha (1.0f) };
}
