#pragma once
// What the front end's per-frame service step runs of the screens above the engine: installed at
// start-up by the libraries that own the work; an unset entry does nothing.
struct FrontEndServiceLinks
{
    // Once a frame, after the engine and the front-end movie have been updated.
    void (*AfterEngineUpdate)();
};
extern FrontEndServiceLinks gFrontEndServiceLinks;

// Puts every entry back to doing nothing.
void ResetFrontEndServiceLinks();
