// The audio code modules' loader and linker, their instances and the
// dispatcher of their control ticks.
#include "medialib/sound/modules/AudioModules.h"
#include "medialib/sound/modules/ModuleState.h"

#include "medialib/sound/SoundState.h"
#include "medialib/sound/voices/Banks.h"
#include "medialib/sound/voices/Voices.h"

#include "base/core/PrintChannels.h"

#include <cstring>

namespace
{

enum
{
    kMaxCodeModules = 32,
};

SndModuleCode gCodes[kMaxCodeModules];
char gCodeNames[kMaxCodeModules][SND_MODULE_NAME_BYTES + 1];
int gCodeCount = 0;

SndModule *gModules = nullptr;
int gNextId = 0;
SndTask *gTickList = nullptr;
SndTask gDispatcher;
bool gDispatcherLinked = false;

uint32_t Le32(const uint8_t *p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }
uint16_t Le16(const uint8_t *p) { return (uint16_t)(p[0] | p[1] << 8); }
void PutLe32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        p[i] = (uint8_t)(v >> (8 * i));
}

bool Within(uint64_t offset, uint64_t bytes, uint64_t size) { return offset <= size && bytes <= size - offset; }

const SndModuleCode *FindCode(const uint8_t *name)
{
    char key[SND_MODULE_NAME_BYTES + 1] = {};
    std::memcpy(key, name, SND_MODULE_NAME_BYTES);
    for (int i = 0; i < gCodeCount; i++)
        if (std::strcmp(gCodeNames[i], key) == 0) return &gCodes[i];
    return nullptr;
}

// The name of the image being loaded, for the refusal's message (null: not said).
const char *gLoadingName;

int Refuse(const char *why)
{
    if (gLoadingName != nullptr)
        SysPrintAlert("sound: module image %s refused: %s\n", gLoadingName, why);
    else
        SysPrintAlert("sound: module image refused: %s\n", why);
    return -1;
}

// What the image's checks found, before anything is registered.
struct ImageLayout
{
    const SndModuleCode *Code;
    uint32_t ClassCount, Alignment, PartSize, FirstClass;
    uint32_t BankOffset[2], BankSize[2];
    uint32_t AddressFixups, LinkList;
};

// The blocks of an instance laid out by a class record, checked against its
// instance size.
bool LayOutBlocks(const uint8_t *part, uint32_t partSize, SndModuleClass *c, uint32_t *release, uint32_t *message,
                  uint32_t *variables, uint32_t *functions)
{
    const uint8_t *t = part + c->TemplateOffset;
    uint64_t at = SND_INSTANCE_BLOCKS;
    if (c->HasRelease)
    {
        *release = (uint32_t)at;
        at += SND_RELEASE_BLOCK;
    }
    for (int i = 0; i < c->VariableCount; i++)
    {
        if (variables != nullptr) variables[i] = (uint32_t)at;
        at += SND_VARIABLE_BLOCK;
    }
    if (c->HasMessage)
    {
        if (at + SND_MESSAGE_BLOCK > c->InstanceSize) return false;
        *message = (uint32_t)at;
        at += SND_MESSAGE_BLOCK + 4u * t[at + 16];
    }
    for (int i = 0; i < c->FunctionCount; i++)
    {
        if (at + SND_FUNCTION_BLOCK > c->InstanceSize) return false;
        if (functions != nullptr) functions[i] = (uint32_t)at;
        at += SND_FUNCTION_BLOCK + 4u * t[at + 24];
    }
    (void)partSize;
    return at <= c->InstanceSize;
}

