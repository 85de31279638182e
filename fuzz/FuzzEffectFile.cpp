// Fuzz target: the effect-file reader. Whatever the text, a file that is
// accepted must refer only to what it declares.
#include "platform/EffectFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    EffectFileData file;
    char error[256];
    if (!EffectFileParse((const char *)data, size, &file, error, sizeof(error))) return 0;
    for (const EffectParameterDecl &p : file.Parameters)
        if ((size_t)p.FirstDefault + p.DefaultCount > file.Defaults.size() ||
            p.DefaultCount > EffectParameterValueCount(p))
            std::abort();
    for (const EffectTechniqueDecl &t : file.Techniques)
        if ((size_t)t.FirstPass + t.PassCount > file.Passes.size() ||
            (size_t)t.FirstAnnotation + t.AnnotationCount > file.Annotations.size())
            std::abort();
    for (const EffectPassDecl &p : file.Passes)
    {
        if ((size_t)p.FirstAssignment + p.AssignmentCount > file.Assignments.size()) std::abort();
        if (p.VertexEntry >= (int)file.Entries.size() || p.FragmentEntry >= (int)file.Entries.size()) std::abort();
    }
    for (const EffectAssignment &a : file.Assignments)
    {
        if (!a.FromParameter) continue;
        if (a.Parameter >= file.Parameters.size()) std::abort();
        const EffectParameterDecl &p = file.Parameters[a.Parameter];
        if (p.Type != EFFECT_TYPE_TEXTURE && a.Element >= EffectParameterValueCount(p)) std::abort();
    }
    return 0;
}
