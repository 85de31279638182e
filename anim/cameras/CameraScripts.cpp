// The camera scripts: the camera groups printed back as text, one ".moo" file
// per set (route, scene and generic cameras), each written when it changed.
#include "anim/cameras/CameraDatabase.h"

#include <cstdarg>
#include <cstdio>

#include "anim/cameras/CameraCategories.h"
#include "anim/scenes/SceneData.h"
#include "base/bPrintf.h"
#include "base/files/bFile.h"
#include "world/TrackInfo.h"

namespace
{
// One script file being written; any short write marks it failed.
struct ScriptFile
{
    bFile *File;
    // Set by Print and read by WriteScripts once the file is closed.
    bool Failed;
};
// Points at a local of WriteScripts, so it is set only while that set is being printed and cleared
// before the local goes away.
ScriptFile *sScript;  // the file the key and track writers print to
} // namespace

// Formats into a fixed buffer and writes the result. Callers get no error back; a failure is
// recorded on the current script, and only if it is writing this same file.
static void Print(bFile *file, const char *format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    // The standard conversions: %f prints six decimals.
    int length = std::vsnprintf(buffer, sizeof(buffer), format, args);
    // vsnprintf returns the length the full text would need, so for a cut line the count is
    // brought back to the 1023 characters really in the buffer.
    if (length >= (int)sizeof(buffer)) length = (int)sizeof(buffer) - 1;
    va_end(args);
    const int written = length > 0 ? bFileWrite(file, buffer, length) : 0;
    // A formatting error also counts as a failure: length is negative while written is 0. An empty
    // text gives 0 for both and passes.
    if (written != length && sScript != nullptr && sScript->File == file) sScript->Failed = true;
}

static const char *YesNo(uint8_t b) { return b != 0 ? "yes" : "no"; }
static const char *Interp(uint8_t b) { return b != 0 ? "cubic" : "linear"; }
static const char *SpaceName(uint8_t s)
{
    static const char *const kNames[4] = {"Car", "World", "Hybrid", "Scene"};
    // Values past the table are written as "Car".
    return s < 4 ? kNames[s] : "Car";
}

// Prints one end of a key: w = 0 is the start state, w = 1 the end state. The labels are complete
// format strings, so their order and conversions have to match the arguments here: entry 1 takes
// three floats, entry 11 three integers, entry 12 two. A new field needs a line here and an entry
// at the same place in both tables of CameraKey::Write.
static void WriteState(bFile *f, const CameraKey &k, int w, const char *const labels[14])
{
    Print(f, labels[0], (double)k.TangentLength[w]);
    Print(f, labels[1], (double)k.Eye[w][0], (double)k.Eye[w][1], (double)k.Eye[w][2]);
    Print(f, labels[2], (double)k.Look[w][0], (double)k.Look[w][1], (double)k.Look[w][2]);
    Print(f, labels[3], (double)k.Lens[w]);
    Print(f, labels[4], (double)k.NearClip[w]);
    Print(f, labels[5], (double)k.NoiseMagnitude[w]);
    Print(f, labels[6], (double)k.NoiseFrequency[w]);
    Print(f, labels[7], (double)k.FocalDistance[w]);
    // The casts make the arguments fit %d, whatever the width of the stored field.
    Print(f, labels[8], (int)k.Aperture[w]);
    Print(f, labels[9], (int)k.Letterbox[w]);
    Print(f, labels[10], (int)k.FxIntensity[w]);
    Print(f, labels[11], (int)k.FxTint[w][0], (int)k.FxTint[w][1], (int)k.FxTint[w][2]);
    Print(f, labels[12], (int)k.FxGain[w][0], (int)k.FxGain[w][1]);
    Print(f, labels[13], (int)k.FxBloom[w]);
}

