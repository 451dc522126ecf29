#pragma once

// How many processes the modules this program loaded at run time (the hosted plug-in) have
// started so far: every call they made of fork, vfork, posix_spawn, posix_spawnp, system or
// popen. The test program defines these functions itself, in front of the C library's, and
// exports them, so that the modules it loads call them too; the program's own calls (the tests
// run xdotool) are not counted.
int processesStartedByLoadedModules();
