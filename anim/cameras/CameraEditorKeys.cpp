// The camera editor's key list and the operations on it: copying, moving
// parameters with a minimum spacing, deleting and inserting keys, the edit
// fields, key points in the world and in their spaces, the orbit, the undo
// journal, and the editor's small input and colour helpers.
#include "anim/cameras/CameraDatabase.h"

#include <cmath>
#include <cstring>

#include "anim/cameras/CameraMovers.h"
#include "anim/cameras/IceCameraMover.h"
#include "anim/scenes/AnimSceneManager.h"
#include "base/bAngle.h"
#include "cars/parts/CarTypeInfo.h"
#include "input/JoystickPort.h"
#include "race/coordinator/Player.h"
#include "race/world/Car.h"
#include "render/engine/eMatrices.h"
#include "render/views/eView.h"

// Holds the camera track under edit as a private array of keys, changes it there, and writes it
// back to its track group only when the edit is committed. Each key carries two ends of a segment,
// and world positions are found by placing the preview at the matching end before the car's frame
// is read. Edits are journaled as sized records of old values, taken from snapshots made before
// the change, so a snapshot must come before its edit and the current key must not change in
// between. Undo walks those records to the newest one and reverses it; a commit empties the
// journal.
float gCameraPreviewRate = 1.0f;
// Runs from 0 to 12 and back to 0, stepped by AdvanceBlink.
int32_t gCameraEditorBlink;
static float sBlinkTime;

void GetCameraCarFrame(const Car *car, bMatrix4 *out)
{
    *out = car->Body.matrix;
    // This must follow the matrix copy, which fills the whole output; the position then replaces
    // its last row.
    out->v3 = bVector4(car->Body.position.x, car->Body.position.y, car->Body.position.z, 1.0f);
}

static float Clamp(float x, float lo, float hi) { return x < lo ? lo : (x > hi ? hi : x); }

// ---- the key list ----

void CameraDatabase::ResetKeyList()
{
    KeyCount = 1;
    Keys[0] = MakeDefaultCameraKey();
    CurrentKey = 0;
    CameraMirror = 0;
}

void CameraDatabase::LoadTrackKeys(const CameraTrack *track)
{
    // A track longer than the editor's array is cut to the array's size, so the copy below cannot
    // run past Keys.
    int count = track->KeyCount > CAMERA_EDITOR_MAX_KEYS ? CAMERA_EDITOR_MAX_KEYS : track->KeyCount;
    if (count <= 0)
    {
        ResetKeyList();
        return;
    }
    std::memcpy(Keys, track->Keys, sizeof(CameraKey) * count);
    KeyCount = count;
    // The selection survives a reload where it can: with CurrentKey 5 and a new track of 3 keys it
    // becomes 2.
    if (CurrentKey >= count) CurrentKey = count - 1;
}

CameraTrackGroup *CameraDatabase::GetCurrentGroup() { return GetGroup(GroupKind, GroupIndex); }

// Returns null when the group is missing or TrackNumber has no track; callers take that to mean a
// default list or a track still to be added.
CameraTrack *CameraDatabase::GetCurrentTrack()
{
    CameraTrackGroup *g = GetCurrentGroup();
    return g != nullptr ? g->GetTrack(TrackNumber) : nullptr;
}

void CameraDatabase::LoadCurrentTrack()
{
    if (const CameraTrack *t = GetCurrentTrack())
        LoadTrackKeys(t);
    else
        ResetKeyList();
}

void CameraDatabase::CopyKey(int i)
{
    if (i < 0 || i >= KeyCount) return;
    CopyBuffer = Keys[i];
    CopyValid = 1;
}

void CameraDatabase::PasteKey(int i)
{
    if (!CopyValid || i < 0 || i >= KeyCount) return;
    // The target keeps its own place on the track. Taking the copied parameter as well could break
    // the ascending order of the list.
    const float keep = Keys[i].Parameter;
    Keys[i] = CopyBuffer;
    Keys[i].Parameter = keep;
}

// Key i stays where it is and pushes its neighbours outward, each by at least 0.01 from the one
// before. With keys at 0.30 and 0.305 and i on the first, the second moves to 0.31. Nothing here
// holds the results within 0 to 1; MoveKeyParameter leaves that room beforehand.
void CameraDatabase::EnforceKeySpacing(int i)
{
    if (i < 0 || i >= KeyCount) return;
    for (int k = i + 1; k < KeyCount; k++)
        if (Keys[k].Parameter < Keys[k - 1].Parameter + 0.01f) Keys[k].Parameter = Keys[k - 1].Parameter + 0.01f;
    for (int k = i - 1; k >= 0; k--)
        if (Keys[k].Parameter > Keys[k + 1].Parameter - 0.01f) Keys[k].Parameter = Keys[k + 1].Parameter - 0.01f;
}

void CameraDatabase::MoveKeyParameter(int i, float delta)
{
    if (i < 0 || i >= KeyCount) return;
    // The limits reserve 0.01 for each key on either side. With four keys, key 1 may lie between
    // 0.01 and 0.97, so even at the top the keys after it fit at 0.98 and 0.99.
    Keys[i].Parameter = Clamp(Keys[i].Parameter + delta, i * 0.01f, 1.0f - (KeyCount - i) * 0.01f);
    EnforceKeySpacing(i);
}

