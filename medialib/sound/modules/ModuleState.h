#pragma once
// The audio code modules' records: decoded from their images and kept beside
// the data (no native pointer is written into an image or an instance).

#include "medialib/sound/modules/AudioModules.h"

struct SndModuleLink
{
    uint32_t Offset;            // of the handle's place in the module part
    CsisHandle Handle;
};

// A callback node of an instance's block, with what it serves.
struct SndBlockNode
{
    CsisCallback Node;
    SndModuleInstance *Instance;
    uint32_t Offset;            // of the block in the instance
    CsisHandle *Handle;         // the variable or function it is attached to
    uint8_t Attached;
};

struct SndObjectState
{
    CsisInstance *Object;
    int32_t Last[8];
};

struct SndModuleInstance
{
    SndModuleInstance *Next;    // the class's live instances
    SndModuleInstance *Previous;
    SndTask Task;               // on the tick list
    SndModuleClass *Class;
    uint8_t *Data;
    CsisInstance *Object;
    uint8_t Destroy;
    uint8_t ObjectReleased;
    SndBlockNode Release;
    SndBlockNode Message;
    SndBlockNode *Variables;
    SndBlockNode *Functions;
    SndObjectState *Objects;
};

struct SndModuleClass
{
    SndModule *Module;
    uint32_t RecordOffset;
    CsisHandle *Handle;
    CsisCallback Constructor;
    uint16_t Live;
    uint16_t Limit;
    uint16_t VariableCount;
    uint16_t FunctionCount;
    uint8_t NodeCount;
    uint8_t HasRelease;
    uint8_t HasMessage;
    uint8_t ObjectCount;
    SndClassTick Tick;
    uint32_t TemplateOffset;
    uint32_t InstanceSize;
    uint32_t LinkOffset;        // of the link triple in an instance
    uint32_t *NodeOffsets;
    uint32_t *ObjectOffsets;
    uint32_t *VariableOffsets;  // the blocks' places in an instance
    uint32_t *FunctionOffsets;
    uint32_t ReleaseOffset;
    uint32_t MessageOffset;
    SndModuleInstance *Instances;
};

struct SndModule
{
    SndModule *Next;
    int Id;
    uint8_t *Base;              // the module part
    uint32_t PartSize;
    int BankSlot[2];
    char *Name;
    int32_t Value;
    int ClassCount;
    SndModuleClass *Classes;
    int LinkCount;
    SndModuleLink *Links;
};

void SndDestroyInstance(SndModuleInstance *instance);
// The first bank slot of the instance's module (-1 without banks).
int SndInstanceBank(SndModuleInstance *instance);
