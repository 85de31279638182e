#pragma once
// The sound class registry: a static record per class of sound object,
// controller and state (its type id, name, parent and create function), and
// the three class lists searched when a state makes its objects and
// controllers by class index.
//
// Type id: bits 16..23 the kind (the emitter kind, and the number of the state
// manager that uses the class), bits 4..15 the class index within the kind.

#include <cstdint>

struct SndBase;
struct CSTATE_Base;
struct SndStateManager;

typedef void *(*SndCreateFunction)(int zero);

struct SndClassRecord
{
    uint32_t TypeId;
    const char *Name;
    const SndClassRecord *Parent;
    SndCreateFunction Create;
};

enum SndClassList
{
    SND_LIST_OBJECTS,
    SND_LIST_CONTROLLERS,
    SND_LIST_STATES,
    SND_LIST_COUNT
};

enum
{
    SND_KINDS = 9,
    SND_MAX_OBJECT_CLASSES = 32,
    SND_MAX_CONTROLLER_CLASSES = 24,
    SND_MAX_STATE_CLASSES = 9,
};

inline int SndClassKind(uint32_t typeId) { return (int)((typeId >> 16) & 0xFF); }
inline int SndClassIndex(uint32_t typeId) { return (int)((typeId >> 4) & 0xFFF); }
// The instance id of an object or controller: class index, state slot, kind.
inline uint32_t SndInstanceId(int classIndex, int stateSlot, int kind)
{
    return ((uint32_t)(classIndex & 0x7F) << 4) | ((uint32_t)(stateSlot & 0x1F) << 11) | ((uint32_t)(kind & 0xFF) << 16);
}

// Empties the three lists and registers the classes in their fixed order.
void SndRegisterClasses();
void SndClearClassLists();
int SndClassListCount(int list);
const SndClassRecord *SndClassListEntry(int list, int position);
// The record of a class by name (any of the 71), or null.
const SndClassRecord *SndFindClassByName(const char *name);

// Makes the objects or controllers of a named class with create (null puts
// back the class's stand-in); false for a name without a class of its own.
bool SndSetClassCreator(const char *name, SndBase *(*create)());

// The record a state of kind uses for class index in a list: its own kind's
// most derived class, kinds 2 and 3 falling back on kind 1's; null for none.
const SndClassRecord *SndChooseClass(int list, int kind, int classIndex);
// Makes the object or controller of class index for a state of a manager;
// null when no record matches or the audio pool refuses it.
SndBase *SndCreateObject(SndStateManager *manager, int stateSlot, int classIndex);
SndBase *SndCreateController(SndStateManager *manager, int stateSlot, int classIndex);
