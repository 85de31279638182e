// The camera database: the group arrays, linking the camera chunks' tracks in
// and out, owned tracks, and the groups' display names.
#include "anim/cameras/CameraDatabase.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "anim/Cameras.h"
#include "anim/cameras/CameraCategories.h"
#include "anim/scenes/SceneData.h"
#include "base/StringHash.h"
#include "base/files/bChunk.h"
#include "render/packs/TextureInfo.h"
#include "world/roads/RoadNetwork.h"

CameraDatabase TheCameraDatabase;
uint8_t CameraMirror;

// Indexed by CameraGroupKind, so the order must follow that enum. FindOrAddGroup refuses a new
// group once a kind's array is full.
static const int kGroupRoom[3] = {CAMERA_MAX_SCENE_GROUPS, CAMERA_MAX_ROUTE_GROUPS, CAMERA_MAX_CATEGORY_GROUPS};

CameraKey MakeDefaultCameraKey()
{
    // Both states are alike, so the shot stands still: eye at (0, 10, 2), look point at the
    // origin, both in space 0, the car's.
    CameraKey k;
    std::memset(&k, 0, sizeof(k));
    k.EyeInterpolation = k.LookInterpolation = 1;
    for (int w = 0; w < 2; w++)
    {
        k.Eye[w][1] = 10.0f;
        k.Eye[w][2] = 2.0f;
        k.Aperture[w] = CAMERA_APERTURE_OFF;
        k.FxTint[w][0] = k.FxTint[w][1] = k.FxTint[w][2] = 128;
        k.FxGain[w][1] = 50;
    }
    return k;
}

// ---- tracks ----

namespace
{
// An owned track: its record and its 50-key block, one allocation.
struct OwnedCameraTrack
{
    // Must stay the first member: FreeOwned turns a track pointer back into the whole block by a
    // cast.
    CameraTrack Track;
    CameraKey Keys[CAMERA_EDITOR_MAX_KEYS];
};

// The run-time records of one loaded chunk's tracks.
struct CameraChunkRecords
{
    // The key by which Load spots a chunk that is already linked in and Unload finds its records.
    const bChunk *Chunk;
    CameraTrack *Tracks;
    int Count;
    CameraChunkRecords *Next;
};
CameraChunkRecords *sChunkRecords;
// Records of unloaded chunks whose tracks track cameras still held: kept, without keys, until the
// last holder lets go.
CameraChunkRecords *sRetiredRecords;
} // namespace

// A null Next is the sole mark of an unlisted track, so whatever takes a track out of a list must
// also clear its links, as Unlink does.
static bool IsLinked(const CameraTrack *t) { return t->Next != nullptr; }

// Takes a track out of its group. A track out of its group is never chosen, so
// the recent ring forgets it: its memory may go with its chunk or its owner.
static void Unlink(CameraTrack *t)
{
    // Makes a second call harmless. RemoveTrack and Clear unlink a track and then call
    // ReleaseCameraTrack, which unlinks an owned one again.
    if (!IsLinked(t)) return;
    t->Remove();
    t->Next = t->Prev = nullptr;
    for (CameraTrack *&recent : TheCameraDatabase.Recent)
        if (recent == t) recent = nullptr;
}

CameraTrack *NewOwnedCameraTrack(CameraTrackGroup *group, const char *name, const CameraKey *keys, int count,
                                 float length)
{
    if (count < 0) count = 0;
    if (count > CAMERA_EDITOR_MAX_KEYS) count = CAMERA_EDITOR_MAX_KEYS;
    OwnedCameraTrack *o = new (std::nothrow) OwnedCameraTrack;
    if (o == nullptr) return nullptr;
    CameraTrack *t = &o->Track;
    t->Next = t->Prev = nullptr;
    t->Group = group;
    t->Length = length;
    t->KeyCount = count;
    t->Owned = 1;
    t->Released = 0;
    t->Holders = 0;
    std::memset(t->Name, 0, sizeof(t->Name));
    // The name field has 14 bytes and was zeroed above, so copying at most 13 leaves a terminator.
    if (name != nullptr) std::strncpy(t->Name, name, 13);
    t->Keys = o->Keys;
    if (count > 0) std::memcpy(o->Keys, keys, sizeof(CameraKey) * count);
    return t;
}

