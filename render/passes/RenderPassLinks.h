#pragma once
// What the frame render and its passes ask of the libraries above the
// renderer: the car and environment rendering (cars, sky, fog, rain, the
// showroom cars and the headlight colour), the camera movers, the front end's
// layers and world messages, and the program's game flow. Each owner installs
// its entries at start-up; until then every entry answers neutrally: nothing
// is drawn, no fog, no rain, no showroom car, a mover never hides the mirror's
// answer (it answers "no mirror"), the game is neither racing nor in the
// front end.
#include <cstdint>

struct CameraMover;
struct eView;

// The fog of a view: start distance, density and the 24-bit colour 0xRRGGBB.
struct eViewFogState
{
    float Start;
    float Density;
    uint32_t Colour;
};

// One rain drop running over the screen: position in screen fractions, alpha and size.
struct eRainDrop
{
    float X, Y;
    float Alpha;
    float Size;
};

// A car drawn outside a race (a showroom or garage car).
struct eShowroomCar
{
    float Position[3];
    float Forward[3];
    float Side[3];
    int32_t View;
    bool Hidden;
    bool Headlights;
};

// The sky's morphing textures: eight texture name hashes, the current index,
// the phase of the morph (0..1) and whether it runs.
struct eSkyState
{
    uint32_t TextureHashes[8];
    int32_t Index;
    float Phase;
    bool Morphing;
};

enum
{
    RENDER_GAMEFLOW_IN_FRONTEND = 3,
    RENDER_GAMEFLOW_RACING = 6,
};

struct RenderPassLinks
{
    // Car and environment rendering: each draws into the current target through the mesh queue.
    void (*RenderWorldCars)(eView *view);
    void (*RenderDrawableCars)(eView *view, int index);
    void (*RenderCarsInReflection)(eView *view);
    void (*RenderRaceCars)(eView *view);
    void (*RenderWorldObjects)(eView *view, int flag);
    void (*RenderRain)(eView *view);
    void (*RenderWorldModels)(eView *view, int flags);
    // The actors of the scripted scene the view's player watches.
    void (*RenderPlayerScene)(eView *view, int flags);
    void (*RenderCarOverlays)(eView *view, int mode);
    void (*RenderDrawableCarLights)(eView *view, int mode);
    void (*RenderCarLightGlows)(eView *view, int mode);
    void (*RenderWorldCarLights)(eView *view);
    // The cube centre and eye of the environment map (calls eUpdateEnvironmentCubeViews).
    void (*RenderCarEnvironmentMap)();
    void (*RenderSky)(eView *view);
    void (*UpdateSkyTimeOfDay)();
    void (*GetSkyState)(eSkyState *out);
    void (*GetViewFogState)(int view, eViewFogState *out);
    // The weather's rain drops on the screen: up to capacity of them; the count.
    int (*GetRainDrops)(int view, eRainDrop *out, int capacity);
    // The showroom cars: their count and the i-th.
    int (*GetShowroomCarCount)();
    bool (*GetShowroomCar)(int index, eShowroomCar *out);
    // A player's car (0 the first): its position, forward and second axis; false without one.
    bool (*GetPlayerCarFrame)(int player, float *position, float *forward, float *side);
    // The first player's car's headlight colour bytes (red, green, blue).
    void (*GetCarHeadlightColour)(uint8_t *rgb);
    // Both car-detail flags, set from the car detail option each frame.
    void (*SetCarDetailFlags)(bool on);

    // The camera movers: whether one hides the mirror (the base answers true); deleting one.
    bool (*IsMirrorHidden)(CameraMover *mover);
    void (*DeleteMover)(CameraMover *mover);

    // The front end's layers under and over the world; the shops' world message of a view.
    void (*FEngRenderBeforeWorld)();
    void (*FEngRenderAfterWorld)();
    // Whether the front end's layer over the world will cover the whole screen with an opaque
    // picture this frame, so that nothing the world pass draws would be seen.
    bool (*FEngCoversScreen)();
    void (*BroadcastWorldRenderMessage)(int view);

    // The program: the game-flow state (RENDER_GAMEFLOW_*), the main loop's exit flag,
    // the screenshot key (true once per press), and whether a measuring run asked for the
    // frames' 2D passes alone (the world pass left out).
    int (*GetGameFlowState)();
    bool (*IsMainLoopExiting)();
    bool (*TakeScreenshotRequest)();
    bool (*Draws2DOnly)();
};

extern RenderPassLinks gRenderPassLinks;

// Puts every entry back to its neutral answer.
void ResetRenderPassLinks();

// The game-flow tests of the passes.
inline bool eIsRacing() { return gRenderPassLinks.GetGameFlowState() == RENDER_GAMEFLOW_RACING; }
inline bool eIsInFrontEnd() { return gRenderPassLinks.GetGameFlowState() == RENDER_GAMEFLOW_IN_FRONTEND; }
