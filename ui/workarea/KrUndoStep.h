#pragma once

#include <functional>

class KrManager;

// Runs one edit of the chords model as one undo step: the history snapshots the model, the edit
// runs, the step is committed. Never from inside a chords-model listener callback (the history
// takes the processor's callback lock, which must come before the model's lock).
void runAsOneUndoStep (KrManager& manager, const std::function<void()>& edit);
