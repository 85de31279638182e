#pragma once
// The demo cars streamed as the game streams them, for the tests that draw or load cars: the car
// loader started, the cars' and the wheels' texture packs and every rim's geometry pack open. The
// demo car files (BuildDemoCarFiles) must be in the file system's search path and the queued and
// resource files started.

// Starts the car loader in a mode (0 the front end, 1 a race) with the memory given and opens the
// packs, waiting for them; false at the first that fails.
bool StartDemoCarStreaming(int loaderMode, int loaderMemory);
// Shuts the car loader down and closes every demo car pack that is open.
void StopDemoCarStreaming();
