/*
 * Opens and closes car hoods, doors and trunks with clips, one scene per loaded chunk. Loading
 * builds an animation for each table row the car type can use; a request then records a state with
 * a start time, and GetMatrix turns the time since then into a clip position and a part matrix.
 * Only GetMatrix moves a state from opening to open or from closing to closed, so a part whose
 * matrix isn't asked for stays in motion. A scene points into its chunk's data, which must stay in
 * memory until the scene is deleted. The scene list and the remembered styles are shared by all
 * cars.
 */
#include "anim/carparts/CarPartAnimations.h"

#include "anim/banks/AnimBanks.h"
#include "anim/controllers/AnimCtrl.h"
#include "base/StringHash.h"
#include "base/WorldTime.h"
#include "base/core/PrintChannels.h"
#include "base/files/bChunk.h"
#include "cars/parts/CarTypeInfo.h"
#include "race/world/SpaceNode.h"

#include <cmath>
#include <cstring>
#include <new>

// The part table: a name, its part type and its style (-1: any style).
struct CarPartRow
{
    const char *Name;
    int PartType;
    int Style;
};

// PartId takes the first row that fits, so a row with style -1 would hide later rows of its part
// type. The array size is fixed: with fewer rows than CAR_PART_TABLE_ROWS the rest would have a
// null Name, which MakeAnimation would use.
static const CarPartRow sPartRows[CAR_PART_TABLE_ROWS] = {
    {"_ZAM_HOOD_FRONT", CAR_PART_HOOD, 1},          {"_ZAM_HOOD_REG", CAR_PART_HOOD, 0},
    {"_ZAM_RIGHT_HOOD_SPLIT", CAR_PART_HOOD, 3},    {"_ZAM_LEFT_HOOD_SPLIT", CAR_PART_HOOD, 2},
    {"_ZAM_FRONT_HOOD_SPLIT", CAR_PART_HOOD, 4},    {"_ZAM_BACK_HOOD_SPLIT", CAR_PART_HOOD, 5},
    {"_ZAM_LEFT_DOOR_REG", CAR_PART_LEFT_DOOR, 0},  {"_ZAM_LEFT_DOOR_SCISSOR", CAR_PART_LEFT_DOOR, 1},
    {"_ZAM_LEFT_DOOR_SUICIDE", CAR_PART_LEFT_DOOR, 2},
    {"_ZAM_RIGHT_DOOR_REG", CAR_PART_RIGHT_DOOR, 0}, {"_ZAM_RIGHT_DOOR_SCISSOR", CAR_PART_RIGHT_DOOR, 1},
    {"_ZAM_RIGHT_DOOR_SUICIDE", CAR_PART_RIGHT_DOOR, 2},
    {"_ZAM_TRUNK_REG", CAR_PART_TRUNK, -1},
    {"_ZAM_LEFT_DOOR_WIDE1", CAR_PART_LEFT_DOOR, 3},  {"_ZAM_LEFT_DOOR_WIDE2", CAR_PART_LEFT_DOOR, 4},
    {"_ZAM_LEFT_DOOR_WIDE3", CAR_PART_LEFT_DOOR, 5},  {"_ZAM_LEFT_DOOR_WIDE4", CAR_PART_LEFT_DOOR, 6},
    {"_ZAM_RIGHT_DOOR_WIDE1", CAR_PART_RIGHT_DOOR, 3}, {"_ZAM_RIGHT_DOOR_WIDE2", CAR_PART_RIGHT_DOOR, 4},
    {"_ZAM_RIGHT_DOOR_WIDE3", CAR_PART_RIGHT_DOOR, 5}, {"_ZAM_RIGHT_DOOR_WIDE4", CAR_PART_RIGHT_DOOR, 6},
};

static const int WIDE_DOOR_FIRST_STYLE = 3;
// Indices into the car type list, not keys; HasNoWideDoors looks up the keys.
static const int CAR_TYPES_WITHOUT_WIDE_DOORS[] = {8, 9, 10};

static bTList<CAnimCarPartsScene> sScenes;
// One style per part type, not per car, with -1 for none. If CAR_PART_TYPES grows, this list must
// too, as a missing entry would start at 0, which is a real style.
static int sRememberedStyle[CAR_PART_TYPES] = {-1, -1, -1, -1};

