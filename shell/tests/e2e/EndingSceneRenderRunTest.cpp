// The demo race driven to its finish on the GL device under the software rasteriser, with the render
// options of the demo race: once the race is over its ending scene plays before the results. Measured
// from what the run printed at each shot: the first player watches the ending (its name, its time
// inside its length and running on between the shots, so the world steps under it), the view's
// camera stands where the ending's "Track 0" puts it in the frame of the player's car (behind it
// before the cut, ahead of it after), and the player's car is drawn in the picture in its own paint
// where the camera looks, not hidden behind a loading screen; then the results screen still comes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/StringHash.h"
#include "shell/tests/e2e/ProgramRunTest.h"
#include "shell/tests/e2e/ShotLog.h"
#include "tools/DemoCameraTracks.h"
#include "tools/DemoSceneData.h"
#include "tools/ImageFile.h"

namespace
{
// Frames are of 1/100 s; the ending starts a few hundred frames after the finish (about frame 11,250)
// and lasts 5 s. The shots: 0.4 s into it (before the track's cut at 2.5 s), 3 s into it (after),
// and the results, 1.5 s after their screen opens.
const char *const kExitFrames = "VX_EXIT_AFTER_FRAMES=17000";
const char *const kShots = "VX_SCREENSHOT_AFTER=ending:40,ending:300,results:150";
const int kEndingShots[2] = {40, 300};
const char *const kShotFiles[3] = {"qrvh2000.tga", "qrvh2001.tga", "qrvh2002.tga"};
const int kBoundMs = 900000;

struct EndingShot
{
    int Frame = -1;
    bool Watched = false; // the first player watches the ending
    float SceneTime = -1.0f;
};

EndingShot ReadEndingShot(const std::string &out, int after)
{
    EndingShot s;
    s.Frame = ShotFrameAfterSignal(out, "ending", after);
    if (s.Frame < 0) return s;
    char line[64];
    std::snprintf(line, sizeof(line), "shot %d: scene %08x time ", s.Frame, bStringHash(DEMO_ENDING_SCENE_NAME));
    const size_t at = out.find(line);
    if (at == std::string::npos) return s;
    s.Watched = true;
    s.SceneTime = std::strtof(out.c_str() + at + std::strlen(line), nullptr);
    return s;
}

// A pixel lit in a paint's colour: its share of red, green and blue that of the paint, to 0.06, and
// bright enough for its shares to mean anything.
bool InPaint(const uint8_t *p, const int paint[3])
{
    const float sum = (float)(p[0] + p[1] + p[2]), paintSum = (float)(paint[0] + paint[1] + paint[2]);
    if (sum < 60.0f || paintSum <= 0.0f) return false;
    for (int i = 0; i < 3; i++)
        if (std::fabs(p[i] / sum - paint[i] / paintSum) > 0.06f) return false;
    return true;
}

class EndingSceneRenderRunTest : public ProgramRunTest
{
  protected:
    void SetUp() override { PrepareRun("endingrender"); }
};

TEST_F(EndingSceneRenderRunTest, TheEndingIsFilmedByItsTrackAroundThePlayersCarAndTheResultsFollow)
{
    namespace fs = std::filesystem;
    fs::create_directories(Runner.Base + "/config/vexorun");
    fs::copy_file(std::string(VX_SHELL_TEST_DATA) + "/demorace-render-settings.ini",
                  Runner.Base + "/config/vexorun/settings.ini");
    // The demo race's script, which also waits for the ending (so that shots count from it).
    {
        std::ifstream in(Data("DemoRace.inputscript"));
        std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t at = script.find("wait results\n");
        ASSERT_NE(at, std::string::npos);
        script.insert(at, "wait ending\n");
        std::ofstream(Data("DemoEnding.inputscript")) << script;
    }
    int code = -1;
    const std::string drawn =
        Run({"VX_JOYLOG=1", "VX_BOOT_TO_RACE=1", "VX_BOOT_OPPONENTS=5", "VX_BOOT_GRID_SLOT=6", kExitFrames, kShots,
             "VX_VIRTUAL_CLOCK=100", "VX_INPUT_SCRIPT=" + Data("DemoEnding.inputscript"), "VX_RENDER_DEVICE=gl",
             "LIBGL_ALWAYS_SOFTWARE=1", "GALLIUM_DRIVER=llvmpipe", "SDL_VIDEODRIVER=offscreen"},
            "gl", &code, kBoundMs);
    ASSERT_EQ(code, 0) << drawn;

    const std::map<int, ShotLog> logs = ReadShotLogs(drawn);
    const float length = DEMO_ENDING_LENGTH_FRAMES / 30.0f;
    const CameraTrackDesc track = GetDemoEndingCameraTrack();
    ASSERT_EQ(track.Keys.size(), 2u);
    float lastTime = 0.0f;
    for (int s = 0; s < 2; s++)
    {
        SCOPED_TRACE("ending:" + std::to_string(kEndingShots[s]));
        const EndingShot shot = ReadEndingShot(drawn, kEndingShots[s]);
        ASSERT_GT(shot.Frame, 0) << "the ending never started\n" << drawn;
        ASSERT_TRUE(shot.Watched) << drawn;
        EXPECT_GT(shot.SceneTime, lastTime) << "the scene runs on with the world's steps";
        EXPECT_LT(shot.SceneTime, length);
        lastTime = shot.SceneTime;

        // The key in effect at the shot's scene time, and its eye in the car's frame.
        const float parameter = shot.SceneTime / length;
        const CameraKey &key = parameter < track.Keys[1].Parameter ? track.Keys[0] : track.Keys[1];
        EXPECT_EQ(&key == &track.Keys[0], s == 0) << "one shot on each side of the cut";

        const auto it = logs.find(shot.Frame);
        ASSERT_NE(it, logs.end());
        const ShotLog &log = it->second;
        ASSERT_TRUE(log.HasCamera);
        ASSERT_GE(log.PlayerCar, 0);
        const ShotCar *car = nullptr;
        for (const ShotCar &c : log.Racers)
            if (c.Index == log.PlayerCar) car = &c;
        ASSERT_NE(car, nullptr) << "the view draws the player's car";

        // The camera stands at the key's eye about the car (its rows forward, left, up), to 0.3 m.
        float eye[3];
        ShotCameraEye(log.Camera, eye);
        for (int a = 0; a < 3; a++)
        {
            float along = 0.0f;
            for (int i = 0; i < 3; i++) along += (eye[i] - car->Position[i]) * car->Rows[a * 3 + i];
            EXPECT_NEAR(along, key.Eye[0][a], 0.3f) << "axis " << a;
        }

        // The car is seen where the camera looks: a good part of the box round the point the key
        // looks at, 0.8 m above the car, shows the car's paint.
        const float look[3] = {car->Position[0] + car->Rows[6] * 0.8f, car->Position[1] + car->Rows[7] * 0.8f,
                               car->Position[2] + car->Rows[8] * 0.8f};
        float x = 0, y = 0, depth = 0;
        ASSERT_TRUE(ProjectToShot(log.Camera, look, &x, &y, &depth));
        ImageData image;
        std::string error;
        ASSERT_TRUE(ReadImageFile(Data(kShotFiles[s]).c_str(), &image, &error)) << error;
        EXPECT_NEAR(x, image.Width * 0.5f, 2.0f);
        EXPECT_NEAR(y, image.Height * 0.5f, 2.0f);
        const int half = (int)(image.Width / 20);
        int painted = 0, all = 0;
        for (int py = (int)y - half; py <= (int)y + half; py++)
            for (int px = (int)x - half; px <= (int)x + half; px++)
            {
                if (px < 0 || py < 0 || px >= (int)image.Width || py >= (int)image.Height) continue;
                all++;
                painted += InPaint(&image.Rgba[((size_t)py * image.Width + (size_t)px) * 4], car->Paint) ? 1 : 0;
            }
        EXPECT_GT(painted * 5, all) << painted << " of " << all << " pixels in the car's paint";
    }

    // The results still come after the ending.
    const int results = ShotFrameAfterSignal(drawn, "results", 150);
    EXPECT_GT(results, ReadEndingShot(drawn, kEndingShots[1]).Frame) << drawn;
    EXPECT_TRUE(fs::exists(Data(kShotFiles[2])));
}
} // namespace
