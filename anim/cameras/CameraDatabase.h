#pragma once
// Scripted camera tracks. A track is a short run of camera keys, each a shot
// that moves from a start state (eye, look point, lens, effects) to an end
// state over its stretch of the track parameter 0..1. Tracks are grouped by
// what drives them: a scripted scene (its playing time), a road in one
// direction (the car's position along it) or a generic camera category (the
// time since the category's event began). The one camera database holds the
// three arrays of groups, links the tracks of the camera chunks in and out,
// and carries the camera editor's working state.
//
// Tracks in chunk data are read in place and never written: the list links,
// the group and the owned flag live in a run-time track record that points at
// the chunk's keys. Tracks the editor makes own a block of 50 keys.
#include "base/bList.h"
#include "base/bMatrix.h"
#include "base/bVector.h"

#include <cstddef>
#include <cstdint>

struct bChunk;
struct bFile;
class Car;
struct Road;

enum CameraGroupKind
{
    CAMERA_GROUP_SCENE = 0,
    CAMERA_GROUP_ROUTE = 1,
    CAMERA_GROUP_CATEGORY = 2,
    CAMERA_GROUP_NONE = 3,
};

enum CameraKeySpace
{
    CAMERA_SPACE_CAR = 0,
    CAMERA_SPACE_WORLD = 1,
    CAMERA_SPACE_HYBRID = 2,
    CAMERA_SPACE_SCENE = 3,
};

const int CAMERA_MAX_SCENE_GROUPS = 256;
const int CAMERA_MAX_CATEGORY_GROUPS = 100;
const int CAMERA_MAX_ROUTE_GROUPS = 3000;
const int CAMERA_EDITOR_MAX_KEYS = 50;
const int CAMERA_OWNED_TRACK_BYTES = 6832;  // a 32-byte header and room for 50 keys
const int CAMERA_TRACK_NAME_BYTES = 14;
const int CAMERA_APERTURE_OFF = 37;          // this index and above: no depth of field

// One shot, as it lies in chunk data, in tracks and in the editor's key list.
// Index 0 of a pair is the start state, 1 the end state.
struct CameraKey
{
    uint8_t CameraType;          // 0, or a camera kind
    uint8_t SmoothEntry;
    uint8_t EyeInterpolation;    // 0 linear, else cubic (also the lens)
    uint8_t LookInterpolation;
    uint8_t EyeSpace;            // CameraKeySpace
    uint8_t LookSpace;
    uint8_t ConstrainToCars;
    uint8_t ConstrainToWorld;
    uint8_t IgnoreOrientation;
    uint8_t CarSpaceLag;
    uint8_t Reserved10[2];
    float Parameter;             // where the key starts on the track, 0..1
    float TangentLength[2];
    float Eye[2][3];
    float Look[2][3];
    float Lens[2];               // focal length, mm
    float NearClip[2];
    float NoiseMagnitude[2];
    float NoiseFrequency[2];
    float FocalDistance[2];
    uint8_t Aperture[2];         // sixth stops 0..36; 37 and above: no depth of field
    uint8_t Letterbox[2];
    uint8_t FxIntensity[2];
    uint8_t FxTint[2][3];
    uint8_t FxGain[2][2];
    uint8_t FxBloom[2];
    uint8_t Reserved130[2];
    int32_t AudioTrigger;        // sound event fired when the track passes the key; 0 none

    // The start (which 0) or end (1) eye or look point, y negated while the
    // mirror is set, a "Scene" point lifted by the scene ground offset.
    bVector3 GetEye(int which) const;
    bVector3 GetLook(int which) const;
    // Whether state ia of a equals state ib of b (tangent length and lens
    // exactly, type and spaces, points within 0.00001).
    static bool SameState(const CameraKey *a, int ia, const CameraKey *b, int ib);
    // The same without tangent length and lens.
    static bool SamePose(const CameraKey *a, int ia, const CameraKey *b, int ib);
    void Write(bFile *file) const;
};
static_assert(sizeof(CameraKey) == 136, "a camera key is 136 bytes");
static_assert(offsetof(CameraKey, Parameter) == 12 && offsetof(CameraKey, Eye) == 24 &&
                  offsetof(CameraKey, Look) == 48 && offsetof(CameraKey, Lens) == 72 &&
                  offsetof(CameraKey, FocalDistance) == 104 && offsetof(CameraKey, Aperture) == 112 &&
                  offsetof(CameraKey, FxTint) == 118 && offsetof(CameraKey, FxGain) == 124 &&
                  offsetof(CameraKey, FxBloom) == 128 && offsetof(CameraKey, AudioTrigger) == 132,
              "camera key layout");

// The key an empty list gets.
CameraKey MakeDefaultCameraKey();

