// The network library's recording links routed to the joylog: every
// main-thread read of outside data by the library (ticks, the calendar clock,
// receives, socket states, lookups, ping answers) is recorded on the NETWORK
// channel and played back from it, so a recorded run repeats with no socket
// opened and no network thread started.
#pragma once

// Installs the links (the joylog answers live values while it is off).
void InstallNetJoylogLinks();