void CameraDatabase::AdjustTangent(int i, int which, float delta)
{
    if (i < 0 || i >= KeyCount) return;
    // The mask folds any value of which to end 0 or 1, so the index stays inside the pair.
    float &t = Keys[i].TangentLength[which & 1];
    t = Clamp(t + delta, 0.0f, 5.0f);
}

// Finds the last key at or before Scrub, relying on ascending parameters. When Scrub lies before
// them all, the answer is key 0.
int CameraDatabase::CurrentKeyAtScrub() const
{
    int current = 0;
    for (int k = 0; k < KeyCount; k++)
        if (Keys[k].Parameter <= Scrub) current = k;
    return current;
}

// Key 0 cannot be deleted, which also keeps the list from becoming empty. Undo passes journal as
// false, so that reversing an insertion does not record a new edit.
void CameraDatabase::DeleteKey(int i, bool journal)
{
    if (KeyCount <= 1 || i <= 0 || i >= KeyCount) return;
    if (journal)
    {
        // The record must be written before the list shifts, while Keys[i] still holds the key
        // being lost. The size includes the four header bytes.
        JournalHeader(CAMERA_UNDO_DELETED_KEY, i, 140);
        JournalKey(Keys[i]);
    }
    // The previous key now spans the deleted key's segment too, so its end 1 takes over the
    // deleted key's end 1 and still meets the key that follows. When the last key goes there is no
    // following key, and the previous one keeps its own end.
    if (i < KeyCount - 1)
    {
        CameraKey &prev = Keys[i - 1];
        const CameraKey &gone = Keys[i];
        prev.TangentLength[1] = gone.TangentLength[1];
        std::memcpy(prev.Eye[1], gone.Eye[1], sizeof(prev.Eye[1]));
        std::memcpy(prev.Look[1], gone.Look[1], sizeof(prev.Look[1]));
        prev.Lens[1] = gone.Lens[1];
        prev.NearClip[1] = gone.NearClip[1];
        prev.NoiseMagnitude[1] = gone.NoiseMagnitude[1];
        prev.NoiseFrequency[1] = gone.NoiseFrequency[1];
        prev.FocalDistance[1] = gone.FocalDistance[1];
        prev.Aperture[1] = gone.Aperture[1];
        prev.Letterbox[1] = gone.Letterbox[1];
        prev.FxIntensity[1] = gone.FxIntensity[1];
        std::memcpy(prev.FxTint[1], gone.FxTint[1], 3);
        std::memcpy(prev.FxGain[1], gone.FxGain[1], 2);
        prev.FxBloom[1] = gone.FxBloom[1];
    }
    // The ranges overlap, so memmove is needed. For the last key the size is zero and only the
    // count drops.
    std::memmove(&Keys[i], &Keys[i + 1], sizeof(CameraKey) * (KeyCount - i - 1));
    KeyCount--;
    CurrentKey = FindKeyIndex(Scrub, nullptr);
    // Deleting can turn the current key into the first or last of the list; state 9 is not kept on
    // the first key, nor state 10 on the last.
    if ((CurrentKey == 0 && EditorState == 9) || (CurrentKey == KeyCount - 1 && EditorState == 10)) EditorState = 7;
}

static uint8_t RoundByte(float x)
{
    // Rounds to the nearest whole number and then limits it, so the cast cannot wrap: 254.6 gives
    // 255, and 300 also gives 255.
    const float r = std::floor(x + 0.5f);
    return (uint8_t)Clamp(r, 0.0f, 255.0f);
}

