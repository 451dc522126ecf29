#pragma once

#include <functional>

class KrManager;

// Runs one edit of the chords model as one undo step: the history snapshots the model, the edit
// runs, the step is committed. Never from inside a chords-model listener callback (the step
// would be taken inside another change, under its lock).
void runAsOneUndoStep (KrManager& manager, const std::function<void()>& edit);
