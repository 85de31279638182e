#pragma once
// The screens of the parts browser, the paint screen, the vinyl layer screen and the decal
// screens, registered with the screen factory at start-up.

// Registers the six packages' screens; false when the factory has no room for them.
bool RegisterPaintAndPartScreens();