// Splits key i at Scrub into two keys that meet at the camera's blended state there. Returns
// false, changing nothing, when the list is full or i is out of range.
bool CameraDatabase::InsertKey(int i, bool journal)
{
    if (KeyCount >= CAMERA_EDITOR_MAX_KEYS || i < 0 || i >= KeyCount) return false;
    float a = 0.0f, b = 1.0f;
    const CameraTrack *track = nullptr;
    CameraTrackGroup *group = nullptr;
    if (GetCurrentKeyForCar(EditorCar, &track, &a, &b, &group) == nullptr)
    {
        a = 0.0f;
        b = 1.0f;
    }
    // Scrub as a fraction of the segment: with a at 0.2, b at 0.6 and Scrub at 0.3, f is 0.25. A
    // segment of no length gives 0 instead of a division by zero.
    const float f = b - a != 0.0f ? (Scrub - a) / (b - a) : 0.0f;
    // The later keys must move up before slot i + 1 is written, or the next key would be lost. The
    // full-list test above guarantees the spare slot.
    std::memmove(&Keys[i + 2], &Keys[i + 1], sizeof(CameraKey) * (KeyCount - i - 1));
    // Both halves start as copies of key i, so modes and spaces carry over. The first half keeps
    // the original end 0, the second the original end 1, and only the ends at the split are
    // rewritten.
    Keys[i + 1] = Keys[i];
    Keys[i + 1].Parameter = Scrub;
    KeyCount++;
    const eView *view = eGetView(1);
    const CameraMover *first = view != nullptr ? view->GetFirstMover() : nullptr;
    // The blended values come from the mover shown in view 1. If that is not an ICE mover with a
    // current key, the two halves stay plain copies apart from the parameter.
    if (first != nullptr && first->kind == CAMERA_MOVER_ICE)
    {
        const IceCameraMover *ice = static_cast<const IceCameraMover *>(first);
        if (ice->currentKey != nullptr)
        {
            // The shown key may be one of the halves written below: read it from a copy.
            const CameraKey shown = *ice->currentKey;
            const CameraKey *k = &shown;
            const bVector3 eye = ice->GetEye(f), look = ice->GetLook(f);
            float tint[3], gain[2];
            ice->GetTint(f, tint);
            ice->GetGain(f, gain);
            const float lens = FovToLens(ice->GetFov(f));
            CameraKey *halves[2] = {&Keys[i], &Keys[i + 1]};
            for (int h = 0; h < 2; h++)
            {
                // The first half is written at its end 1 and the second at its end 0. Both receive
                // the same values, so there is no jump at the new key.
                const int w = h == 0 ? 1 : 0;
                CameraKey &d = *halves[h];
                d.Eye[w][0] = eye.x, d.Eye[w][1] = eye.y, d.Eye[w][2] = eye.z;
                d.Look[w][0] = look.x, d.Look[w][1] = look.y, d.Look[w][2] = look.z;
                d.Lens[w] = lens;
                d.NearClip[w] = k->NearClip[0] + (k->NearClip[1] - k->NearClip[0]) * f;
                d.NoiseMagnitude[w] = k->NoiseMagnitude[0] + (k->NoiseMagnitude[1] - k->NoiseMagnitude[0]) * f;
                d.NoiseFrequency[w] = k->NoiseFrequency[0] + (k->NoiseFrequency[1] - k->NoiseFrequency[0]) * f;
                d.FocalDistance[w] = k->FocalDistance[0] + (k->FocalDistance[1] - k->FocalDistance[0]) * f;
                // Byte fields are blended as floats and rounded, since a bare cast would cut the
                // fraction: 10 to 15 at f 0.5 is 12.5, stored as 13.
                d.Aperture[w] = RoundByte(k->Aperture[0] + (k->Aperture[1] - k->Aperture[0]) * f);
                d.Letterbox[w] = RoundByte(k->Letterbox[0] + (k->Letterbox[1] - k->Letterbox[0]) * f);
                d.FxIntensity[w] = RoundByte(k->FxIntensity[0] + (k->FxIntensity[1] - k->FxIntensity[0]) * f);
                d.FxBloom[w] = RoundByte(k->FxBloom[0] + (k->FxBloom[1] - k->FxBloom[0]) * f);
                for (int c = 0; c < 3; c++) d.FxTint[w][c] = RoundByte(tint[c]);
                for (int c = 0; c < 2; c++) d.FxGain[w][c] = RoundByte(gain[c]);
                d.TangentLength[w] = 1.0f;
            }
        }
    }
    // No payload is needed: undoing an insertion takes only the index of the new key.
    if (journal) JournalHeader(CAMERA_UNDO_INSERTED_KEY, i + 1, 4);
    CurrentKey = CurrentKeyAtScrub();
    return true;
}

// Saves the baseline that JournalParameterChanges compares with. All slots are copied, not just
// those in use, because the comparison walks the full array too.
void CameraDatabase::SnapshotParameters()
{
    if (ParameterSnapshot != nullptr)
        for (int k = 0; k < CAMERA_EDITOR_MAX_KEYS; k++) ParameterSnapshot[k] = Keys[k].Parameter;
    LengthSnapshot = TrackLength;
}

// Saves the tangents of the current key for JournalTangentChange, which reads CurrentKey again;
// another selection in between would compare two different keys.
void CameraDatabase::SnapshotTangents()
{
    TangentSnapshot[0] = Keys[CurrentKey].TangentLength[0];
    TangentSnapshot[1] = Keys[CurrentKey].TangentLength[1];
}

void CameraDatabase::ClearKeyEdit()
{
    for (float &v : Analog) v = 0.0f;
}

// ---- the default camera of a type-0 key ----

struct DefaultPlacement
{
    float Eye[3], Look[3], Lens, NearClip;
};

// Builds the placement from the car's own camera entry. Without a car or an entry it returns the
// fixed values below; a car without a player uses camera type 0.
static DefaultPlacement GetDefaultPlacement(const Car *car)
{
    DefaultPlacement p = {{0, -6, 2}, {0, 0, 1}, FovToLens(0x32DC), 0.5f};
    if (car == nullptr) return p;
    int type = 0;
    if (car->PlayerOwner != nullptr) type = car->PlayerOwner->GetCameraType();
    const CarCameraEntry *e = GetCarCameraEntry(car, type);
    if (e == nullptr) return p;
    const int t = e->Type;
    const bool outside = t == 0 || t == 1 || t == 5;
    const float tanA = bTan(e->Pitch);
    p.NearClip = t == 3 ? 0.4f : 0.5f;
    p.Lens = FovToLens(outside ? 0x32DC : 0x4000);
    p.Eye[0] = e->Forward, p.Eye[1] = e->Side, p.Eye[2] = e->Height;
    // The outside types look at a point above the car's origin, found by following the pitch from
    // the eye: height 2, forward -6 and a tangent of 0.25 give 2 - 1.5 = 0.5. The other types look
    // at a point one unit ahead of the eye, lowered by the tangent.
    if (outside)
        p.Look[0] = 0, p.Look[1] = 0, p.Look[2] = e->Height + tanA * e->Forward;
    else
        p.Look[0] = e->Forward + 1.0f, p.Look[1] = 0, p.Look[2] = e->Height - tanA;
    return p;
}

