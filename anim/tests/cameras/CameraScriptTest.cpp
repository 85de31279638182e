// The camera scripts print the changed sets of camera groups as text files
// relative to the working directory.
#include "anim/tests/cameras/CameraTestTracks.h"
#include "base/MemoryPool.h"
#include "base/core/SysFileSystem.h"
#include "base/core/SysThread.h"
#include "base/files/bFile.h"
#include "world/TrackInfo.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace cameratest;

namespace
{
// Writes camera groups out as text scripts into a temporary folder tree and checks what lands on
// disk. SetUp builds the tree, points the game's file system at it and makes Track the current
// track. A test then adds tracks to groups, marks their kinds in Dirty, calls WriteScripts and
// checks the file text, Status or the marks. KeyText and ScriptKey belong together: one is the
// expected print of the other, so they change together.
class CameraScriptTest : public ::testing::Test
{
  protected:
    CameraDatabase &db = TheCameraDatabase;
    std::string Root;
    TrackInfo Track;
    TrackInfo *SavedTrack = nullptr;

    void SetUp() override
    {
        ResetCameraDatabase();
        // mkdtemp writes the folder's name over the X's, so the pattern has to be a writable
        // array.
        char pattern[] = "/tmp/vxcamscriptXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Root = pattern;
        // mkdir makes one level at a time, so parents stand before children. AnimScripts is not
        // made under Global: the category test adds it, and the failing-set test needs it absent.
        for (const char *d : {"/a", "/a/b", "/World", "/World/Demo", "/World/Global"}) mkdir((Root + d).c_str(), 0755);
        // The game's files are named from its working folder: here two folders below the root.
        SysInitMainThread();
        bInitMainPool();
        ASSERT_TRUE(SysFileSystemInit(nullptr, 0));
        ASSERT_TRUE(SysSetSearchPath(("C:" + Root + "/a/b").c_str()));
        std::memset((void *)&Track, 0, sizeof(Track));
        std::strcpy(Track.WorldFolder, "Demo");
        // Track dies with the fixture, so the global pointer is kept here and put back in
        // TearDown.
        SavedTrack = CurrentTrackInfo;
        CurrentTrackInfo = &Track;
    }
    void TearDown() override
    {
        CurrentTrackInfo = SavedTrack;
        bShutdownFiles();
        SysFileSystemShutdown();
        std::system(("rm -rf " + Root).c_str());
        ResetCameraDatabase();
    }
    // A missing file reads as an empty string, just as an empty one does; the check that an
    // unchanged set is not written relies on this.
    std::string Read(const std::string &path)
    {
        std::ifstream in(Root + path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// The lines of one key as the script format lays them out.
std::string KeyText()
{
    // START lines show element 0 of a field's pair and END lines element 1. Values ScriptKey does
    // not set come from MakeDefaultCameraKey, such as the cubic look, the start aperture of 37 and
    // the tints of 128, so a change to those defaults changes this text too.
    return "\t\t\t\tPARAMETER:          0.250000\n"
           "\t\t\t\tCAMERA_TYPE:        18\n"
           "\t\t\t\tSMOOTH_ENTRY:       yes\n"
           "\t\t\t\tEYE_INTERPOLATION:  linear\n"
           "\t\t\t\tLOOK_INTERPOLATION: cubic\n"
           "\t\t\t\tEYE_SPACE:          Hybrid\n"
           "\t\t\t\tLOOK_SPACE:         World\n"
           "\t\t\t\tCONSTRAIN_TO_CARS:  no\n"
           "\t\t\t\tCONSTRAIN_TO_WORLD: yes\n"
           "\t\t\t\tIGNORE_ORIENTATION: no\n"
           "\t\t\t\tCAR_SPACE_LAG:      yes\n"
           "\t\t\t\tSTART_TANGENT_LEN:  0.500000\n"
           "\t\t\t\tSTART_EYE:          1.000000 -2.000000 3.500000\n"
           "\t\t\t\tSTART_LOOK:         0.000000 0.000000 0.000000\n"
           "\t\t\t\tSTART_LENS:         35.000000\n"
           "\t\t\t\tSTART_NEAR_CLIP:    0.000000\n"
           "\t\t\t\tSTART_NOISE_MAG:    0.000000\n"
           "\t\t\t\tSTART_NOISE_FREQ:   0.000000\n"
           "\t\t\t\tSTART_FOCAL_DIST:   0.000000\n"
           "\t\t\t\tSTART_APERTURE:     37\n"
           "\t\t\t\tSTART_LETTERBOX:    0\n"
           "\t\t\t\tSTART_FX_INTENSITY: 0\n"
           "\t\t\t\tSTART_FX_TINT:      128 128 128\n"
           "\t\t\t\tSTART_FX_GAIN:      0 50\n"
           "\t\t\t\tSTART_FX_BLOOM:     0\n"
           "\t\t\t\tEND_TANGENT_LEN:    0.000000\n"
           "\t\t\t\tEND_EYE:            0.000000 10.000000 2.000000\n"
           "\t\t\t\tEND_LOOK:           0.000000 0.000000 0.000000\n"
           "\t\t\t\tEND_LENS:           0.000000\n"
           "\t\t\t\tEND_NEAR_CLIP:      0.000000\n"
           "\t\t\t\tEND_NOISE_MAG:      0.000000\n"
           "\t\t\t\tEND_NOISE_FREQ:     0.000000\n"
           "\t\t\t\tEND_FOCAL_DIST:     0.000000\n"
           "\t\t\t\tEND_APERTURE:       200\n"
           "\t\t\t\tEND_LETTERBOX:      0\n"
           "\t\t\t\tEND_FX_INTENSITY:   0\n"
           "\t\t\t\tEND_FX_TINT:        128 128 128\n"
           "\t\t\t\tEND_FX_GAIN:        0 50\n"
           "\t\t\t\tEND_FX_BLOOM:       0\n"
           "\t\t\t\tAUDIO_TRIGGER:      -7\n";
}

CameraKey ScriptKey()
{
    CameraKey k = MakeDefaultCameraKey();
    k.Parameter = 0.25f;
    k.CameraType = 18;
    k.SmoothEntry = 1;
    k.EyeInterpolation = 0;
    k.EyeSpace = CAMERA_SPACE_HYBRID;
    k.LookSpace = CAMERA_SPACE_WORLD;
    k.ConstrainToWorld = 1;
    k.CarSpaceLag = 1;
    k.TangentLength[0] = 0.5f;
    k.Eye[0][0] = 1.0f, k.Eye[0][1] = -2.0f, k.Eye[0][2] = 3.5f;
    k.Lens[0] = 35.0f;
    // Too large for a signed byte, where it would print as -56; the trigger below covers a
    // negative value.
    k.Aperture[1] = 200;
    k.AudioTrigger = -7;
    k.Reserved10[0] = k.Reserved130[1] = 0xEE;  // never printed
    return k;
}
} // namespace

TEST_F(CameraScriptTest, ARouteSetPrintsTheGroupsHoldingTracksByteForByte)
{
    const CameraKey key = ScriptKey();
    db.FindOrAddGroup(CAMERA_GROUP_ROUTE, RouteGroupKey(1, 0))->AddTrack(&key, 1, 0.0f);
    // A group without tracks is neither printed nor counted, so the headings read 1 of 2 and 2 of
    // 2 although three groups exist.
    db.FindOrAddGroup(CAMERA_GROUP_ROUTE, RouteGroupKey(2, 0));
    CameraTrackGroup *third = db.FindOrAddGroup(CAMERA_GROUP_ROUTE, RouteGroupKey(7, 1));
    third->AddTrack(&key, 1, 0.0f);
    third->AddTrack(&key, 1, 0.0f);
    db.Dirty[CAMERA_GROUP_ROUTE] = 1;
    db.WriteScripts();
    EXPECT_EQ(db.Status, 0);
    EXPECT_EQ(db.Dirty[CAMERA_GROUP_ROUTE], 0);
    // All three tracks hold the same single key, so one block serves for each.
    const std::string keyBlock = "\t\t\tKEY:\t\t\t// 1 of 1 keys\n" + KeyText() + "\t\t\tENDKEY:\n";
    const std::string expected = "SET: RouteCameras\n"
                                 "\tGROUP: Route 1 Forwards\t// 1 of 2 groups\n"
                                 "\t\tTRACK: \"Track 0\"\t// 1 of 1 tracks\n" +
                                 keyBlock +
                                 "\t\tENDTRACK:\n"
                                 "\tENDGROUP:\n"
                                 "\tGROUP: Route 7 Backwards\t// 2 of 2 groups\n"
                                 "\t\tTRACK: \"Track 0\"\t// 1 of 2 tracks\n" +
                                 keyBlock +
                                 "\t\tENDTRACK:\n"
                                 "\t\tTRACK: \"Track 1\"\t// 2 of 2 tracks\n" +
                                 keyBlock +
                                 "\t\tENDTRACK:\n"
                                 "\tENDGROUP:\n"
                                 "ENDSET:\n";
    EXPECT_EQ(Read("/World/Demo/RouteCameras.moo"), expected);
}

TEST_F(CameraScriptTest, CategoryTracksPrintTheirLengthAndUnknownNamesShow)
{
    const CameraKey key = ScriptKey();
    db.FindOrAddGroup(CAMERA_GROUP_CATEGORY, 0x1234)->AddTrack(&key, 1, 2.5f);
    db.FindOrAddGroup(CAMERA_GROUP_SCENE, 0xABCD)->AddTrack(&key, 1, 0.0f);
    mkdir((Root + "/World/Global/AnimScripts").c_str(), 0755);
    db.Dirty[CAMERA_GROUP_CATEGORY] = db.Dirty[CAMERA_GROUP_SCENE] = 1;
    db.WriteScripts();
    const std::string generic = Read("/World/Global/AnimScripts/GenericCameras.moo");
    // Position 0 means the file begins with this text. It runs up to KEY:, which pins LENGTH
    // between the track's line and its first key.
    EXPECT_EQ(generic.find("SET: GenericCameras\n\tGROUP: Category 0x001234\t// 1 of 1 categories\tName: \"Uknown\"\n"
                           "\t\tTRACK: \"Track 0\"\t// 1 of 1 tracks\n\t\t\tLENGTH: 2.500000\n\t\t\tKEY:"),
              0u);
    const std::string scene = Read("/World/Global/AnimScripts/SceneCameras.moo");
    EXPECT_NE(scene.find("\tGROUP: Scene 0x00abcd\t// 1 of 1 scenes\tName: \"\"\n"), std::string::npos);
    EXPECT_EQ(scene.find("LENGTH"), std::string::npos);
}

TEST_F(CameraScriptTest, ASetThatCannotBeWrittenStaysDirtyAndTheOthersAreWritten)
{
    const CameraKey key = ScriptKey();
    db.FindOrAddGroup(CAMERA_GROUP_SCENE, 0x1)->AddTrack(&key, 1, 0.0f);  // its folder is missing
    db.FindOrAddGroup(CAMERA_GROUP_ROUTE, RouteGroupKey(3, 0))->AddTrack(&key, 1, 0.0f);
    db.Dirty[CAMERA_GROUP_SCENE] = db.Dirty[CAMERA_GROUP_ROUTE] = 1;
    db.WriteScripts();
    // Status reports the failed set even though the route set was written in the same call; the
    // marks tell which one still needs writing.
    EXPECT_EQ(db.Status, 2);
    EXPECT_EQ(db.Dirty[CAMERA_GROUP_SCENE], 1);
    EXPECT_EQ(db.Dirty[CAMERA_GROUP_ROUTE], 0);
    EXPECT_NE(Read("/World/Demo/RouteCameras.moo").find("Route 3 Forwards"), std::string::npos);

    // A file whose writes fail (the device is full) keeps the set marked too.
    std::remove((Root + "/World/Demo/RouteCameras.moo").c_str());
    // Opening /dev/full works but writing to it fails for lack of space, so this reaches the write
    // failure rather than the open failure. The real file goes first because symlink will not
    // replace an existing name.
    ASSERT_EQ(symlink("/dev/full", (Root + "/World/Demo/RouteCameras.moo").c_str()), 0);
    db.Dirty[CAMERA_GROUP_ROUTE] = 1;
    db.Status = 0;
    db.WriteScripts();
    // The scene set is still marked and fails again in this call, which also gives 2; the route
    // mark is what tells of the full device.
    EXPECT_EQ(db.Status, 2);
    EXPECT_EQ(db.Dirty[CAMERA_GROUP_ROUTE], 1);
    std::remove((Root + "/World/Demo/RouteCameras.moo").c_str());
    // The mark kept from the failed write is enough to get the set written once the link is gone.
    db.WriteScripts();
    EXPECT_EQ(db.Dirty[CAMERA_GROUP_ROUTE], 0);

    // A set with no change is not written again.
    std::remove((Root + "/World/Demo/RouteCameras.moo").c_str());
    // The scene set is tried again here, but the route mark is clear, so the removed file does not
    // come back.
    db.WriteScripts();
    EXPECT_EQ(Read("/World/Demo/RouteCameras.moo"), "");
}
