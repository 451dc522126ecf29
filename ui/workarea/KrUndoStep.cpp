/*
 * Brackets one edit between beginAction and commitAction on the manager's action manager, so the
 * history records it as a single undo step.
 */
#include "ui/workarea/KrUndoStep.h"
#include "app/KrManager.h"

void runAsOneUndoStep (KrManager& manager, const std::function<void()>& edit)
{
    auto& actions = manager.getActionManager();
    actions.beginAction();
    edit();
    actions.commitAction();
}