// ---- edit fields ----

void CameraDatabase::LoadEditFields(int i, int which)
{
    if (i < 0 || i >= KeyCount) return;
    const CameraKey &k = Keys[i];
    const int w = which & 1;
    // A key of camera type 0 shows the car's default camera in place of its stored points, lens
    // and near clip; its tangent, focus, noise and effect values still come from the key.
    const bool useDefault = k.CameraType == 0;
    const DefaultPlacement def = useDefault ? GetDefaultPlacement(EditorCar) : DefaultPlacement{};
    const int s = EditSection;
    if (s == 0 || s == 1)
    {
        Edit.EyeSpace = useDefault ? CAMERA_SPACE_CAR : k.EyeSpace;
        Edit.LookSpace = useDefault ? CAMERA_SPACE_CAR : k.LookSpace;
        Edit.TangentLength = k.TangentLength[w];
        std::memcpy(Edit.Eye, useDefault ? def.Eye : k.Eye[w], sizeof(Edit.Eye));
        std::memcpy(Edit.Look, useDefault ? def.Look : k.Look[w], sizeof(Edit.Look));
        Edit.Lens = useDefault ? def.Lens : k.Lens[w];
        Edit.NearClip = useDefault ? def.NearClip : k.NearClip[w];
    }
    if (s == 0 || s == 2)
    {
        Edit.LookSpace = useDefault ? CAMERA_SPACE_CAR : k.LookSpace;
        std::memcpy(Edit.Look, useDefault ? def.Look : k.Look[w], sizeof(Edit.Look));
    }
    if (s == 0 || s == 3)
    {
        Edit.Lens = useDefault ? def.Lens : k.Lens[w];
        Edit.NearClip = useDefault ? def.NearClip : k.NearClip[w];
    }
    if (s == 0 || s == 4)
    {
        Edit.FocalDistance = k.FocalDistance[w];
        Edit.Aperture = k.Aperture[w];
    }
    if (s == 0 || s == 5)
    {
        Edit.NoiseMagnitude = k.NoiseMagnitude[w];
        Edit.NoiseFrequency = k.NoiseFrequency[w];
    }
    if (s == 0 || s == 6)
    {
        Edit.Letterbox = k.Letterbox[w];
        Edit.FxIntensity = k.FxIntensity[w];
        std::memcpy(Edit.FxTint, k.FxTint[w], 3);
        std::memcpy(Edit.FxGain, k.FxGain[w], 2);
        Edit.FxBloom = k.FxBloom[w];
    }
    // StoreEditFields does nothing until this is set, so unloaded fields cannot overwrite a key.
    EditFieldsValid = 1;
}

// Writes an edit-space point into a key whose own space may differ: the key's
// point goes to the edit space, takes the value, and comes back.
void CameraDatabase::StoreEditFields(int i, int which)
{
    if (!EditFieldsValid || i < 0 || i >= KeyCount) return;
    CameraKey &k = Keys[i];
    const int w = which & 1;
    const int s = EditSection;
    if (s == 0 || s == 1 || s == 2)
    {
        // Section 2 edits the look point alone, so the eye, its space and the tangent are left
        // untouched.
        const bool eye = s != 2;
        const int oldEye = k.EyeSpace, oldLook = k.LookSpace;
        // The conversion covers both ends of the key, so the end not being edited is carried
        // through the space change and back along with the edited one.
        if (eye && k.EyeSpace != Edit.EyeSpace) ChangeEyeSpace(i, Edit.EyeSpace);
        if (k.LookSpace != Edit.LookSpace) ChangeLookSpace(i, Edit.LookSpace);
        if (eye)
        {
            k.TangentLength[w] = Edit.TangentLength;
            std::memcpy(k.Eye[w], Edit.Eye, sizeof(Edit.Eye));
        }
        std::memcpy(k.Look[w], Edit.Look, sizeof(Edit.Look));
        // Returning to the old space comes after the copies, because the edited numbers mean
        // something only in the edit space.
        if (eye && k.EyeSpace != oldEye) ChangeEyeSpace(i, oldEye);
        if (k.LookSpace != oldLook) ChangeLookSpace(i, oldLook);
    }
    // Section 1 includes the lens and near clip here just as it does when the fields are loaded.
    if (s == 0 || s == 1 || s == 3)
    {
        k.NearClip[w] = Edit.NearClip;
        k.Lens[w] = Edit.Lens;
    }
    if (s == 0 || s == 4)
    {
        k.FocalDistance[w] = Edit.FocalDistance;
        k.Aperture[w] = Edit.Aperture;
    }
    if (s == 0 || s == 5)
    {
        k.NoiseMagnitude[w] = Edit.NoiseMagnitude;
        k.NoiseFrequency[w] = Edit.NoiseFrequency;
    }
    if (s == 0 || s == 6)
    {
        k.Letterbox[w] = Edit.Letterbox;
        k.FxIntensity[w] = Edit.FxIntensity;
        std::memcpy(k.FxTint[w], Edit.FxTint, 3);
        std::memcpy(k.FxGain[w], Edit.FxGain, 2);
        k.FxBloom[w] = Edit.FxBloom;
    }
}

