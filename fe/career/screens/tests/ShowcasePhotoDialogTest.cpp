// The showcase photo shoot: the photo grabbed at 320 x 432 on the fifth counted frame with the
// overlays off (frames with the question on screen not counted), back ignored while the photo
// is taken or saved, a failed save ending the shoot like a saved one when the photo was taken,
// the parts mode that gives the car back and leaves the opened parts open until the view or the
// end, the traffic held for the shoot and released at its end, and the dialog closing five
// frames after its exit animation.
#include "fe/career/screens/ShowcasePhotoDialog.h"

#include "ai/controllers/CarControllers.h"
#include "anim/NISDirector.h"
#include "audio/AudioNotification.h"
#include "base/StringHash.h"
#include "cars/ride/DriverInfo.h"
#include "control/CarController.h"
#include "control/CarDriver.h"
#include "fe/career/CareerDatabase.h"
#include "fe/career/MagazineMode.h"
#include "fe/career/screens/tests/CareerScreensFixture.h"
#include "feng/FEObject.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/MemcardOperation.h"
#include "feng/text/LocalisedText.h"
#include "fe/career/screens/InGameCareerScreens.h"
#include "race/RaceLinks.h"
#include "race/coordinator/Player.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/rules/RaceParameters.h"
#include "race/world/Car.h"
#include "render/engine/ScreenCapture.h"
#include "render/passes/WorldPass.h"
#include "render/views/eView.h"
#include "fe/career/ShowcaseSceneChunk.h"
#include "tools/DemoCareerCoverScreens.h"
#include "tools/LanguageWriter.h"
#include "tools/MagazineSceneWriter.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

using careerscreens::CareerScreensTest;

// Runs the photo shoot dialog against a demo package, a small scene built in memory and a race
// coordinator of the test's own. Messages and direct calls to Act move the dialog between its menu
// and its modes, while Frames advances the photo countdown, the save and the closing. Results are
// read from the dialog's fields and from the globals it changes: the traffic, the overlays, the
// magazine mode, the capture, the memory card record and the coordinator's queue. A shoot has to
// be ended, or its dialog taken down, before the traffic runs again.
const char kQuestion[] = "GenericDialog_SMALL.fng";

class ShowcasePhotoDialogTest : public CareerScreensTest
{
  protected:
    // The global coordinator pointer is aimed at this member for the length of a test, so messages
    // sent through it can be read from its queue.
    RaceCoordinator Rc;
    RaceCoordinator *SavedRc = nullptr;
    uint8_t SavedRunning = 0, SavedActive = 0;
    std::vector<uint8_t> Scene;