void CameraKey::Write(bFile *f) const
{
    static const char *const kStart[14] = {
        "\t\t\t\tSTART_TANGENT_LEN:  %f\n", "\t\t\t\tSTART_EYE:          %f %f %f\n",
        "\t\t\t\tSTART_LOOK:         %f %f %f\n", "\t\t\t\tSTART_LENS:         %f\n",
        "\t\t\t\tSTART_NEAR_CLIP:    %f\n", "\t\t\t\tSTART_NOISE_MAG:    %f\n",
        "\t\t\t\tSTART_NOISE_FREQ:   %f\n", "\t\t\t\tSTART_FOCAL_DIST:   %f\n",
        "\t\t\t\tSTART_APERTURE:     %d\n", "\t\t\t\tSTART_LETTERBOX:    %d\n",
        "\t\t\t\tSTART_FX_INTENSITY: %d\n", "\t\t\t\tSTART_FX_TINT:      %d %d %d\n",
        "\t\t\t\tSTART_FX_GAIN:      %d %d\n", "\t\t\t\tSTART_FX_BLOOM:     %d\n"};
    // Same order and conversions as kStart, since WriteState runs over either table.
    static const char *const kEnd[14] = {
        "\t\t\t\tEND_TANGENT_LEN:    %f\n", "\t\t\t\tEND_EYE:            %f %f %f\n",
        "\t\t\t\tEND_LOOK:           %f %f %f\n", "\t\t\t\tEND_LENS:           %f\n",
        "\t\t\t\tEND_NEAR_CLIP:      %f\n", "\t\t\t\tEND_NOISE_MAG:      %f\n",
        "\t\t\t\tEND_NOISE_FREQ:     %f\n", "\t\t\t\tEND_FOCAL_DIST:     %f\n",
        "\t\t\t\tEND_APERTURE:       %d\n", "\t\t\t\tEND_LETTERBOX:      %d\n",
        "\t\t\t\tEND_FX_INTENSITY:   %d\n", "\t\t\t\tEND_FX_TINT:        %d %d %d\n",
        "\t\t\t\tEND_FX_GAIN:        %d %d\n", "\t\t\t\tEND_FX_BLOOM:       %d\n"};
    Print(f, "\t\t\t\tPARAMETER:          %f\n", (double)Parameter);
    Print(f, "\t\t\t\tCAMERA_TYPE:        %d\n", (int)CameraType);
    Print(f, "\t\t\t\tSMOOTH_ENTRY:       %s\n", YesNo(SmoothEntry));
    Print(f, "\t\t\t\tEYE_INTERPOLATION:  %s\n", Interp(EyeInterpolation));
    Print(f, "\t\t\t\tLOOK_INTERPOLATION: %s\n", Interp(LookInterpolation));
    Print(f, "\t\t\t\tEYE_SPACE:          %s\n", SpaceName(EyeSpace));
    Print(f, "\t\t\t\tLOOK_SPACE:         %s\n", SpaceName(LookSpace));
    Print(f, "\t\t\t\tCONSTRAIN_TO_CARS:  %s\n", YesNo(ConstrainToCars));
    Print(f, "\t\t\t\tCONSTRAIN_TO_WORLD: %s\n", YesNo(ConstrainToWorld));
    Print(f, "\t\t\t\tIGNORE_ORIENTATION: %s\n", YesNo(IgnoreOrientation));
    Print(f, "\t\t\t\tCAR_SPACE_LAG:      %s\n", YesNo(CarSpaceLag));
    WriteState(f, *this, 0, kStart);
    WriteState(f, *this, 1, kEnd);
    Print(f, "\t\t\t\tAUDIO_TRIGGER:      %d\n", (int)AudioTrigger);
}

void CameraTrack::WriteKeys(bFile *f) const
{
    // Only category tracks carry their own length in the text; a track without a group gets no
    // LENGTH line.
    if (Group != nullptr && Group->Kind == CAMERA_GROUP_CATEGORY) Print(f, "\t\t\tLENGTH: %f\n", (double)Length);
    for (int i = 0; i < KeyCount; i++)
    {
        Print(f, "\t\t\tKEY:\t\t\t// %d of %d keys\n", i + 1, KeyCount);
        Keys[i].Write(f);
        Print(f, "\t\t\tENDKEY:\n");
    }
}

void CameraTrackGroup::WriteTracks(bFile *f) const
{
    int n = 0;
    // The list's end is a sentinel node, not null, so the walk compares against it. The cast picks
    // the const access to the list.
    const bNode *end = static_cast<const bList &>(Tracks).EndOfList();
    for (const CameraTrack *t = Tracks.GetHead(); t != end; t = t->GetNext())
    {
        // The position is counted here from 1, while the total is the group's stored Count.
        Print(f, "\t\tTRACK: \"%s\"\t// %d of %d tracks\n", t->Name, ++n, (int)Count);
        t->WriteKeys(f);
        Print(f, "\t\tENDTRACK:\n");
    }
}

