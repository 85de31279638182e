#pragma once
// The screens of the front-end shell (loading, help bar, marketing), registered
// with the screen factory at start-up.

// Adds the shell's screen records to the factory (once per run).
void RegisterShellScreens();
