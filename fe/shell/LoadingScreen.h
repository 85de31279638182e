#pragma once
// The loading screen "PC_Loading.fng", which covers the screen while the game loads the front
// end, a region or a track, with the tips package "Loading_Tips.fng" over it.

#define LOADING_SCREEN_PACKAGE "PC_Loading.fng"
#define LOADING_TIPS_PACKAGE "Loading_Tips.fng"

// Pushes the loading package on top with the front end's pad handlers, and the tips over it,
// unless they are active; the push's result (true when the loading package was up already). Arms
// the deferred dialog slot while it is up.
bool PushLoadingScreen();
// When the loading package is active: one front-end update, then the tips and the loading package
// go and the pad handlers with them; the deferred dialog slot then runs what it holds over the
// package on top and is disarmed. Nothing otherwise.
void PopLoadingScreen();
bool IsLoadingScreenActive();
// "PC_Loading.fng" while it is active, else null.
const char *GetActiveLoadingScreenName();