static void FreeOwned(CameraTrack *t) { delete reinterpret_cast<OwnedCameraTrack *>(t); }

void ReleaseCameraTrack(CameraTrack *t)
{
    // Chunk tracks are left alone, still linked if they were: their records belong to one array
    // that is freed as a whole.
    if (t == nullptr || !t->Owned) return;
    Unlink(t);
    // While a track camera holds the track, its memory stays and only the mark is set; the last
    // LetGoCameraTrack then frees it.
    if (t->Holders > 0)
        t->Released = 1;
    else
        FreeOwned(t);
}

void HoldCameraTrack(CameraTrack *t)
{
    if (t != nullptr) t->Holders++;
}

static bool IsHeld(const CameraChunkRecords *r)
{
    // One held track keeps the chunk's whole record array alive, because the array is a single
    // allocation.
    for (int i = 0; i < r->Count; i++)
        if (r->Tracks[i].Holders > 0) return true;
    return false;
}

// Frees the retired records no track camera holds any more.
static void FreeUnheldRetiredRecords()
{
    // The link points at the pointer that leads to the current record, so the head and later
    // records are removed in the same way.
    for (CameraChunkRecords **link = &sRetiredRecords; *link != nullptr;)
    {
        CameraChunkRecords *r = *link;
        if (IsHeld(r))
        {
            link = &r->Next;
            continue;
        }
        *link = r->Next;
        delete[] r->Tracks;
        delete r;
    }
}

void LetGoCameraTrack(CameraTrack *t)
{
    if (t == nullptr) return;
    if (t->Holders > 0) t->Holders--;
    // Dropping the last hold frees nothing unless the track was released meanwhile. After a
    // freeing call the caller's pointer is dead.
    if (t->Holders != 0 || !t->Released) return;
    if (t->Owned)
        FreeOwned(t);
    else
        FreeUnheldRetiredRecords();
}

// The highest index n >= 1 whose key starts at or before t, else 0; -1 without keys.
static int FindIndex(const CameraKey *keys, int count, float t)
{
    // Key 0 is never tested, so a t before the first key still gives 0. With keys at 0, 0.3 and
    // 0.7, t = 0.5 gives 1 and t = 0.7 gives 2.
    if (count <= 0) return -1;
    for (int n = count - 1; n >= 1; n--)
        if (keys[n].Parameter <= t) return n;
    return 0;
}

int CameraTrack::FindKeyIndex(float t) const { return FindIndex(Keys, KeyCount, t); }

// Without keys the index is -1, which GetKey turns into null.
const CameraKey *CameraTrack::FindKey(float t) const { return GetKey(FindKeyIndex(t)); }

int CameraDatabase::FindKeyIndex(float t, const CameraTrack *track) const
{
    return track != nullptr ? track->FindKeyIndex(t) : FindIndex(Keys, KeyCount, t);
}

// ---- groups ----

CameraTrackGroup::CameraTrackGroup() : Key(0), Kind(CAMERA_GROUP_NONE), Count(0) {}

CameraTrackGroup::~CameraTrackGroup() { Clear(); }

CameraTrack *CameraTrackGroup::FindTrack(const char *name)
{
    for (CameraTrack *t = Tracks.GetHead(); t != Tracks.EndOfList(); t = t->GetNext())
        if (std::strncmp(t->Name, name, CAMERA_TRACK_NAME_BYTES) == 0) return t;
    return nullptr;
}

CameraTrack *CameraTrackGroup::GetTrack(int n)
{
    if (n < 0) return nullptr;
    for (CameraTrack *t = Tracks.GetHead(); t != Tracks.EndOfList(); t = t->GetNext())
        if (n-- == 0) return t;
    return nullptr;
}