int CheckImage(const uint8_t *image, uint32_t bytes, ImageLayout *l)
{
    if (image == nullptr || bytes < SND_MODULE_HEADER) return Refuse("shorter than its header");
    l->Code = FindCode(image);
    if (l->Code == nullptr) return Refuse("no code module of its name is registered");
    l->ClassCount = Le16(image + 10);
    l->Alignment = Le32(image + 20);
    l->PartSize = Le32(image + 24);
    l->FirstClass = Le32(image + 28);
    for (int b = 0; b < 2; b++)
    {
        l->BankOffset[b] = Le32(image + 32 + 8 * b);
        l->BankSize[b] = Le32(image + 36 + 8 * b);
        if (l->BankOffset[b] != 0 && !Within(l->BankOffset[b], l->BankSize[b], bytes))
            return Refuse("a bank lies outside the image");
    }
    if (l->PartSize < SND_MODULE_HEADER || l->PartSize > bytes) return Refuse("its module part leaves the image");
    const uint32_t calls = Le32(image + 48);
    if (!Within(calls, 4, bytes)) return Refuse("its call fix-up list lies outside it");
    if (Le32(image + calls) != 0) return Refuse("it holds code to be made executable (call fix-ups)");
    l->AddressFixups = Le32(image + 52);
    if (!Within(l->AddressFixups, 4, bytes)) return Refuse("its address fix-up list lies outside it");
    const uint32_t fixups = Le32(image + l->AddressFixups);
    if (!Within(l->AddressFixups + 4ull, 4ull * fixups, bytes)) return Refuse("its address fix-ups run past it");
    for (uint32_t i = 0; i < fixups; i++)
    {
        const uint32_t at = Le32(image + l->AddressFixups + 4 + 4 * i);
        if (!Within(at, 4, l->PartSize) || Le32(image + at) >= l->PartSize)
            return Refuse("an address fix-up lies outside the module part");
    }
    l->LinkList = Le32(image + 56);
    if (!Within(l->LinkList, 4, bytes)) return Refuse("its link list lies outside it");
    const uint32_t links = Le32(image + l->LinkList);
    if (!Within(l->LinkList + 4ull, 12ull * links, bytes)) return Refuse("its link list runs past it");
    for (uint32_t i = 0; i < links; i++)
    {
        const uint8_t *e = image + l->LinkList + 4 + 12 * i;
        const uint32_t handle = Le32(e), key = Le32(e + 4);
        if (!Within(handle, 8, l->PartSize) || !Within(key, 5, l->PartSize) ||
            std::memchr(image + key + 4, 0, l->PartSize - key - 4) == nullptr)
            return Refuse("a link entry lies outside the module part");
    }
    uint64_t at = l->FirstClass;
    for (uint32_t c = 0; c < l->ClassCount; c++)
    {
        if (!Within(at, SND_CLASS_RECORD, l->PartSize)) return Refuse("a class record lies outside the module part");
        const uint8_t *r = image + at;
        const uint32_t lists = (uint32_t)r[36] + r[39];
        if (!Within(at, SND_CLASS_RECORD + 4ull * lists, l->PartSize))
            return Refuse("a class record lies outside the module part");
        const uint32_t tick = Le32(r + 40), templ = Le32(r + 44), size = Le32(r + 48), link = Le32(r + 52);
        if (tick >= (uint32_t)l->Code->ClassCount || l->Code->Ticks[tick] == nullptr)
            return Refuse("a class's tick code is not in its code module");
        if (size < SND_INSTANCE_BLOCKS || !Within(templ, size, l->PartSize) || !Within(link, 16, size))
            return Refuse("a class's template lies outside the module part");
        for (uint32_t k = 0; k < lists; k++)
        {
            const uint32_t off = Le32(r + SND_CLASS_RECORD + 4 * k);
            const uint32_t need = k < r[36] ? SND_VOICE_NODE_HEADER : 16;
            if (!Within(off, need, size)) return Refuse("a voice node or object block lies outside its instance");
            if (k < r[36])
            {
                const uint32_t params = image[templ + off + 14];
                if (!Within(off, SND_VOICE_NODE_HEADER + 12ull * params + 8, size))
                    return Refuse("a voice node's parameters leave its instance");
            }
        }
        SndModuleClass probe{};
        probe.TemplateOffset = templ;
        probe.InstanceSize = size;
        probe.VariableCount = Le16(r + 32);
        probe.FunctionCount = Le16(r + 34);
        probe.HasRelease = r[37] == 1;
        probe.HasMessage = r[38] == 1;
        uint32_t release = 0, message = 0;
        if (!LayOutBlocks(image, l->PartSize, &probe, &release, &message, nullptr, nullptr))
            return Refuse("a class's blocks leave its instance");
        at += SND_CLASS_RECORD + 4ull * lists;
    }
    return 0;
}

