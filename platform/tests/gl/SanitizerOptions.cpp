// Sanitizer builds and the OpenGL tests. Without sanitizer options in the
// environment the tests do not check for leaks: the system's GL and SDL
// libraries leave blocks behind that were allocated from modules they unload
// at shutdown. With options in the environment (the asan test preset) the leak
// check runs, and the system libraries' leaks are suppressed by module
// (cmake/lsan-gl.supp): the driver modules are kept loaded to the end of the
// process (PlatformPinGlDrivers), so that every leaked block's allocation still
// names the module it came from. The device layer's own leaks are checked by
// the recording-backend tests.
#include "platform/WindowSdl.h"

extern "C" const char *__asan_default_options()
{
    return "detect_leaks=0";
}

namespace
{
// Pinned before any test makes a context, as the program does when its video starts.
const bool kDriversPinned = [] {
    PlatformPinGlDrivers();
    return true;
}();
}  // namespace