    void SetUp() override
    {
        CareerScreensTest::SetUp();
        ChunkWriter w;
        AddDemoFrontEndPackage(w, SHOWCASE_PREVIEW_PACKAGE);
        AddDemoDialogPackages(w);
        Files.Register(w);
        RegisterShowcaseScreens();
        SavedRc = TheRaceCoordinator;
        TheRaceCoordinator = &Rc;
        SavedRunning = TheNISDirector.TrafficRunning;
        SavedActive = TheNISDirector.TrafficActive;
        // The traffic starts out running, so a shoot that holds it shows as a change in
        // IsTrafficActive.
        TheNISDirector.TrafficRunning = TheNISDirector.TrafficActive = 1;
        int count = 0;
        const CareerShowcaseItem *items =
            (const CareerShowcaseItem *)CareerDatabase::GetTable(BCHUNK_CAREER_SHOWCASE_ITEMS, &count);
        // The selection below points at the second item of the table, so one item would not be
        // enough.
        ASSERT_GE(count, 2);
        TheCareerSaveData.PreviousSelection = CareerSelection{nullptr, nullptr, nullptr, &items[1], nullptr};
        ScreenCapture::Release(SCREEN_CAPTURE_FULL);
        ScreenCapture::Clear();
        // The shoot's scene: one set of two shots, each with its own camera.
        ShowcaseSceneDesc scene;
        for (const char *name : {"TEST_CAM_WIDE", "TEST_CAM_CLOSE"})
        {
            ShowcaseCamera camera = {};
            camera.Key = bStringHash(name);
            scene.Cameras.push_back(camera);
        }
        // Zeroed first, so the lists that are not filled keep a count of 0. Counts[0] goes with
        // List1 and Counts[2] with List3; each has to match the number of keys written to its
        // list.
        ShowcaseSet set = {};
        set.Key = bStringHash("TEST_SET");
        set.Counts[0] = 1;
        set.List1[0] = bStringHash("TEST_CAM_WIDE");
        set.Counts[2] = 2;
        set.List3[0] = bStringHash("TEST_PAGE_1");
        set.List3[1] = bStringHash("TEST_PAGE_2");
        scene.Sets.push_back(set);
        // Kept in a member because TearDown passes the same memory to Unload; the bytes must stay
        // in place while the scene is loaded.
        Scene = WriteShowcaseSceneChunk(scene);
        ASSERT_TRUE(ShowcaseSceneChunk::Load((bChunk *)Scene.data()));
    }
    void TearDown() override
    {
        ShowcaseSceneChunk::Unload((bChunk *)Scene.data());
        ScreenCapture::Release(SCREEN_CAPTURE_FULL);
        ScreenCapture::Clear();
        // A test may stop while the overlays are off for a photo, and the flag is global.
        RenderOverlaysEnabled = 1;
        ClearMagazineMode();
        CareerScreensTest::TearDown();
        // The saved values go back after the base TearDown, so whatever it takes down still meets
        // the test's own coordinator.
        TheNISDirector.TrafficRunning = SavedRunning;
        TheNISDirector.TrafficActive = SavedActive;
        TheRaceCoordinator = SavedRc;
    }
    ShowcaseMagazineDialog *OpenShoot()
    {
        ShowcaseMagazineDialog *d = Open<ShowcaseMagazineDialog>(SHOWCASE_PREVIEW_PACKAGE);
        // ASSERT cannot be used in a function that returns a value, so this only records the
        // failure and each caller checks for null itself.
        EXPECT_NE(d, nullptr);
        return d;
    }
    // Lists the queued messages as pairs of kind and value without removing them. The walk ends at
    // HeadNode, which is the queue's own node and not a message.
    std::vector<std::pair<int, int>> Sent() const
    {
        std::vector<std::pair<int, int>> out;
        for (const RCQueuedMessage *m = Rc.Queue.GetHead(); m != &Rc.Queue.HeadNode; m = m->GetNext())
            out.push_back({m->Kind, m->Value});
        return out;
    }
    // Empties the queue so that later checks see only what is sent from here on.
    void ClearSent()
    {
        while (!Rc.Queue.IsEmpty()) Rc.Queue.RemoveHead();
    }
    static void Tell(ShowcaseMagazineDialog *d, uint32_t message) { d->NotificationMessage(message, nullptr, 1, nullptr); }
    // The pointer over the middle of an object of the shoot, the button held or not (a hold that
    // starts here is a click), and the dialog told.
    static void Point(ShowcaseMagazineDialog *d, uint32_t object, bool held)
    {
        float l = 0, t = 0, r = 0, b = 0;
        ASSERT_TRUE(FEngGetObjectRect(FEngFindObject(SHOWCASE_PREVIEW_PACKAGE, object), &l, &t, &r, &b));
        // The whole state is reset first, so no button or position is carried over from an earlier
        // call.
        gFEngMouse = FEngMouseState();
        // Object rectangles are measured from the middle of the screen and the mouse from its
        // corner. An object from -20 to 20 on both axes puts the pointer at 320, 240.
        gFEngMouse.X = (int32_t)((l + r) / 2.0f + 320.0f);
        gFEngMouse.Y = (int32_t)((t + b) / 2.0f + 240.0f);
        gFEngMouse.Held[0] = gFEngMouse.Clicked[0] = held ? 1 : 0;
        Tell(d, FE_MESSAGE_MOUSE_NEWS);
    }
    static uint32_t ButtonLabel(int index)
    {
        // The button texts have consecutive ids, so an index of 0 to 2 is added to the id of the
        // first.
        return FEngFindString(SHOWCASE_PREVIEW_PACKAGE, SHOWCASE_BUTTON_TEXT_1 + (uint32_t)index)->LabelHash;
    }
};

