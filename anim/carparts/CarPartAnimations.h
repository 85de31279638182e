#pragma once
// The opening parts of cars: hoods, trunks and doors open and close with clips authored per car
// type and per opening style. Chunk 0x37100 brings one record per car type with the rest matrices
// of its 21 part styles; the clips live in the animation banks under names built from the car
// type's name ("<car>_ZAM_<part>_t" and "_q"). For each loaded record a parts scene keeps one
// animation per part style and one open/close state per requested part; the car renderer asks
// for a part's state, its matrix now, its rest matrix, its style and its progress, and the garage
// and the shops ask parts to open or close.
#include "base/bList.h"
#include "base/bMatrix.h"

#include <cstdint>

struct AnimCtrl;
struct bChunk;
struct SpaceNode;

const uint32_t BCHUNK_CAR_PART_ANIMATIONS = 0x37100;

const int CAR_PART_TABLE_ROWS = 21;

enum CarPartType
{
    CAR_PART_HOOD = 0,
    CAR_PART_TRUNK = 1,
    CAR_PART_LEFT_DOOR = 2,
    CAR_PART_RIGHT_DOOR = 3,
    CAR_PART_TYPES = 4,
};

enum CarPartState
{
    CAR_PART_OPEN = 0,
    CAR_PART_CLOSED = 1,
    CAR_PART_OPENING = 2,
    CAR_PART_CLOSING = 3,
};

// The 0x37100 record, at the payload's first 16-byte boundary (file layout).
struct CarPartAnimRecord
{
    uint32_t Kind;                                // copied, not used
    uint32_t CarTypeKey;
    uint32_t Unused8[2];
    float RestMatrices[CAR_PART_TABLE_ROWS][16];  // in rest-matrix order (see CarPartAnimations.cpp)
};
static_assert(sizeof(CarPartAnimRecord) == 16 + 21 * 64, "car-part record layout");
static_assert(__builtin_offsetof(CarPartAnimRecord, RestMatrices) == 16, "car-part record layout");

// One part style's animation: its id (bStringHash of "<car>_<part name>"), its node below the
// scene's node, and its controller (null without clips or without the "ROOT" skeleton).
struct CarPartAnimation : public bTNode<CarPartAnimation>
{
    uint32_t PartHash;
    const char *PartName;
    int32_t Row;           // the part-table row
    uint32_t Kind;         // the record's kind word
    SpaceNode *Node;
    AnimCtrl *Ctrl;
};

// The open/close state of one part type of a car type, made by the first request for it.
struct CarPartStateEntry : public bTNode<CarPartStateEntry>
{
    float Speed;
    int32_t PartType;
    int32_t State;
    int32_t Style;
    float TimeStamp;       // world seconds when the motion started (moved back on a reversal)
    float CreationStamp;
    uint32_t CarTypeKey;
    uint8_t AltSpeed;
};

// The parts scene of one car type.
struct CAnimCarPartsScene : public bTNode<CAnimCarPartsScene>
{
    bTList<CarPartStateEntry> States;
    uint32_t NameHash;     // bStringHashAppend("PartsAnimations", K)
    bTList<CarPartAnimation> Animations;
    SpaceNode *Node;
    uint32_t CarTypeKey;
    const CarPartAnimRecord *Record;
    bChunk *Chunk;
};

// The loader pair of chunk 0x37100; 0 for a chunk of another id, 1 otherwise. A record cut short
// is refused with a message.
int LoadCarPartsChunk(bChunk *chunk);
int UnloadCarPartsChunk(bChunk *chunk);

namespace PartsAnimations
{
CAnimCarPartsScene *FindScene(uint32_t carTypeKey);
// The part's state; CAR_PART_CLOSED without a scene or a state.
int Find(uint32_t carTypeKey, int partType);
// Asks a part to open (open = 1) or close with a style at a speed; the state entry, null without a
// scene. The first request to open makes the state opening; a first request to close makes it
// closed, with no motion.
CarPartStateEntry *Request(uint32_t carTypeKey, int partType, int open, int style, float speed, uint8_t altSpeed);
// The part's local matrix now; a part without a controller gives its rest matrix. False when the
// part has no state.
bool GetMatrix(uint32_t carTypeKey, int partType, bMatrix4 *out, int side);
// The rest matrix of the part's drawing style from the record; false for a style out of range.
bool GetRestMatrix(uint32_t carTypeKey, int partType, bMatrix4 *out, int side);
int GetStyle(uint32_t carTypeKey, int partType, int side);
// Clip time over clip length of the drawing style's controller; 0 without one.
float GetValue(uint32_t carTypeKey, int partType, int side);
// Removes the states of doors and of hoods of a style other than 0 in every parts scene.
void ResetStates();
// Deletes the parts scenes of a car type (every one for 0).
void DeleteScenes(uint32_t carTypeKey);
// The style with which a part type was last opened (-1 before any).
int GetRememberedStyle(int partType);
// Forgets the remembered styles (a new session, and tests).
void ForgetRememberedStyles();
}
