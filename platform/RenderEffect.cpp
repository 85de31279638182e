// The effect runtime: parameters (own or shared through a pool), techniques,
// passes that set device states and programs, and the D3DX protocol of
// Begin, BeginPass, CommitChanges, EndPass and End.

#include "platform/RenderEffect.h"

#include "platform/EffectFile.h"
#include "platform/RenderBackend.h"
#include "platform/RenderObjects.h"
#include "platform/RenderStateNames.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Runs effects parsed from text: creation gives each parameter a value store and builds one
// program for each distinct pair of entry points, and callers then reach everything through
// integer handles. A setter writes a store and raises its version. BeginPass applies a pass's
// states, then its program and values, and CommitChanges resends just the values whose version has
// moved. The calls must nest: Begin, then BeginPass and EndPass for a pass, then End, which puts
// back the device state saved at Begin. Stores of shared parameters live in the pool, so a value
// set through one effect reaches the others using that pool.
enum
{
    HANDLE_PARAMETER = 1,
    HANDLE_TECHNIQUE = 2,
    HANDLE_PASS = 3,
    HANDLE_ANNOTATION = 4,
};

// The values of one parameter; shared parameters' stores belong to the pool.
struct ValueStore
{
    // Parameters are matched to a pool's stores by this name, and it is also handed to the backend
    // with each upload.
    char Name[EFFECT_NAME_SIZE];
    uint8_t Type;
    uint8_t Rows;
    uint8_t Columns;
    // 0 means the parameter is not an array; UploadValues then sends it as one element.
    uint16_t Elements;
    // Raw 32-bit words, read according to Type: float parameters keep the bit pattern of the
    // float, so 1.0 is stored as 0x3F800000, and the others keep integers.
    std::vector<uint32_t> Values;
    // Used by texture parameters. The store holds one bind on it, taken in SetTexture and given up
    // in FreeStore.
    RenderBaseTexture *Texture = nullptr;
    uint64_t Version = 1; // counts every setting: never wraps, so a program's last one is never mistaken
    // How many effects use a shared store; it stays 0 for a store owned by a single effect.
    uint32_t Users = 0;
};

// Effects hold a reference on their pool, so it outlives the stores they take from it. The count
// starts at 1 for whoever created the pool.
struct RenderEffectPoolData
{
    uint32_t RefCount = 1;
    std::vector<ValueStore *> Shared;
};

// Ties one parameter to the place a program reads it from. The version is kept per program,
// because two programs reading the same parameter can be out of date independently.
struct ProgramBinding
{
    uint32_t Parameter;
    int Slot;
    uint64_t Version; // of the value the program was last given (0: none yet)
};

// One compiled pair of entry points, shared by the passes of the effect that name the same pair.
// The effect owns Program and destroys it through the backend.
struct EffectProgram
{
    int VertexEntry;
    int FragmentEntry;
    RenderProgram *Program;
    std::vector<ProgramBinding> Bindings;
};

// One device state as it was before the effect ran. Class, Index and Id identify it, and Class
// also tells which of Value, Texture or Matrix holds the saved content.
struct SavedState
{
    uint8_t Class;
    uint8_t Index;
    uint16_t Id;
    uint32_t Value;
    RenderBaseTexture *Texture;
    RenderMatrix Matrix;
};

// Everything behind an ID3DXEffect. Stores, AssignmentKinds and PassPrograms run parallel to the
// parameters, assignments and passes in File, so an index into one is valid in its partner.
struct RenderEffectData
{
    uint32_t RefCount = 1;
    RenderDevice *Device = nullptr;
    ID3DXEffectPool *Pool = nullptr;
    std::string Name;
    EffectFileData File;
    std::vector<ValueStore *> Stores;     // one per parameter
    // Looked up once at creation, so applying a pass needs no search of the state name tables.
    std::vector<uint8_t> AssignmentKinds; // value kind of each assignment's state
    std::vector<EffectProgram> Programs;
    std::vector<int> PassPrograms;        // per pass: index into Programs, -1 fixed function
    int Technique = 0;
    bool Begun = false;
    int CurrentPass = -1;                 // index into File.Passes while a pass runs
    uint32_t BeginFlags = 0;
    std::vector<SavedState> Saved;
    // Tells whether End sets SavedProgram again. A separate flag is needed because a null program
    // is itself a state to restore: BeginPass sets null for a fixed function pass.
    bool SavedProgramValid = false;
    RenderProgram *SavedProgram = nullptr;
    std::vector<uint64_t> AppliedVersions; // per assignment of the running pass
    // True between OnLostDevice and OnResetDevice, while this effect does not count as a reset
    // blocker.
    bool Lost = false;
};

// Packs the kind into the top 8 bits and the index plus one into the low 24, so 0 is free to mean
// "no handle". Parameter 0 becomes 0x01000001 and pass 4 becomes 0x03000005.
static RenderEffectHandle MakeHandle(uint32_t kind, uint32_t index) { return (kind << 24) | (index + 1); }

// The index a handle of a kind names, or -1.
static int HandleIndex(RenderEffectHandle handle, uint32_t kind, size_t count)
{
    if ((handle >> 24) != kind) return -1;
    // For a handle with empty low bits this wraps to 0xFFFFFFFF; the test for non-zero low bits on
    // the next line rejects that case.
    uint32_t index = (handle & 0xFFFFFF) - 1;
    return (handle & 0xFFFFFF) != 0 && index < count ? (int)index : -1;
}

// Copying the bytes keeps the exact bit pattern, where a cast would convert the number, and avoids
// reading a float through a pointer of another type.
static uint32_t FloatBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