TEST_F(ShowcasePhotoDialogTest, TheShootHoldsTheTrafficAndReleasesItAtTheEnd)
{
    ShowcaseMagazineDialog *d = OpenShoot();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(ShowcaseDialogIsActive());
    EXPECT_FALSE(TheNISDirector.IsTrafficActive()) << "the traffic is held where it is";
    EXPECT_TRUE(TheCareerSaveData.Showcase.GetFlag2());
    EXPECT_EQ(GetMagazineMode(), 2) << "the demo's showcase item is a showcase (DVD) item";
    EXPECT_EQ(d->Handler, SHOWCASE_HANDLER_MENU);
    EXPECT_EQ(d->CurrentEntry, SHOWCASE_ENTRY_PAGE);
    ASSERT_NE(d->Layout, nullptr) << "the scene's first set, the subject having none";
    EXPECT_EQ(d->Page[0], bStringHash("TEST_CAM_WIDE"));
    // Up from the page entry lands on the shot entry.
    Tell(d, FE_PAD_UP);
    EXPECT_EQ(d->CurrentEntry, SHOWCASE_ENTRY_SHOT);
    Tell(d, FE_PAD_ACCEPT);
    // Remembered after the first accept, so the second has to move on to a different shot. The
    // scene lists two keys in List3 for this.
    const uint32_t shot = d->Page[2];
    Tell(d, FE_PAD_ACCEPT);
    EXPECT_NE(d->Page[2], shot) << "the next shot of the set";
    EXPECT_EQ(d->Handler, SHOWCASE_HANDLER_MENU);
    // Act runs an entry directly, whichever one is current in the menu.
    d->Act(SHOWCASE_ENTRY_PAGE);
    // Ending the shoot undoes everything it set: the traffic, the active dialog, the showcase flag
    // and the magazine mode.
    Tell(d, SHOWCASE_DONE);
    EXPECT_TRUE(TheNISDirector.IsTrafficActive()) << "the held traffic drives again";
    EXPECT_FALSE(ShowcaseDialogIsActive());
    EXPECT_FALSE(TheCareerSaveData.Showcase.GetFlag2());
    EXPECT_EQ(GetMagazineMode(), 0);
    EXPECT_EQ(d->Handler, SHOWCASE_HANDLER_NONE);
}

TEST_F(ShowcasePhotoDialogTest, ADialogTakenDownMidShootGivesBackTheTrafficCameraAndOverlays)
{
    ShowcaseMagazineDialog *d = OpenShoot();
    ASSERT_NE(d, nullptr);
    d->Act(SHOWCASE_ENTRY_PAGE);
    Tell(d, FE_PAD_ACCEPT);
    Frames(1);
    // From here the overlays are off and the photo is pending, which is the state the dialog is
    // taken down in.
    Tell(d, SHOWCASE_TAKE_PHOTO);
    ASSERT_EQ(RenderOverlaysEnabled, 0);
    FEngPopPackage(kQuestion);
    ASSERT_FALSE(TheNISDirector.IsTrafficActive());
    // Popping the package takes the dialog with it, so d must not be used after this line; the
    // checks below read only globals.
    FEngPopPackage(SHOWCASE_PREVIEW_PACKAGE);
    ASSERT_FALSE(FEngIsPackageActive(SHOWCASE_PREVIEW_PACKAGE));
    EXPECT_TRUE(TheNISDirector.IsTrafficActive());
    EXPECT_FALSE(ShowcaseDialogIsActive());
    EXPECT_EQ(RenderOverlaysEnabled, 1);
    EXPECT_EQ(GetMagazineMode(), 0);
}

TEST_F(ShowcasePhotoDialogTest, ThePhotoIsGrabbedOnTheFifthCountedFrameWithTheOverlaysOff)
{
    ShowcaseMagazineDialog *d = OpenShoot();
    ASSERT_NE(d, nullptr);
    d->Act(SHOWCASE_ENTRY_PAGE);
    Tell(d, FE_PAD_ACCEPT);
    Frames(1);
    ASSERT_TRUE(FEngIsPackageActive(kQuestion)) << "the question is asked";
    // The item counts as completed once the question is asked, before any photo is taken.
    EXPECT_TRUE(TheCareerSaveData.TestEventEntry(TheCareerSaveData.PreviousSelection.Item->Key))
        << "the showcase item is completed";
    Tell(d, SHOWCASE_TAKE_PHOTO);
    EXPECT_EQ(RenderOverlaysEnabled, 0);
    Frames(6);
    EXPECT_FALSE(ScreenCapture::IsRequested()) << "frames with the question on screen do not count";
    // The count starts at 1 when the photo is asked for, and six frames under the question have
    // not moved it.
    EXPECT_EQ(d->CaptureDelay, 1);
    FEngPopPackage(kQuestion);
    for (int frame = 1; frame <= 5; frame++)
    {
        // Frames 1 to 4 leave the capture unrequested and frame 5 requests it.
        Frames(1);
        EXPECT_EQ(ScreenCapture::IsRequested(), frame == 5) << frame;
    }
    EXPECT_EQ(ScreenCapture::Get()->Width, 320);
    EXPECT_EQ(ScreenCapture::Get()->Height, 432);
    EXPECT_TRUE(d->CaptureTaken && d->CaptureByTimer);
    // The grab has not been serviced, so however many frames pass, the overlays stay off and no
    // save starts.
    Frames(3);
    EXPECT_EQ(RenderOverlaysEnabled, 0) << "the overlays stay off until the grab is done";
    EXPECT_EQ(gMemcardLastOperation, 0u);

    // The frame render grabs it; the save follows, which ends the shoot.
    ScreenCapture::ServiceRequest();
    // The first frame after the grab restores the overlays and starts the save; the next one
    // brings the answer that ends the shoot.
    Frames(1);
    EXPECT_EQ(RenderOverlaysEnabled, 1);
    EXPECT_EQ(gMemcardLastOperation, (uint32_t)SHOWCASE_PHOTO_SAVE_OPERATION);
    Frames(1);
    EXPECT_EQ(d->Handler, SHOWCASE_HANDLER_NONE) << "the save's answer ends the shoot";
    EXPECT_EQ(ScreenCapture::Get()->Full.Buffer, nullptr) << "the capture is released";
    EXPECT_TRUE(TheNISDirector.IsTrafficActive());
}