static void WriteGroupLine(bFile *f, const CameraTrackGroup &g, int position, int total)
{
    char name[64];
    switch (g.Kind)
    {
    case CAMERA_GROUP_ROUTE:
        Print(f, "\tGROUP: Route %d %s\t// %d of %d groups\n", g.GetRoadId(),
              g.GetDirection() == 0 ? "Forwards" : "Backwards", position, total);
        break;
    case CAMERA_GROUP_SCENE:
        GetSceneName(g.Key, name, sizeof(name));
        // The width of 8 includes the 0x prefix: key 0x1234 prints as 0x001234, and a key with
        // eight digits takes ten characters.
        Print(f, "\tGROUP: Scene %#08x\t// %d of %d scenes\tName: \"%s\"\n", g.Key, position, total, name);
        break;
    // Any kind other than route and scene is written as a category.
    default:
        Print(f, "\tGROUP: Category %#08x\t// %d of %d categories\tName: \"%s\"\n", g.Key, position, total,
              GetCategoryName(g.Key));
        break;
    }
}

// Writes each set that has tracks and has changed. Status is 1 at the start and 2 once any set
// fails; a later success does not clear the 2, so one failure shows for the whole run. A failed
// set does not stop the ones after it.
void CameraDatabase::WriteScripts()
{
    // Runs in step with kSets through s, while GroupCounts, Groups and Dirty are indexed by kind.
    static const int kOrder[3] = {CAMERA_GROUP_ROUTE, CAMERA_GROUP_SCENE, CAMERA_GROUP_CATEGORY};
    static const char *const kSets[3] = {"RouteCameras", "SceneCameras", "GenericCameras"};
    Status = 1;
    for (int s = 0; s < 3; s++)
    {
        const int kind = kOrder[s];
        // Counts only groups with tracks, because empty ones are left out of the file. Five groups
        // with two empty are numbered 1 to 3 of 3.
        int total = 0;
        for (int i = 0; i < GroupCounts[kind]; i++)
            if (Groups[kind][i].Count > 0) total++;
        if (total == 0 || !Dirty[kind]) continue;
        char path[256];
        if (kind == CAMERA_GROUP_ROUTE)
        {
            if (CurrentTrackInfo == nullptr)
            {
                Status = 2;  // no track: no folder to write to
                continue;
            }
            // Route cameras belong to one track and go in its world folder; the other two sets
            // share a global folder. Both paths are relative to the working directory.
            bSPrintf(path, "..\\..\\World\\%s\\RouteCameras.moo", CurrentTrackInfo->WorldFolder);
        }
        else
            bSPrintf(path, "..\\..\\World\\Global\\AnimScripts\\%s.moo", kSets[s]);
        ScriptFile script = {bOpen(path, BFILE_MODE_CREATE), false};
        // A negative size is treated as a failed open too, and the file object must still be
        // closed in that case.
        if (script.File == nullptr || script.File->Size < 0)
        {
            if (script.File != nullptr) bClose(script.File);
            Status = 2;
            continue;
        }
        // Has to be set before the first Print, or a short write would go unnoticed.
        sScript = &script;
        bFile *f = script.File;
        Print(f, "SET: %s\n", kSets[s]);
        int position = 0;
        for (int i = 0; i < GroupCounts[kind]; i++)
        {
            const CameraTrackGroup &g = Groups[kind][i];
            if (g.Count == 0) continue;
            WriteGroupLine(f, g, ++position, total);
            g.WriteTracks(f);
            Print(f, "\tENDGROUP:\n");
        }
        Print(f, "ENDSET:\n");
        sScript = nullptr;
        bClose(f);
        if (script.Failed)
        {
            Status = 2;  // a short write: the set stays dirty
            continue;
        }
        if (Status != 2) Status = 0;
        // Cleared only after a complete write, so a set that failed is tried again on the next
        // call.
        Dirty[kind] = 0;
    }
}
