// Fuzz target: the effect-file reader. Whatever the text, a file that is
// accepted must refer only to what it declares.
#include "platform/EffectFile.h"

#include <cstdlib>
#include <cstring>

// Every name but "none" finds a small fragment, so that include lines reach the fragment's text;
// the fragment "nested" includes another, which must be refused.
static bool FindFragment(const char *name, const char **text, uint32_t *size)
{
    static const char kFragment[] = "float Included() { return 1.0; }\n";
    static const char kNested[] = "#include \"x\"\n";
    if (std::strcmp(name, "none") == 0) return false;
    bool nested = std::strcmp(name, "nested") == 0;
    *text = nested ? kNested : kFragment;
    *size = (uint32_t)(nested ? sizeof(kNested) : sizeof(kFragment)) - 1;
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    EffectFileData file;
    char error[256];
    if (!EffectFileParse((const char *)data, size, &file, error, sizeof(error), FindFragment)) return 0;
    if (file.VertexCode.size() > EFFECT_MAX_TEXT || file.FragmentCode.size() > EFFECT_MAX_TEXT) std::abort();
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