// World time in seconds, from 4000 ticks a second: 8000 ticks give 2.
static float Now()
{
    return (float)gWorldTime.Ticks4000 * 0.00025f;
}

// The part type has to be checked as well, because hoods use styles from 3 up for their split
// halves.
static bool IsWideDoor(const CarPartRow &row)
{
    return (row.PartType == CAR_PART_LEFT_DOOR || row.PartType == CAR_PART_RIGHT_DOOR) &&
           row.Style >= WIDE_DOOR_FIRST_STYLE;
}

static bool HasNoWideDoors(uint32_t key)
{
    for (int type : CAR_TYPES_WITHOUT_WIDE_DOORS)
    {
        const CarTypeInfo *info = GetCarTypeInfoByIndex(type);
        // A car type index without info is skipped.
        if (info != nullptr && info->Key == key)
            return true;
    }
    return false;
}

// The index of the part's rest matrix in the record, -1 for a style out of the part's range.
static int RestMatrixIndex(int partType, int style)
{
    // The record holds hoods at 0 to 5, left doors at 6 to 8, right doors at 9 to 11, the trunk at
    // 12, wide left doors at 13 to 16 and wide right doors at 17 to 20. A right door of style 4
    // gives 17 + 4 - 3 = 18. The trunk ignores its style.
    switch (partType)
    {
    case CAR_PART_HOOD:
        return style >= 0 && style <= 5 ? style : -1;
    case CAR_PART_TRUNK:
        return 12;
    case CAR_PART_LEFT_DOOR:
        return style >= 0 && style <= 2 ? 6 + style : style >= 3 && style <= 6 ? 13 + style - 3 : -1;
    case CAR_PART_RIGHT_DOOR:
        return style >= 0 && style <= 2 ? 9 + style : style >= 3 && style <= 6 ? 17 + style - 3 : -1;
    default:
        return -1;
    }
}

// The style a part is drawn with: the split hoods show one half per side.
static int DrawingStyle(int partType, int style, int side)
{
    // Either style of a pair stands for the whole split hood, and the side picks the half. The
    // pairs run in opposite order: side 0 gives 2, the lower style, in the first but 5, the higher
    // one, in the second.
    if (partType == CAR_PART_HOOD && (style == 2 || style == 3))
        return side != 0 ? 3 : 2;
    if (partType == CAR_PART_HOOD && (style == 4 || style == 5))
        return side == 1 ? 4 : 5;
    return style;
}

static bool IsSplitHood(int partType, int drawingStyle)
{
    return partType == CAR_PART_HOOD && drawingStyle >= 2 && drawingStyle <= 5;
}

// The id is the row's name hashed onto the car type's key. MakeAnimation computes PartHash the
// same way, and the two must stay alike or FindAnimation finds nothing. Returns 0 when no row
// fits.
static uint32_t PartId(uint32_t carTypeKey, int partType, int style)
{
    for (const CarPartRow &row : sPartRows)
    {
        if (row.PartType == partType && (row.Style == style || row.Style < 0))
            return bStringHashAppend(row.Name, carTypeKey);
    }
    return 0;
}

// The last animation of the scene with the id of (part type, style); null when none.
static CarPartAnimation *FindAnimation(CAnimCarPartsScene *scene, int partType, int style)
{
    const uint32_t id = PartId(scene->CarTypeKey, partType, style);
    CarPartAnimation *found = nullptr;
    for (CarPartAnimation *a = scene->Animations.GetHead(); a != scene->Animations.EndOfList(); a = a->GetNext())
    {
        if (a->PartHash == id)
            found = a;
    }
    return found;
}

// A scene has at most one state per part type, because Request adds one only after this search
// fails.
static CarPartStateEntry *FindState(CAnimCarPartsScene *scene, int partType)
{
    for (CarPartStateEntry *s = scene->States.GetHead(); s != scene->States.EndOfList(); s = s->GetNext())
    {
        if (s->PartType == partType)
            return s;
    }
    return nullptr;
}

