// A fuzz target for the replay driver's own test: its input says what it does.
// "print" prints a line, "abort" ends the process, "sleep" outlasts a one-second
// limit, "cd" leaves the working folder changed; anything else does nothing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string input((const char *)data, size);
    if (input == "print") printf("a line of its own\n");
    if (input == "abort") abort();
    if (input == "sleep") sleep(3);
    if (input == "cd" && chdir("/") != 0) abort();
    return 0;
}