bool CameraTrackGroup::SetTrackKeys(CameraTrack *track, const CameraKey *keys, int count, float length)
{
    if (track == nullptr || count < 0) return false;
    if (count > CAMERA_EDITOR_MAX_KEYS) count = CAMERA_EDITOR_MAX_KEYS;
    // An owned block has room for 50 keys, but a chunk track is taken to have room for just its
    // present count. One cut from 8 keys to 5 and then given 6 therefore moves to an owned block.
    if (track->Owned || count <= track->KeyCount)
    {
        // Memmove allows the new keys to overlap the track's own.
        if (count > 0) std::memmove(track->Keys, keys, sizeof(CameraKey) * count);
        track->KeyCount = count;
        track->Length = length;
        return true;
    }
    // The chunk block has no room: the track moves to an owned block at the
    // same place; the old record stays with its chunk.
    CameraTrack *grown = NewOwnedCameraTrack(this, track->Name, keys, count, length);
    if (grown == nullptr) return false;
    // The new track goes in before the old one is unlinked, since Unlink clears the Next that
    // gives the place. Count stays the same, and the caller's old pointer no longer names a listed
    // track.
    grown->AddBefore(track->GetNext());
    Unlink(track);
    return true;
}

CameraTrack *CameraTrackGroup::AddTrack(const CameraKey *keys, int count, float length)
{
    char name[32];
    // Numbering starts at the present count and moves past names in use: with two tracks, one of
    // them "Track 2", the new one becomes "Track 3".
    for (uint32_t n = Count;; n++)
    {
        std::snprintf(name, sizeof(name), "Track %u", n);
        if (FindTrack(name) == nullptr) break;
    }
    CameraTrack *t = NewOwnedCameraTrack(this, name, keys, count, length);
    if (t == nullptr) return nullptr;
    Tracks.AddTail(t);
    Count++;
    return t;
}

void CameraTrackGroup::RemoveTrack(CameraTrack *t)
{
    // A track of another group or one already taken out is ignored, so Count cannot fall twice for
    // one track.
    if (t == nullptr || t->Group != this || !IsLinked(t)) return;
    Unlink(t);
    if (Count > 0) Count--;
    ReleaseCameraTrack(t);
}

void CameraTrackGroup::Clear()
{
    while (!Tracks.IsEmpty())
    {
        CameraTrack *t = Tracks.GetHead();
        // Needed for the loop to end: ReleaseCameraTrack returns early for a chunk track and would
        // leave it at the head of the list.
        Unlink(t);
        ReleaseCameraTrack(t);
    }
    Count = 0;
}

void CameraTrackGroup::GetDisplayName(char *text, int size, bool withKind) const
{
    if (text == nullptr || size <= 0) return;
    static const char *const kKinds[3] = {"Scene", "Route", "Category"};
    char prefix[16] = "";
    // The kind is checked against the three names because a group not yet in use has
    // CAMERA_GROUP_NONE, which is 3.
    if (withKind && Kind < 3) std::snprintf(prefix, sizeof(prefix), "%s ", kKinds[Kind]);
    switch (Kind)
    {
    case CAMERA_GROUP_SCENE:
    {
        char name[64];
        GetSceneName(Key, name, sizeof(name));
        if (name[0] != '\0')
            std::snprintf(text, size, "%s%s", prefix, name);
        else
            std::snprintf(text, size, "%s%#08x <NOT FOUND>", prefix, Key);
        break;
    }
    case CAMERA_GROUP_ROUTE:
        // Key 0x10005 with its kind shown reads "Route 5 Bwd": the road id is in the low 16 bits,
        // the direction above them.
        std::snprintf(text, size, "%s%d %s", prefix, GetRoadId(), GetDirection() == 0 ? "Fwd" : "Bwd");
        break;
    case CAMERA_GROUP_CATEGORY: std::snprintf(text, size, "%s%s", prefix, GetCategoryName(Key)); break;
    default: std::snprintf(text, size, "%s", prefix); break;
    }
}

// ---- the database ----

CameraDatabase::CameraDatabase()
{
    // Clearing the whole object leaves the group pointers null, which AllocateGroups takes as not
    // yet made. The settings that do not start at zero must follow it.
    std::memset((void *)this, 0, sizeof(*this));
    GroupKind = CAMERA_GROUP_ROUTE;
    OverlayVisible = 1;
    PlayingSceneId = -1;
}

CameraDatabase::~CameraDatabase() { FreeGroups(); }

void CameraDatabase::AllocateGroups()
{
    // Existing arrays are kept, so start-up, Load and BuildGroupLists may each call this in any
    // order. The arrays never grow, which keeps the group pointers in the tracks valid.
    for (int k = 0; k < 3; k++)
        if (Groups[k] == nullptr)
        {
            Groups[k] = new CameraTrackGroup[kGroupRoom[k]];
            GroupCounts[k] = 0;
        }
}

