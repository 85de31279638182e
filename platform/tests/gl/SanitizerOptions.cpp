// Sanitizer builds and the OpenGL tests. Without sanitizer options in the
// environment the tests do not check for leaks: the system's GL and SDL
// libraries leave blocks behind that were allocated from modules they unload
// at shutdown. With options in the environment (the asan test preset) the leak
// check runs, and the system libraries' leaks are suppressed by module
// (cmake/lsan-gl.supp): the driver modules are kept loaded to the end of the
// process here, so that every leaked block's allocation still names the module
// it came from. The device layer's own leaks are checked by the
// recording-backend tests.
#include <dlfcn.h>

extern "C" const char *__asan_default_options()
{
    return "detect_leaks=0";
}

namespace
{
// Opens each driver module once more with RTLD_NODELETE: an unload by its
// users then leaves it mapped. A module that is not installed is passed over.
const bool kDriversPinned = [] {
    static const char *const kModules[] = {
        "libGLX_mesa.so.0",
        "libEGL_mesa.so.0",
        "libGLdispatch.so.0",
        "libglapi.so.0",
        "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
        "/usr/lib/x86_64-linux-gnu/dri/kms_swrast_dri.so",
    };
    for (const char *module : kModules)
        dlopen(module, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    return true;
}();
}  // namespace
