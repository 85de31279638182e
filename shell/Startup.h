#pragma once
// Program start-up and shut-down: InitGame brings every global service up in
// one fixed order; ShutdownPlatform closes the platform after the main loop.

#include <cstdint>


// The command-line switch "/s" sets ForceLowestPerformanceFlag of the render
// options (render/engine/RenderOptions.h): detection then chooses the lowest
// performance level.

// True when the first argument after the program name is exactly "/s".
bool IsLowestPerformanceSwitch(int argc, char **argv);

// The first step of InitGame: ticker, main pool, print channels, main thread,
// tick timer, install settings and file system, command-line switches.
void InitPlatform(int argc, char **argv);
// What the lower floors reach of the higher ones only through registration:
// the fixed chunk-loader table, the front end's screens and the game-flow
// links. Idempotent; InstallServiceLinks runs it.
void InstallStartupRegistrations();
// Makes the start-up registrations and connects the car data, the time texts
// and the input code (with the unlock codes, the Windows layer and the
// end-of-frame input work) to the game's state; InitGame runs it right after
// InitPlatform, once the territory is known.
void InstallServiceLinks();
// The whole start-up, in order.
void InitGame(int argc, char **argv);
// Brings the current language's texts in (waiting for them) and resets the profile to its
// defaults: the players' names come from the language, the jukebox from the track table. InitGame
// runs it once the global bundles are in.
void ResetProfileForStartUp();
// Chooses the first game-flow step: a recorded race, a boot-to-race start or
// the front end.
void ChooseFirstGameFlowStep();
// When the buffer pointer is non-null, services the queued reads until idle
// (base/files/ReadWait.h); false when they stalled.
bool WaitForQueuedFiles(const void *buffer);
// The closing sequence after the main loop.
void ShutdownPlatform();
// The render device could not be made or brought back: says why, closes the
// platform in order and ends the process with exit code 2.
[[noreturn]] void ExitOnDisplayFailure();