// The seconds a motion of the part takes and the clip rate it plays at: the split hoods take
// their time at three quarters of the speed and play at a rate of their own per side.
static float MotionDuration(CAnimCarPartsScene *scene, const CarPartStateEntry *state, int side, float *playRate,
                            CarPartAnimation **animation)
{
    const int style = DrawingStyle(state->PartType, state->Style, side);
    CarPartAnimation *a = FindAnimation(scene, state->PartType, style);
    if (animation != nullptr)
        *animation = a;
    // For an ordinary part both rates are the speed, so they cancel out in GetMatrix and the clip
    // is at exactly ClipLength when the duration is over.
    float rate = state->Speed;
    *playRate = state->Speed;
    if (IsSplitHood(state->PartType, style))
    {
        rate = 0.75f * state->Speed;
        *playRate = state->AltSpeed ? state->Speed * (side != 0 ? 1.25f : 0.75f) : 1.0f;
    }
    // A duration of 0 makes the motion finish at the first GetMatrix call. This is how parts
    // without a clip still open and close, in a single step. The divisions below also need the
    // positive rate.
    if (a == nullptr || a->Ctrl == nullptr || rate <= 0.0f)
        return 0.0f;
    // The clip length is in frames, so dividing by the rate and the frame rate gives seconds.
    return a->Ctrl->ClipLength / rate / ANIM_FRAMES_PER_SECOND;
}

// A part style's animation: its node below the scene's, its controller playing the part's two
// clips on "ROOT"; without the clips or the skeleton the part keeps no controller.
static CarPartAnimation *MakeAnimation(CAnimCarPartsScene *scene, int row, uint32_t kind)
{
    CarPartAnimation *a = new (std::nothrow) CarPartAnimation();
    if (a == nullptr)
        return nullptr;
    a->Row = row;
    a->Kind = kind;
    // Skips the leading underscore for the readable name, while the hash below keeps it.
    a->PartName = sPartRows[row].Name + 1;
    a->PartHash = bStringHashAppend(sPartRows[row].Name, scene->CarTypeKey);
    a->Node = SpaceNode::Create(scene->Node);
    if (a->Node != nullptr)
        a->Node->User = (int32_t)a->PartHash;
    CAnimSkeleton *root = FindSkeletonByHash(bStringHash("ROOT"));
    AnimCtrl *ctrl = root != nullptr ? AnimCtrl::Create() : nullptr;
    // The part is still returned, since GetMatrix can place it by its rest matrix without a
    // controller.
    if (ctrl == nullptr)
        return a;
    ctrl->OwnerTag = (int32_t)a->PartHash;
    ctrl->Rate = 1.0f;
    ctrl->Flags = ANIMCTRL_START_DELAY | ANIMCTRL_DEFAULT_SKELETON | ANIMCTRL_FORWARD | ANIMCTRL_LOOP;
    ctrl->StartDelay = 0.0f;
    ctrl->BindSkeleton(root);
    // The clips are found by name: the part's hash extended by "_t" for the translation and "_q"
    // for the rotation.
    ctrl->SetChannel(bStringHashAppend("_t", a->PartHash), ANIM_SLOT_TRANSLATION);
    ctrl->SetChannel(bStringHashAppend("_q", a->PartHash), ANIM_SLOT_ROTATION);
    // GetMatrix reads bone 1, so a pose with fewer than two bones is of no use and its controller
    // is dropped.
    if (!ctrl->HasClip || ctrl->Pose.BoneCount < 2)
        AnimCtrl::Destroy(ctrl);
    else
        a->Ctrl = ctrl;
    return a;
}

// Takes the animation out of its list itself, which is what lets the loop in DeleteScene come to
// an end.
static void DeleteAnimation(CarPartAnimation *a)
{
    a->Remove();
    AnimCtrl::Destroy(a->Ctrl);
    if (a->Node != nullptr)
        a->Node->Release();
    delete a;
}

static void DeleteScene(CAnimCarPartsScene *scene)
{
    scene->Remove();
    // The animations go first because their nodes were created below the scene's node, which is
    // released afterwards.
    while (!scene->Animations.IsEmpty())
        DeleteAnimation(scene->Animations.GetHead());
    while (!scene->States.IsEmpty())
        delete scene->States.RemoveHead();
    if (scene->Node != nullptr)
        scene->Node->Release();
    delete scene;
}

