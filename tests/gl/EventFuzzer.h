// Event-sequence fuzzing of the application's real main window. One episode
// starts the application as its InitInstance does, then delivers a seeded
// sequence of messages: mouse and wheel input as window-system events into
// the view's native window (the toolkit turns them into the view's
// messages), size changes of the frame, size messages beyond what the
// window system can make, and the commands that need no dialog, through the
// frame's menu items. After every message it checks what the views promise:
// no OpenGL error, the OpenGL state left as found, a finite camera, a valid
// selection, the track mode and capture of the input so far, and no more
// than one frame per batch of input.
//
// An episode is a function of its seed and of the application as built:
// the same seed gives the same messages, and the n messages of a seed are
// the first n of every longer run of it. Input goes where the view is, so a
// change to the main window's layout (its bars, its fonts) changes what a
// seed does after the first size change. One episode runs per process (the
// application starts once).
#pragma once

#include <cstdint>
#include <string>

namespace fuzz {

struct EpisodeOptions {
    std::uint64_t nSeed = 1;
    long nMessages = 0;
    // A deliberate fault, planted right before message nPlantAt; the checks
    // must report it (see PlantNames in EventFuzzer.cpp). Empty: none.
    std::string strPlant;
    long nPlantAt = -1;
};

// Parses "SEED COUNT [--plant NAME AT]"; false on anything else.
bool ParseEpisodeArguments(int argc, char** argv, EpisodeOptions& options);

// Runs one episode. Prints one summary line on stdout:
//   episode seed=S messages=N seconds=T per-second=R frames=F digest=D
// (D sums up the view's state after every batch, for comparing runs). On a
// broken promise it prints the seed, the message number, what broke and the
// messages before it on stderr and returns 1; otherwise 0.
int RunEpisode(const EpisodeOptions& options);

}  // namespace fuzz
