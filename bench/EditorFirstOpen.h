#pragma once

// The first opening of the plug-in's editor in a process of its own: the benchmark program runs
// itself with this argument, once per measurement, so every opening is the first in its process.
inline constexpr const char* editorFirstOpenArgument = "--velamor-editor-first-open";

// Opens the editor once in this fresh process, prints one line of figures to stdout and
// returns the exit status.
int runEditorFirstOpen();
