// ZJGL::AnimationBank: the data of an "AnimationBank" symbol of a loaded
// resource object: a list of named clips sorted by name, each the data of one
// clip's top channel.
//
// When an image loads, every bank in it is checked (AnimDataCheck.h) and its
// accepted clips are prepared once; the bank is then listed with the clips it
// accepted until its image unloads. Look-ups answer only for listed banks and
// give channels only for accepted clips.
#pragma once

#include <cstdint>

class DynamicLoader;

namespace ZJGL
{

struct AnimChannel;

struct AnimationBank
{
    uint32_t Reserved0;
    int32_t ClipCount;
    uint32_t Reserved1[2];
    uint32_t ClipData;  // bRef32: ClipCount references to each clip's top channel data
    uint32_t ClipNames; // bRef32: ClipCount references to names sorted as unsigned bytes

    // The "AnimationBank" constructor of the symbol-type registry: checks every
    // bank of the image (banks listed earlier from it are kept as they are),
    // prepares the accepted clips from the last to the first and lists the bank.
    static void OnLoad(uint32_t address, DynamicLoader *loader, const char *name);
    // The destructor: the bank is no longer listed.
    static void OnUnload(uint32_t address);

    // The clip's index, or -1 when the bank has no clip of that name (names
    // compared as unsigned bytes, case counting) or is not listed.
    static int32_t FindClip(const AnimationBank *bank, const char *name);
    // The channel object of an accepted clip (a new group object, or the clip's
    // in-place object); null for a refused clip, an index out of range, or
    // when memory runs out.
    static AnimChannel *GetClipChannel(const AnimationBank *bank, int32_t index);
    // The data of an accepted clip, null otherwise.
    static const void *GetClipData(const AnimationBank *bank, int32_t index);
    // The name of a clip of a listed bank, null otherwise.
    static const char *GetClipName(const AnimationBank *bank, int32_t index);
    // The number of clips of a listed bank (0 when it is not listed) and
    // whether a clip was accepted.
    static int32_t GetClipCount(const AnimationBank *bank);
    static bool IsClipAccepted(const AnimationBank *bank, int32_t index);
};
static_assert(sizeof(AnimationBank) == 24, "bank record");

// The channel object of a prepared clip's data: a new group for type 15, the
// in-place object of types 22, 23 and 25, null for any other type and when the
// group cannot be allocated. The data must come from an accepted clip.
AnimChannel *ClipChannelFromData(const void *data);

} // namespace ZJGL