CsisHandle *LinkAt(SndModule *m, uint32_t offset)
{
    for (int i = 0; i < m->LinkCount; i++)
        if (m->Links[i].Offset == offset) return &m->Links[i].Handle;
    return nullptr;
}

CsisHandle *Unbound()
{
    static CsisHandle none;
    CsisInitHandle(&none);
    return &none;
}

// Callbacks of an instance's blocks.
void OnRelease(CsisInstance *, uintptr_t context)
{
    SndBlockNode *b = (SndBlockNode *)context;
    PutLe32(b->Instance->Data + b->Offset + 16, 1);
}

void OnVariable(int32_t *value, uintptr_t context)
{
    SndBlockNode *b = (SndBlockNode *)context;
    PutLe32(b->Instance->Data + b->Offset + 24, value != nullptr ? (uint32_t)*value : 0);
}

void OnMessage(void *argument, uintptr_t context)
{
    SndBlockNode *b = (SndBlockNode *)context;
    uint8_t *block = b->Instance->Data + b->Offset;
    if (argument != nullptr) std::memcpy(block + 20, argument, 4u * block[16]);
}

void OnFunction(void *argument, uintptr_t context)
{
    SndBlockNode *b = (SndBlockNode *)context;
    uint8_t *block = b->Instance->Data + b->Offset;
    if (argument != nullptr) std::memcpy(block + 28, argument, 4u * block[24]);
    block[25] = 1;
}

void RunInstance(void *argument)
{
    SndModuleInstance *i = (SndModuleInstance *)argument;
    i->Class->Tick(i);
}

void LinkTick(SndModuleInstance *i)
{
    i->Task.Previous = nullptr;
    i->Task.Next = gTickList;
    if (gTickList != nullptr) gTickList->Previous = &i->Task;
    gTickList = &i->Task;
}

void UnlinkTick(SndModuleInstance *i)
{
    if (i->Task.Previous != nullptr) i->Task.Previous->Next = i->Task.Next;
    else if (gTickList == &i->Task) gTickList = i->Task.Next;
    if (i->Task.Next != nullptr) i->Task.Next->Previous = i->Task.Previous;
    i->Task.Next = i->Task.Previous = nullptr;
}

void Dispatch(void *) { SndRunModuleTicks(); }