// Returns 0 for a chunk of another type and 1 for one of this type, even when its record is
// refused or memory runs out.
int LoadCarPartsChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_CAR_PART_ANIMATIONS)
        return 0;
    const uint8_t *start = chunk->GetAlignedData16();
    const uint8_t *end = chunk->GetData() + chunk->GetSize();
    // Alignment can move the start past the end of a very small chunk. That has to be tested
    // first, because the negative difference would become a huge size_t and pass the size check.
    if (start > end || (size_t)(end - start) < sizeof(CarPartAnimRecord))
    {
        SysPrintAlert("car-part animation record of %u bytes refused: it needs %u\n", chunk->GetSize(),
                      (uint32_t)sizeof(CarPartAnimRecord));
        return 1;
    }
    const CarPartAnimRecord *record = (const CarPartAnimRecord *)start;
    CAnimCarPartsScene *scene = new (std::nothrow) CAnimCarPartsScene();
    if (scene == nullptr)
        return 1;
    scene->CarTypeKey = record->CarTypeKey;
    // The record is used in place, not copied. The chunk pointer beside it is how
    // UnloadCarPartsChunk finds the scene again.
    scene->Record = record;
    scene->Chunk = chunk;
    scene->NameHash = bStringHashAppend("PartsAnimations", record->CarTypeKey);
    scene->Node = SpaceNode::Create(nullptr);
    sScenes.AddTail(scene);
    const bool noWideDoors = HasNoWideDoors(record->CarTypeKey);
    for (int row = 0; row < CAR_PART_TABLE_ROWS; row++)
    {
        // The car type gets no animation for these styles, so a request for one finds no clip and
        // has a duration of 0.
        if (noWideDoors && IsWideDoor(sPartRows[row]))
            continue;
        CarPartAnimation *a = MakeAnimation(scene, row, record->Kind);
        if (a != nullptr)
            scene->Animations.AddTail(a);
    }
    return 1;
}

int UnloadCarPartsChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_CAR_PART_ANIMATIONS)
        return 0;
    for (CAnimCarPartsScene *s = sScenes.GetHead(); s != sScenes.EndOfList(); s = s->GetNext())
    {
        if (s->Chunk == chunk)
        {
            DeleteScene(s);
            // The scene has just been freed, so the loop must not go on to read its next pointer.
            break;
        }
    }
    return 1;
}