void CameraDatabase::FreeGroups()
{
    for (int k = 0; k < 3; k++)
    {
        // The groups go before the chunk records: their destructors unlink the tracks, and those
        // list nodes lie in the records' arrays.
        delete[] Groups[k];
        Groups[k] = nullptr;
        GroupCounts[k] = 0;
    }
    ClearRecentTracks();
    while (sChunkRecords != nullptr)
    {
        CameraChunkRecords *r = sChunkRecords;
        sChunkRecords = r->Next;
        delete[] r->Tracks;
        delete r;
    }
}

CameraTrackGroup *CameraDatabase::GetGroup(int kind, int index)
{
    if (kind < 0 || kind > 2 || Groups[kind] == nullptr || index < 0 || index >= GroupCounts[kind]) return nullptr;
    return &Groups[kind][index];
}

CameraTrackGroup *CameraDatabase::FindGroup(int kind, uint32_t key)
{
    if (kind < 0 || kind > 2 || Groups[kind] == nullptr) return nullptr;
    for (int i = 0; i < GroupCounts[kind]; i++)
        if (Groups[kind][i].Key == key) return &Groups[kind][i];
    return nullptr;
}

CameraTrackGroup *CameraDatabase::FindOrAddGroup(int kind, uint32_t key)
{
    CameraTrackGroup *g = FindGroup(kind, key);
    if (g != nullptr || kind < 0 || kind > 2 || Groups[kind] == nullptr) return g;
    // With no room left the answer is null, and Load then skips that record's tracks.
    if (GroupCounts[kind] >= kGroupRoom[kind]) return nullptr;
    // A slot keeps its key until FreeGroups; unloading a chunk empties groups but does not give
    // slots back.
    g = &Groups[kind][GroupCounts[kind]++];
    g->Key = key;
    g->Kind = (uint32_t)kind;
    return g;
}

CameraTrackGroup *CameraDatabase::FindRouteGroup(int roadId, int direction)
{
    if (Groups[CAMERA_GROUP_ROUTE] == nullptr) return nullptr;
    for (int i = 0; i < GroupCounts[CAMERA_GROUP_ROUTE]; i++)
    {
        CameraTrackGroup &g = Groups[CAMERA_GROUP_ROUTE][i];
        // The arguments are cut to 16 bits to match the halves that RouteGroupKey packs.
        if (g.GetRoadId() == (roadId & 0xFFFF) && g.GetDirection() == (direction & 0xFFFF)) return &g;
    }
    return nullptr;
}

static int KindOfChunk(uint32_t id)
{
    switch (id)
    {
    case BCHUNK_ROUTE_CAMERAS: return CAMERA_GROUP_ROUTE;
    case BCHUNK_SCENE_CAMERAS: return CAMERA_GROUP_SCENE;
    case BCHUNK_GENERIC_CAMERAS: return CAMERA_GROUP_CATEGORY;
    default: return -1;
    }
}

