#pragma once
// The garage showroom behind every front-end car screen: one car on one of the three turntable
// discs of a carousel inside a platform scene. A newly chosen car loads in the background while
// the old one stays in view; once it is ready the carousel turns a disc (120 degrees in half a
// second) and brings the new car to the front. Other screens steer it only through the entry
// points below, each of which does nothing while "GarageMain.fng" is not up.
#include "cars/ride/RideInfo.h"
#include "fe/garage/GarageCamera.h"
#include "fe/garage/GarageCarLoader.h"
#include "fe/garage/GaragePose.h"
#include "feng/screens/MenuScreen.h"

#include <cstdint>

class DrawableCar;
class SelectCarCameraMover;
struct eLightMaterial;
struct eModel;
struct eView;
struct FEObject;

#define GARAGE_PACKAGE "GarageMain.fng"
#define GARAGE_PACKAGE_2P "GarageMain_2P.fng"

enum : uint32_t
{
    GARAGE_MSG_SHOW_MARKERS = 0x00B7FC3Eu,
    GARAGE_MSG_HIDE_MARKERS = 0x8EFAA777u,
    GARAGE_MSG_HIDE_CARS = 0x0A110B22u,
    GARAGE_MSG_SHOW_CARS = 0x0C330D44u,
    GARAGE_MSG_PAUSE = 0x0AD4BBDCu,
    GARAGE_MSG_RESUME = 0x18883F75u,
    GARAGE_MSG_EMPTY_SLOT = 0x0E550F66u,
    GARAGE_MSG_HIDE_BARS = 0x2401CD38u,
    GARAGE_MSG_SHOW_BARS = 0x6C6603DFu,
    GARAGE_MSG_SHOW_LOGO = 0x56AA7E46u,
    GARAGE_MSG_HIDE_LOGO = 0x645E01DFu,
    GARAGE_MSG_DRAW_MAIN = 0x32C72D8Fu,
    GARAGE_MSG_DRAW_REFLECTION = 0xFC946BFAu,

    GARAGE_OBJ_BAR_GROUP = 0x03B7F8AEu,
    GARAGE_OBJ_MODEL_LOGO = 0xF80DBCAEu,
    GARAGE_OBJ_BLUEPRINT = 0x8C016D69u,
    GARAGE_OBJ_BLUEPRINT_GROUP = 0x5D75C3B4u,
    GARAGE_OBJ_LOADING_TEXT = 0xD719922Fu,
    GARAGE_OBJ_CAREER_ONLY = 0x0013C45Eu,
};

enum
{
    GARAGE_CAROUSEL_IDLE = 1,
    GARAGE_CAROUSEL_TURNING = 2,
    GARAGE_CAROUSEL_WAITING = 3,
    GARAGE_PLATFORM_MODELS = 7,
    GARAGE_PLATFORM_LOCK = 5,
};

// The platform scene names (index 0..7); scene n is "FRONTEND\PLATFORMS\<name>.BIN".
extern const char *const kGaragePlatformScenes[8];
// The scene the garage stands in: outside free roam the showroom; in it the scene of the platform
// file the front end was loaded with (a shop's: its name up to the first '.', upper-cased), the
// crib without one.
uint32_t GarageSceneHash(bool freeRoam, const char *platformFile);
// The disc places around the carousel centre, and the disc each turn direction brings next.
extern const float kGarageDiscPositions[3][3];
int GarageNextDisc(int direction, int disc);
// The seven platform model names in binding order.
extern const char *const kGaragePlatformModelNames[GARAGE_PLATFORM_MODELS];

struct GaragePlatformModels
{
    const eLightMaterial *LightMaterial = nullptr;
    eModel *Models[GARAGE_PLATFORM_MODELS] = {};
};

struct GarageRenderer
{
    DrawableCar *Car = nullptr;   // its ride, light set, visible flag
    int32_t Disc = 0;
};

struct GarageLockMarker
{
    int32_t Disc;
    int32_t Shown;
};

struct GarageRatingBar
{
    FEObject *Bar = nullptr;
    FEObject *Marker = nullptr;
    float FullWidth = 0.0f;
    float Left = 0.0f;
};

class GarageMainScreen : public MenuScreen
{
  public:
    explicit GarageMainScreen(const FEScreenCreateData *data);
    ~GarageMainScreen() override;

    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;

    // Requests a ride; the car name, the career-only object and the loading state follow.
    int SetCar(const RideInfo &ride, int displayType);
    void ShowLoadingState(const RideInfo &ride, int displayType);
    // One frame: loader, carousel, pose and hydraulics, rating bars.
    void Update(float frameTime);
    // Draws the platform scene in a view (reflection: the floor's mirror view).
    void Draw(eView *view, bool reflection);
    // The light set of a scene for both cars and the platform.
    void SetScene(uint32_t sceneHash);
    void BindPlatformModels();
    void UnbindPlatformModels(bool keepLock);

    DrawableCar *GetActiveCar() const { return Renderers[ActiveRenderer].Car; }

    // Moves the camera to the preset view of a slot (the part looked at may be null) and turns
    // the car to it the shorter way; with hold the orbit waits until the move is done.
    void SetCameraView(const CarPart *part, uint32_t viewId, bool playSound, bool hold);
    // Ends a held preset view: the camera returns to its free place when asked.
    void ReleaseCameraHold(bool returnToFree);
    // The camera set of the shown car's type, the camera moving to its initial view on a change.
    void ApplyCameraSetOfCar();
    // One frame of the camera: the idle cycle, the orbit and the car's spin and steer.
    void UpdateCamera(float frameTime);
    // The mouse's part of the orbit, after each frame's update (the front end's mouse record).
    void UpdateMouseOrbit();

