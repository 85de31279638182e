#pragma once
// The loading screen "PC_Loading.fng".

// Pushes the loading package unless it is active.
void PushLoadingScreen();
// Pops it when it is active.
void PopLoadingScreen();
bool IsLoadingScreenActive();