// ---- key points in the world ----

bool CameraDatabase::EditorSceneTransform(bMatrix4 *out) const
{
    const CAnimScene *scene = FindScene(PlayingSceneId);
    if (scene == nullptr) return false;
    *out = scene->Placement; // rotation, then translation
    return true;
}

// Only the car-based spaces use i and which, since the car's pose depends on the point along the
// track. Without a car or a playing scene the point comes back unchanged.
bVector3 CameraDatabase::PointToWorld(int i, int which, bVector3 p, int space)
{
    switch (space)
    {
    case CAMERA_SPACE_CAR:
    case CAMERA_SPACE_HYBRID:
    {
        if (EditorCar == nullptr) return p;
        // This must run before the car is read: end 0 uses the parameter of key i and end 1 that
        // of key i + 1.
        PlacePreview(GetKeyParameter(i + which, nullptr));
        // Hybrid space follows the car's position but keeps the world's axes, so no rotation is
        // applied.
        if (space == CAMERA_SPACE_HYBRID) return p + EditorCar->Body.position;
        bMatrix4 m;
        GetCameraCarFrame(EditorCar, &m);
        bVector3 out;
        bMulMatrixVector3(&out, m, p);
        return out;
    }
    case CAMERA_SPACE_SCENE:
    {
        bMatrix4 m;
        if (!EditorSceneTransform(&m)) return p;
        bVector3 out;
        bMulMatrixVector3(&out, m, p);
        return out;
    }
    default: return p;
    }
}

// Uses the car where it stands at the time of the call and does not place the preview itself; a
// caller converting for a given key end must do so first.
bVector3 CameraDatabase::PointFromWorld(const bVector3 &world, int space)
{
    switch (space)
    {
    case CAMERA_SPACE_CAR:
    {
        if (EditorCar == nullptr) return world;
        bMatrix4 m, inverse;
        GetCameraCarFrame(EditorCar, &m);
        eInvertRigidTransform(&inverse, m);
        bVector3 out;
        bMulMatrixVector3(&out, inverse, world);
        return out;
    }
    case CAMERA_SPACE_HYBRID: return EditorCar != nullptr ? world - EditorCar->Body.position : world;
    case CAMERA_SPACE_SCENE:
    {
        bMatrix4 m, inverse;
        if (!EditorSceneTransform(&m)) return world;
        bVector3 p = world;
        p.z -= GetGroundOffset(world);
        eInvertRigidTransform(&inverse, m);
        bVector3 out;
        bMulMatrixVector3(&out, inverse, p);
        return out;
    }
    default: return world;
    }
}

bVector3 CameraDatabase::MoveIntoSpace(const bVector3 &move, int space) const
{
    bMatrix4 frame;
    if (space == CAMERA_SPACE_CAR && EditorCar != nullptr)
        GetCameraCarFrame(EditorCar, &frame);
    else if (space != CAMERA_SPACE_SCENE || !EditorSceneTransform(&frame))
        return move;
    // A move is a direction: only the rotation turns it.
    bMatrix4 inverse;
    eInvertRigidTransform(&inverse, frame);
    bVector3 turned;
    bMulMatrixDirection(&turned, inverse, move);
    return turned;
}

bVector3 CameraDatabase::GetEyeWorld(int i, int which)
{
    if (i < 0 || i >= KeyCount) return bVector3(0, 0, 0);
    return PointToWorld(i, which, Keys[i].GetEye(which), Keys[i].EyeSpace);
}

bVector3 CameraDatabase::GetLookWorld(int i, int which)
{
    if (i < 0 || i >= KeyCount) return bVector3(0, 0, 0);
    return PointToWorld(i, which, Keys[i].GetLook(which), Keys[i].LookSpace);
}

// While CameraMirror is set, y is stored with its sign reversed; ChangeSpace and SetOrbit both
// write their points through here.
static void StorePoint(float dst[3], const bVector3 &p)
{
    dst[0] = p.x;
    dst[1] = CameraMirror ? -p.y : p.y;
    dst[2] = p.z;
}

// Re-expresses both ends of the eye or look point in another space while keeping their world
// positions. Asking for the space already in use changes nothing.
void CameraDatabase::ChangeSpace(int i, int space, bool eye)
{
    if (i < 0 || i >= KeyCount) return;
    CameraKey &k = Keys[i];
    uint8_t &current = eye ? k.EyeSpace : k.LookSpace;
    if (current == space) return;
    bVector3 world[2];
    // Both world points are read before either is stored, since the second loop moves the preview
    // again and overwrites the key.
    for (int w = 0; w < 2; w++) world[w] = eye ? GetEyeWorld(i, w) : GetLookWorld(i, w);
    for (int w = 0; w < 2; w++)
    {
        // PointFromWorld reads the car's present pose, so the preview is placed at end w before
        // each conversion into a car-based space.
        if (space == CAMERA_SPACE_CAR || space == CAMERA_SPACE_HYBRID)
            PlacePreview(GetKeyParameter(i + w, nullptr));
        StorePoint(eye ? k.Eye[w] : k.Look[w], PointFromWorld(world[w], space));
    }
    // The space changes last because the world lookups above interpret the stored points through
    // it.
    current = (uint8_t)space;
}