TEST_F(ShowcasePhotoDialogTest, BackOnThePageWhileThePhotoIsPendingDoesNothing)
{
    const struct
    {
        int Delay;
        uint8_t Ready;
        // Back is ignored while either the delay or the ready flag is set. Only the last case,
        // with both at 0, goes to the menu.
        ShowcaseHandler After;
    } cases[] = {{2, 0, SHOWCASE_HANDLER_PAGE},
                 {5, 0, SHOWCASE_HANDLER_PAGE},
                 {0, 1, SHOWCASE_HANDLER_PAGE},
                 {0, 0, SHOWCASE_HANDLER_MENU}};
    ShowcaseMagazineDialog *d = OpenShoot();
    ASSERT_NE(d, nullptr);
    for (const auto &c : cases)
    {
        d->Act(SHOWCASE_ENTRY_PAGE);
        ASSERT_EQ(d->Handler, SHOWCASE_HANDLER_PAGE);
        // Set directly and with no frame run before back is told, so the dialog sees exactly these
        // values.
        d->CaptureDelay = c.Delay;
        d->CaptureReady = c.Ready;
        Tell(d, FE_PAD_BACK);
        EXPECT_EQ(d->Handler, c.After) << c.Delay << " " << (int)c.Ready;
        d->CaptureDelay = 0;
        d->CaptureReady = 0;
        // The first three cases are still on the page. With nothing pending, back now works and
        // the next case starts from the menu.
        if (d->Handler == SHOWCASE_HANDLER_PAGE) Tell(d, FE_PAD_BACK);
        EXPECT_EQ(d->Handler, SHOWCASE_HANDLER_MENU);
    }
}

TEST_F(ShowcasePhotoDialogTest, ASaveResultEndsTheShootOnlyWhenThePhotoWasTaken)
{
    const struct
    {
        uint32_t Result;
        uint8_t Taken;
        bool Ends;
    } cases[] = {{SHOWCASE_PHOTO_SAVED, 1, true},
                 {SHOWCASE_SAVE_FAILED, 1, true},
                 {SHOWCASE_PHOTO_SAVED, 0, false},
                 {SHOWCASE_SAVE_FAILED, 0, false}};
    for (const auto &c : cases)
    {
        ShowcaseMagazineDialog *d = OpenShoot();
        ASSERT_NE(d, nullptr);
        d->Act(SHOWCASE_ENTRY_PAGE);
        // This flag alone decides the outcome here, as no picture is captured. With 1, a saved and
        // a failed result both end the shoot; with 0, both leave it on the page.
        d->CaptureByTimer = c.Taken;
        Tell(d, c.Result);
        EXPECT_EQ(d->Handler, c.Ends ? SHOWCASE_HANDLER_NONE : SHOWCASE_HANDLER_PAGE) << std::hex << c.Result;
        EXPECT_EQ(ShowcaseDialogIsActive(), !c.Ends);
        EXPECT_EQ(TheNISDirector.IsTrafficActive(), c.Ends);
        // The cases that do not end are ended by hand, so that the next shoot does not open over a
        // running one.
        if (!c.Ends) d->EndShowcase();
        FEngPopPackage(SHOWCASE_PREVIEW_PACKAGE);
        Frames(1);
        TheNISDirector.PauseTraffic();
        TheNISDirector.ResumeTraffic();
    }
}