// A track header as it lies in chunk data (its link words are never used).
struct CameraTrackHeader
{
    uint32_t Next, Prev, Group;
    float Length;
    int8_t KeyCount;
    uint8_t Owned;
    char Name[CAMERA_TRACK_NAME_BYTES];
};
static_assert(sizeof(CameraTrackHeader) == 32, "a camera track header is 32 bytes");
static_assert(offsetof(CameraTrackHeader, Length) == 12 && offsetof(CameraTrackHeader, KeyCount) == 16 &&
                  offsetof(CameraTrackHeader, Name) == 18,
              "camera track header layout");

struct CameraTrackGroup;

// The run-time record of a track.
struct CameraTrack : public bTNode<CameraTrack>
{
    CameraTrackGroup *Group;
    float Length;           // seconds, category tracks only
    int32_t KeyCount;
    uint8_t Owned;          // keys in this record's own block (freed with it)
    uint8_t Released;       // unlinked while a track camera held it: freed when the last one lets go
    char Name[CAMERA_TRACK_NAME_BYTES];
    CameraKey *Keys;
    int32_t Holders;        // track cameras playing it

    CameraTrack() { Next = Prev = nullptr; }

    // The key at i, null outside 0..count - 1.
    const CameraKey *GetKey(int i) const { return i >= 0 && i < KeyCount ? &Keys[i] : nullptr; }
    // The highest index n >= 1 whose parameter is at most t, else 0; -1 without keys.
    int FindKeyIndex(float t) const;
    const CameraKey *FindKey(float t) const;
    // The track parameter for a car (by the group's kind).
    float GetParameter(const Car *car) const;
    // How fast that parameter runs, per second of play (negative when it runs back).
    float GetParameterRate(const Car *car) const;
    // The key at the car's parameter with its interval; null outside 0..1.
    const CameraKey *GetCurrentKey(const Car *car, float *start, float *end, float *t) const;
    void WriteKeys(bFile *file) const;
};

// An owned track: group, name (13 characters at most), keys, count and length.
// Null when the block cannot be made.
CameraTrack *NewOwnedCameraTrack(CameraTrackGroup *group, const char *name, const CameraKey *keys, int count,
                                 float length);
// Frees an owned track, or marks it for freeing while a track camera holds it.
void ReleaseCameraTrack(CameraTrack *track);
// A track camera starts or stops playing a track.
void HoldCameraTrack(CameraTrack *track);
void LetGoCameraTrack(CameraTrack *track);

struct CameraTrackGroup
{
    uint32_t Key;   // scene hash; road id | direction << 16; category hash
    uint32_t Kind;  // CameraGroupKind
    uint32_t Count;
    bTList<CameraTrack> Tracks;

    CameraTrackGroup();
    ~CameraTrackGroup();
    CameraTrack *FindTrack(const char *name);
    CameraTrack *GetTrack(int n);
    // Replaces a track's keys; a track that must grow moves to an owned block
    // at the same place. False (track unchanged) when that block cannot be made.
    bool SetTrackKeys(CameraTrack *track, const CameraKey *keys, int count, float length);
    // A new owned track "Track %d" at the tail; null when it cannot be made.
    CameraTrack *AddTrack(const CameraKey *keys, int count, float length);
    // Takes a track out of the list (freeing it when owned).
    void RemoveTrack(CameraTrack *track);
    void Clear();
    void GetDisplayName(char *text, int size, bool withKind) const;
    void WriteTracks(bFile *file) const;
    int GetRoadId() const { return (int)(Key & 0xFFFF); }
    int GetDirection() const { return (int)(Key >> 16); }
};

inline uint32_t RouteGroupKey(int roadId, int direction)
{
    return ((uint32_t)roadId & 0xFFFF) | ((uint32_t)direction << 16);
}

// The mirror: while set, key points read with y negated.
extern uint8_t CameraMirror;

// The undo journal's record kinds.
enum CameraJournalKind
{
    CAMERA_UNDO_DELETED_KEY = 0,
    CAMERA_UNDO_INSERTED_KEY = 1,
    CAMERA_UNDO_TYPE = 2,
    CAMERA_UNDO_KEY = 3,
    CAMERA_UNDO_TANGENTS = 4,
    CAMERA_UNDO_PARAMETER = 5,
    CAMERA_UNDO_EYE_SPACE = 6,
    CAMERA_UNDO_LOOK_SPACE = 7,
    CAMERA_UNDO_SMOOTH_ENTRY = 8,
    CAMERA_UNDO_EYE_INTERPOLATION = 9,
    CAMERA_UNDO_LOOK_INTERPOLATION = 10,
    CAMERA_UNDO_CONSTRAIN_CARS = 11,
    CAMERA_UNDO_CONSTRAIN_WORLD = 12,
    CAMERA_UNDO_IGNORE_ORIENTATION = 13,
    CAMERA_UNDO_CAR_SPACE_LAG = 14,
    CAMERA_UNDO_AUDIO_TRIGGER = 16,
    CAMERA_UNDO_LENGTH = 17,
};
const int CAMERA_JOURNAL_BYTES = 4096;