namespace PartsAnimations
{

// When two scenes have the same key, the one loaded first is found, since new ones go to the tail.
CAnimCarPartsScene *FindScene(uint32_t carTypeKey)
{
    for (CAnimCarPartsScene *s = sScenes.GetHead(); s != sScenes.EndOfList(); s = s->GetNext())
    {
        if (s->CarTypeKey == carTypeKey)
            return s;
    }
    return nullptr;
}

// A part that was never requested counts as closed, and so does one of a car type without a scene.
int Find(uint32_t carTypeKey, int partType)
{
    CAnimCarPartsScene *scene = FindScene(carTypeKey);
    const CarPartStateEntry *state = scene != nullptr ? FindState(scene, partType) : nullptr;
    return state != nullptr ? state->State : CAR_PART_CLOSED;
}

// Starts, reverses or leaves alone the motion of a part and returns its state. Returns null when
// the car type has no scene, the part type is out of range or memory runs out.
CarPartStateEntry *Request(uint32_t carTypeKey, int partType, int open, int style, float speed, uint8_t altSpeed)
{
    CAnimCarPartsScene *scene = FindScene(carTypeKey);
    if (scene == nullptr || partType < 0 || partType >= CAR_PART_TYPES)
        return nullptr;
    const float now = Now();
    CarPartStateEntry *state = FindState(scene, partType);
    if (state == nullptr)
    {
        state = new (std::nothrow) CarPartStateEntry();
        if (state == nullptr)
            return nullptr;
        // The first request sets the remembered style even when it asks to close.
        sRememberedStyle[partType] = style;
        state->Speed = speed;
        state->PartType = partType;
        state->Style = style;
        state->AltSpeed = altSpeed;
        // Only an opening request starts a motion; a part asked to close first stays closed.
        state->State = open ? CAR_PART_OPENING : CAR_PART_CLOSED;
        state->TimeStamp = state->CreationStamp = now;
        state->CarTypeKey = carTypeKey;
        scene->States.AddTail(state);
        return state;
    }
    // A state can outlive its remembered style after ForgetRememberedStyles. Filling it in here
    // keeps a door's close request below from taking -1 as its style.
    if (sRememberedStyle[partType] == -1)
        sRememberedStyle[partType] = style;
    const int current = state->State;
    // A part already in the requested position, or on its way there, keeps its speed, style and
    // start time, so repeating a request doesn't restart the motion.
    if (open ? (current == CAR_PART_OPENING || current == CAR_PART_OPEN)
             : (current == CAR_PART_CLOSING || current == CAR_PART_CLOSED))
        return state;
    state->Speed = speed;
    state->AltSpeed = altSpeed;
    // A door closes the way it opened: a close request takes the remembered style.
    if (partType == CAR_PART_LEFT_DOOR || partType == CAR_PART_RIGHT_DOOR)
    {
        // Only opening from fully closed sets a new style. A door that is reopened while closing
        // uses the style passed in, but doesn't remember it.
        if (open && current == CAR_PART_CLOSED)
            sRememberedStyle[partType] = style;
        else if (!open)
            style = sRememberedStyle[partType];
    }
    state->Style = style;
    if (current == CAR_PART_CLOSED || current == CAR_PART_OPEN)
    {
        state->State = open ? CAR_PART_OPENING : CAR_PART_CLOSING;
        state->TimeStamp = now;
        return state;
    }
    // A reversal half-way: the new motion starts from where the part is.
    float playRate;
    // Speed and style are already the new ones here, so the duration is that of the new motion. It
    // is measured for side 0, while both sides share the one start time.
    const float duration = MotionDuration(scene, state, 0, &playRate, nullptr);
    float elapsed = now - state->TimeStamp;
    // Elapsed can exceed the duration, because the state stays in motion until GetMatrix ends it.
    elapsed = elapsed < 0.0f ? 0.0f : elapsed > duration ? duration : elapsed;
    state->State = open ? CAR_PART_OPENING : CAR_PART_CLOSING;
    // Backdates the start so that the new motion begins at the matching point. With a duration of
    // 2 seconds and a door opening for 0.5, closing starts 1.5 seconds ago; GetMatrix then
    // computes 2 - 1.5 = 0.5, where the door was.
    state->TimeStamp = now - (duration - elapsed);
    return state;
}

// Needs a state, as the style comes from it: for a part never requested it returns false and
// leaves out untouched.
bool GetRestMatrix(uint32_t carTypeKey, int partType, bMatrix4 *out, int side)
{
    CAnimCarPartsScene *scene = FindScene(carTypeKey);
    const CarPartStateEntry *state = scene != nullptr ? FindState(scene, partType) : nullptr;
    if (state == nullptr)
        return false;
    const int index = RestMatrixIndex(partType, DrawingStyle(partType, state->Style, side));
    if (index < 0)
        return false;
    std::memcpy(out, scene->Record->RestMatrices[index], sizeof(*out));
    return true;
}

// Gives the part's matrix for this moment and also ends a motion whose time is up, so it changes
// the state. False means there is no state and out wasn't written.
bool GetMatrix(uint32_t carTypeKey, int partType, bMatrix4 *out, int side)
{
    CAnimCarPartsScene *scene = FindScene(carTypeKey);
    CarPartStateEntry *state = scene != nullptr ? FindState(scene, partType) : nullptr;
    if (state == nullptr)
        return false;
    float playRate;
    CarPartAnimation *animation;
    const float duration = MotionDuration(scene, state, side, &playRate, &animation);
    const float elapsed = Now() - state->TimeStamp;
    // Capped at the duration, so the last step of a motion lands exactly on its end position
    // however late the call comes.
    const float run = elapsed < duration ? elapsed : duration;
    float time = 0.0f;
    switch (state->State)
    {
    case CAR_PART_OPEN:
        time = duration;
        break;
    case CAR_PART_OPENING:
        time = run;
        if (elapsed >= duration)
            state->State = CAR_PART_OPEN;
        break;
    case CAR_PART_CLOSING:
        // Closing plays the opening clip backwards: 0.5 seconds into a 2-second motion the clip
        // stands at 1.5.
        time = duration - run;
        if (elapsed >= duration)
            state->State = CAR_PART_CLOSED;
        break;
    default:
        break;
    }
    bMatrix4 rest;
    const bool hasRest = GetRestMatrix(carTypeKey, partType, &rest, side);
    // Without a clip the part stays at its rest matrix in every state, or at identity when its
    // style has none.
    if (animation == nullptr || animation->Ctrl == nullptr)
    {
        if (hasRest)
            *out = rest;
        else
            bIdentity(out);
        return true;
    }
    AnimCtrl *ctrl = animation->Ctrl;
    // Turns seconds into clip frames and applies the part's own play rate.
    ctrl->ClipTime = time * ANIM_FRAMES_PER_SECOND * playRate;
    ctrl->Evaluate(true);
    *out = *ctrl->GetBoneMatrix(1);
    // A bone with practically no translation takes its position from the rest matrix, so a clip
    // that only rotates still turns the part at its place on the car.
    if (hasRest && std::fabs(out->v3.x) < 1e-6f && std::fabs(out->v3.y) < 1e-6f && std::fabs(out->v3.z) < 1e-6f)
    {
        out->v3.x = rest.v3.x;
        out->v3.y = rest.v3.y;
        out->v3.z = rest.v3.z;
    }
    return true;
}

// The style to draw on this side, which for a split hood can differ from the requested one; -1
// without a state.
int GetStyle(uint32_t carTypeKey, int partType, int side)
{
    CAnimCarPartsScene *scene = FindScene(carTypeKey);
    const CarPartStateEntry *state = scene != nullptr ? FindState(scene, partType) : nullptr;
    return state != nullptr ? DrawingStyle(partType, state->Style, side) : -1;
}

// Reads the clip position that the last GetMatrix call for this part and side left in the
// controller. It doesn't work out the current time itself, so GetMatrix has to come first.
float GetValue(uint32_t carTypeKey, int partType, int side)
{
    CAnimCarPartsScene *scene = FindScene(carTypeKey);
    const CarPartStateEntry *state = scene != nullptr ? FindState(scene, partType) : nullptr;
    if (state == nullptr)
        return 0.0f;
    const CarPartAnimation *a = FindAnimation(scene, partType, DrawingStyle(partType, state->Style, side));
    if (a == nullptr || a->Ctrl == nullptr || a->Ctrl->ClipLength <= 0.0f)
        return 0.0f;
    return a->Ctrl->ClipTime / a->Ctrl->ClipLength;
}

// Forgets the states of doors and of hoods with a style other than 0, which then count as closed
// without a closing motion. Trunks and hoods of style 0 keep theirs, and the remembered styles
// stay.
void ResetStates()
{
    for (CAnimCarPartsScene *s = sScenes.GetHead(); s != sScenes.EndOfList(); s = s->GetNext())
    {
        CarPartStateEntry *state = s->States.GetHead();
        while (state != s->States.EndOfList())
        {
            // Read before the delete, which frees the links of the current entry.
            CarPartStateEntry *next = state->GetNext();
            const bool door = state->PartType == CAR_PART_LEFT_DOOR || state->PartType == CAR_PART_RIGHT_DOOR;
            if (door || (state->PartType == CAR_PART_HOOD && state->Style != 0))
                delete s->States.Remove(state);
            state = next;
        }
    }
}

// A key of 0 deletes the scenes of all car types.
void DeleteScenes(uint32_t carTypeKey)
{
    CAnimCarPartsScene *s = sScenes.GetHead();
    while (s != sScenes.EndOfList())
    {
        CAnimCarPartsScene *next = s->GetNext();
        if (carTypeKey == 0 || s->CarTypeKey == carTypeKey)
            DeleteScene(s);
        s = next;
    }
}

int GetRememberedStyle(int partType)
{
    return partType >= 0 && partType < CAR_PART_TYPES ? sRememberedStyle[partType] : -1;
}

// With -1 in place, the next Request for a part stores its own style again.
void ForgetRememberedStyles()
{
    for (int &style : sRememberedStyle)
        style = -1;
}

} // namespace PartsAnimations