TEST_F(ShowcasePhotoDialogTest, PartsOpenedInThePartsModeStayOpenUntilTheViewOrTheEnd)
{
    ShowcaseMagazineDialog *d = OpenShoot();
    ASSERT_NE(d, nullptr);
    // Messages sent while the shoot opened must not count towards the car change looked for below.
    ClearSent();
    d->Act(SHOWCASE_ENTRY_PARTS);
    EXPECT_TRUE(ShowcaseDialogPhotoModeIsOn());
    EXPECT_TRUE(TheCareerSaveData.Showcase.IsActive());
    Tell(d, FE_PAD_UP);    // the hood
    Tell(d, FE_PAD_RIGHT); // both doors
    Tell(d, FE_PAD_DOWN);  // the trunk
    Tell(d, FE_PAD_DOWN);  // and shut again
    // Index 0 is the hood, 1 the doors and 2 the trunk. Each press toggles its part, so the two
    // downs leave the trunk at 0.
    EXPECT_EQ(d->PartsOpen[0], 1);
    EXPECT_EQ(d->PartsOpen[1], 1);
    EXPECT_EQ(d->PartsOpen[2], 0);
    Tell(d, FE_PAD_BACK);
    EXPECT_FALSE(ShowcaseDialogPhotoModeIsOn()) << "the car is the player's again";
    EXPECT_FALSE(TheCareerSaveData.Showcase.IsActive());
    EXPECT_EQ(d->Handler, SHOWCASE_HANDLER_MENU);
    bool carChanged = false;
    // Other messages may be queued as well, so the test looks for the car change among them and
    // ignores its value.
    for (const auto &m : Sent()) carChanged |= m.first == RCMSG_CAR_CHANGE;
    EXPECT_TRUE(carChanged) << "the player's car is handed back through the coordinator";
    EXPECT_EQ(d->PartsOpen[0] + d->PartsOpen[1], 2) << "opened parts stay open in the menu";

    // Choosing a shot leaves the parts as they are; only the view, just below, shuts them.
    d->Act(SHOWCASE_ENTRY_SHOT);
    EXPECT_EQ(d->PartsOpen[0] + d->PartsOpen[1], 2);
    d->Act(SHOWCASE_ENTRY_VIEW);
    EXPECT_EQ(d->PartsOpen[0] + d->PartsOpen[1] + d->PartsOpen[2], 0) << "the view closes them";
    Tell(d, SHOWCASE_LEAVE_MODE);
    EXPECT_EQ(d->Handler, SHOWCASE_HANDLER_MENU);

    d->Act(SHOWCASE_ENTRY_PARTS);
    // Left works the doors just as right does.
    Tell(d, FE_PAD_LEFT);
    Tell(d, SHOWCASE_LEAVE_MODE);
    EXPECT_EQ(d->PartsOpen[1], 1);
    // Leaving the mode kept the doors open, so it is the end of the shoot that has to close them.
    d->EndShowcase();
    EXPECT_EQ(d->PartsOpen[1], 0) << "the end closes them";
}

TEST_F(ShowcasePhotoDialogTest, LeavingThePartsModeGivesTheCarBackToThePlayersPad)
{
    // The controller kinds have to be registered before SetController can create one.
    RegisterCarControllers();
    DriverInfo driver(0, RACE_DRIVER_HUMAN, nullptr, "P", 0, 0);
    const bVector3 at(0.0f, 0.0f, 0.0f);
    // Declared after the driver it points to, so it is destroyed before it.
    std::unique_ptr<Car> car(new Car(&driver, &at, 0, 0.0f));
    ASSERT_TRUE(car->SetController(CONTROLLER_KIND_REAL));
    // Port 1 is used because a dialog that fell back to port 0 would go unnoticed if the player
    // were on port 0.
    Player player(1, 0); // the second pad drives
    player.car = car.get();
    gPlayers[0] = &player;
    gPlayerCount = 1;
    ShowcaseMagazineDialog *d = OpenShoot();
    ASSERT_NE(d, nullptr);
    // The pad's back and the leave message have to hand the car back in the same way.
    for (uint32_t leave : {(uint32_t)FE_PAD_BACK, (uint32_t)SHOWCASE_LEAVE_MODE})
    {
        d->Act(SHOWCASE_ENTRY_PARTS);
        EXPECT_EQ(car->ControllerKind, CONTROLLER_KIND_NULL) << "the car stands for its parts";
        Tell(d, leave);
        EXPECT_EQ(car->ControllerKind, CONTROLLER_KIND_REAL);
        ASSERT_NE(car->Driver, nullptr);
        EXPECT_EQ(car->Driver->GetJoystickPort(), 1) << "the player's own pad drives it again";
    }
    d->EndShowcase();
    // The player and the car are locals, so the globals must let go of them before the test
    // returns.
    player.car = nullptr;
    gPlayers[0] = nullptr;
    gPlayerCount = 0;
}