// The key state the editor's edit fields hold.
struct CameraEditFields
{
    uint8_t EyeSpace, LookSpace;
    float TangentLength;
    float Eye[3], Look[3];
    float Lens, NearClip, NoiseMagnitude, NoiseFrequency, FocalDistance;
    uint8_t Aperture, Letterbox, FxIntensity;
    uint8_t FxTint[3], FxGain[2];
    uint8_t FxBloom;
};

// A car placement of the editor's preview (the car's own fields apart).
struct CameraEditorSavedCar;
struct QuickSpline;

struct CameraDatabase
{
    // The last tracks the player's camera code started.
    int32_t RecentNext;
    CameraTrack *Recent[3];
    CameraTrackGroup *Groups[3];  // by CameraGroupKind
    int32_t GroupCounts[3];
    uint8_t Dirty[3];             // by CameraGroupKind: the script wants writing
    uint8_t UndoPending;

    // The editor's working state.
    CameraKey EditCopy;
    float TangentSnapshot[2];
    float *ParameterSnapshot;     // 50 floats while the editor is open
    float LengthSnapshot;
    uint8_t *Journal;             // CAMERA_JOURNAL_BYTES while the editor is open
    int32_t JournalBase, JournalWrite;
    uint8_t EditFieldsValid, CopyValid;
    CameraEditFields Edit;
    CameraKey CopyBuffer;
    CameraKey Keys[CAMERA_EDITOR_MAX_KEYS];
    int32_t KeyCount;
    int32_t CurrentKey;
    int32_t EditorState;
    int32_t TrackNumber;
    int32_t GroupIndex;
    int32_t BrowserRow, SettingsRow, ExitChoice, DeleteChoice;
    int32_t GroupKind;            // edited kind; route at start
    int32_t EditSection;          // 0 all, 1 placement, 2 look, 3 lens, 4 focus, 5 noise, 6 FX
    uint32_t RequestedScene;
    int32_t PlayingSceneId;
    float SceneGroundReference;
    float Scrub;
    float OpeningScrub, EntryScrub;
    float TrackLength;
    Car *EditorCar;
    QuickSpline *Spline;
    Road *SplineRoad;
    int32_t OrbitYaw, OrbitPitch;
    float OrbitDistance;
    float Analog[9];  // zoom, near clip, shuttle, tangent rate, orbit in/out, look up/down, aperture, letterbox, bloom
    void *Textures[3];
    int32_t ScreenshotFrames, WaitFrames, LoadTimeout;
    int32_t Status;               // 0 none, 1 saving, 2 failed
    uint8_t HoldLatch, OverlayVisible;

    CameraDatabase();
    ~CameraDatabase();
    void AllocateGroups();
    void FreeGroups();

    // Camera chunks.
    void Load(bChunk *chunk);
    void Unload(bChunk *chunk);
    CameraTrackGroup *FindGroup(int kind, uint32_t key);
    CameraTrackGroup *FindOrAddGroup(int kind, uint32_t key);
    CameraTrackGroup *FindSceneGroup(uint32_t sceneHash) { return FindGroup(CAMERA_GROUP_SCENE, sceneHash); }
    CameraTrackGroup *FindRouteGroup(int roadId, int direction);
    CameraTrackGroup *GetGroup(int kind, int index);
    void BuildGroupLists();

    // Track evaluation on a track, or on the editor's list when the track is null.
    int FindKeyIndex(float t, const CameraTrack *track) const;
    float GetKeyParameter(int i, const CameraTrack *track) const;
    float GetKeySpan(const CameraKey *key, const CameraTrack *track) const;
    const CameraKey *GetAdjacentKey(const CameraKey *key, bool next, const CameraTrack *track) const;
    float GetCurrentParameter(const Car *car) const;
    float GetCurrentParameterRate(const Car *car) const;
    bool CanUseKey(const CameraKey *key, Car *car) const;
    void FireAudioTriggers(const CameraTrack *track, float t, const Car *car) const;
    float GetGroundOffset(const bVector3 &point);
    void AddSceneGroundOffset(bVector3 *point);

