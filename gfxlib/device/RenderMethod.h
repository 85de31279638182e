// Render methods: how the device layer draws one kind of geometry. A method
// holds a program of render packets (RenderPackets.h), vertex shaders
// (declaration and function tokens), techniques of passes, and the names of
// the parameters its caller supplies. Two methods are built in, "Gouraud"
// and "Texture"; resource images may carry more as symbols of type
// "RenderMethod" once RegisterRenderMethodSymbols has given the loader their
// constructor. Each method runs a copy of its program that belongs to the
// layer: its buffer words name the layer's buffers, and the skinning
// commands are the processor's forms.
#pragma once

#include "gfxlib/device/RenderPackets.h"

#include <cstdint>

class DynamicLoader;

namespace ZJGL
{

struct VertexShaderRecord;

struct ShaderEntry
{
    const uint32_t *Declaration;
    uint32_t DeclarationCount;
    const uint32_t *Function;
    uint32_t FunctionCount;
    VertexShaderRecord *Handle; // the layer's shader, shared with equal ones
};

struct TechniqueTable
{
    uint32_t Count;
    Technique *Techniques;
};

struct RenderMethod
{
    const uint32_t *Program;         // the words as given, ending with a zero tag
    uint32_t ProgramWords;
    uint32_t ShaderCount;
    ShaderEntry *Shaders;
    TechniqueTable *Techniques;      // null for the built-in methods
    RenderMethod *Next;              // the library's list, newest first
    const char **ParameterNames;     // null-terminated
    int32_t BuiltIn;
    const char *Name;
    uint32_t *DeviceProgram;         // the layer's copy that runs
    uint32_t DeviceProgramWords;
    uint32_t ImageAddress;           // the symbol of an image's method, else 0
    void *Owned;                     // memory the method frees with itself
    uint32_t OwnedSize;
};

// The methods, newest first.
extern RenderMethod *gRenderMethods;

// Makes a method from a program of words (up to and with its zero tag, or the
// whole words), parameter names (null-terminated; kept, not copied) and
// shaders (their tokens kept, not copied), and links it at the head of the
// list. Null when memory runs out or a shader is refused.
RenderMethod *CreateRenderMethod(const char *name, const uint32_t *program, uint32_t words,
                                 const char **parameterNames, const ShaderEntry *shaders, uint32_t shaderCount,
                                 TechniqueTable *techniques);
// Unlinks a method and releases its buffers, shaders, techniques and copy.
void ReleaseRenderMethod(RenderMethod *method);

RenderMethod *FindRenderMethod(const char *name);
// The index of a parameter name, or -1.
int32_t FindRenderMethodParameter(const RenderMethod *method, const char *name);

// "Gouraud" and "Texture"; false when memory runs out.
bool CreateBuiltInMethods();
// Releases every method of the list.
void DestroyRenderMethods();

// Runs a method's program with one argument per parameter for an instance,
// drawing with technique index technique (when the method has techniques);
// with skipUploads the buffers are bound but not written. Returns the draws made.
uint32_t RunRenderMethod(RenderMethod *method, const RenderArgument *arguments, uint32_t argumentCount,
                         uint32_t instance, uint32_t technique, bool skipUploads);

// Registers the constructor and destructor of "RenderMethod" symbols with
// the loader (the program registers none).
bool RegisterRenderMethodSymbols();

// The record of a method in a resource image: 32-bit references into the
// image's memory, the unused ones zero.
struct RenderMethodImage
{
    uint32_t Program;        // packet words, ending with a zero tag
    uint32_t Shaders;        // a ShaderTableImage, or 0
    uint32_t Techniques;     // a TechniqueTableImage, or 0
    uint32_t Next;           // 0 in the data
    uint32_t ParameterNames; // references of the names, ending with 0
    uint32_t BuiltIn;
    uint32_t Name;
    uint32_t DeviceCopy;     // 0 in the data
};

static_assert(sizeof(RenderMethodImage) == 32, "image layout");

// A shader table: a count, then per shader {declaration, token count,
// function, token count}.
struct ShaderImage
{
    uint32_t Declaration;
    uint32_t DeclarationCount;
    uint32_t Function;
    uint32_t FunctionCount;
};

static_assert(sizeof(ShaderImage) == 16, "image layout");

// A technique table: a count, then per technique {pass count, passes, shared
// pass (or 0)}; a pass is {assignment count, assignments}; an assignment
// is {target, value, kind, object}, where the object of kind 4 is a
// texture-stage block in the image and that of kinds 6 and 8 a shader's
// index in the method's table. Other kinds are passed over.
struct TechniqueImage
{
    uint32_t PassCount;
    uint32_t Passes;
    uint32_t Shared;
};

struct PassImage
{
    uint32_t AssignmentCount;
    uint32_t Assignments;
};

struct AssignmentImage
{
    uint32_t Target;
    uint32_t Value;
    uint32_t Kind;
    uint32_t Object;
};

static_assert(sizeof(TechniqueImage) == 12 && sizeof(PassImage) == 8 && sizeof(AssignmentImage) == 16,
              "image layout");

} // namespace ZJGL