    GarageRenderer Renderers[2];
    int32_t ActiveRenderer = 1;
    GarageLockMarker LockMarkers[2] = {{2, 0}, {1, 0}};
    int32_t ActiveLockMarker = 0;
    GaragePlatformModels Platform;
    SelectCarCameraMover *CameraMover = nullptr;
    // The spin interpolation of the camera views.
    float SpinStart = 0.0f, SpinDelta = 0.0f, SpinDuration = 0.0f, SpinElapsed = 0.0f;
    float SteerStart = 0.0f, SteerDelta = 0.0f;
    int32_t Player = 0;
    int32_t SpinDirection = 0;
    int32_t CarouselState = GARAGE_CAROUSEL_IDLE;
    int32_t NextDisc = 2, CurrentDisc = 0;
    int32_t TurnDirection = 0, TurnDirectionAtStart = 0;
    float TurnStartAngle = 0.0f;
    float TurnElapsed = 0.0f, TurnDuration = 0.5f;
    int32_t CameraSet = 0;
    int32_t SpecialEngineView = 0;
    // Part animation and view state.
    int32_t AnimatedPart = -1;
    uint8_t PartOpen = 0, LockRequested = 0, EmptyRequested = 0, EmptyShown = 0, LockShown = 0;
    uint8_t OrbitActive = 0, ViewRequested = 0, CameraHold = 0;
    int32_t CurrentView = -1;
    uint8_t TurntableSoundPlaying = 0, TurntableSoundStopped = 1;
    float LastSpinAngle = 0.0f;
    GarageHydraulics Hydraulics;
    int32_t Paused = 0, BarsHidden = 1, MarkersHidden = 1, ModelLogoHidden = 1;
    GarageRatingBar RatingBars[3];
    int32_t ViewIndex = 1;
    int32_t SoundSchemes[3] = {24, 25, 26};
    int32_t NextSoundScheme = 0;
    GarageCarLoader *CarLoader = nullptr;
    int32_t DisplayType = 1;
    GarageOrbitControl Orbit;
    float SpinAngle = 0.0f;

  private:
    // Starts the car's spin and steer toward a view's (as a view change does).
    void StartSpin(float spin, float steer);
    // Loads the requested car and stands it on the current disc (the magazine's cover car).
    void ShowCarAtOnce();
    void StartTurn();
    void PlaceNewCar();
    void UpdateCarousel(float frameTime);
    void UpdateRatingBars();
    void UpdateTurntableSound();
    void PoseCars(float frameTime);
    void PoseCar(GarageRenderer &renderer);
    const char *Suffixed(char *buffer, int size, const char *name) const;
};

// The process-wide carousel angle (degrees) and front-wheel steer angle.
extern float gGarageCarouselAngle;
extern float gGarageSteerAngle;

// The garage of a player: "GarageMain.fng"'s screen when it is up; null otherwise (the two-player
// package has no screen of its own).
GarageMainScreen *FindGarageScreen(int player);
// Copies the ride into the player's display ride and shows it when a garage is up; the
// request's result, or the display type without a garage.
int SetGarageCar(const RideInfo *ride, int displayType, int player);
const RideInfo *GetGarageDisplayRide(int player);
int GetGarageDisplayType(int player);
void EnsureGarageLoaded();
void PopGarage();
// Sets the carousel's turn direction from the car list's step (PAD_RIGHT: 0, else 1); the screen,
// null and nothing without a garage.
GarageMainScreen *SetGarageTurnDirection(int player, uint32_t padMessage);
void ShowGarageLockedSlot(uint32_t padMessage);
void ShowGarageEmptySlot(uint32_t padMessage);
void SetGarageScene(int player, uint32_t sceneHash);
void SetGarageSecondaryLogo(int carTypeIndex);
// Moves the showroom to another platform scene (names as "CRIB01"): the platform's models other
// than the lock let go, its particle groups released, the old scene's bundle unloaded and the new
// one loaded and waited for, its light set given to the cars and the platform, the models bound
// again and the environment cube map refilled. False without a garage or when the new bundle could
// not be loaded.
bool LoadGaragePlatform(const char *oldScene, const char *newScene);
// Whether the shown car is that car type, loaded and the car loader idle.
bool IsPlayerCarModelReady(int carType);
// Opens or closes a body part of the active car; false without a garage or a car.
bool GarageAnimateCarPart(int part, bool open, float speed);
// The part-animation value of a part (0 hood .. 3) of the active car's type: -1 without a garage,
// 1 (closed) while the active car has no render data.
int GetGarageCarPartAnimation(int part);
// Drives a state of the active car's render data at once: the effect of that kind (13 the nitrous
// purge from the hood) at the strength and with the parameter given. False without a garage or a
// drawn car, for a kind outside the effect table and for strength 0 (a cleared state drives nothing).
bool SetGarageCarPartState(int part, float a, int b);
// The camera's entry points: a slot's preset view (auto-cycle off), a camera given directly, and
// the end of a held view; each does nothing without a garage.
void SetGarageCameraView(uint32_t viewId, const CarPart *part, int player, bool playSound);
void SetGarageCameraDirect(int player, float spin, float steer, float fov, const float *look, const float *eye,
                           float value48, float value52, float roll);
void ReleaseGarageCamera(int player, bool returnToFree);
// Whether the next update refreshes the car in place: the carousel idle with a loaded car of the
// shown type.
bool IsGarageSameCarSwapReady();

// Registers the garage screen's factory row.
void RegisterGarageScreens();
// Installs the garage's entries of the customisation links and the world render message.
void InstallGarageLinks();