// Runs when the game creates an object of a module's class.
void Construct(CsisInstance *object, void *, uintptr_t context)
{
    SndModuleClass *c = (SndModuleClass *)context;
    if (c->Live >= c->Limit) return;
    SndLock();
    SndModuleInstance *i = (SndModuleInstance *)SndAlloc((int)sizeof(SndModuleInstance));
    uint8_t *data = (uint8_t *)SndAlloc((int)c->InstanceSize);
    SndBlockNode *variables = c->VariableCount ? (SndBlockNode *)SndAlloc((int)sizeof(SndBlockNode) * c->VariableCount) : nullptr;
    SndBlockNode *functions = c->FunctionCount ? (SndBlockNode *)SndAlloc((int)sizeof(SndBlockNode) * c->FunctionCount) : nullptr;
    SndObjectState *objects = c->ObjectCount ? (SndObjectState *)SndAlloc((int)sizeof(SndObjectState) * c->ObjectCount) : nullptr;
    if (i == nullptr || data == nullptr || (c->VariableCount && variables == nullptr) ||
        (c->FunctionCount && functions == nullptr) || (c->ObjectCount && objects == nullptr))
    {
        SndFree(i);
        SndFree(data);
        SndFree(variables);
        SndFree(functions);
        SndFree(objects);
        SndUnlock();
        return;
    }
    std::memset(i, 0, sizeof(*i));
    std::memcpy(data, c->Module->Base + c->TemplateOffset, c->InstanceSize);
    if (variables) std::memset(variables, 0, sizeof(SndBlockNode) * c->VariableCount);
    if (functions) std::memset(functions, 0, sizeof(SndBlockNode) * c->FunctionCount);
    if (objects) std::memset(objects, 0, sizeof(SndObjectState) * c->ObjectCount);
    i->Class = c;
    i->Data = data;
    i->Object = object;
    i->Variables = variables;
    i->Functions = functions;
    i->Objects = objects;
    PutLe32(data + c->LinkOffset + 12, 0);
    i->Next = c->Instances;
    if (c->Instances != nullptr) c->Instances->Previous = i;
    c->Instances = i;
    i->Task.Function = RunInstance;
    i->Task.Argument = i;
    LinkTick(i);
    auto node = [&](SndBlockNode &b, uint32_t offset, void (*fn)(), CsisHandle *handle) {
        b.Instance = i;
        b.Offset = offset;
        b.Handle = handle;
        b.Node.Function = fn;
        b.Node.Context = (uintptr_t)&b;
    };
    if (c->HasRelease)
    {
        node(i->Release, c->ReleaseOffset, (void (*)())OnRelease, nullptr);
        CsisAddReleaseCallback(object, &i->Release.Node);
        i->Release.Attached = 1;
    }
    const uint32_t templ = c->TemplateOffset;
    for (int v = 0; v < c->VariableCount; v++)
    {
        CsisHandle *h = LinkAt(c->Module, templ + c->VariableOffsets[v]);
        node(variables[v], c->VariableOffsets[v], (void (*)())OnVariable, h != nullptr ? h : Unbound());
        variables[v].Attached = CsisWatchVariable(variables[v].Handle, &variables[v].Node) == CSIS_OK;
    }
    if (c->HasMessage)
    {
        node(i->Message, c->MessageOffset, (void (*)())OnMessage, nullptr);
        CsisAddMessageCallback(object, &i->Message.Node);
        i->Message.Attached = 1;
    }
    for (int f = 0; f < c->FunctionCount; f++)
    {
        CsisHandle *h = LinkAt(c->Module, templ + c->FunctionOffsets[f]);
        node(functions[f], c->FunctionOffsets[f], (void (*)())OnFunction, h != nullptr ? h : Unbound());
        functions[f].Attached = CsisAttach(functions[f].Handle, &functions[f].Node) == CSIS_OK;
    }
    c->Live++;
    SndUnlock();
}

void FreeModule(SndModule *m)
{
    for (int c = 0; m->Classes != nullptr && c < m->ClassCount; c++)
    {
        SndFree(m->Classes[c].NodeOffsets);
        SndFree(m->Classes[c].VariableOffsets);
        SndFree(m->Classes[c].FunctionOffsets);
    }
    SndFree(m->Classes);
    SndFree(m->Links);
    SndFree(m->Name);
    SndFree(m);
}

} // namespace

int SndRegisterModuleCode(const SndModuleCode *code)
{
    if (code == nullptr || code->Name == nullptr) return SND_ERR_BAD_INDEX;
    char key[SND_MODULE_NAME_BYTES + 1] = {};
    std::strncpy(key, code->Name, SND_MODULE_NAME_BYTES);
    for (int i = 0; i < gCodeCount; i++)
        if (std::strcmp(gCodeNames[i], key) == 0)
        {
            gCodes[i] = *code;
            return SND_OK;
        }
    if (gCodeCount >= kMaxCodeModules) return SND_ERR_NOTHING_FREE;
    std::memcpy(gCodeNames[gCodeCount], key, sizeof(key));
    gCodes[gCodeCount++] = *code;
    return SND_OK;
}