TEST_F(ShowcasePhotoDialogTest, TheDialogClosesFiveFramesAfterItsExitAnimation)
{
    ShowcaseMagazineDialog *d = OpenShoot();
    ASSERT_NE(d, nullptr);
    d->Act(SHOWCASE_ENTRY_PAGE);
    Tell(d, SHOWCASE_DONE);
    // The exit animation runs to its end.
    int frames = 0;
    // Waits for the exit animation to start the countdown, for at most 100 frames so that a
    // missing animation fails the ASSERT below.
    while (d->CloseCountdown == 0 && frames < 100)
    {
        Frames(1);
        frames++;
    }
    ASSERT_GT(d->CloseCountdown, 0) << "the exit animation ended";
    ASSERT_TRUE(FEngIsPackageActive(SHOWCASE_PREVIEW_PACKAGE));
    ClearSent();
    // Told by hand so that the five frames are counted from a known point.
    Tell(d, FE_MESSAGE_EXIT_COMPLETE);
    for (int frame = 1; frame <= 5; frame++)
    {
        // Checked before each frame runs, so the package must still be there after four frames and
        // gone after the fifth.
        EXPECT_TRUE(FEngIsPackageActive(SHOWCASE_PREVIEW_PACKAGE)) << frame;
        EXPECT_TRUE(Sent().empty()) << frame;
        Frames(1);
    }
    EXPECT_FALSE(FEngIsPackageActive(SHOWCASE_PREVIEW_PACKAGE));
    // The whole queue is compared, so a second exit message would fail as well.
    const std::vector<std::pair<int, int>> expected = {{RC_MESSAGE_SCREEN_EXIT, 2}};
    EXPECT_EQ(Sent(), expected);
}

TEST_F(ShowcasePhotoDialogTest, ThePageResetsThePhotoAudioAndTheCamerasOfViewsOneAndTwo)
{
    Camera cameras[3];
    Camera *saved[3];
    for (int i = 0; i < 3; i++)
    {
        // The views are numbered from 1 and the arrays from 0. The old cameras are kept because
        // the new ones are locals and must not stay in the views after the test.
        saved[i] = eGetView(i + 1)->GetCamera();
        eGetView(i + 1)->SetCamera(&cameras[i]);
    }
    ShowcaseMagazineDialog *d = OpenShoot();
    ASSERT_NE(d, nullptr);
    const struct
    {
        // The second case takes the camera away from view 2: the page must cope with a view that
        // has none, and cameras[1] must stay at 0.
        bool SecondHasCamera;
    } cases[] = {{true}, {false}};
    for (const auto &c : cases)
    {
        eGetView(2)->SetCamera(c.SecondHasCamera ? &cameras[1] : nullptr);
        for (Camera &camera : cameras) camera.resetHistory = 0;
        // The count is not reset between tests, so only its increase by one is checked.
        const int resets = GetPhotoAudioResetCount();
        d->Act(SHOWCASE_ENTRY_PAGE);
        EXPECT_EQ(GetPhotoAudioResetCount(), resets + 1) << "the audio is reset for the photo";
        EXPECT_EQ(cameras[0].resetHistory, 1) << "view 1's camera starts the shot still";
        EXPECT_EQ(cameras[1].resetHistory, c.SecondHasCamera ? 1 : 0) << "view 2's, when it has one";
        EXPECT_EQ(cameras[2].resetHistory, 0) << "no other view's";
        Tell(d, FE_PAD_BACK);
        ASSERT_EQ(d->Handler, SHOWCASE_HANDLER_MENU);
    }
    // The shoot is ended before the views get their own cameras back.
    d->EndShowcase();
    for (int i = 0; i < 3; i++) eGetView(i + 1)->SetCamera(saved[i]);
}

TEST_F(ShowcasePhotoDialogTest, TheButtonsReadBackAndSelectInBothLanguages)
{
    const struct
    {
        // The German words are single-byte text. The literal is split after \xdc because the C
        // that follows is a hex digit and would be read into the escape; H is not one, so \xc4H
        // needs no split.
        const char *Language, *Back, *Select;
    } languages[] = {{"ENGLISH", "BACK", "SELECT"}, {"GERMAN", "ZUR\xdc" "CK", "AUSW\xc4HLEN"}};
    for (const auto &l : languages)
    {
        // Made anew for each language and dropped at the end of the pass, so the dialog has to be
        // opened after it.
        LanguageTableFixture table(DemoLanguage(l.Language));
        ASSERT_TRUE(table.Loaded());
        ShowcaseMagazineDialog *d = OpenShoot();
        ASSERT_NE(d, nullptr);
        auto text = [](uint32_t label) {
            // A std::string must not be built from null, so a missing text becomes a word that
            // matches no expected label.
            const char *t = FindLanguageString(label);
            return std::string(t != nullptr ? t : "(none)");
        };
        EXPECT_EQ(text(ButtonLabel(2)), l.Select) << l.Language << ": the menu's button";
        const struct
        {
            // Back sits on the third button in the view and the parts mode, but on the second on
            // the page.
            int Entry, Button;
        } backs[] = {{SHOWCASE_ENTRY_VIEW, 2}, {SHOWCASE_ENTRY_PARTS, 2}, {SHOWCASE_ENTRY_PAGE, 1}};
        for (const auto &b : backs)
        {
            d->Act(b.Entry);
            EXPECT_EQ(text(ButtonLabel(b.Button)), l.Back) << l.Language << " entry " << b.Entry;
            Tell(d, FE_PAD_BACK);
            ASSERT_EQ(d->Handler, SHOWCASE_HANDLER_MENU);
        }
        d->EndShowcase();
        FEngPopPackage(SHOWCASE_PREVIEW_PACKAGE);
        Frames(1);
    }
}

