#pragma once
// The render options kept in the install settings.

// Writes the render options to the install key (when the window is destroyed).
void SaveRenderOptions();