void SndUnregisterModuleCode(const char *name)
{
    char key[SND_MODULE_NAME_BYTES + 1] = {};
    std::strncpy(key, name, SND_MODULE_NAME_BYTES);
    for (int i = 0; i < gCodeCount; i++)
        if (std::strcmp(gCodeNames[i], key) == 0)
        {
            for (int j = i; j + 1 < gCodeCount; j++)
            {
                gCodes[j] = gCodes[j + 1];
                std::memcpy(gCodeNames[j], gCodeNames[j + 1], sizeof(gCodeNames[j]));
            }
            gCodeCount--;
            return;
        }
}

int SndLoadModule(void *, const uint8_t *image, uint32_t imageBytes, const char *name, int32_t value,
                  SndModuleMemoryCallback memory)
{
    if (!gSnd.Initialised) return SND_ERR_NOT_READY;
    ImageLayout l{};
    gLoadingName = name;
    const int check = CheckImage(image, imageBytes, &l);
    gLoadingName = nullptr;
    if (check < 0) return check;
    int slots[2] = {-1, -1};
    for (int b = 0; b < 2; b++)
    {
        if (l.BankOffset[b] == 0) continue;
        const int result = SndRegisterBank(&slots[b], image + l.BankOffset[b], l.BankSize[b]);
        if (result < 0)
        {
            for (int k = 0; k < b; k++)
                if (slots[k] >= 0) SndReleaseBank(slots[k]);
            return result;
        }
    }
    const uint32_t total = l.PartSize + (slots[0] >= 0 ? l.BankSize[0] : 0) + (slots[1] >= 0 ? l.BankSize[1] : 0);
    uint8_t *block = memory != nullptr ? (uint8_t *)memory(image, total, l.Alignment) : (uint8_t *)image;
    if (block == nullptr)
    {
        for (int b = 0; b < 2; b++)
            if (slots[b] >= 0) SndReleaseBank(slots[b]);
        return SND_ERR_MODULE_MEMORY;
    }
    if (block != image)
    {
        std::memmove(block, image, l.PartSize);
        uint32_t at = l.PartSize;
        for (int b = 0; b < 2; b++)
            if (slots[b] >= 0)
            {
                SndMoveBank(block + at, slots[b]);
                at += l.BankSize[b];
            }
    }
    SndLock();
    SndModule *m = (SndModule *)SndAlloc((int)sizeof(SndModule));
    if (m == nullptr)
    {
        SndUnlock();
        for (int b = 0; b < 2; b++)
            if (slots[b] >= 0) SndReleaseBank(slots[b]);
        return SND_ERR_NOTHING_FREE;
    }
    std::memset(m, 0, sizeof(*m));
    gNextId = gNextId + 1 <= 0 ? 1 : gNextId + 1;
    m->Id = gNextId;
    m->Base = block;
    m->PartSize = l.PartSize;
    m->BankSlot[0] = slots[0];
    m->BankSlot[1] = slots[1];
    m->Value = value;
    const bool wasEmpty = gModules == nullptr;
    // The link list: every named handle bound by its key.
    m->LinkCount = (int)Le32(image + l.LinkList);
    m->Links = m->LinkCount ? (SndModuleLink *)SndAlloc((int)sizeof(SndModuleLink) * m->LinkCount) : nullptr;
    m->ClassCount = (int)l.ClassCount;
    m->Classes = m->ClassCount ? (SndModuleClass *)SndAlloc((int)sizeof(SndModuleClass) * m->ClassCount) : nullptr;
    if ((m->LinkCount && m->Links == nullptr) || (m->ClassCount && m->Classes == nullptr))
    {
        FreeModule(m);
        SndUnlock();
        for (int b = 0; b < 2; b++)
            if (slots[b] >= 0) SndReleaseBank(slots[b]);
        return SND_ERR_NOTHING_FREE;
    }
    for (int i = 0; i < m->LinkCount; i++)
    {
        const uint8_t *e = image + l.LinkList + 4 + 12 * i;
        SndModuleLink &link = m->Links[i];
        link.Offset = Le32(e);
        CsisInitHandle(&link.Handle);
        const uint8_t *key = block + Le32(e + 4);
        const CsisNameKey name{(const char *)key + 4, Le16(key), Le16(key + 2)};
        if (e[8] == 0) CsisFindVariable(&link.Handle, &name);
        else if (e[8] == 1) CsisFindClass(&link.Handle, &name);
        else CsisFindFunction(&link.Handle, &name);
    }
    if (m->Classes) std::memset(m->Classes, 0, sizeof(SndModuleClass) * (size_t)m->ClassCount);
    uint32_t at = l.FirstClass;
    for (int k = 0; k < m->ClassCount; k++)
    {
        const uint8_t *r = block + at;
        SndModuleClass &c = m->Classes[k];
        c.Module = m;
        c.RecordOffset = at;
        c.Handle = LinkAt(m, at + 4);
        c.Limit = Le16(r + 30);
        c.VariableCount = Le16(r + 32);
        c.FunctionCount = Le16(r + 34);
        c.NodeCount = r[36];
        c.HasRelease = r[37] == 1;
        c.HasMessage = r[38] == 1;
        c.ObjectCount = r[39];
        c.Tick = l.Code->Ticks[Le32(r + 40)];
        c.TemplateOffset = Le32(r + 44);
        c.InstanceSize = Le32(r + 48);
        c.LinkOffset = Le32(r + 52);
        const int lists = c.NodeCount + c.ObjectCount;
        c.NodeOffsets = (uint32_t *)SndAlloc((int)sizeof(uint32_t) * (lists + 1));
        c.VariableOffsets = (uint32_t *)SndAlloc((int)sizeof(uint32_t) * (c.VariableCount + 1));
        c.FunctionOffsets = (uint32_t *)SndAlloc((int)sizeof(uint32_t) * (c.FunctionCount + 1));
        if (c.NodeOffsets == nullptr || c.VariableOffsets == nullptr || c.FunctionOffsets == nullptr) continue;
        for (int n = 0; n < lists; n++)
            c.NodeOffsets[n] = Le32(r + SND_CLASS_RECORD + 4 * n);
        c.ObjectOffsets = c.NodeOffsets + c.NodeCount;
        LayOutBlocks(block, m->PartSize, &c, &c.ReleaseOffset, &c.MessageOffset, c.VariableOffsets, c.FunctionOffsets);
        for (int n = 0; n < c.NodeCount; n++)
            PutLe32(block + c.TemplateOffset + c.NodeOffsets[n], (uint32_t)m->Id);
        c.Constructor.Function = (void (*)())Construct;
        c.Constructor.Context = (uintptr_t)&c;
        if (c.Handle != nullptr) CsisAttach(c.Handle, &c.Constructor);
        at += SND_CLASS_RECORD + 4u * (uint32_t)lists;
    }
    if (name != nullptr && name[0] != 0)
    {
        m->Name = (char *)SndAlloc((int)std::strlen(name) + 1);
        if (m->Name != nullptr) std::strcpy(m->Name, name);
    }
    m->Next = gModules;
    gModules = m;
    if (wasEmpty)
    {
        gDispatcher.Function = Dispatch;
        gDispatcher.Argument = nullptr;
        SndAddTask(&gDispatcher);
        gDispatcherLinked = true;
    }
    gSnd.UnloadAllModules = SndUnloadAllModules;
    SndUnlock();
    return m->Id;
}