int CameraDatabase::EditedEnd() const { return EditorState == 10 || EditorState == 12 || EditorState == 14 ? 1 : 0; }

// Measures the eye from the look point as yaw, pitch and distance. An offset of (3, 4, 12) has a
// horizontal length of 5 and a distance of 13.
void CameraDatabase::GetOrbit()
{
    const int w = EditedEnd();
    const bVector3 d = GetEyeWorld(CurrentKey, w) - GetLookWorld(CurrentKey, w);
    OrbitYaw = bATan(d.x, d.y);
    OrbitPitch = bATan(std::sqrt(d.x * d.x + d.y * d.y), d.z);
    OrbitDistance = bLength(d);
}

// Reverses GetOrbit: distance 13 with that pitch and yaw gives 13 * 5/13 * 3/5 = 3 for x. One
// point moves and the other stays as the centre.
void CameraDatabase::SetOrbit(bool moveLook)
{
    const int w = EditedEnd();
    CameraKey &k = Keys[CurrentKey];
    const float cp = bCos(OrbitPitch), sp = bSin(OrbitPitch), cy = bCos(OrbitYaw), sy = bSin(OrbitYaw);
    const bVector3 offset(OrbitDistance * cp * cy, OrbitDistance * cp * sy, OrbitDistance * sp);
    if (moveLook)
    {
        // The offset runs from look to eye, so it is subtracted to find the look point and added
        // to find the eye.
        const bVector3 look = GetEyeWorld(CurrentKey, w) - offset;
        StorePoint(k.Look[w], PointFromWorld(look, k.LookSpace));
    }
    else
    {
        const bVector3 eye = GetLookWorld(CurrentKey, w) + offset;
        StorePoint(k.Eye[w], PointFromWorld(eye, k.EyeSpace));
    }
}

// ---- spaces and dummies ----

int CameraDatabase::CycleSpace(int value, int step) const
{
    static const uint8_t kAllowed[3][4] = {{0, 1, 0, 1}, {1, 1, 1, 0}, {1, 0, 0, 0}};
    const int kind = GroupKind >= 0 && GroupKind < 3 ? GroupKind : 0;
    for (int n = 0; n < 4; n++)
    {
        // The second modulo keeps negative steps in range: from 0, a step of -1 gives 3.
        value = ((value + step) % 4 + 4) % 4;
        if (kAllowed[kind][value]) return value;
    }
    return value;
}

int CameraDatabase::CycleDummy(int id, int step)
{
    // An id outside 0 to 3 is treated as 0, so a step of 1 from it gives 1.
    int at = 0;
    for (int e = 0; e < 4; e++)
        if (e == id) at = e;
    return ((at + step) % 4 + 4) % 4;
}

// ---- the undo journal ----

void CameraDatabase::JournalHeader(int kind, int index, int size)
{
    if (Journal == nullptr || size < 4 || size > CAMERA_JOURNAL_BYTES) return;
    // A record that does not fit restarts the journal at its base, so the earlier edits can no
    // longer be undone.
    if (JournalWrite - JournalBase + size > CAMERA_JOURNAL_BYTES) JournalWrite = JournalBase;
    uint8_t *p = Journal + JournalWrite;
    p[0] = (uint8_t)kind;
    p[1] = (uint8_t)index;
    const uint16_t s = (uint16_t)size;
    std::memcpy(p + 2, &s, 2);
    JournalWrite += 4;
    UndoPending = 1;
}

void CameraDatabase::JournalBytes(const void *data, int size)
{
    if (Journal == nullptr || size <= 0 || JournalWrite + size > CAMERA_JOURNAL_BYTES) return;
    std::memcpy(Journal + JournalWrite, data, size);
    JournalWrite += size;
}

// Writes one record per changed key, holding the old value. Moving one key may push several
// others, and each of those then takes its own Undo.
bool CameraDatabase::JournalParameterChanges()
{
    bool wrote = false;
    if (ParameterSnapshot != nullptr)
        for (int k = 0; k < CAMERA_EDITOR_MAX_KEYS; k++)
            if (Keys[k].Parameter != ParameterSnapshot[k])
            {
                JournalHeader(CAMERA_UNDO_PARAMETER, k, 8);
                JournalBytes(&ParameterSnapshot[k], 4);
                wrote = true;
            }
    if (TrackLength != LengthSnapshot)
    {
        JournalHeader(CAMERA_UNDO_LENGTH, 0, 8);
        JournalBytes(&LengthSnapshot, 4);
        wrote = true;
    }
    return wrote;
}

