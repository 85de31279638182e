#pragma once
// The main loop: one frame after another on the main thread until the exit
// state reaches 3.

#include <cstdint>

enum ExitStateValue
{
    EXIT_STATE_RUNNING = 0,
    EXIT_STATE_REQUESTED = 1,  // the front end's quit, the window's close or the quit message
    EXIT_STATE_EXITING = 2,    // the unload step has been requested
    EXIT_STATE_QUIT = 3,       // the loop ends after the current frame
};

extern int32_t ExitState;

// Runs frames until the exit state is 3.
void MainLoop();
// One frame of the main loop.
void RunMainLoopFrame();
// The first part of a frame: an exit request becomes the unload step of the
// current state (the track when racing, else the front end).
void HandleExitRequest();
// The run's last line: the frames it ran, and whether its frame limit
// (VX_EXIT_AFTER_FRAMES) closed it rather than the player or an input script.
void PrintRunEnd();
// When not racing: the frame checksum on the joylog (nothing while it is off).
void CheckJoylogChecksums();
