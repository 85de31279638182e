/*
 * Builds, lists, runs and frees drawing recipes made of a packet program, vertex shaders,
 * parameter names and optional techniques. CreateRenderMethod copies the program into writable
 * memory, makes the shaders and links the result into gRenderMethods, for the built-in tables and
 * for records in resource images alike. RunRenderMethod sets up a fresh packet state and hands the
 * copy to RunPackets, which keeps buffer handles in its words between runs. Image records are
 * checked and counted first, then unpacked into one block that the method owns. Shader tokens and
 * names are used where they lie, so their memory must outlive the method.
 */
#include "gfxlib/device/RenderMethod.h"

#include "base/bRef32.h"
#include "gfxlib/ZJGLMemory.h"
#include "gfxlib/ZJGLPrint.h"
#include "gfxlib/device/DeviceShaders.h"
#include "gfxlib/loader/DynamicLoader.h"
#include "gfxlib/loader/SymbolTypeRegistry.h"

#include <cstring>

namespace ZJGL
{

// Head of a list linked through Next that owns its methods. CreateRenderMethod adds a finished
// method here, and ReleaseRenderMethod takes it out before freeing it.
RenderMethod *gRenderMethods;

enum : uint32_t
{
    // Read as a signed handle this is -1, which names no buffer. As a vertex capacity it is below
    // any count, so the first run makes the buffer.
    NONE = 0xFFFFFFFF,
    CURRENT_ARGUMENT = 0xFFFFFFFE,
    SHADER_VERSION = 0xFFFE0101,
    SHADER_END = 0x0000FFFF,
    MAX_IMAGE_PARAMETERS = 64,
    MAX_IMAGE_SHADERS = 64,
    MAX_IMAGE_TECHNIQUES = 64,
    MAX_IMAGE_PASSES = 64,
    // A limit for the whole method, not for one pass: ReadPass adds up the assignments of all its
    // passes against it.
    MAX_IMAGE_ASSIGNMENTS = 1024,
};

// Declaration tokens: stream 0, then registers 0 (position), 5 (diffuse) and 7
// (texture coordinates 0).
static const uint32_t kStream0 = 1u << 29;
// The token type sits in the top three bits, the data type from bit 16 and the register at the
// bottom: here 0x40020000, three floats in register 0.
static const uint32_t kPositionFloat3 = 2u << 29 | 2u << 16 | 0;
static const uint32_t kDiffuseColor = 2u << 29 | 4u << 16 | 5;
static const uint32_t kTexCoordFloat2 = 2u << 29 | 1u << 16 | 7;

// The closing 0xFFFFFFFF counts as a word, which is why CreateBuiltInMethods gives a length of 4
// here and 5 for the next table.
static const uint32_t kGouraudDeclaration[] = {kStream0, kPositionFloat3, kDiffuseColor, 0xFFFFFFFF};
static const uint32_t kTextureDeclaration[] = {kStream0, kPositionFloat3, kDiffuseColor, kTexCoordFloat2,
                                               0xFFFFFFFF};

// Function tokens naming the layer's effect files.
static const uint32_t kGouraudFunction[] = {SHADER_VERSION,
                                            0xFFFE | 6u << 16,
                                            RENDER_FOURCC('V', 'X', 'F', 'X'),
                                            RENDER_FOURCC('I', 'D', 'I', '_'),
                                            RENDER_FOURCC('Z', 'J', 'G', 'L'),
                                            RENDER_FOURCC('_', 'G', 'O', 'U'),
                                            RENDER_FOURCC('R', 'A', 'U', 'D'),
                                            RENDER_FOURCC('_', 'F', 'X', '\0'),
                                            SHADER_END};
// In both function tables the second word is a shader comment token whose upper half gives the six
// words that follow it. With the version, that token and the end word the length is 9.
static const uint32_t kTextureFunction[] = {SHADER_VERSION,
                                            0xFFFE | 6u << 16,
                                            RENDER_FOURCC('V', 'X', 'F', 'X'),
                                            RENDER_FOURCC('I', 'D', 'I', '_'),
                                            RENDER_FOURCC('Z', 'J', 'G', 'L'),
                                            RENDER_FOURCC('_', 'T', 'E', 'X'),
                                            RENDER_FOURCC('T', 'U', 'R', 'E'),
                                            RENDER_FOURCC('_', 'F', 'X', '\0'),
                                            SHADER_END};

// The order is a contract with kGouraudProgram, whose commands take the arguments in turn: opcode
// 1 uses up argument 0, the four matrices are 1 to 4, the state is 5, the vertices 6 and the
// indices 7.
static const char *kGouraudParameters[] = {"Parameters", "ModelMatrix",  "ViewMatrix",          "ProjectionMatrix",
                                           "MVPMatrix",  "State",        "InterleavedVertices", "Indices",
                                           nullptr};
// The same contract in another order: MVPMatrix is 1, State 2, Texture 3. The three opcode 34
// commands load nothing but use up arguments 4 to 6, so that vertices and indices fall on 7 and 8.
static const char *kTextureParameters[] = {"Parameters", "MVPMatrix",        "State",
                                           "Texture",    "ModelMatrix",      "ViewMatrix",
                                           "ProjectionMatrix", "InterleavedVertices", "Indices",
                                           nullptr};

// Begin; the parameter block; the four matrices into registers 0, 4, 8 and
// 12; the draw state; the vertices (position and colour) and the 16-bit
// indices into buffers made on first use; an indexed draw of the primitives
// the index count makes.
static const uint32_t kGouraudProgram[] = {
    PacketTag(69, 3), 0, NONE,
    PacketTag(1, 1),
    PacketTag(35, 2), 0,
    PacketTag(35, 2), 4,
    PacketTag(35, 2), 8,
    PacketTag(35, 2), 12,
    PacketTag(33, 1),
    PacketTag(5, 12), 0, 16, RENDER_FVF_XYZ | RENDER_FVF_DIFFUSE, NONE, NONE, CURRENT_ARGUMENT, 0, 0, 0, NONE, NONE,
    PacketTag(8, 6), 2, NONE, NONE, CURRENT_ARGUMENT, 0,
    PacketTag(48, 2), 2,
    0};

// The same with the product matrix in registers 0-3, the texture slot of
// stage 0, and vertices with one set of texture coordinates; the model, view
// and projection matrices are not read.
static const uint32_t kTextureProgram[] = {
    PacketTag(69, 3), 0, NONE,
    PacketTag(1, 1),
    PacketTag(35, 2), 0,
    PacketTag(33, 1),
    PacketTag(32, 3), 0, 0,
    PacketTag(34, 1),
    PacketTag(34, 1),
    PacketTag(34, 1),
    PacketTag(5, 12), 0, 24, RENDER_FVF_XYZ | RENDER_FVF_DIFFUSE | 1u << RENDER_FVF_TEXCOUNT_SHIFT, NONE, NONE,
    CURRENT_ARGUMENT, 0, 0, 0, NONE, NONE,
    PacketTag(8, 6), 2, NONE, NONE, CURRENT_ARGUMENT, 0,
    PacketTag(48, 2), 2,
    0};

// The words of a program up to and with its zero tag (or all of them when
// the commands end otherwise).
static uint32_t ProgramLength(const uint32_t *program, uint32_t words)
{
    uint32_t at = 0;
    while (at < words)
    {
        const uint32_t tag = program[at];
        // The terminator belongs to the count: the commands of kGouraudProgram take 33 words, so
        // its length is 34.
        if (tag == 0)
            return at + 1;
        const uint32_t length = PacketLength(tag);
        // A length of 0 would keep the loop in place for ever, and comparing with words - at
        // cannot wrap as at + length could.
        if (length == 0 || PacketOpcode(tag) >= PACKET_OPCODES || length > words - at)
            return words;
        at += length;
    }
    return words;
}

// Releases what the words and entries refer to before the memory that holds them. It does not
// touch the list, so a linked method must go through ReleaseRenderMethod.
static void FreeMethod(RenderMethod *m)
{
    if (m->DeviceProgram != nullptr)
    {
        // The handles of the method's buffers are kept in the words of this copy, so they must be
        // released while it still exists.
        ReleasePacketBuffers(m->DeviceProgram, m->DeviceProgramWords);
        Free(m->DeviceProgram, m->DeviceProgramWords * 4);
    }
    for (uint32_t i = 0; i < m->ShaderCount; i++)
        ReleaseLayerVertexShader(m->Shaders[i].Handle);
    Free(m->Shaders, m->ShaderCount * sizeof(ShaderEntry));
    Free(m->Owned, m->OwnedSize);
    Free(m, sizeof(RenderMethod));
}

RenderMethod *CreateRenderMethod(const char *name, const uint32_t *program, uint32_t words,
                                 const char **parameterNames, const ShaderEntry *shaders, uint32_t shaderCount,
                                 TechniqueTable *techniques)
{
    if (program == nullptr || words == 0 || (shaderCount > 0 && shaders == nullptr))
        return nullptr;
    RenderMethod *m = (RenderMethod *)Alloc(sizeof(RenderMethod), "ZJGL::RenderMethod");
    if (m == nullptr)
        return nullptr;
    std::memset((void *)m, 0, sizeof(*m));
    m->Program = program;
    m->ProgramWords = ProgramLength(program, words);
    m->ParameterNames = parameterNames;
    m->Name = name != nullptr ? name : "";
    m->Techniques = techniques;
    // Holds for methods made from code; ConstructImageMethod overwrites it with the record's
    // value.
    m->BuiltIn = 1;
    m->DeviceProgramWords = m->ProgramWords;
    m->DeviceProgram = (uint32_t *)Alloc(m->DeviceProgramWords * 4, "ZJGL::device program");
    m->Shaders = shaderCount > 0 ? (ShaderEntry *)Alloc(shaderCount * sizeof(ShaderEntry), "ZJGL::shaders") : nullptr;
    if (m->DeviceProgram == nullptr || (shaderCount > 0 && m->Shaders == nullptr))
    {
        FreeMethod(m);
        return nullptr;
    }
    // A run writes buffer handles into the words and the next call rewrites skinning opcodes, so
    // both need a private copy. The source may be a constant table or image memory.
    std::memcpy(m->DeviceProgram, program, m->DeviceProgramWords * 4);
    SelectPacketVariants(m->DeviceProgram, m->DeviceProgramWords, gProcessorCaps);
    for (uint32_t i = 0; i < shaderCount; i++)
    {
        m->Shaders[i] = shaders[i];
        m->Shaders[i].Handle = CreateLayerVertexShader(shaders[i].Declaration, shaders[i].DeclarationCount,
                                                       shaders[i].Function, shaders[i].FunctionCount);
        m->ShaderCount = i + 1;
        if (m->Shaders[i].Handle == nullptr)
        {
            Printf(0, "RenderMethod %s: shader %u refused\n", m->Name, i);
            FreeMethod(m);
            return nullptr;
        }
    }
    // Linked last, so that a search cannot find a method whose shaders were refused.
    m->Next = gRenderMethods;
    gRenderMethods = m;
    return m;
}

void ReleaseRenderMethod(RenderMethod *method)
{
    if (method == nullptr)
        return;
    // Walking the links instead of the methods lets the head be taken out like any other entry.
    for (RenderMethod **link = &gRenderMethods; *link != nullptr; link = &(*link)->Next)
    {
        if (*link == method)
        {
            *link = method->Next;
            break;
        }
    }
    FreeMethod(method);
}

RenderMethod *FindRenderMethod(const char *name)
{
    // Newest first, so of two methods with the same name the later one is found. A null name
    // matches none.
    for (RenderMethod *m = gRenderMethods; m != nullptr; m = m->Next)
        if (name != nullptr && std::strcmp(m->Name, name) == 0)
            return m;
    return nullptr;
}

int32_t FindRenderMethodParameter(const RenderMethod *method, const char *name)
{
    if (method == nullptr || method->ParameterNames == nullptr || name == nullptr)
        return -1;
    // The index is the argument's place in the array given to RunRenderMethod and differs between
    // methods: "State" is 5 for Gouraud and 2 for Texture.
    for (int32_t i = 0; method->ParameterNames[i] != nullptr; i++)
        if (std::strcmp(method->ParameterNames[i], name) == 0)
            return i;
    return -1;
}

bool CreateBuiltInMethods()
{
    const ShaderEntry gouraud = {kGouraudDeclaration, 4, kGouraudFunction, 9, nullptr};
    const ShaderEntry texture = {kTextureDeclaration, 5, kTextureFunction, 9, nullptr};
    // When Gouraud fails, Texture is not tried; when Texture fails, Gouraud stays listed until
    // DestroyRenderMethods.
    return CreateRenderMethod("Gouraud", kGouraudProgram, sizeof(kGouraudProgram) / 4, kGouraudParameters,
                              &gouraud, 1, nullptr) != nullptr &&
           CreateRenderMethod("Texture", kTextureProgram, sizeof(kTextureProgram) / 4, kTextureParameters,
                              &texture, 1, nullptr) != nullptr;
}

void DestroyRenderMethods()
{
    // Each release unlinks the head, which moves the list on and ends the loop. The interpreter's
    // scratch memory goes last, when no listed method is left to use it.
    while (gRenderMethods != nullptr)
        ReleaseRenderMethod(gRenderMethods);
    ReleasePacketScratch();
}

uint32_t RunRenderMethod(RenderMethod *method, const RenderArgument *arguments, uint32_t argumentCount,
                         uint32_t instance, uint32_t technique, bool skipUploads)
{
    if (method == nullptr)
        return 0;
    PacketState state;
    PacketStateInit(&state, arguments, argumentCount, instance);
    state.SkipUploads = skipUploads;
    // An index past the table counts as no technique: the program then draws a single pass with
    // the method's first shader.
    if (method->Techniques != nullptr && technique < method->Techniques->Count)
        state.CurrentTechnique = &method->Techniques->Techniques[technique];
    state.Shader = method->ShaderCount > 0 ? method->Shaders[0].Handle : nullptr;
    return RunPackets(&state, method->DeviceProgram, method->DeviceProgramWords);
}

// ---------------------------------------------------------------------------
// Methods of resource images

// The bytes at a reference of the image, when at least size lie in it.
static const void *ImageBytes(const DynamicLoader *loader, uint32_t address, uint64_t size)
{
    // The size has 64 bits so that a count times a record size cannot wrap and pass the check.
    // Reference 0 means absent and gives null even for a size of 0.
    if (address == 0 || loader->BytesAt(address) < size)
        return nullptr;
    return bRef32Decode(address);
}

// A string of the image that ends inside it.
static const char *ImageString(const DynamicLoader *loader, uint32_t address)
{
    const uint32_t bytes = address != 0 ? loader->BytesAt(address) : 0;
    const char *text = bytes > 0 ? (const char *)bRef32Decode(address) : nullptr;
    // The search for the closing zero is held to the bytes that remain from the address, so a
    // string running past them gives null.
    return text != nullptr && std::memchr(text, 0, bytes) != nullptr ? text : nullptr;
}

static uint32_t ReadWord(const void *bytes, uint32_t index)
{
    uint32_t value;
    // Copied out byte by byte in effect, so the table may lie at any alignment.
    std::memcpy(&value, (const uint8_t *)bytes + index * 4, 4);
    return value;
}

// What an image's method holds, counted before one block is carved for it.
struct ImageCounts
{
    uint32_t Parameters;
    uint32_t Shaders;
    uint32_t Techniques;
    uint32_t Passes;
    uint32_t Assignments;
};

// Reads a pass's assignments into out (only counting them when out is null);
// the shader index of a shader assignment goes to indices at the same place.
// False when its tables do not lie in the image.
static bool ReadPass(const DynamicLoader *loader, uint32_t address, ImageCounts *counts, TechniquePass *out,
                     StateAssignment **next, StateAssignment *base, uint32_t *indices)
{
    // Reference 0 is an absent pass, not an error; out keeps its zeros and so has no assignments.
    if (address == 0)
        return true;
    const PassImage *pass = (const PassImage *)ImageBytes(loader, address, sizeof(PassImage));
    if (pass == nullptr || pass->AssignmentCount > MAX_IMAGE_ASSIGNMENTS)
        return false;
    const AssignmentImage *a = (const AssignmentImage *)ImageBytes(
        loader, pass->Assignments, (uint64_t)pass->AssignmentCount * sizeof(AssignmentImage));
    if (pass->AssignmentCount > 0 && a == nullptr)
        return false;
    // Kinds skipped below are counted too: a pass of three assignments with one skipped reserves
    // three places and fills two.
    counts->Assignments += pass->AssignmentCount;
    if (counts->Assignments > MAX_IMAGE_ASSIGNMENTS)
        return false;
    if (out == nullptr)
        return true;
    out->Assignments = *next;
    out->AssignmentCount = 0;
    for (uint32_t i = 0; i < pass->AssignmentCount; i++)
    {
        StateAssignment s = {a[i].Target, a[i].Value, a[i].Kind, nullptr};
        if (s.Kind == ASSIGN_STAGE_BLOCK)
        {
            // The block is used in place in the image, not copied. One that does not fit there
            // drops just this assignment.
            s.Object = (void *)ImageBytes(loader, a[i].Object, sizeof(TextureStageBlock));
            if (s.Object == nullptr)
                continue;
        }
        else if (s.Kind == ASSIGN_VERTEX_SHADER || s.Kind == ASSIGN_VERTEX_SHADER_2)
        {
            // The shaders do not exist yet, so the index is parked at the assignment's own
            // position until ConstructImageMethod can turn it into a handle.
            indices[*next - base] = a[i].Object;
        }
        else if (s.Kind != ASSIGN_DRAW_STATE)
        {
            continue; // textures and pixel shaders are not named by images
        }
        **next = s;
        (*next)++;
        out->AssignmentCount++;
    }
    return true;
}

// Works in four steps: check and count, take one block, fill it, then create the method and
// resolve its shaders. A refusal before the block is taken leaves nothing to undo.
static void ConstructImageMethod(uint32_t address, DynamicLoader *loader, const char *symbolName)
{
    const RenderMethodImage *image = (const RenderMethodImage *)ImageBytes(loader, address, sizeof(RenderMethodImage));
    if (image == nullptr)
        return;
    // Counts all bytes from the program onwards; CreateRenderMethod cuts the program at its zero
    // tag.
    const uint32_t programBytes = image->Program != 0 ? loader->BytesAt(image->Program) : 0;
    if (programBytes < 4)
    {
        Printf(0, "RenderMethod %s refused: no program\n", symbolName);
        return;
    }
    ImageCounts counts = {};
    // The parameter names.
    const uint32_t *names = nullptr;
    if (image->ParameterNames != 0)
    {
        const uint32_t bytes = loader->BytesAt(image->ParameterNames);
        names = (const uint32_t *)ImageBytes(loader, image->ParameterNames, 4);
        // The list ends at a zero word, where the image's bytes end or after 64 names, whichever
        // comes first. Names beyond the 64th are ignored, not refused.
        while (names != nullptr && counts.Parameters < MAX_IMAGE_PARAMETERS && (counts.Parameters + 1) * 4 <= bytes &&
               ReadWord(names, counts.Parameters) != 0)
        {
            if (ImageString(loader, ReadWord(names, counts.Parameters)) == nullptr)
            {
                Printf(0, "RenderMethod %s refused: a parameter name lies outside the image\n", symbolName);
                return;
            }
            counts.Parameters++;
        }
    }
    // The shader table.
    const uint8_t *shaderTable = nullptr;
    if (image->Shaders != 0)
    {
        shaderTable = (const uint8_t *)ImageBytes(loader, image->Shaders, 4);
        // The count is read once its own four bytes are known to be there, then the whole table is
        // checked: 3 shaders need 4 + 3 x 16 = 52 bytes.
        counts.Shaders = shaderTable != nullptr ? ReadWord(shaderTable, 0) : 0;
        if (shaderTable == nullptr || counts.Shaders > MAX_IMAGE_SHADERS ||
            ImageBytes(loader, image->Shaders, 4 + (uint64_t)counts.Shaders * sizeof(ShaderImage)) == nullptr)
        {
            Printf(0, "RenderMethod %s refused: its shader table lies outside the image\n", symbolName);
            return;
        }
    }
    // Holds any count the check above lets through. It can be a local array because
    // CreateRenderMethod copies the entries.
    ShaderEntry shaders[MAX_IMAGE_SHADERS];
    for (uint32_t i = 0; i < counts.Shaders; i++)
    {
        ShaderImage s;
        std::memcpy(&s, shaderTable + 4 + i * sizeof(ShaderImage), sizeof(s));
        shaders[i] = {(const uint32_t *)ImageBytes(loader, s.Declaration, (uint64_t)s.DeclarationCount * 4),
                      s.DeclarationCount,
                      (const uint32_t *)ImageBytes(loader, s.Function, (uint64_t)s.FunctionCount * 4),
                      s.FunctionCount, nullptr};
        // A zero reference refuses the method even when its token count is 0.
        if (shaders[i].Declaration == nullptr || shaders[i].Function == nullptr)
        {
            Printf(0, "RenderMethod %s refused: shader %u lies outside the image\n", symbolName, i);
            return;
        }
    }
    // The techniques, counted first.
    const uint8_t *techniqueTable = nullptr;
    if (image->Techniques != 0)
    {
        techniqueTable = (const uint8_t *)ImageBytes(loader, image->Techniques, 4);
        counts.Techniques = techniqueTable != nullptr ? ReadWord(techniqueTable, 0) : 0;
        if (techniqueTable == nullptr || counts.Techniques > MAX_IMAGE_TECHNIQUES ||
            ImageBytes(loader, image->Techniques, 4 + (uint64_t)counts.Techniques * sizeof(TechniqueImage)) ==
                nullptr)
        {
            Printf(0, "RenderMethod %s refused: its technique table lies outside the image\n", symbolName);
            return;
        }
    }
    for (uint32_t t = 0; t < counts.Techniques; t++)
    {
        TechniqueImage ti;
        std::memcpy(&ti, techniqueTable + 4 + t * sizeof(TechniqueImage), sizeof(ti));
        counts.Passes += ti.PassCount;
        // The order matters: the loop below reads the pass table without a check of its own and
        // relies on ok for that. With a null out, ReadPass counts and stores nothing.
        bool ok = ti.PassCount <= MAX_IMAGE_PASSES && counts.Passes <= MAX_IMAGE_PASSES * MAX_IMAGE_TECHNIQUES &&
                  (ti.PassCount == 0 || ImageBytes(loader, ti.Passes, (uint64_t)ti.PassCount * 4) != nullptr) &&
                  ReadPass(loader, ti.Shared, &counts, nullptr, nullptr, nullptr, nullptr);
        for (uint32_t p = 0; ok && p < ti.PassCount; p++)
            ok = ReadPass(loader, ReadWord(bRef32Decode(ti.Passes), p), &counts, nullptr, nullptr, nullptr, nullptr);
        if (!ok)
        {
            Printf(0, "RenderMethod %s refused: technique %u lies outside the image\n", symbolName, t);
            return;
        }
    }

    // One block: the names, the technique table, techniques, passes,
    // assignments and the shader index of each assignment.
    const uint32_t size = (counts.Parameters + 1) * sizeof(char *) + sizeof(TechniqueTable) +
                          counts.Techniques * sizeof(Technique) + counts.Passes * sizeof(TechniquePass) +
                          counts.Assignments * (sizeof(StateAssignment) + 4);
    // The parts that hold pointers come first and the 4-byte indices last, so each part starts
    // aligned. The names get one place more than counted, for the closing null.
    uint8_t *block = (uint8_t *)Alloc(size, "ZJGL::image RenderMethod");
    if (block == nullptr)
    {
        Printf(0, "RenderMethod %s refused: out of memory\n", symbolName);
        return;
    }
    // The zeros end the name list and leave absent passes empty.
    std::memset(block, 0, size);
    const char **parameterNames = (const char **)block;
    TechniqueTable *table = (TechniqueTable *)(parameterNames + counts.Parameters + 1);
    Technique *techniques = (Technique *)(table + 1);
    TechniquePass *passes = (TechniquePass *)(techniques + counts.Techniques);
    StateAssignment *assignments = (StateAssignment *)(passes + counts.Passes);
    uint32_t *shaderIndices = (uint32_t *)(assignments + counts.Assignments);
    for (uint32_t i = 0; i < counts.Parameters; i++)
        parameterNames[i] = ImageString(loader, ReadWord(names, i));
    table->Count = counts.Techniques;
    table->Techniques = techniques;
    StateAssignment *next = assignments;
    ImageCounts again = {};
    // This second reading repeats the checks of the first on the same data, so its results are not
    // tested. next runs on through all passes, and each takes the stretch after the one before.
    for (uint32_t t = 0; t < counts.Techniques; t++)
    {
        TechniqueImage ti;
        std::memcpy(&ti, techniqueTable + 4 + t * sizeof(TechniqueImage), sizeof(ti));
        ReadPass(loader, ti.Shared, &again, &techniques[t].Shared, &next, assignments, shaderIndices);
        techniques[t].Passes = passes;
        techniques[t].PassCount = ti.PassCount;
        for (uint32_t p = 0; p < ti.PassCount; p++)
            ReadPass(loader, ReadWord(bRef32Decode(ti.Passes), p), &again, &passes[p], &next, assignments,
                     shaderIndices);
        passes += ti.PassCount;
    }
    const char *name = ImageString(loader, image->Name);
    RenderMethod *m = CreateRenderMethod(name != nullptr ? name : symbolName, (const uint32_t *)bRef32Decode(image->Program),
                                         programBytes / 4, parameterNames, shaders, counts.Shaders,
                                         counts.Techniques > 0 ? table : nullptr);
    if (m == nullptr)
    {
        // The method was to own the block, but Owned is set further down, so a failure must free
        // it here.
        Free(block, size);
        return;
    }
    // The shaders the passes select, now that the method has made them.
    for (StateAssignment *a = assignments; a < next; a++)
    {
        if (a->Kind != ASSIGN_VERTEX_SHADER && a->Kind != ASSIGN_VERTEX_SHADER_2)
            continue;
        const uint32_t index = shaderIndices[a - assignments];
        a->Object = index < m->ShaderCount ? m->Shaders[index].Handle : nullptr;
    }
    m->BuiltIn = (int32_t)image->BuiltIn;
    // DestroyImageMethod finds the method by this address.
    m->ImageAddress = address;
    // From here on FreeMethod frees the block together with the method.
    m->Owned = block;
    m->OwnedSize = size;
}

static void DestroyImageMethod(uint32_t address)
{
    for (RenderMethod *m = gRenderMethods; m != nullptr; m = m->Next)
    {
        // Methods made from code carry address 0, so 0 must not match. The search stops at once
        // after the release, since m is freed and its Next can no longer be read.
        if (m->ImageAddress == address && address != 0)
        {
            ReleaseRenderMethod(m);
            return;
        }
    }
}

bool RegisterRenderMethodSymbols()
{
    // Makes a repeated call harmless: the type is registered once and later calls report success.
    if (gSymbolTypes.FindFirst("RenderMethod") != nullptr)
        return true;
    return RegisterSymbolType("RenderMethod", ConstructImageMethod, DestroyImageMethod);
}

} // namespace ZJGL