bool CameraDatabase::JournalKeyChange()
{
    // The comparison is by bytes against EditCopy, which must hold the key as it was before the
    // edit; that old state is what gets journaled.
    if (std::memcmp(&Keys[CurrentKey], &EditCopy, sizeof(CameraKey)) == 0) return false;
    JournalHeader(CAMERA_UNDO_KEY, CurrentKey, 140);
    JournalKey(EditCopy);
    return true;
}

bool CameraDatabase::JournalTangentChange()
{
    const CameraKey &k = Keys[CurrentKey];
    if (k.TangentLength[0] == TangentSnapshot[0] && k.TangentLength[1] == TangentSnapshot[1]) return false;
    JournalHeader(CAMERA_UNDO_TANGENTS, CurrentKey, 12);
    JournalBytes(TangentSnapshot, 8);
    return true;
}

// Reverses the newest record. Records have no link backwards, so the walk starts at the base and
// remembers the last start: sizes 140 and 4 from base 0 give starts 0 and 140.
void CameraDatabase::Undo()
{
    if (Journal == nullptr || JournalWrite == JournalBase) return;
    int at = JournalBase, last = -1;
    while (at < JournalWrite)
    {
        uint16_t size;
        std::memcpy(&size, Journal + at + 2, 2);
        // A size below 4 cannot hold a header, and a size of 0 would keep the walk from advancing.
        if (size < 4 || at + size > JournalWrite)
        {
            // A record that does not end where the journal does: nothing to undo safely.
            JournalWrite = JournalBase;
            return;
        }
        last = at;
        at += size;
    }
    const uint8_t *r = Journal + last;
    const int kind = r[0], index = r[1];
    uint16_t size;
    std::memcpy(&size, r + 2, 2);
    const uint8_t *payload = r + 4;
    int32_t word = 0;
    float value = 0.0f;
    // The first payload word is read both as an integer and as a float; the record's kind decides
    // which one is used.
    if (size >= 8)
    {
        std::memcpy(&word, payload, 4);
        std::memcpy(&value, payload, 4);
    }
    // The list may have shrunk since the record was made, so an index past its end gives null and
    // the cases below skip the change.
    CameraKey *key = index < KeyCount ? &Keys[index] : nullptr;
    switch (kind)
    {
    case CAMERA_UNDO_DELETED_KEY:
        // The index may equal KeyCount, as it does after the last key was deleted. InsertKey opens
        // the slot, and the saved key then overwrites what it put there.
        if (size >= 140 && index >= 1 && index <= KeyCount && InsertKey(index - 1, false))
            std::memcpy(&Keys[index], payload, sizeof(CameraKey));
        break;
    case CAMERA_UNDO_INSERTED_KEY: DeleteKey(index, false); break;
    case CAMERA_UNDO_TYPE:
        if (key != nullptr && size >= 8) key->CameraType = (uint8_t)word;
        break;
    case CAMERA_UNDO_KEY:
        if (key != nullptr && size >= 140) std::memcpy(key, payload, sizeof(CameraKey));
        break;
    case CAMERA_UNDO_TANGENTS:
        if (key != nullptr && size >= 12) std::memcpy(key->TangentLength, payload, 8);
        break;
    case CAMERA_UNDO_PARAMETER:
        if (key != nullptr && size >= 8) key->Parameter = value;
        break;
    case CAMERA_UNDO_EYE_SPACE:
        if (size >= 8) ChangeEyeSpace(index, word & 3);
        break;
    case CAMERA_UNDO_LOOK_SPACE:
        if (size >= 8) ChangeLookSpace(index, word & 3);
        break;
    case CAMERA_UNDO_SMOOTH_ENTRY:
        // Flags need no payload: flipping the bit a second time restores it.
        if (key != nullptr) key->SmoothEntry ^= 1;
        break;
    case CAMERA_UNDO_EYE_INTERPOLATION:
        if (key != nullptr) key->EyeInterpolation ^= 1;
        break;
    case CAMERA_UNDO_LOOK_INTERPOLATION:
        if (key != nullptr) key->LookInterpolation ^= 1;
        break;
    case CAMERA_UNDO_CONSTRAIN_CARS:
        if (key != nullptr) key->ConstrainToCars ^= 1;
        break;
    case CAMERA_UNDO_CONSTRAIN_WORLD:
        if (key != nullptr && GroupKind != CAMERA_GROUP_CATEGORY) key->ConstrainToWorld ^= 1;
        break;
    case CAMERA_UNDO_IGNORE_ORIENTATION:
        if (key != nullptr) key->IgnoreOrientation ^= 1;
        break;
    case CAMERA_UNDO_CAR_SPACE_LAG:
        if (key != nullptr) key->CarSpaceLag ^= 1;
        break;
    case CAMERA_UNDO_AUDIO_TRIGGER:
        if (key != nullptr && size >= 8) key->AudioTrigger = word;
        break;
    case CAMERA_UNDO_LENGTH:
        if (size >= 8) TrackLength = value;
        break;
    default: break;
    }
    // The record is dropped even if its case changed nothing. Insertion and deletion run with
    // journal false above, since a new record would move JournalWrite and this would remove the
    // wrong bytes.
    JournalWrite -= size;
    UndoPending = 1;
}

// ---- editor tracks ----

