// Sanitizer builds do not check the OpenGL tests for leaks: the system's GL
// and SDL libraries leave blocks behind that were allocated from modules they
// unload at shutdown, and no suppression can name an unloaded module. The
// device layer's own leaks are checked by the recording-backend tests.
// (An ASAN_OPTIONS setting of the environment still wins over this default.)
extern "C" const char *__asan_default_options()
{
    return "detect_leaks=0";
}