TEST_F(ShowcasePhotoDialogTest, ThePointerPicksTheEntriesAndClicksTheButtons)
{
    ShowcaseMagazineDialog *d = OpenShoot();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->Handler, SHOWCASE_HANDLER_MENU);
    // Hovering an entry makes it current; clicking it runs it.
    Point(d, SHOWCASE_MENU_HIGHLIGHT_0 + SHOWCASE_ENTRY_SHOT, false);
    // The entries' highlights have consecutive ids in the order of the entry numbers, so adding an
    // entry to the first id finds its object.
    EXPECT_EQ(d->CurrentEntry, SHOWCASE_ENTRY_SHOT);
    Point(d, SHOWCASE_MENU_HIGHLIGHT_0 + SHOWCASE_ENTRY_PARTS, false);
    EXPECT_EQ(d->CurrentEntry, SHOWCASE_ENTRY_PARTS);
    EXPECT_EQ(d->Handler, SHOWCASE_HANDLER_MENU) << "hovering runs nothing";
    // The same spot with the button down runs the entry that hovering only selected.
    Point(d, SHOWCASE_MENU_HIGHLIGHT_0 + SHOWCASE_ENTRY_PARTS, true);
    EXPECT_EQ(d->Handler, SHOWCASE_HANDLER_PARTS);
    EXPECT_TRUE(ShowcaseDialogPhotoModeIsOn());

    // The back button (the third) pulses under the pointer; a click held from before does nothing,
    // a fresh one sends its message.
    Point(d, SHOWCASE_BUTTON_SPOT_1 + 2, true);
    EXPECT_EQ(d->Handler, SHOWCASE_HANDLER_PARTS) << "the click that opened the mode is still held";
    // Releasing the button is what lets the dialog accept the next click.
    Point(d, SHOWCASE_BUTTON_SPOT_1 + 2, false);
    EXPECT_TRUE(FEngIsScriptRunning(SHOWCASE_PREVIEW_PACKAGE, SHOWCASE_BUTTON_SPOT_1 + 2, "Init_Pulse"));
    EXPECT_EQ(d->Hovered, 2);
    Point(d, SHOWCASE_BUTTON_SPOT_1 + 0, true);
    // This was a fresh click, since the button was up in the call before, so it is the disabled
    // button that stops it.
    EXPECT_EQ(d->Handler, SHOWCASE_HANDLER_PARTS) << "the first button is not enabled here";
    // The click on the first button has to be released before the next one counts.
    Point(d, SHOWCASE_BUTTON_SPOT_1 + 2, false);
    Point(d, SHOWCASE_BUTTON_SPOT_1 + 2, true);
    EXPECT_EQ(d->Handler, SHOWCASE_HANDLER_MENU) << "back, as the pad's back";
    EXPECT_FALSE(ShowcaseDialogPhotoModeIsOn());

    // Leaving the button sets its hot spot back.
    Point(d, SHOWCASE_MENU_FRAME, false);
    // -1 stands for no button under the pointer.
    EXPECT_EQ(d->Hovered, -1);
    EXPECT_TRUE(FEngIsScriptRunning(SHOWCASE_PREVIEW_PACKAGE, SHOWCASE_BUTTON_SPOT_1 + 2, "Init"));
    // The mouse state is global, and a pointer left over a button could reach the next test.
    gFEngMouse = FEngMouseState();
    d->EndShowcase();
}

