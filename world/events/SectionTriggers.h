#pragma once
// The trigger spheres of the track sections (container chunk 0x80036000, one per
// section): a header entered in the section's slot, a box tree over the spheres
// and the spheres themselves. CheckTriggerSpheres turns every sphere around a
// point into a new world event.

#include "world/RecordList.h"

#include <cstdint>

struct bChunk;
struct bVector3;
struct Event;

const uint32_t BCHUNK_SECTION_TRIGGERS = 0x80036000;
const uint32_t BCHUNK_TRIGGER_HEADER = 0x36001;
const uint32_t BCHUNK_TRIGGER_TREE = 0x36002;
const uint32_t BCHUNK_TRIGGER_SPHERES = 0x36003;
const uint32_t SECTION_TRIGGER_VERSION = 2;
const int MAX_TRIGGERED_EVENTS = 40;

// 32 bytes.
struct TriggerSphere
{
    uint32_t Id;
    uint32_t EventType;
    uint32_t Key;      // the scenery instance or effect the trigger concerns
    uint32_t Unused12;
    float CentreX, CentreY, CentreZ;
    float Radius;
};

static_assert(sizeof(TriggerSphere) == 32, "TriggerSphere record layout");

// The 16 bytes before the tree's nodes.
struct TriggerTreeHeader
{
    bRef32<uint8_t> Nodes;  // set at load: the nodes, 16 bytes further on
    uint32_t NodeBytes;     // set at load: the size of the node block
    uint8_t Unused8[8];
};

static_assert(sizeof(TriggerTreeHeader) == 16, "TriggerTreeHeader record layout");

// 32 bytes (chunk 0x36001).
struct SectionTriggerHeader
{
    bRef32<SectionTriggerHeader> Next;
    bRef32<SectionTriggerHeader> Prev;
    uint32_t Version;       // must be 2
    uint32_t SectionSlot;   // the section number, 0..2799
    uint32_t TriggerCount;  // held at load to the spheres present
    uint32_t Loaded;
    bRef32<TriggerTreeHeader> Tree;       // null when absent or unusable
    bRef32<TriggerSphere> Spheres;
};

static_assert(sizeof(SectionTriggerHeader) == 32, "SectionTriggerHeader record layout");

// Loaded headers with their count, tree and spheres present, and the others.
extern RecordList<SectionTriggerHeader> CompleteTriggerHeaders;
extern RecordList<SectionTriggerHeader> IncompleteTriggerHeaders;

// The null-terminated list of events made for the spheres of a section that
// strictly contain the point (at most 40), or null when none fired. The list is
// overwritten by the next call; the events are queued as usual.
Event **CheckTriggerSpheres(const bVector3 &position, int section);

// The handlers of chunk 0x80036000; 0 for any other id.
int LoadSectionTriggerChunk(bChunk *chunk);
int UnloadSectionTriggerChunk(bChunk *chunk);