    // Track choice (the track camera and the replay director).
    CameraTrack *ChooseTrack(Car *car, float *parameter);
    const CameraKey *GetCurrentKeyForCar(const Car *car, const CameraTrack **track, float *start, float *end,
                                         CameraTrackGroup **group);
    float TimeToNextCut(const CameraTrack *track, const Road *road, float t, const Car *car) const;
    void ComputeKeyTangents(bVector3 *eye, bVector3 *look, float *lens, const CameraKey *key, int which,
                            const CameraTrack *track) const;
    void RememberTrack(CameraTrack *track);
    bool IsRecent(const CameraTrack *track) const;
    // Empties the ring of recently started tracks (a restored race state).
    void ClearRecentTracks();

    // Scripts.
    void WriteScripts();

    // Editor key operations.
    void ResetKeyList();
    void LoadTrackKeys(const CameraTrack *track);
    CameraTrackGroup *GetCurrentGroup();
    CameraTrack *GetCurrentTrack();
    void LoadCurrentTrack();
    void CopyKey(int i);
    void PasteKey(int i);
    void EnforceKeySpacing(int i);
    void MoveKeyParameter(int i, float delta);
    void AdjustTangent(int i, int which, float delta);
    void DeleteKey(int i, bool journal);
    bool InsertKey(int i, bool journal);
    void SnapshotParameters();
    void SnapshotKey() { EditCopy = Keys[CurrentKey]; }
    void SnapshotTangents();
    void ClearKeyEdit();
    void LoadEditFields(int i, int which);
    void StoreEditFields(int i, int which);
    int CycleSpace(int value, int step) const;
    static int CycleDummy(int id, int step);
    int CurrentKeyAtScrub() const;

    // The undo journal.
    void JournalHeader(int kind, int index, int size);
    void JournalBytes(const void *data, int size);
    void JournalKey(const CameraKey &key) { JournalBytes(&key, (int)sizeof(key)); }
    void JournalWord(int32_t value) { JournalBytes(&value, 4); }
    bool JournalParameterChanges();
    bool JournalKeyChange();
    bool JournalTangentChange();
    void Undo();
    bool IsJournalEmpty() const { return JournalWrite == JournalBase; }

    // Key points in the world and back into a key's space.
    bool EditorSceneTransform(bMatrix4 *out) const;
    bVector3 PointToWorld(int i, int which, bVector3 p, int space);
    bVector3 PointFromWorld(const bVector3 &world, int space);
    // A world move of a key point as a move in the point's space (turned, never displaced).
    bVector3 MoveIntoSpace(const bVector3 &move, int space) const;
    bVector3 GetEyeWorld(int i, int which);
    bVector3 GetLookWorld(int i, int which);
    void ChangeSpace(int i, int space, bool eye);
    void ChangeEyeSpace(int i, int space) { ChangeSpace(i, space, true); }
    void ChangeLookSpace(int i, int space) { ChangeSpace(i, space, false); }
    int EditedEnd() const;
    void GetOrbit();
    void SetOrbit(bool moveLook);

    // The preview.
    bool BuildRouteSpline(Road *road);
    void FreeRouteSpline();
    float GetSplineLength() const;
    bVector3 SplinePointAtW(float w) const;
    void PlacePreview(float t);
    int StepGroup(int step) const;
    void FollowCarRoute();
    float PreviewFrameTime;

    // Editor tracks. Commit is false (status 2, edit kept) when the track cannot be stored.
    bool Commit();
    void DeleteTrack();
    // The journal, the parameter snapshot and the saved car state while the editor is open.
    void AllocateEditorBuffers();
    void FreeEditorBuffers();
};

extern CameraDatabase TheCameraDatabase;

// Lens conversions (16-bit angles).
unsigned int LensToFov(float mm);
float FovToLens(int fov);
float LensFovDelta(float mm, float x);
float ApertureToFNumber(float x);

// Colour helpers of the editor (components 0..1, hue a fraction of a turn).
void RgbToHsv(float r, float g, float b, float *h, float *s, float *v);
void BytesToHsv(const uint8_t rgb[3], float *h, float *s, float *v);
void HsvToRgb(float h, float s, float v, float *r, float *g, float *b);
void PolarToXY(float angle, float radius, float *x, float *y);
void XYToPolar(float x, float y, float *angle, float *radius);
// The parameter advance per second while the editor plays its key list.
extern float gCameraPreviewRate;
// The audio manager's camera trigger entry, and what reached it.
void CameraAudioTrigger(int event);
extern int32_t gCameraTriggersFired;
extern int32_t gCameraLastTrigger;
// A car's frame: its rotation rows and its position.
void GetCameraCarFrame(const Car *car, bMatrix4 *out);
// An analog edit value driven by two events on port 1: up minus down moves it
// at rate (clamped to +-limit); with neither it decays to 0 at decay per second.
float AnalogStep(float value, float limit, float rate, float decay, int eventUp, int eventDown, float dt);
// The blink counter of the editor's overlay (0..12, a step each 1/12 s).
void AdvanceBlink(float dt);
extern int32_t gCameraEditorBlink;