TEST_F(ShowcasePhotoDialogTest, TheRaceRefusesThePlayersMenusOnlyWhileThePartsModeHoldsTheCar)
{
    // InstallInGameCareerLinks changes these global tables, so copies are taken first and put back
    // at the end.
    const RaceFrontEndLinks savedFrontEnd = gRaceFrontEndLinks;
    const RaceCareerLinks savedCareer = gRaceCareerLinks;
    const NISDirectorLinks savedDirector = gNISDirectorLinks;
    InstallInGameCareerLinks();
    ShowcaseMagazineDialog *d = OpenShoot();
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(gRaceFrontEndLinks.RefusesPlayerMenus()) << "the menu";
    d->Act(SHOWCASE_ENTRY_VIEW);
    EXPECT_FALSE(gRaceFrontEndLinks.RefusesPlayerMenus()) << "the view";
    Tell(d, FE_PAD_BACK);
    d->Act(SHOWCASE_ENTRY_PARTS);
    // The answer follows the parts mode alone: an open shoot or its view is not enough to refuse
    // the menus, and leaving the mode lifts the refusal at once.
    EXPECT_TRUE(gRaceFrontEndLinks.RefusesPlayerMenus()) << "the parts mode holds the car";
    Tell(d, FE_PAD_BACK);
    EXPECT_FALSE(gRaceFrontEndLinks.RefusesPlayerMenus());
    d->EndShowcase();
    gRaceFrontEndLinks = savedFrontEnd;
    gRaceCareerLinks = savedCareer;
    gNISDirectorLinks = savedDirector;
}

TEST_F(ShowcasePhotoDialogTest, ThePhotosSaveCarriesTheCapture)
{
    ShowcaseMagazineDialog *d = OpenShoot();
    ASSERT_NE(d, nullptr);
    d->Act(SHOWCASE_ENTRY_PAGE);
    // Told without accepting on the page first, so no question is up and all five frames count.
    Tell(d, SHOWCASE_TAKE_PHOTO);
    Frames(5);
    ASSERT_TRUE(d->CaptureTaken);
    // The pointer and size are read before the save, as the end of the shoot releases the capture.
    const void *bytes = ScreenCapture::GetBuffer();
    const uint32_t size = (uint32_t)ScreenCapture::GetBufferSize(d->CaptureFlags);
    ScreenCapture::ServiceRequest();
    Frames(1);
    ASSERT_EQ(gMemcardLastOperation, (uint32_t)SHOWCASE_PHOTO_SAVE_OPERATION);
    EXPECT_EQ(gMemcardLastData.Kind, 2);
    EXPECT_EQ(std::string(gMemcardLastData.Name), "ScreenShot");
    // Only the addresses are compared; the picture itself is not read.
    EXPECT_EQ(gMemcardLastData.Bytes, bytes);
    EXPECT_EQ(gMemcardLastData.Size, size);
    EXPECT_NE(size, 0u);
    Frames(1);
    EXPECT_EQ(d->Handler, SHOWCASE_HANDLER_NONE) << "no store keeps the photo, and the shoot still ends";
}

// Needs no fixture because it reads the package's description and opens no screen. A demo package
// lacking one of these ids would leave the dialog without an object it looks up.
TEST(ShowcasePackageTest, TheDemoPackageNamesTheObjectsTheDialogUses)
{
    const FEngPackageDesc p = DemoCareerCoverPackage(SHOWCASE_PREVIEW_PACKAGE);
    std::vector<uint32_t> hashes;
    // An object may carry a ready hash or only a name; a hash of 0 means the name has to be hashed
    // here.
    for (const FEngObjectDesc &o : p.Objects) hashes.push_back(o.NameHash != 0 ? o.NameHash : FEHashUpper(o.Name.c_str()));
    auto has = [&hashes](uint32_t h) { return std::find(hashes.begin(), hashes.end(), h) != hashes.end(); };
    // The ids in each group are consecutive, so the loops walk four menu entries and then three
    // buttons from the first id.
    for (uint32_t i = 0; i < 4; i++)
    {
        EXPECT_TRUE(has(SHOWCASE_MENU_BUTTON_0 + i)) << i;
        EXPECT_TRUE(has(SHOWCASE_MENU_HIGHLIGHT_0 + i)) << i;
    }
    for (uint32_t i = 0; i < 3; i++)
    {
        EXPECT_TRUE(has(SHOWCASE_BUTTON_TEXT_1 + i)) << "Button" << i + 1;
        EXPECT_TRUE(has(SHOWCASE_BUTTON_SPOT_1 + i)) << "hot spot " << i + 1;
    }
    for (uint32_t h : {(uint32_t)SHOWCASE_PAGE_FRAME, (uint32_t)SHOWCASE_MENU_FRAME, 0x47FF4E7Cu}) EXPECT_TRUE(has(h)) << std::hex << h;
}

} // namespace
