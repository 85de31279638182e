// Fuzz target: the text-script reader. The input is a script's text with no
// terminator; every file named by "INCLUDESCRIPT:" reads the same text again,
// so includes nest as deep as the reader allows. The script is then walked
// command by command, reading every argument in each typed form.
//
// The target is built from the reader's sources alone: memory comes from the
// C heap (so the address sanitizer sees each block's exact bounds) and the
// file layer is the input itself.
#include "base/MemoryPool.h"
#include "base/bVector.h"
#include "base/files/TextScript.h"
#include "base/files/bFile.h"

#include <cstdlib>
#include <cstring>
#include <new>

static const uint8_t *sInput;
static size_t sInputSize;
static int sErrors;

void *bMalloc(int size, int)
{
    return std::malloc(size > 0 ? (size_t)size : 1);
}

void *bMallocTagged(int size, const char *, int, int flags)
{
    return bMalloc(size, flags);
}

void bFree(void *memory)
{
    std::free(memory);
}

void *operator new(size_t size, const char *)
{
    return ::operator new(size);
}

void operator delete(void *memory, const char *)
{
    ::operator delete(memory);
}

void *bReadWholeFile(const char *, int *size, int)
{
    void *copy = std::malloc(sInputSize ? sInputSize : 1);
    if (sInputSize)
        std::memcpy(copy, sInput, sInputSize);
    *size = (int)sInputSize;
    return copy;
}

void bCloseCachedHandles()
{
}

static void CountError(const char *message)
{
    if (std::strlen(message) >= TEXTSCRIPT_MESSAGE_LENGTH)
        std::abort();
    sErrors++;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    sInput = data;
    sInputSize = size;
    TextScript *script = new TextScript;
    script->SetErrorCallback(CountError);
    script->Parse("FUZZ.TXT", (const char *)data, (int)size);
    if (script->FileCount < 1 || script->FileCount > TEXTSCRIPT_MAX_FILES)
        std::abort();
    bVector3 v;
    for (const char *command = script->GetNextCommand(); command; command = script->GetNextCommand())
    {
        script->GetLocation();
        switch (command[0] & 3)
        {
        case 0:
            script->GetNextInt();
            break;
        case 1:
            script->GetNextShort();
            break;
        case 2:
            script->GetNextVector(&v);
            break;
        default:
            while (const char *argument = script->GetNextArgumentIfAny())
                (void)std::strlen(argument);
            script->GetNextArgument();
            break;
        }
    }
    delete script;
    return 0;
}