void SndDestroyInstance(SndModuleInstance *i)
{
    SndModuleClass *c = i->Class;
    if (i->Previous != nullptr) i->Previous->Next = i->Next;
    else c->Instances = i->Next;
    if (i->Next != nullptr) i->Next->Previous = i->Previous;
    UnlinkTick(i);
    if (i->Release.Attached) CsisRemoveReleaseCallback(i->Object, &i->Release.Node);
    for (int v = 0; v < c->VariableCount; v++)
        if (i->Variables[v].Attached) CsisUnwatchVariable(i->Variables[v].Handle, &i->Variables[v].Node);
    if (i->Message.Attached) CsisRemoveMessageCallback(i->Object, &i->Message.Node);
    for (int f = 0; f < c->FunctionCount; f++)
        if (i->Functions[f].Attached) CsisDetach(i->Functions[f].Handle, &i->Functions[f].Node);
    for (int n = 0; n < c->NodeCount; n++)
    {
        const int32_t handle = (int32_t)Le32(i->Data + c->NodeOffsets[n] + 8);
        if (i->Data[c->NodeOffsets[n] + 16] != 255) SndStopVoice(handle);
    }
    for (int o = 0; o < c->ObjectCount; o++)
        if (i->Objects[o].Object != nullptr) CsisReleaseLocked(i->Objects[o].Object);
    c->Live--;
    SndFree(i->Data);
    SndFree(i->Variables);
    SndFree(i->Functions);
    SndFree(i->Objects);
    SndFree(i);
}