static uint32_t ReadWord(const uint8_t *p)
{
    // Copying the bytes lets the word lie at any alignment.
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Walks a camera chunk's group records: record(key) answers the group the
// record's tracks go to (null: skip them), track(group, header) takes each
// readable track. A negative key count, a track past its record or the chunk,
// a track claiming to be owned or lying off a 4-byte boundary ends its record;
// a record running past the chunk ends the walk after its readable tracks.
template <typename RecordFn, typename TrackFn>
static void WalkCameraChunk(const bChunk *chunk, RecordFn record, TrackFn track)
{
    const uint8_t *p = chunk->GetData();
    const uint64_t size = chunk->GetSize();
    uint64_t at = 0;
    // A record has an unread word, its size from offset 8 on, the group key and the track count,
    // then the tracks. One track with one key takes 32 + 136 = 168 bytes, so the size word is 176
    // and the record ends at 184. The 64-bit sums keep a huge size word from wrapping.
    while (at + 16 <= size)
    {
        const uint64_t recordSize = ReadWord(p + at + 4);
        uint64_t end = at + 8 + recordSize;
        const bool pastChunk = end > size;
        if (pastChunk) end = size;
        // A size below 8 leaves no room for key and count, so the record is passed over. The walk
        // still moves on by at least 8 bytes and must end.
        if (end >= at + 16)
        {
            CameraTrackGroup *group = record(ReadWord(p + at + 8));
            const uint32_t count = ReadWord(p + at + 12);
            uint64_t t = at + 16;
            for (uint32_t i = 0; group != nullptr && i < count; i++)
            {
                // The alignment matters because the keys are used in place through a CameraKey
                // pointer, not copied like the header.
                if (end - t < sizeof(CameraTrackHeader) || ((uintptr_t)(p + t) & 3) != 0) break;
                CameraTrackHeader h;
                std::memcpy(&h, p + t, sizeof(h));
                if (h.KeyCount < 0 || h.Owned != 0) break;
                const uint64_t need = sizeof(CameraTrackHeader) + sizeof(CameraKey) * (uint64_t)h.KeyCount;
                if (end - t < need) break;
                track(group, h, (CameraKey *)(p + t + sizeof(CameraTrackHeader)));
                t += need;
            }
        }
        if (pastChunk) break;
        at = end;
    }
}

void CameraDatabase::Load(bChunk *chunk)
{
    const int kind = KindOfChunk(chunk->GetID());
    if (kind < 0) return;
    // A bundle may come before the cameras' start-up: its tracks are kept all the same.
    AllocateGroups();
    for (CameraChunkRecords *r = sChunkRecords; r != nullptr; r = r->Next)
        if (r->Chunk == chunk) return;  // already linked in
    // The first walk just counts, so that all records can be made in one array whose list nodes
    // never move. Its callback answers the database's address merely as a non-null group, which is
    // never read through.
    int count = 0;
    WalkCameraChunk(
        chunk, [](uint32_t) { return (CameraTrackGroup *)&TheCameraDatabase; },
        [&](CameraTrackGroup *, const CameraTrackHeader &, CameraKey *) { count++; });
    CameraChunkRecords *records = new CameraChunkRecords{chunk, count > 0 ? new CameraTrack[count] : nullptr, 0,
                                                         sChunkRecords};
    sChunkRecords = records;
    WalkCameraChunk(
        chunk, [&](uint32_t key) { return FindOrAddGroup(kind, key); },
        [&](CameraTrackGroup *g, const CameraTrackHeader &h, CameraKey *keys) {
            // The second walk can meet fewer tracks than were counted, when a group finds no room;
            // Count then holds the number really linked.
            if (records->Count >= count) return;
            CameraTrack *t = &records->Tracks[records->Count++];
            t->Group = g;
            t->Length = h.Length;
            t->KeyCount = h.KeyCount;
            t->Owned = 0;
            t->Released = 0;
            t->Holders = 0;
            std::memcpy(t->Name, h.Name, sizeof(t->Name));
            // The name in the chunk may fill all 14 bytes, so the copy is cut to 13 characters and
            // a terminator.
            t->Name[CAMERA_TRACK_NAME_BYTES - 1] = '\0';
            t->Keys = keys;
            g->Tracks.AddTail(t);
            g->Count++;
        });
}

void CameraDatabase::Unload(bChunk *chunk)
{
    const int kind = KindOfChunk(chunk->GetID());
    if (kind < 0 || Groups[kind] == nullptr) return;
    WalkCameraChunk(
        chunk,
        [&](uint32_t key) {
            // Answering null makes the walk visit the group records without reading their tracks.
            // It needs the chunk's data, so Unload must run while that is still in memory.
            if (CameraTrackGroup *g = FindGroup(kind, key)) g->Clear();
            return (CameraTrackGroup *)nullptr;
        },
        [](CameraTrackGroup *, const CameraTrackHeader &, CameraKey *) {});
    for (int i = 0; i < GroupCounts[kind]; i++)
    {
        CameraTrackGroup &g = Groups[kind][i];
        for (CameraTrack *t = g.Tracks.GetHead(); t != g.Tracks.EndOfList();)
        {
            // Taken first, because RemoveTrack may free t.
            CameraTrack *next = t->GetNext();
            if (t->Owned) g.RemoveTrack(t);
            t = next;
        }
    }
    for (CameraChunkRecords **link = &sChunkRecords; *link != nullptr; link = &(*link)->Next)
    {
        CameraChunkRecords *r = *link;
        if (r->Chunk != chunk) continue;
        for (int i = 0; i < r->Count; i++)
        {
            CameraTrack &t = r->Tracks[i];
            // Tracks that the clearing above already took out are passed over, so Count falls just
            // for those still listed.
            if (IsLinked(&t))
            {
                CameraTrackGroup *g = t.Group;
                Unlink(&t);
                if (g->Count > 0) g->Count--;
            }
            // The keys go with the chunk: a track camera still playing the track finds none.
            if (t.Holders > 0) t.Keys = nullptr, t.KeyCount = 0, t.Released = 1;
        }
        *link = r->Next;
        // The record has left the loaded list by now, so its Next can be reused. With a holder
        // left it moves to the retired list, where the last LetGoCameraTrack frees it.
        if (IsHeld(r))
        {
            r->Next = sRetiredRecords;
            sRetiredRecords = r;
        }
        else
        {
            delete[] r->Tracks;
            delete r;
        }
        break;
    }
}

void CameraDatabase::BuildGroupLists()
{
    // An edit list that already has keys is kept, and the mirror with it.
    if (KeyCount <= 0)
    {
        KeyCount = 1;
        Keys[0] = MakeDefaultCameraKey();
        CameraMirror = 0;
    }
    AllocateGroups();
    const int entries = GetSceneTableEntryCount();
    for (int i = 0; i < entries; i++)
    {
        const SceneFileEntry *e = GetSceneFileEntry(i);
        if (e == nullptr) continue;
        char name[64];
        GetSceneName(e->NameHash, name, sizeof(name));
        if (strncasecmp(name, "generic", 7) == 0) continue;
        // Groups that Load made earlier are found again with their tracks, so running this after
        // chunks have loaded, or twice, adds no duplicates.
        FindOrAddGroup(CAMERA_GROUP_SCENE, e->NameHash);
    }
    for (int id = 0; id < ROAD_TABLE_SIZE; id++)
    {
        const Road *road = TheRoadNetwork.GetRoad(id);
        if (road == nullptr) continue;
        // Each road gets one group, for the direction its flag gives: road 5 with
        // ROAD_AGAINST_TRACK set has key 0x10005.
        FindOrAddGroup(CAMERA_GROUP_ROUTE, RouteGroupKey(road->Id, (road->Flags & ROAD_AGAINST_TRACK) != 0 ? 1 : 0));
    }
    const GenericCameraCategory *c = GetCameraCategories();
    for (int i = 0; i < GENERIC_CAMERA_CATEGORY_COUNT; i++) FindOrAddGroup(CAMERA_GROUP_CATEGORY, c[i].Hash);
    static const uint32_t kTextures[3] = {0x32283A11, 0x317EC0F4, 0x8F8D5FDB};
    for (int i = 0; i < 3; i++) Textures[i] = eFindTextureInfo(kTextures[i]);
}

void CameraDatabase::RememberTrack(CameraTrack *track)
{
    Recent[RecentNext] = track;
    // The slots are used in the order 0, 1, 2, 0, so a fourth track replaces the oldest. A track
    // started twice can fill two slots.
    RecentNext = (RecentNext + 1) % 3;
}

void CameraDatabase::ClearRecentTracks()
{
    Recent[0] = Recent[1] = Recent[2] = nullptr;
    RecentNext = 0;
}

bool CameraDatabase::IsRecent(const CameraTrack *track) const
{
    // Empty slots are null, so without the first test a null track would count as recent.
    return track != nullptr && (Recent[0] == track || Recent[1] == track || Recent[2] == track);
}

// ---- chunk table entries ----

void InitCameras() { TheCameraDatabase.AllocateGroups(); }

int LoadCameraChunk(bChunk *chunk)
{
    // Zero tells the caller that the chunk is of another kind. A camera chunk gives 1 even when
    // none of its tracks could be linked.
    if (KindOfChunk(chunk->GetID()) < 0) return 0;
    TheCameraDatabase.Load(chunk);
    return 1;
}

int UnloadCameraChunk(bChunk *chunk)
{
    // Uses the same test as the loader, so both take exactly the same chunk ids.
    if (KindOfChunk(chunk->GetID()) < 0) return 0;
    TheCameraDatabase.Unload(chunk);
    return 1;
}
