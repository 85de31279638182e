/*
 * Checks an animation bank when its image loads, prepares the clips that pass and answers queries
 * about it until it is unloaded. OnLoad gathers the bank, the banks listed earlier from the same
 * loader, and the skeletons and pose tables into one check, looks for conflicts, and only then
 * lets preparation change any data. The result is a list entry with one acceptance bit per clip.
 * Every query goes through that list, so a bank that was refused or unloaded answers as empty.
 * Clip data and channels are given out for accepted clips only, while names and the count cover
 * refused clips too.
 */
#include "gfxlib/animation/AnimationBank.h"

#include "base/bRef32.h"
#include "gfxlib/ZJGLMemory.h"
#include "gfxlib/ZJGLPrint.h"
#include "gfxlib/animation/AnimChannel.h"
#include "gfxlib/animation/AnimDataCheck.h"
#include "gfxlib/animation/AnimMemoryPool.h"
#include "gfxlib/animation/InPlaceChannels.h"
#include "gfxlib/animation/Skeleton.h"
#include "gfxlib/loader/DynamicLoader.h"

#include <cstring>

namespace ZJGL
{

static const int32_t MAX_BANK_CLIPS = 65535;

// A bank whose image is loaded, with the clips its check accepted.
struct ListedBank
{
    // The entry belongs to this list and is allocated in one piece, with the acceptance bits
    // running on past the declared array.
    ListedBank *Next;
    const AnimationBank *Bank;
    const DynamicLoader *Loader;
    int32_t ClipCount;
    uint32_t Bytes;
    uint8_t Accepted[1]; // one bit per clip
};

static ListedBank *sListedBanks;

static uint32_t ListedBytes(int32_t clips)
{
    // Rounds the bits up to whole bytes and adds one: 9 clips take 2 + 1 bytes, and a bank without
    // clips still has 1.
    return (uint32_t)(offsetof(ListedBank, Accepted) + (uint32_t)(clips + 7) / 8 + 1);
}

// Compares addresses only and never reads the bank, so a pointer that is not listed can be asked
// about.
static const ListedBank *FindListed(const AnimationBank *bank)
{
    for (const ListedBank *l = sListedBanks; l != nullptr; l = l->Next)
    {
        if (l->Bank == bank)
            return l;
    }
    return nullptr;
}

static bool Accepted(const ListedBank *listed, int32_t index)
{
    // The range test comes before the bit is read. Clip 10 is bit 2 of byte 1.
    return index >= 0 && index < listed->ClipCount && (listed->Accepted[index >> 3] >> (index & 7)) & 1;
}

static const uint32_t *Refs(uint32_t ref)
{
    return (const uint32_t *)bRef32Decode(ref);
}

// Puts a bank's record and tables into the check as one structure and checks
// its clips (only the accepted ones of a bank listed earlier, which are kept
// fixed). False when the record or its tables do not lie in the image.
static bool CheckBank(AnimDataCheck *check, const AnimationBank *bank, const ListedBank *earlier, uint32_t *owner,
                      int32_t *nodes)
{
    const bool fixed = earlier != nullptr;
    *owner = check->BeginStructure(fixed);
    const uint32_t ref = bRef32Encode(bank);
    // The record must pass before its clip count is read from it, and the count must pass before
    // it sizes the tables.
    if (check->Read(ref, sizeof(AnimationBank), 4) == nullptr)
        return check->Fail("the bank record lies outside its image");
    const int32_t count = bank->ClipCount;
    if (count < 0 || count > MAX_BANK_CLIPS)
        return check->Fail("the bank names %d clips", count);
    if (count == 0)
        return true;
    const uint32_t *clips = (const uint32_t *)check->Read(bank->ClipData, (uint64_t)count * 4, 4);
    const uint32_t *names = (const uint32_t *)check->Read(bank->ClipNames, (uint64_t)count * 4, 4);
    if (clips == nullptr || names == nullptr)
        return check->Fail("the bank's clip tables lie outside its image");
    // Names of all clips are checked, even of those refused later, because FindClip may compare
    // any of them.
    for (int32_t i = 0; i < count; i++)
    {
        if (check->ReadString(names[i]) == nullptr)
            return check->Fail("the name of clip %d lies outside its image", i);
    }
    for (int32_t i = 0; i < count; i++)
    {
        // Clips refused earlier were never prepared and get no channels, so their bytes need no
        // protection from the newcomer.
        if (fixed && !Accepted(earlier, i))
            continue;
        const int32_t node = check->CheckClip(clips[i], fixed);
        if (nodes != nullptr)
            nodes[i] = node;
        // A failed clip does not fail the bank; its node stays negative. The reason is cleared
        // after printing because the check keeps the first one, which would otherwise be reported
        // for later clips.
        if (!fixed && node < 0)
        {
            Printf(0, "AnimationBank: clip \"%s\" refused: %s\n", (const char *)bRef32Decode(names[i]),
                   check->Reason());
            check->ClearReason();
        }
    }
    return true;
}

// The bytes of a skeleton record of the image, as a fixed structure: no
// preparation may write over a skeleton or a pose table loaded beside a bank.
static void CheckSkeletonBytes(AnimDataCheck *check, uint32_t ref)
{
    check->BeginStructure(true);
    // The fixed part is read first to learn the bone count; the second read then covers the bone
    // array that follows it.
    const Skeleton *skeleton = (const Skeleton *)check->Read(ref, sizeof(Skeleton), 4);
    if (skeleton == nullptr || skeleton->BoneCount <= 0)
        return;
    const uint32_t bones = (uint32_t)skeleton->BoneCount;
    check->Read(ref, sizeof(Skeleton) + (uint64_t)bones * sizeof(SkeletonBone), 4);
    if (skeleton->XFactors != 0)
        check->Read(skeleton->XFactors, (uint64_t)bones * 4, 4);
}

void AnimationBank::OnLoad(uint32_t address, DynamicLoader *loader, const char *name)
{
    const AnimationBank *bank = (const AnimationBank *)bRef32Decode(address);
    // A bank already listed is skipped, so its data is not prepared a second time.
    if (bank == nullptr || FindListed(bank) != nullptr || loader->BytesAt(address) < sizeof(AnimationBank))
        return;
    AnimDataCheck check(loader);
    // Banks of the same loader enter as fixed structures before the new one, so a conflict refuses
    // the new data and leaves clips already in use alone.
    for (const ListedBank *l = sListedBanks; l != nullptr; l = l->Next)
    {
        uint32_t owner;
        if (l->Loader == loader)
            CheckBank(&check, l->Bank, l, &owner, nullptr);
    }
    int32_t iterator = 0;
    uint32_t record;
    while (loader->FindNextSymbolAddress("Skeleton", &iterator, &record))
        CheckSkeletonBytes(&check, record);
    iterator = 0;
    while (loader->FindNextSymbolAddress(POSE_TABLE_SYMBOL_TYPE, &iterator, &record))
        CheckPoseTableBytes(&check, record);
    // A reason left by the older structures would otherwise be printed as the new bank's.
    check.ClearReason();

    // A count out of range becomes 0 here just to size the arrays; CheckBank reads the record's
    // own count again and refuses the bank before it touches the nodes.
    const int32_t count = bank->ClipCount > 0 && bank->ClipCount <= MAX_BANK_CLIPS ? bank->ClipCount : 0;
    int32_t *nodes = count > 0 ? (int32_t *)ZJGL::Alloc((uint32_t)count * 4, "ZJGL::anim data check") : nullptr;
    ListedBank *listed = (ListedBank *)ZJGL::Alloc(ListedBytes(count), "ZJGL::AnimationBank");
    if ((count > 0 && nodes == nullptr) || listed == nullptr)
    {
        Printf(0, "AnimationBank %s: out of memory; bank refused\n", name);
        ZJGL::Free(nodes, (uint32_t)count * 4);
        ZJGL::Free(listed, ListedBytes(count));
        return;
    }
    // A negative node means no usable channel.
    for (int32_t i = 0; i < count; i++)
        nodes[i] = -1;
    uint32_t owner = 0;
    bool usable = CheckBank(&check, bank, nullptr, &owner, nodes);
    // Runs after every structure and clip is in, since a write can only be compared with reads
    // already recorded.
    check.FindConflicts();
    // Returning here leaves the bank unlisted and its data unprepared.
    if (!usable || check.StructureRefused(owner))
    {
        Printf(0, "AnimationBank %s refused: %s\n", name,
               check.Reason()[0] != 0 ? check.Reason() : "its tables are written by other data");
        ZJGL::Free(nodes, (uint32_t)count * 4);
        ZJGL::Free(listed, ListedBytes(count));
        return;
    }

    // The acceptance bits are only ever set below, so they must start at zero.
    std::memset((void *)listed, 0, ListedBytes(count));
    listed->Bank = bank;
    listed->Loader = loader;
    listed->ClipCount = count;
    listed->Bytes = ListedBytes(count);
    const uint32_t *clips = Refs(bank->ClipData);
    const uint32_t *names = Refs(bank->ClipNames);
    for (int32_t i = 0; i < count; i++)
    {
        check.ClearReason();
        // Clips with a negative node were already reported by CheckBank; this branch reports those
        // that passed alone but fell to a conflict or the object limit.
        if (nodes[i] >= 0 && check.ClipAccepted(nodes[i]))
            listed->Accepted[i >> 3] |= (uint8_t)(1u << (i & 7));
        else if (nodes[i] >= 0)
            Printf(0, "AnimationBank: clip \"%s\" refused: %s\n", (const char *)bRef32Decode(names[i]),
                   check.Reason()[0] != 0 ? check.Reason() : "its data shares bytes that other data writes");
    }
    ZJGL::Free(nodes, (uint32_t)count * 4);

    AnimMemoryPool *pool = GetCurrentAnimMemoryPool();
    // Preparation starts only after every clip is decided, because it rewrites data that the
    // checks read in its raw form.
    for (int32_t i = count - 1; i >= 0; i--)
    {
        if (!Accepted(listed, i))
            continue;
        void *data = bRef32Decode(clips[i]);
        // Both branches do the same work, so a bank can be prepared without a pool; a pool is
        // needed later to get channels.
        if (pool != nullptr)
            pool->PrepareData(data);
        else
            PrepareAnimData(data);
    }
    // The bank is listed last, so queries find it only once its clips are prepared.
    listed->Next = sListedBanks;
    sListedBanks = listed;
}

void AnimationBank::OnUnload(uint32_t address)
{
    const AnimationBank *bank = (const AnimationBank *)bRef32Decode(address);
    // Walking the links rather than the entries lets the first entry be removed like any other.
    for (ListedBank **link = &sListedBanks; *link != nullptr; link = &(*link)->Next)
    {
        ListedBank *l = *link;
        if (l->Bank == bank)
        {
            *link = l->Next;
            ZJGL::Free(l, l->Bytes);
            return;
        }
    }
}

// A binary search that relies on the names being in ascending strcmp order. With 5 clips it tries
// index 2 first, and a greater name moves on to 3. An empty bank starts with hi at -1 and skips
// the loop. The index found may belong to a refused clip, for which GetClipData returns null.
int32_t AnimationBank::FindClip(const AnimationBank *bank, const char *name)
{
    const ListedBank *listed = FindListed(bank);
    if (listed == nullptr || name == nullptr)
        return -1;
    const uint32_t *names = Refs(bank->ClipNames);
    int32_t lo = 0, hi = listed->ClipCount - 1;
    while (lo <= hi)
    {
        const int32_t mid = (lo + hi) >> 1;
        const int order = std::strcmp(name, (const char *)bRef32Decode(names[mid]));
        if (order == 0)
            return mid;
        if (order > 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

const void *AnimationBank::GetClipData(const AnimationBank *bank, int32_t index)
{
    const ListedBank *listed = FindListed(bank);
    if (listed == nullptr || !Accepted(listed, index))
        return nullptr;
    return bRef32Decode(Refs(bank->ClipData)[index]);
}

// An index out of range or a refused clip gives null data, which passes through as a null channel.
AnimChannel *AnimationBank::GetClipChannel(const AnimationBank *bank, int32_t index)
{
    return ClipChannelFromData(GetClipData(bank, index));
}

const char *AnimationBank::GetClipName(const AnimationBank *bank, int32_t index)
{
    const ListedBank *listed = FindListed(bank);
    if (listed == nullptr || index < 0 || index >= listed->ClipCount)
        return nullptr;
    return (const char *)bRef32Decode(Refs(bank->ClipNames)[index]);
}

int32_t AnimationBank::GetClipCount(const AnimationBank *bank)
{
    const ListedBank *listed = FindListed(bank);
    return listed != nullptr ? listed->ClipCount : 0;
}

bool AnimationBank::IsClipAccepted(const AnimationBank *bank, int32_t index)
{
    const ListedBank *listed = FindListed(bank);
    return listed != nullptr && Accepted(listed, index);
}

AnimChannel *ClipChannelFromData(const void *data)
{
    if (data == nullptr)
        return nullptr;
    const uint16_t type = ((const AnimChannelData *)data)->Type;
    // Types from 32 on are turned away before the shift, which is not defined for them. Of the
    // types let through, 15 gives a new pool object on each call, to be released with
    // DestroyAnimChannel; 22, 23 and 25 give the shared in-place object.
    if (type >= 32 || ((1u << type) & ANIM_CLIP_TYPES) == 0)
        return nullptr;
    return AnimChannelFromData(data);
}

} // namespace ZJGL
