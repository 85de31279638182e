#pragma once
// STAND-IN: the quick-race set-up flow (mode select, track select and mode options before the car
// select) replaces this flow, whose one step is the demo car select; the main menu asks both the
// same questions.
//
// The flow that leads from the main menu to the quick race's car select. One flow exists at most;
// it ends when the player reaches its last step.

// Whether a flow exists.
bool QuickRaceFlowExists();
// Creates the flow when none exists; the package of its current step.
const char *CreateQuickRaceFlow();
// Ends the flow, if any.
void DeleteQuickRaceFlow();