int SndUnloadModule(int id)
{
    if (!gSnd.Initialised) return SND_ERR_NOT_READY;
    SndLock();
    SndModule **at = &gModules;
    while (*at != nullptr && (*at)->Id != id)
        at = &(*at)->Next;
    SndModule *m = *at;
    if (m == nullptr)
    {
        SndUnlock();
        return SND_ERR_BAD_INDEX;
    }
    for (int k = 0; k < m->ClassCount; k++)
    {
        SndModuleClass &c = m->Classes[k];
        if (c.Handle != nullptr) CsisDetach(c.Handle, &c.Constructor);
        while (c.Instances != nullptr)
        {
            PutLe32(c.Instances->Data + c.LinkOffset + 12, 1);
            SndDestroyInstance(c.Instances);
        }
    }
    for (int b = 0; b < 2; b++)
        if (m->BankSlot[b] >= 0) SndReleaseBank(m->BankSlot[b]);
    *at = m->Next;
    FreeModule(m);
    if (gModules == nullptr && gDispatcherLinked)
    {
        SndRemoveTask(&gDispatcher);
        gDispatcherLinked = false;
    }
    SndUnlock();
    return SND_OK;
}

void SndUnloadAllModules()
{
    while (gModules != nullptr)
        SndUnloadModule(gModules->Id);
}

void SndRunModuleTicks()
{
    for (SndTask *t = gTickList; t != nullptr;)
    {
        SndTask *next = t->Next;
        t->Function(t->Argument);
        t = next;
    }
}

uint8_t *SndInstanceData(SndModuleInstance *i) { return i->Data; }
uint32_t SndInstanceSize(SndModuleInstance *i) { return i->Class->InstanceSize; }

uint8_t *SndModuleAddress(SndModuleInstance *i, uint32_t offset, uint32_t bytes)
{
    const SndModule *m = i->Class->Module;
    return Within(offset, bytes, m->PartSize) ? m->Base + offset : nullptr;
}

CsisHandle *SndModuleHandle(SndModuleInstance *i, uint32_t offset)
{
    CsisHandle *h = LinkAt(i->Class->Module, offset);
    return h != nullptr ? h : Unbound();
}

int SndInstanceBank(SndModuleInstance *i) { return i->Class->Module->BankSlot[0]; }

int SndModuleCount()
{
    int n = 0;
    for (SndModule *m = gModules; m != nullptr; m = m->Next)
        n++;
    return n;
}

int SndModuleLiveInstances()
{
    int n = 0;
    for (SndModule *m = gModules; m != nullptr; m = m->Next)
        for (int k = 0; k < m->ClassCount; k++)
            n += m->Classes[k].Live;
    return n;
}

bool SndModuleDispatcherLinked() { return gDispatcherLinked; }