bool CameraDatabase::Commit()
{
    if (IsJournalEmpty()) return true;
    CameraTrackGroup *g = GetCurrentGroup();
    if (g == nullptr) return false;
    bool ok;
    if (CameraTrack *t = g->GetTrack(TrackNumber))
        ok = g->SetTrackKeys(t, Keys, KeyCount, TrackLength);
    else
        ok = g->AddTrack(Keys, KeyCount, TrackLength) != nullptr;
    if (!ok)
    {
        Status = 2;  // the edit stays in the list and the journal
        return false;
    }
    // Clearing the journal makes the commit a limit for Undo: earlier edits cannot be reversed.
    JournalBase = JournalWrite = 0;
    Dirty[GroupKind] = 1;
    return true;
}

void CameraDatabase::DeleteTrack()
{
    CameraTrackGroup *g = GetCurrentGroup();
    if (g == nullptr) return;
    // The new-track slot holds no track: nothing is deleted.
    if (CameraTrack *t = g->GetTrack(TrackNumber)) g->RemoveTrack(t);
    // Removing a track lowers Count, so the number is pulled back if it now lies beyond it.
    if (TrackNumber > (int)g->Count) TrackNumber = (int)g->Count;
}

// ---- input and colour helpers ----

float AnalogStep(float value, float limit, float rate, float decay, int eventUp, int eventDown, float dt)
{
    const int h = GetJoystickEventValue(1, eventUp) - GetJoystickEventValue(1, eventDown);
    if (h == 0)
    {
        const float step = decay * dt;
        // Stopping at zero prevents an overshoot to the other sign: 0.05 with a step of 0.1
        // becomes 0, not -0.05.
        if (value > 0.0f) return value > step ? value - step : 0.0f;
        if (value < 0.0f) return value < -step ? value + step : 0.0f;
        return 0.0f;
    }
    return Clamp(value + h * dt * rate, -limit, limit);
}

// The call that steps the counter adds no time and drops the excess. With dt at 0.05 the timer
// reads 0.05, then 0.10, and the third call steps.
void AdvanceBlink(float dt)
{
    if (sBlinkTime < 0.083333336f)
    {
        sBlinkTime += dt;
        return;
    }
    gCameraEditorBlink = gCameraEditorBlink >= 12 ? 0 : gCameraEditorBlink + 1;
    sBlinkTime = 0.0f;
}

// All values are on a 0 to 1 scale, hue included. Greys have no hue and get 0, and black gets
// saturation 0 to avoid dividing by zero.
void RgbToHsv(float r, float g, float b, float *h, float *s, float *v)
{
    const float mx = std::fmax(r, std::fmax(g, b)), mn = std::fmin(r, std::fmin(g, b));
    *v = mx;
    *s = mx != 0.0f ? (mx - mn) / mx : 0.0f;
    if (mx == mn)
        *h = 0.0f;
    else if (r == mx)
    {
        *h = ((g - b) / (mx - mn)) / 6.0f;
        // Hues between magenta and red come out negative and are wrapped: (1, 0, 0.5) gives
        // -0.083, then 0.917.
        if (*h < 0.0f) *h += 1.0f;
    }
    else if (g == mx)
        *h = ((b - r) / (mx - mn) + 2.0f) / 6.0f;
    else
        *h = ((r - g) / (mx - mn) + 4.0f) / 6.0f;
}

void BytesToHsv(const uint8_t rgb[3], float *h, float *s, float *v)
{
    RgbToHsv(rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, h, s, v);
}

void HsvToRgb(float h, float s, float v, float *r, float *g, float *b)
{
    // A hue of 1 or more, or one that is not a number, leaves the outputs untouched, so callers
    // need values in them beforehand.
    if (!(h < 1.0f)) return;
    // The hue is split into six sectors and a fraction within one. Hue 0.5 with full saturation
    // and value gives sector 3 and fraction 0, hence (0, 1, 1).
    const int i = (int)(h * 6.0f);
    const float f = h * 6.0f - i;
    const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i)
    {
    case 0: *r = v, *g = t, *b = p; break;
    case 1: *r = q, *g = v, *b = p; break;
    case 2: *r = p, *g = v, *b = t; break;
    case 3: *r = p, *g = q, *b = v; break;
    case 4: *r = t, *g = p, *b = v; break;
    default: *r = v, *g = p, *b = q; break;
    }
}

void PolarToXY(float angle, float radius, float *x, float *y)
{
    // The angle is in whole turns from the y axis: 0 points along positive y and 0.25 along
    // positive x. The cosine is taken as a sine shifted by a quarter turn.
    const float a = angle * 6.2831855f;
    *x = bSinRadians(a) * radius;
    *y = bSinRadians(a + 1.5707964f) * radius;
}

// Inverts PolarToXY, with the arguments of bATan swapped so that the angle is again measured from
// the y axis. The mask turns negative angles into their positive equivalent, keeping the result at
// 0 or above and below 1.
void XYToPolar(float x, float y, float *angle, float *radius)
{
    *angle = (float)(bATan(y, x) & 0xFFFF) / 65536.0f;
    // The radius is capped at 1, so a point outside the unit circle keeps its direction but comes
    // back on the rim.
    const float r = std::sqrt(x * x + y * y);
    *radius = r > 1.0f ? 1.0f : r;
}
