#include "platform/Browser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>

extern char **environ;

// Only plain web addresses are handed on: no spaces, quotes or control characters.
static bool IsPlainWebAddress(const char *address)
{
    if (std::strncmp(address, "https://", 8) != 0 && std::strncmp(address, "http://", 7) != 0)
    {
        return false;
    }
    for (const char *p = address; *p != '\0'; ++p)
    {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c <= ' ' || c >= 127 || c == '"' || c == '\'' || c == '\\' || c == '`')
        {
            return false;
        }
    }
    return true;
}

bool PlatformOpenWebPage(const char *address)
{
    if (address == nullptr || !IsPlainWebAddress(address))
    {
        return false;
    }
    char program[] = "xdg-open";
    char *arguments[] = {program, const_cast<char *>(address), nullptr};
    pid_t child;
    if (posix_spawnp(&child, program, nullptr, nullptr, arguments, environ) != 0)
    {
        return false;
    }
    // xdg-open hands the page to the browser and returns at once.
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