static float BitsFloat(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Compares without regard to case. Used for resource names and semantics; parameter, technique and
// annotation names are compared exactly with strcmp.
static bool SameText(const char *a, const char *b)
{
    for (; *a && *b; a++, b++)
        if (std::toupper((unsigned char)*a) != std::toupper((unsigned char)*b)) return false;
    // The loop stops at the end of the shorter text, so the two are equal just when both have
    // ended: "abc" and "abcd" differ here.
    return *a == *b;
}

// Declared ahead of its definition to carry the format attribute, which lets the compiler check
// the arguments against the format string.
static void Note(RenderEffectData *d, const char *format, ...) __attribute__((format(printf, 2, 3)));

// A line for the recording log.
static void Note(RenderEffectData *d, const char *format, ...)
{
    // Leaves before any formatting when the backend does not want the log, which keeps the calls
    // in the pass functions cheap.
    if (!d->Device->Backend->WantsNotes()) return;
    // vsnprintf cuts longer lines to 159 characters plus the terminator.
    char text[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    d->Device->Backend->Note(text);
}

// ---------------------------------------------------------------------------
// Buffers and pools

void *ID3DXBuffer::GetBufferPointer() { return Bytes; }
uint32_t ID3DXBuffer::GetBufferSize() { return Size; }
uint32_t ID3DXBuffer::AddRef() { return ++RefCount; }

// Frees the bytes along with the object when the last reference goes, so a pointer from
// GetBufferPointer is valid just as long as the caller holds a reference.
uint32_t ID3DXBuffer::Release()
{
    uint32_t left = --RefCount;
    if (left == 0)
    {
        std::free(Bytes);
        delete this;
    }
    return left;
}

static ID3DXBuffer *TextBuffer(const char *text)
{
    ID3DXBuffer *buffer = new ID3DXBuffer();
    // The size counts the terminating zero, so the bytes can be used directly as a C string: "abc"
    // gives a size of 4.
    buffer->Size = (uint32_t)std::strlen(text) + 1;
    buffer->Bytes = (char *)std::malloc(buffer->Size);
    if (buffer->Bytes) std::memcpy(buffer->Bytes, text, buffer->Size);
    return buffer;
}

// Gives up the store's bind on its texture before deleting it. For a shared store the caller must
// first take it out of the pool's list or be discarding that list.
static void FreeStore(ValueStore *store)
{
    RenderObjectUnbind(store->Texture);
    delete store;
}

uint32_t ID3DXEffectPool::AddRef() { return ++Data->RefCount; }

uint32_t ID3DXEffectPool::Release()
{
    uint32_t left = --Data->RefCount;
    if (left == 0)
    {
        // With balanced references this list is already empty: an effect drops its shared stores
        // in DestroyEffectData before it releases the pool.
        for (ValueStore *store : Data->Shared) FreeStore(store);
        delete Data;
        delete this;
    }
    return left;
}

RenderResult D3DXCreateEffectPool(ID3DXEffectPool **out)
{
    if (!out) return RENDER_ERR_INVALIDCALL;
    ID3DXEffectPool *pool = new ID3DXEffectPool();
    // Starts with one reference that belongs to the caller. An effect created with the pool adds
    // its own, so the caller may release the pool while effects still use it.
    pool->Data = new RenderEffectPoolData();
    *out = pool;
    return RENDER_OK;
}

// ---------------------------------------------------------------------------
// Resources

enum
{
    kMaxResourceTables = 32,
};

// Registered tables are kept by pointer and not copied, so the entries must stay in memory for as
// long as lookups can happen. Both arrays are filled up to sResourceTableCount.
static const RenderResourceEntry *sResourceTables[kMaxResourceTables];
static uint32_t sResourceCounts[kMaxResourceTables];
static uint32_t sResourceTableCount;

void RenderRegisterResources(const RenderResourceEntry *entries, uint32_t count)
{
    // A table is recognised by its address, so registering it again does nothing, even with
    // another count.
    for (uint32_t i = 0; i < sResourceTableCount; i++)
        if (sResourceTables[i] == entries) return;
    if (sResourceTableCount >= kMaxResourceTables)
    {
        RenderMessage("render device: too many resource tables");
        return;
    }
    sResourceTables[sResourceTableCount] = entries;
    sResourceCounts[sResourceTableCount] = count;
    sResourceTableCount++;
}

bool RenderFindResource(const char *name, const char **data, uint32_t *size)
{
    if (!name) return false;
    // Searches from the newest table to the oldest, so a later table overrides an entry of the
    // same name in an earlier one. Within a table the first match wins. Counting down with t-- > 0
    // also copes with no tables: the unsigned index is tested before it is lowered.
    for (uint32_t t = sResourceTableCount; t-- > 0;)
    {
        for (uint32_t i = 0; i < sResourceCounts[t]; i++)
        {
            const RenderResourceEntry &e = sResourceTables[t][i];
            if (!SameText(e.Name, name)) continue;
            // Either output may be null when the caller needs just the other or only wants to know
            // whether the name exists. Nothing is written when the lookup fails.
            if (data) *data = e.Data;
            if (size) *size = e.Size;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Creation

static ValueStore *NewStore(const EffectFileData &file, const EffectParameterDecl &p)
{
    ValueStore *store = new ValueStore();
    std::memcpy(store->Name, p.Name, sizeof(store->Name));
    store->Type = p.Type;
    store->Rows = p.Rows;
    store->Columns = p.Columns;
    store->Elements = p.Elements;
    // Zero fills the whole parameter first, so components without a default read as 0. The
    // defaults must not outnumber the values, as the loop below indexes Values directly.
    store->Values.assign(EffectParameterValueCount(p), 0);
    for (uint32_t i = 0; i < p.DefaultCount; i++) store->Values[i] = file.Defaults[p.FirstDefault + i];
    return store;
}

// Tells whether a declaration can use a pooled store. Values are indexed by the effect's own
// declaration, so type, rows, columns and array length must all agree; the caller has already
// matched the name.
static bool SameShape(const ValueStore *store, const EffectParameterDecl &p)
{
    return store->Type == p.Type && store->Rows == p.Rows && store->Columns == p.Columns &&
           store->Elements == p.Elements;
}

// Takes apart a complete effect or one whose creation failed halfway. It leaves the device
// reference alone, because CreateEffect takes that only after success and ID3DXEffect::Release
// gives it back.
static void DestroyEffectData(RenderEffectData *d)
{
    for (EffectProgram &program : d->Programs)
        if (program.Program) d->Device->Backend->DestroyProgram(program.Program);
    for (size_t i = 0; i < d->Stores.size(); i++)
    {
        ValueStore *store = d->Stores[i];
        // Creation stops at the first failure, which leaves the remaining entries null.
        if (!store) continue;
        if (!d->File.Parameters[i].Shared || !d->Pool)
        {
            FreeStore(store);
            continue;
        }
        // A shared store leaves the pool with its last effect.
        if (--store->Users == 0)
        {
            std::vector<ValueStore *> &shared = d->Pool->Data->Shared;
            for (size_t j = 0; j < shared.size(); j++)
            {
                if (shared[j] != store) continue;
                shared.erase(shared.begin() + (long)j);
                break;
            }
            FreeStore(store);
        }
    }
    // Released after the loop, because the loop still edits the pool's list and this may be the
    // last reference to it.
    if (d->Pool) d->Pool->Release();
    delete d;
}

// Returns null for the texture and transform classes, whose assignments take a texture or a matrix
// and have no value to convert.
static const RenderStateName *StateTable(uint8_t stateClass)
{
    if (stateClass == EFFECT_STATE_RENDER) return kRenderStateNames;
    if (stateClass == EFFECT_STATE_SAMPLER) return kRenderSamplerStateNames;
    if (stateClass == EFFECT_STATE_STAGE) return kRenderStageStateNames;
    return nullptr;
}

// Builds the programs of the passes and binds the parameters they read.
static bool BuildPrograms(RenderEffectData *d, std::string *errors)
{
    const EffectFileData &f = d->File;
    d->PassPrograms.assign(f.Passes.size(), -1);
    for (size_t p = 0; p < f.Passes.size(); p++)
    {
        const EffectPassDecl &pass = f.Passes[p];
        // A pass without a vertex entry keeps -1 and runs with the fixed function pipeline.
        if (pass.VertexEntry < 0) continue;
        // Passes naming the same pair of entries share one program. Passes with the pairs (0,0),
        // (0,1) and (0,0) get programs 0, 1 and 0, and the third finds the values already sent for
        // the first.
        int found = -1;
        for (size_t i = 0; i < d->Programs.size(); i++)
            if (d->Programs[i].VertexEntry == pass.VertexEntry && d->Programs[i].FragmentEntry == pass.FragmentEntry)
                found = (int)i;
        if (found < 0)
        {
            EffectProgram program = {pass.VertexEntry, pass.FragmentEntry, nullptr, {}};
            std::string name = d->Name + ":" + f.Entries[pass.VertexEntry] + "+" + f.Entries[pass.FragmentEntry];
            char message[2048];
            program.Program = d->Device->Backend->CreateProgram(
                name.c_str(), f.VertexCode.c_str(), f.Entries[pass.VertexEntry].c_str(), f.FragmentCode.c_str(),
                f.Entries[pass.FragmentEntry].c_str(), message, sizeof(message));
            if (!program.Program)
            {
                *errors = name + ": " + message;
                // The programs built so far stay in d->Programs, where DestroyEffectData finds
                // them when the caller cleans up.
                return false;
            }
            for (size_t i = 0; i < f.Parameters.size(); i++)
            {
                // Textures reach the device through a pass's texture assignments, not as uniforms.
                if (f.Parameters[i].Type == EFFECT_TYPE_TEXTURE) continue;
                int slot = d->Device->Backend->FindUniform(program.Program, f.Parameters[i].Name);
                // A negative slot means there is nothing to bind, so that parameter is never sent
                // to this program. Version 0 is below the starting version of a store, which makes
                // the first upload certain.
                if (slot >= 0) program.Bindings.push_back({(uint32_t)i, slot, 0});
            }
            d->Programs.push_back(program);
            found = (int)d->Programs.size() - 1;
        }
        d->PassPrograms[p] = found;
    }
    return true;
}

// Does the work of both public creation functions. Each step runs only while failure is empty, so
// every error ends in the one clean-up block, and the device is referenced only once nothing can
// fail any more.
static RenderResult CreateEffect(RenderDevice *device, const char *name, const char *text, uint32_t length,
                                 ID3DXEffectPool *pool, ID3DXEffect **out, ID3DXBuffer **errors)
{
    RenderEffectData *d = new RenderEffectData();
    d->Device = device;
    d->Name = name;
    char message[512];
    std::string failure;
    // RenderFindResource is passed along so that the parser can look up registered resources by
    // name.
    if (!EffectFileParse(text, length, &d->File, message, sizeof(message), RenderFindResource))
        failure = d->Name + ": " + message;
    if (failure.empty() && pool)
    {
        d->Pool = pool;
        // Taken before the stores are made, so DestroyEffectData can release the pool whichever
        // later step fails.
        pool->AddRef();
    }
    const EffectFileData &f = d->File;
    d->Stores.assign(f.Parameters.size(), nullptr);
    for (size_t i = 0; failure.empty() && i < f.Parameters.size(); i++)
    {
        const EffectParameterDecl &p = f.Parameters[i];
        // Without a pool a parameter marked shared is treated like any other and belongs to this
        // effect.
        if (!p.Shared || !d->Pool)
        {
            d->Stores[i] = NewStore(f, p);
            continue;
        }
        ValueStore *store = nullptr;
        for (ValueStore *s : d->Pool->Data->Shared)
            if (std::strcmp(s->Name, p.Name) == 0) store = s;
        if (store && !SameShape(store, p))
        {
            failure = d->Name + ": shared parameter " + p.Name + " differs from the pool's";
            break;
        }
        // The first effect to name a shared parameter creates its store with its own defaults. A
        // later effect joins with the current values, and its defaults are ignored.
        if (!store)
        {
            store = NewStore(f, p);
            d->Pool->Data->Shared.push_back(store);
        }
        // Counted together with the entry in Stores, so clean-up after a later failure lowers the
        // count exactly once.
        store->Users++;
        d->Stores[i] = store;
    }
    for (const EffectAssignment &a : f.Assignments)
    {
        const RenderStateName *table = StateTable(a.Class);
        const RenderStateName *entry = table ? RenderFindStateById(table, a.Id) : nullptr;
        // One entry is pushed for each assignment, even where no state is found, to keep this list
        // in step with File.Assignments. The integer kind then serves as the default.
        d->AssignmentKinds.push_back(entry ? entry->ValueKind : (uint8_t)RENDER_VALUE_INT);
    }
    // The result is not needed: on failure the text contains at least the program's name, so the
    // test of failure below catches it.
    if (failure.empty()) BuildPrograms(d, &failure);
    if (!failure.empty())
    {
        RenderMessage("render device: effect %s", failure.c_str());
        if (errors) *errors = TextBuffer(failure.c_str());
        DestroyEffectData(d);
        return RENDER_E_FAIL;
    }
    device->AddRef();
    // A live effect counts as one reset blocker on the device until OnLostDevice or its release
    // removes it.
    device->AddResetBlocker(1);
    ID3DXEffect *effect = new ID3DXEffect();
    effect->Data = d;
    *out = effect;
    return RENDER_OK;
}

RenderResult D3DXCreateEffect(RenderDevice *device, const void *data, uint32_t length, const void *, void *, uint32_t,
                              ID3DXEffectPool *pool, ID3DXEffect **out, ID3DXBuffer **errors)
{
    // The outputs are cleared before the arguments are checked, so a failed call leaves no stale
    // pointers for the caller to use or release.
    if (errors) *errors = nullptr;
    if (!out) return RENDER_ERR_INVALIDCALL;
    *out = nullptr;
    if (!device || !data) return RENDER_ERR_INVALIDCALL;
    // Text from memory has no name of its own, so messages and log lines call it "effect".
    return CreateEffect(device, "effect", (const char *)data, length, pool, out, errors);
}

RenderResult D3DXCreateEffectFromResourceA(RenderDevice *device, void *, const char *resource, const void *, void *,
                                           uint32_t, ID3DXEffectPool *pool, ID3DXEffect **out, ID3DXBuffer **errors)
{
    if (errors) *errors = nullptr;
    if (!out) return RENDER_ERR_INVALIDCALL;
    *out = nullptr;
    if (!device || !resource) return RENDER_ERR_INVALIDCALL;
    const char *text = nullptr;
    uint32_t size = 0;
    if (!RenderFindResource(resource, &text, &size))
    {
        RenderMessage("render device: no effect resource \"%s\"", resource);
        // In this case *errors stays null; a text buffer is made only when CreateEffect itself
        // fails.
        return RENDER_ERR_NOTFOUND;
    }
    return CreateEffect(device, resource, text, size, pool, out, errors);
}

// ---------------------------------------------------------------------------
// Lifetime

uint32_t ID3DXEffect::AddRef() { return ++Data->RefCount; }

// The order matters on the last release. A running effect is ended first, so the device gets its
// states back while the effect's programs still exist, and the device is released last because
// destroying the programs goes through its backend.
uint32_t ID3DXEffect::Release()
{
    uint32_t left = --Data->RefCount;
    if (left != 0) return left;
    if (Data->Begun) End();
    // Device and Lost are copied out because Data is gone by the time they are needed.
    RenderDevice *device = Data->Device;
    bool lost = Data->Lost;
    DestroyEffectData(Data);
    delete this;
    // A lost effect has already withdrawn its blocker in OnLostDevice; lowering the count again
    // would cancel someone else's.
    if (!lost) device->AddResetBlocker(-1);
    device->Release();
    return 0;
}

RenderResult ID3DXEffect::GetDevice(RenderDevice **out)
{
    if (!out) return RENDER_ERR_INVALIDCALL;
    // The caller gets a reference of its own and must release it. GetPool does the same and gives
    // null when the effect has no pool.
    Data->Device->AddRef();
    *out = Data->Device;
    return RENDER_OK;
}

RenderResult ID3DXEffect::GetPool(ID3DXEffectPool **out)
{
    if (!out) return RENDER_ERR_INVALIDCALL;
    *out = Data->Pool;
    if (Data->Pool) Data->Pool->AddRef();
    return RENDER_OK;
}

RenderResult ID3DXEffect::GetDesc(RenderEffectDesc *out)
{
    if (!out) return RENDER_ERR_INVALIDCALL;
    out->Parameters = (uint32_t)Data->File.Parameters.size();
    out->Techniques = (uint32_t)Data->File.Techniques.size();
    return RENDER_OK;
}

// Withdraws the effect's reset blocker and touches neither values nor programs. The Lost flag
// makes a repeated call harmless, so the device's count moves by one for each change between lost
// and reset.
RenderResult ID3DXEffect::OnLostDevice()
{
    if (!Data->Lost)
    {
        Data->Lost = true;
        Data->Device->AddResetBlocker(-1);
    }
    return RENDER_OK;
}

RenderResult ID3DXEffect::OnResetDevice()
{
    if (Data->Lost)
    {
        Data->Lost = false;
        Data->Device->AddResetBlocker(1);
    }
    return RENDER_OK;
}

// ---------------------------------------------------------------------------
// Lookups

RenderEffectHandle ID3DXEffect::GetParameter(RenderEffectHandle parent, uint32_t index)
{
    if (parent != 0 || index >= Data->File.Parameters.size()) return 0;
    return MakeHandle(HANDLE_PARAMETER, index);
}

// Finds the first parameter of exactly this name by a linear scan. Only top-level lookups work: a
// parent other than 0 gives 0. A handle stays valid for the effect's life, so callers can look it
// up once and keep it.
RenderEffectHandle ID3DXEffect::GetParameterByName(RenderEffectHandle parent, const char *name)
{
    if (parent != 0 || !name) return 0;
    for (size_t i = 0; i < Data->File.Parameters.size(); i++)
        if (std::strcmp(Data->File.Parameters[i].Name, name) == 0) return MakeHandle(HANDLE_PARAMETER, (uint32_t)i);
    return 0;
}

RenderEffectHandle ID3DXEffect::GetParameterBySemantic(RenderEffectHandle parent, const char *semantic)
{
    // An empty semantic is refused because parameters without one hold an empty string, and the
    // first of them would match.
    if (parent != 0 || !semantic || !semantic[0]) return 0;
    for (size_t i = 0; i < Data->File.Parameters.size(); i++)
        if (SameText(Data->File.Parameters[i].Semantic, semantic)) return MakeHandle(HANDLE_PARAMETER, (uint32_t)i);
    return 0;
}

RenderResult ID3DXEffect::GetParameterDesc(RenderEffectHandle parameter, RenderEffectParameterDesc *out)
{
    int i = HandleIndex(parameter, HANDLE_PARAMETER, Data->File.Parameters.size());
    if (i < 0 || !out) return RENDER_ERR_INVALIDCALL;
    const EffectParameterDecl &p = Data->File.Parameters[i];
    // Name and Semantic point into the effect's own data, so they are valid only while the effect
    // lives.
    out->Name = p.Name;
    out->Semantic = p.Semantic[0] ? p.Semantic : nullptr;
    out->Type = p.Type;
    out->Rows = p.Rows;
    out->Columns = p.Columns;
    out->Elements = p.Elements;
    out->Annotations = 0;
    // Values are 4 bytes each whatever their type: a parameter of 16 values reports 64 bytes.
    out->Bytes = EffectParameterValueCount(p) * 4;
    return RENDER_OK;
}

RenderEffectHandle ID3DXEffect::GetTechnique(uint32_t index)
{
    return index < Data->File.Techniques.size() ? MakeHandle(HANDLE_TECHNIQUE, index) : 0;
}

RenderEffectHandle ID3DXEffect::GetTechniqueByName(const char *name)
{
    if (!name) return 0;
    for (size_t i = 0; i < Data->File.Techniques.size(); i++)
        if (std::strcmp(Data->File.Techniques[i].Name, name) == 0) return MakeHandle(HANDLE_TECHNIQUE, (uint32_t)i);
    return 0;
}

RenderResult ID3DXEffect::GetTechniqueDesc(RenderEffectHandle technique, RenderEffectTechniqueDesc *out)
{
    int i = HandleIndex(technique, HANDLE_TECHNIQUE, Data->File.Techniques.size());
    if (i < 0 || !out) return RENDER_ERR_INVALIDCALL;
    const EffectTechniqueDecl &t = Data->File.Techniques[i];
    out->Name = t.Name;
    out->Passes = t.PassCount;
    out->Annotations = t.AnnotationCount;
    return RENDER_OK;
}

// The index counts within the technique, but the handle holds the position among all passes of the
// file. With a first pass of 3, index 1 gives pass 4. BeginPass takes the index within the
// technique, not this handle.
RenderEffectHandle ID3DXEffect::GetPass(RenderEffectHandle technique, uint32_t index)
{
    int i = HandleIndex(technique, HANDLE_TECHNIQUE, Data->File.Techniques.size());
    if (i < 0 || index >= Data->File.Techniques[i].PassCount) return 0;
    return MakeHandle(HANDLE_PASS, Data->File.Techniques[i].FirstPass + index);
}

// Only annotations of techniques can be found; a handle of another kind gives 0. The result can be
// read with GetBool, GetInt or GetFloat.
RenderEffectHandle ID3DXEffect::GetAnnotationByName(RenderEffectHandle object, const char *name)
{
    int i = HandleIndex(object, HANDLE_TECHNIQUE, Data->File.Techniques.size());
    if (i < 0 || !name) return 0;
    const EffectTechniqueDecl &t = Data->File.Techniques[i];
    for (uint32_t a = 0; a < t.AnnotationCount; a++)
        if (std::strcmp(Data->File.Annotations[t.FirstAnnotation + a].Name, name) == 0)
            return MakeHandle(HANDLE_ANNOTATION, t.FirstAnnotation + a);
    return 0;
}

RenderResult ID3DXEffect::ValidateTechnique(RenderEffectHandle technique)
{
    int i = HandleIndex(technique, HANDLE_TECHNIQUE, Data->File.Techniques.size());
    if (i < 0) return RENDER_ERR_INVALIDCALL;
    // The backend decides, from the effect's name and the technique's index. The effect's own
    // state is not changed, so an effect can be tried before SetTechnique selects anything.
    bool valid = Data->Device->Backend->ValidateTechnique(Data->Name.c_str(), (uint32_t)i);
    Note(Data, valid ? "ValidateTechnique %s %d -> OK" : "ValidateTechnique %s %d -> E_FAIL", Data->Name.c_str(), i);
    return valid ? RENDER_OK : RENDER_E_FAIL;
}

RenderResult ID3DXEffect::SetTechnique(RenderEffectHandle technique)
{
    int i = HandleIndex(technique, HANDLE_TECHNIQUE, Data->File.Techniques.size());
    // Refused between Begin and End, because the saved states and the pass numbers belong to the
    // technique that was begun.
    if (i < 0 || Data->Begun) return RENDER_ERR_INVALIDCALL;
    Data->Technique = i;
    return RENDER_OK;
}

RenderEffectHandle ID3DXEffect::GetCurrentTechnique() { return MakeHandle(HANDLE_TECHNIQUE, (uint32_t)Data->Technique); }

// ---------------------------------------------------------------------------
// Applying passes

// The value a state receives from an assignment, converted between the
// parameter's type and the state's.
static uint32_t AssignmentValue(const RenderEffectData *d, const EffectAssignment &a, uint8_t kind)
{
    if (!a.FromParameter) return a.Value;
    const ValueStore *store = d->Stores[a.Parameter];
    uint32_t raw = store->Values[a.Element];
    // Float states are passed as the bits of a float. An integer parameter of 1 therefore becomes
    // 0x3F800000, while a float parameter already holds such bits.
    if (kind == RENDER_VALUE_FLOAT) return store->Type == EFFECT_TYPE_FLOAT ? raw : FloatBits((float)(int32_t)raw);
    // The other way round the fraction is cut off towards zero: a float parameter of 2.9 sets the
    // state to 2.
    return store->Type == EFFECT_TYPE_FLOAT ? (uint32_t)(int32_t)BitsFloat(raw) : raw;
}

// Passes one assignment to the device, reading a parameter's current value where the assignment
// names one. BeginPass calls it for every assignment of the pass, CommitChanges for those whose
// parameter has changed.
static void ApplyAssignment(RenderEffectData *d, uint32_t index)
{
    const EffectAssignment &a = d->File.Assignments[index];
    RenderDevice *device = d->Device;
    switch (a.Class)
    {
    case EFFECT_STATE_RENDER:
        device->SetRenderState(a.Id, AssignmentValue(d, a, d->AssignmentKinds[index]));
        break;
    case EFFECT_STATE_SAMPLER:
        device->SetSamplerState(a.Index, a.Id, AssignmentValue(d, a, d->AssignmentKinds[index]));
        break;
    case EFFECT_STATE_STAGE:
        device->SetTextureStageState(a.Index, a.Id, AssignmentValue(d, a, d->AssignmentKinds[index]));
        break;
    case EFFECT_STATE_TEXTURE:
        // Texture and transform assignments read their parameter's store directly, without looking
        // at FromParameter or a value kind.
        device->SetTexture(a.Index, d->Stores[a.Parameter]->Texture);
        break;
    case EFFECT_STATE_TRANSFORM:
    {
        RenderMatrix m;
        std::memcpy(&m, &d->Stores[a.Parameter]->Values[a.Element], sizeof(m));
        device->SetTransform(a.Id, &m);
        break;
    }
    default:
        break;
    }
}

// Sends a program the values that changed since it was last given them. A
// program keeps its values between passes (the effect's programs are its own),
// so a pass that begins sends only what was set since the program last ran.
static void UploadValues(RenderEffectData *d, EffectProgram &program)
{
    for (ProgramBinding &b : program.Bindings)
    {
        const ValueStore *store = d->Stores[b.Parameter];
        // A store starts at version 1 and a binding at 0, so the first pass uploads. The binding
        // then holds 1, SetFloat moves the store to 2, the next upload sends it once, and a
        // further CommitChanges skips it.
        if (store->Version == b.Version) continue;
        b.Version = store->Version;
        RenderUniformValue value;
        // Four rows mark a matrix, whatever the type. Of the rest, float parameters go as floats,
        // and bools travel as integers.
        value.Type = store->Rows == 4                      ? RENDER_UNIFORM_MATRIX
                     : store->Type == EFFECT_TYPE_FLOAT ? RENDER_UNIFORM_FLOAT
                                                        : RENDER_UNIFORM_INT;
        value.Columns = store->Columns;
        value.Elements = store->Elements ? store->Elements : 1;
        value.Data = store->Values.data();
        d->Device->Backend->SetUniform(program.Program, b.Slot, store->Name, value);
    }
}

// Two assignments touch the same device state when class, index and id agree; the value they
// assign plays no part.
static bool SameSaved(const SavedState &s, const EffectAssignment &a)
{
    return s.Class == a.Class && s.Index == a.Index && s.Id == a.Id;
}

// Remembers the device's values of every state the technique's passes set.
static void SaveStates(RenderEffectData *d)
{
    d->Saved.clear();
    const RenderDeviceState *state = d->Device->State;
    const EffectTechniqueDecl &t = d->File.Techniques[d->Technique];
    // With this flag the technique's sampler states are neither saved nor restored, so what the
    // passes set stays on the device after End.
    bool samplers = !(d->BeginFlags & RENDER_FX_DONOTSAVESAMPLERSTATE);
    for (uint32_t p = 0; p < t.PassCount; p++)
    {
        const EffectPassDecl &pass = d->File.Passes[t.FirstPass + p];
        for (uint32_t i = 0; i < pass.AssignmentCount; i++)
        {
            const EffectAssignment &a = d->File.Assignments[pass.FirstAssignment + i];
            if (a.Class == EFFECT_STATE_SAMPLER && !samplers) continue;
            bool known = false;
            // A state set by several passes is saved once. This also keeps binds balanced, as each
            // saved texture is bound once here and unbound once in RestoreStates.
            for (const SavedState &s : d->Saved) known = known || SameSaved(s, a);
            if (known) continue;
            SavedState s = {a.Class, a.Index, a.Id, 0, nullptr, {}};
            if (a.Class == EFFECT_STATE_RENDER) s.Value = state->RenderStates[a.Id];
            if (a.Class == EFFECT_STATE_SAMPLER) s.Value = state->SamplerStates[a.Index][a.Id];
            if (a.Class == EFFECT_STATE_STAGE) s.Value = state->StageStates[a.Index][a.Id];
            if (a.Class == EFFECT_STATE_TEXTURE)
            {
                s.Texture = state->Textures[a.Index];
                // Holds the texture while the effect runs, since a pass is about to replace it on
                // the device. RestoreStates gives this bind up.
                RenderObjectBind(s.Texture);
            }
            if (a.Class == EFFECT_STATE_TRANSFORM) d->Device->GetTransform(a.Id, &s.Matrix);
            d->Saved.push_back(s);
        }
    }
    d->SavedProgramValid = !(d->BeginFlags & RENDER_FX_DONOTSAVESHADERSTATE);
    d->SavedProgram = state->Program;
}

// Undoes SaveStates when End is called. Each saved texture goes back to the device before its bind
// is dropped, so it is held throughout. If Begin saved nothing, the list is empty and the program
// flag is false, and the device is left as it is.
static void RestoreStates(RenderEffectData *d)
{
    RenderDevice *device = d->Device;
    for (const SavedState &s : d->Saved)
    {
        switch (s.Class)
        {
        case EFFECT_STATE_RENDER: device->SetRenderState(s.Id, s.Value); break;
        case EFFECT_STATE_SAMPLER: device->SetSamplerState(s.Index, s.Id, s.Value); break;
        case EFFECT_STATE_STAGE: device->SetTextureStageState(s.Index, s.Id, s.Value); break;
        case EFFECT_STATE_TEXTURE:
            device->SetTexture(s.Index, s.Texture);
            RenderObjectUnbind(s.Texture);
            break;
        case EFFECT_STATE_TRANSFORM: device->SetTransform(s.Id, &s.Matrix); break;
        default: break;
        }
    }
    d->Saved.clear();
    if (d->SavedProgramValid) device->SetProgram(d->SavedProgram);
}

// Starts the current technique and saves what its passes will change, but sets nothing on the
// device itself. A second Begin before End fails, as it would replace the saved states with the
// effect's own.
RenderResult ID3DXEffect::Begin(uint32_t *passes, uint32_t flags)
{
    RenderEffectData *d = Data;
    if (d->Begun || d->Technique < 0) return RENDER_ERR_INVALIDCALL;
    d->Begun = true;
    d->BeginFlags = flags;
    d->CurrentPass = -1;
    const EffectTechniqueDecl &t = d->File.Techniques[d->Technique];
    Note(d, "Begin %s technique %d", d->Name.c_str(), d->Technique);
    if (!(flags & RENDER_FX_DONOTSAVESTATE))
        SaveStates(d);
    else
        d->SavedProgramValid = false;
    // Tells the caller how many passes to run; BeginPass accepts numbers from 0 up to one less.
    if (passes) *passes = t.PassCount;
    return RENDER_OK;
}

RenderResult ID3DXEffect::BeginPass(uint32_t pass)
{
    RenderEffectData *d = Data;
    // Passes do not nest: the running one must be closed with EndPass first.
    if (!d->Begun || d->CurrentPass >= 0) return RENDER_ERR_INVALIDCALL;
    const EffectTechniqueDecl &t = d->File.Techniques[d->Technique];
    if (pass >= t.PassCount) return RENDER_ERR_INVALIDCALL;
    d->CurrentPass = (int)(t.FirstPass + pass);
    Note(d, "BeginPass %s %d", d->Name.c_str(), (int)pass);
    const EffectPassDecl &p = d->File.Passes[d->CurrentPass];
    // Entries of assignments with constant values stay 0; CommitChanges skips those before it
    // looks at a version.
    d->AppliedVersions.assign(p.AssignmentCount, 0);
    for (uint32_t i = 0; i < p.AssignmentCount; i++)
    {
        const EffectAssignment &a = d->File.Assignments[p.FirstAssignment + i];
        // Remembers which version this pass was given, so that CommitChanges can tell a later
        // setting from the one already applied.
        if (a.FromParameter) d->AppliedVersions[i] = d->Stores[a.Parameter]->Version;
        ApplyAssignment(d, p.FirstAssignment + i);
    }
    int program = d->PassPrograms[d->CurrentPass];
    // A null program selects the fixed function pipeline, which also clears a program left by the
    // previous pass.
    d->Device->SetProgram(program >= 0 ? d->Programs[program].Program : nullptr);
    if (program >= 0) UploadValues(d, d->Programs[program]);
    return RENDER_OK;
}

// Brings the running pass up to date after parameters were set between BeginPass and a draw.
// Constant assignments are not repeated, so a state the caller changed by hand survives unless its
// parameter has a new version.
RenderResult ID3DXEffect::CommitChanges()
{
    RenderEffectData *d = Data;
    if (!d->Begun) return RENDER_ERR_INVALIDCALL;
    // Between passes there is nothing to update, and nothing is lost: the next BeginPass applies
    // its assignments afresh and compares the versions for its program.
    if (d->CurrentPass < 0) return RENDER_OK;
    Note(d, "CommitChanges %s", d->Name.c_str());
    const EffectPassDecl &p = d->File.Passes[d->CurrentPass];
    for (uint32_t i = 0; i < p.AssignmentCount; i++)
    {
        const EffectAssignment &a = d->File.Assignments[p.FirstAssignment + i];
        if (!a.FromParameter) continue;
        uint64_t version = d->Stores[a.Parameter]->Version;
        if (version == d->AppliedVersions[i]) continue;
        d->AppliedVersions[i] = version;
        ApplyAssignment(d, p.FirstAssignment + i);
    }
    int program = d->PassPrograms[d->CurrentPass];
    if (program >= 0) UploadValues(d, d->Programs[program]);
    return RENDER_OK;
}

// Only closes the pass. Its states and program stay on the device until the next pass replaces
// them or End restores the saved ones.
RenderResult ID3DXEffect::EndPass()
{
    if (!Data->Begun || Data->CurrentPass < 0) return RENDER_ERR_INVALIDCALL;
    Data->CurrentPass = -1;
    Note(Data, "EndPass %s", Data->Name.c_str());
    return RENDER_OK;
}

RenderResult ID3DXEffect::End()
{
    RenderEffectData *d = Data;
    if (!d->Begun) return RENDER_ERR_INVALIDCALL;
    // End also closes a pass that is still running, which Release depends on when an effect is
    // dropped in the middle of one.
    d->CurrentPass = -1;
    RestoreStates(d);
    d->Begun = false;
    Note(d, "End %s", d->Name.c_str());
    return RENDER_OK;
}

// ---------------------------------------------------------------------------
// Values

static ValueStore *StoreOf(RenderEffectData *d, RenderEffectHandle handle)
{
    int i = HandleIndex(handle, HANDLE_PARAMETER, d->Stores.size());
    return i < 0 ? nullptr : d->Stores[i];
}

// Writes count values given as ints or floats into a store, converting to
// its type; false for a texture or too many values.
static bool WriteValues(ValueStore *store, const int32_t *ints, const float *floats, uint32_t count)
{
    if (!store || store->Type == EFFECT_TYPE_TEXTURE || count > store->Values.size()) return false;
    for (uint32_t i = 0; i < count; i++)
    {
        uint32_t &v = store->Values[i];
        // The value is converted to the parameter's type, not the caller's: SetInt with 3 on a
        // float parameter stores 0x40400000, SetFloat with 2.7 on an integer stores 2, and 0.5 on
        // a bool stores 1.
        if (store->Type == EFFECT_TYPE_FLOAT)
            v = FloatBits(ints ? (float)ints[i] : floats[i]);
        else if (store->Type == EFFECT_TYPE_BOOL)
            v = ints ? (ints[i] != 0) : (floats[i] != 0.0f);
        else
            v = ints ? (uint32_t)ints[i] : (uint32_t)(int32_t)floats[i];
    }
    // Raised even when the new values equal the old ones. Code that writes a store without raising
    // the version would leave programs and states with the previous value.
    store->Version++;
    return true;
}

RenderResult ID3DXEffect::SetBool(RenderEffectHandle parameter, bool value)
{
    int32_t v = value ? 1 : 0;
    return WriteValues(StoreOf(Data, parameter), &v, nullptr, 1) ? RENDER_OK : RENDER_ERR_INVALIDCALL;
}

RenderResult ID3DXEffect::SetInt(RenderEffectHandle parameter, int32_t value)
{
    return WriteValues(StoreOf(Data, parameter), &value, nullptr, 1) ? RENDER_OK : RENDER_ERR_INVALIDCALL;
}

RenderResult ID3DXEffect::SetIntArray(RenderEffectHandle parameter, const int32_t *values, uint32_t count)
{
    if (!values) return RENDER_ERR_INVALIDCALL;
    return WriteValues(StoreOf(Data, parameter), values, nullptr, count) ? RENDER_OK : RENDER_ERR_INVALIDCALL;
}

RenderResult ID3DXEffect::SetFloat(RenderEffectHandle parameter, float value)
{
    return WriteValues(StoreOf(Data, parameter), nullptr, &value, 1) ? RENDER_OK : RENDER_ERR_INVALIDCALL;
}

RenderResult ID3DXEffect::SetFloatArray(RenderEffectHandle parameter, const float *values, uint32_t count)
{
    if (!values) return RENDER_ERR_INVALIDCALL;
    return WriteValues(StoreOf(Data, parameter), nullptr, values, count) ? RENDER_OK : RENDER_ERR_INVALIDCALL;
}

// A vector fills as many components as the parameter has (at most 4).
RenderResult ID3DXEffect::SetVector(RenderEffectHandle parameter, const float *vector4)
{
    ValueStore *store = StoreOf(Data, parameter);
    if (!store || !vector4 || store->Rows != 1) return RENDER_ERR_INVALIDCALL;
    // A parameter with two values takes the first two components, and an array takes only its
    // first four values. WriteValues would refuse all four for a smaller parameter, hence the
    // limit.
    uint32_t count = store->Values.size() < 4 ? (uint32_t)store->Values.size() : 4u;
    return WriteValues(store, nullptr, vector4, count) ? RENDER_OK : RENDER_ERR_INVALIDCALL;
}

RenderResult ID3DXEffect::SetVectorArray(RenderEffectHandle parameter, const float *vectors4, uint32_t count)
{
    ValueStore *store = StoreOf(Data, parameter);
    if (!store || !vectors4 || store->Rows != 1 || store->Type != EFFECT_TYPE_FLOAT) return RENDER_ERR_INVALIDCALL;
    uint32_t columns = store->Columns;
    // The product is taken in 64 bits, so a large count cannot wrap round and pass the check.
    if ((uint64_t)count * columns > store->Values.size()) return RENDER_ERR_INVALIDCALL;
    for (uint32_t i = 0; i < count; i++)
        for (uint32_t c = 0; c < columns; c++) store->Values[i * columns + c] = FloatBits(vectors4[i * 4 + c]);
    store->Version++;
    return RENDER_OK;
}

RenderResult ID3DXEffect::SetMatrix(RenderEffectHandle parameter, const RenderMatrix *matrix)
{
    ValueStore *store = StoreOf(Data, parameter);
    if (!store || !matrix || store->Rows != 4) return RENDER_ERR_INVALIDCALL;
    // A matrix needs 16 values; WriteValues refuses a parameter with four rows that has room for
    // fewer.
    return WriteValues(store, nullptr, &matrix->m[0][0], 16) ? RENDER_OK : RENDER_ERR_INVALIDCALL;
}

RenderResult ID3DXEffect::SetMatrixArray(RenderEffectHandle parameter, const RenderMatrix *matrices, uint32_t count)
{
    ValueStore *store = StoreOf(Data, parameter);
    if (!store || !matrices || store->Rows != 4) return RENDER_ERR_INVALIDCALL;
    return WriteValues(store, nullptr, &matrices[0].m[0][0], count * 16) ? RENDER_OK : RENDER_ERR_INVALIDCALL;
}

RenderResult ID3DXEffect::SetTexture(RenderEffectHandle parameter, RenderBaseTexture *texture)
{
    ValueStore *store = StoreOf(Data, parameter);
    if (!store || store->Type != EFFECT_TYPE_TEXTURE) return RENDER_ERR_INVALIDCALL;
    // A texture of another device is refused. Null is allowed and empties the parameter.
    if (texture && texture->Device != Data->Device) return RENDER_ERR_INVALIDCALL;
    // Setting the same texture leaves the version alone, so CommitChanges does not set it on the
    // device again.
    if (store->Texture == texture) return RENDER_OK;
    // The new texture is bound before the old one is let go, and the version is raised last, once
    // the store is complete.
    RenderObjectBind(texture);
    RenderObjectUnbind(store->Texture);
    store->Texture = texture;
    store->Version++;
    return RENDER_OK;
}

// The first value of a parameter or an annotation as an int and a float.
static bool FirstValue(RenderEffectData *d, RenderEffectHandle handle, int32_t *asInt, float *asFloat)
{
    // Annotation and parameter handles differ in kind, so a handle matches at most one of the two
    // lookups. Annotations carry both forms ready-made; a parameter is converted from its stored
    // type.
    int a = HandleIndex(handle, HANDLE_ANNOTATION, d->File.Annotations.size());
    if (a >= 0)
    {
        *asInt = d->File.Annotations[a].IntValue;
        *asFloat = d->File.Annotations[a].FloatValue;
        return true;
    }
    ValueStore *store = StoreOf(d, handle);
    if (!store || store->Type == EFFECT_TYPE_TEXTURE) return false;
    uint32_t raw = store->Values[0];
    *asInt = store->Type == EFFECT_TYPE_FLOAT ? (int32_t)BitsFloat(raw) : (int32_t)raw;
    *asFloat = store->Type == EFFECT_TYPE_FLOAT ? BitsFloat(raw) : (float)(int32_t)raw;
    return true;
}

RenderResult ID3DXEffect::GetBool(RenderEffectHandle handle, bool *out)
{
    int32_t i;
    float f;
    if (!out || !FirstValue(Data, handle, &i, &f)) return RENDER_ERR_INVALIDCALL;
    *out = i != 0 || f != 0.0f;
    return RENDER_OK;
}

RenderResult ID3DXEffect::GetInt(RenderEffectHandle handle, int32_t *out)
{
    float f;
    if (!out || !FirstValue(Data, handle, out, &f)) return RENDER_ERR_INVALIDCALL;
    return RENDER_OK;
}

RenderResult ID3DXEffect::GetFloat(RenderEffectHandle handle, float *out)
{
    int32_t i;
    if (!out || !FirstValue(Data, handle, &i, out)) return RENDER_ERR_INVALIDCALL;
    return RENDER_OK;
}

// Converts from the stored type, cutting floats towards zero, so -1.5 reads as -1. Asking for more
// values than the parameter has fails and leaves the output untouched, while fewer returns the
// first ones.
RenderResult ID3DXEffect::GetIntArray(RenderEffectHandle parameter, int32_t *out, uint32_t count)
{
    ValueStore *store = StoreOf(Data, parameter);
    if (!store || !out || store->Type == EFFECT_TYPE_TEXTURE || count > store->Values.size())
        return RENDER_ERR_INVALIDCALL;
    for (uint32_t i = 0; i < count; i++)
        out[i] = store->Type == EFFECT_TYPE_FLOAT ? (int32_t)BitsFloat(store->Values[i]) : (int32_t)store->Values[i];
    return RENDER_OK;
}

RenderResult ID3DXEffect::GetFloatArray(RenderEffectHandle parameter, float *out, uint32_t count)
{
    ValueStore *store = StoreOf(Data, parameter);
    if (!store || !out || store->Type == EFFECT_TYPE_TEXTURE || count > store->Values.size())
        return RENDER_ERR_INVALIDCALL;
    for (uint32_t i = 0; i < count; i++)
        out[i] = store->Type == EFFECT_TYPE_FLOAT ? BitsFloat(store->Values[i]) : (float)(int32_t)store->Values[i];
    return RENDER_OK;
}

RenderResult ID3DXEffect::GetMatrix(RenderEffectHandle parameter, RenderMatrix *out)
{
    ValueStore *store = StoreOf(Data, parameter);
    if (!store || !out || store->Rows != 4) return RENDER_ERR_INVALIDCALL;
    std::memcpy(out, store->Values.data(), sizeof(*out));
    return RENDER_OK;
}

RenderResult ID3DXEffect::GetTexture(RenderEffectHandle parameter, RenderBaseTexture **out)
{
    ValueStore *store = StoreOf(Data, parameter);
    if (!store || !out || store->Type != EFFECT_TYPE_TEXTURE) return RENDER_ERR_INVALIDCALL;
    *out = store->Texture;
    // The caller receives a reference of its own and must release it. An empty parameter succeeds
    // with a null texture.
    if (*out) (*out)->AddRef();
    return RENDER_OK;
}
