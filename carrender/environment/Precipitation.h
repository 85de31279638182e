#pragma once
// Rain around the player's car: a box of particles that travels with the car (20 long, 7 wide,
// 6 high, centred 8 ahead), pushed by the map's wind and the camera's motion, parked while the
// map position is dry and hidden under tunnels and overpasses; drops on the lens; the road's
// wetness for the reflected flares; the map's wind for swaying plants; and the fog of a view
// from the map's fog records, the time of day and the rain.
//
// Everything random here comes from the car renderer's presentation sequence: drawing rain never
// moves the world's numbers.
#include "base/bMatrix.h"
#include "base/bVector.h"
#include "carrender/environment/WeatherAttributes.h"

#include <cstdint>

struct TextureInfo;
struct eView;

enum
{
    PRECIPITATION_PARTICLES = 400,
    PRECIPITATION_KINDS = 6,
    PRECIPITATION_DRAWN_KINDS = 4,
    PRECIPITATION_VELOCITIES = 10,
    PRECIPITATION_LENS_DROPS = 20,
    // Kinds: 0 rain, 1 snow, 2 and 3 spare, 4 and 5 parked (5: what the intensity leaves unused).
    PRECIPITATION_RAIN = 0,
    PRECIPITATION_SNOW = 1,
    PRECIPITATION_PARKED = 5,
    // Particle states.
    PARTICLE_FALLING = 0,
    PARTICLE_LANDED = 1,
    PARTICLE_COVERED = 2,
};

struct PrecipitationParticle
{
    bVector4 Slots[2]; // current and previous position, by the object's buffer indices
    const bVector3 *Velocity;
    uint8_t State;
    uint8_t Kind;
    uint8_t Variant;
    uint8_t Cone; // 1 straight ahead of the car
};

struct LensDrop
{
    float X, Y; // screen fractions
    float Timer, Lifetime;
    float Variant;
    float Speed;
};

// What one update reads of the car, its camera and the map (gathered from the game by Render;
// the tests fill it directly).
struct PrecipitationFrame
{
    float TimeStep;
    bVector3 CarPosition;
    bVector3 CarForward;        // the car's forward axis (normalised here)
    bMatrix4 CarRotation;       // the car's render matrix for the view (translation ignored)
    bVector3 CameraPosition;
    bVector3 CameraDirection;
    bVector3 CameraVelocity;    // the view camera's position velocity
    bool RaceCamera;            // the player's current mover is the race (chase) camera
    bool CarCovered;            // a tunnel or overpass over the car
    bool AheadCovered;          // ... over the point 9.5 ahead
    bool SplitScreen;           // view mode 3 or above
    float RainAmount;           // the map's rain at the camera (before the split-screen factor)
};

class Precipitation
{
  public:
    Precipitation(int viewIndex, int kind);

    // Every particle of one kind at a random place in the box; counts, wind and sizes reset.
    void Init(int kind);
    // View 1's step of a racing frame: updates from the game and draws in the view.
    void Render(eView *view);
    // The update of one frame; false when the step is too short to move anything (nothing is
    // drawn then).
    bool Step(const PrecipitationFrame &frame);
    // Submits the particles of the drawn kinds as sprites; the number submitted.
    int Draw(eView *view, const bVector3 &cameraDirection);

    void SetIntensity(float v);
    void SetKindShare(int kind, float share);
    void SetColour(int red, int green, int blue);
    // A drop on the lens (for the screen-drop pass); false past the live count.
    bool GetLensDrop(int index, float *x, float *y, float *remaining, float *variant) const;

    // The steps of an update (Step runs them in order).
    void UpdateLensDrops(float dt, bool covered, bool splitScreen, float cameraSpeed);
    void UpdateWetness();
    void UpdateParticles(const PrecipitationFrame &frame);

    int ViewIndex;
    PrecipitationParticle Particles[PRECIPITATION_PARTICLES];
    int CurrentSlot, PreviousSlot;
    int Counts[PRECIPITATION_KINDS];
    int Targets[PRECIPITATION_KINDS];
    float Shares[PRECIPITATION_KINDS];
    TextureInfo *Textures[PRECIPITATION_DRAWN_KINDS];
    bVector3 Velocities[PRECIPITATION_VELOCITIES];
    bMatrix4 CarFrame;
    bMatrix4 InverseRotation;
    bVector3 SteadyWind, Wind, GustTarget;
    bool CarCovered, AheadCovered;
    float Intensity;
    int ActiveBudget;
    float RainAmount;
    float Wetness, WetnessTarget;
    float StreakAmount;
    float PlantSway;
    int Colour[3];
    // The screen effect of the view: red, green, blue, 128, intensity, 0.
    float ScreenEffect[6];
    int LensDropCount;
    LensDrop LensDrops[PRECIPITATION_LENS_DROPS];
    int16_t LastHeading;
    int16_t HeadingChange;

  private:
    void ResetLensDrops();
    void MoveParticleToKind(PrecipitationParticle *p, int kind);
    bool BalanceTargets();
};

// The objects of the two player views (view 4 shares view 1's), made on first use; null for
// other views.
Precipitation *GetViewPrecipitation(int view);
// A new world: both objects parked (kind 5) on a fully wet road.
void InitPrecipitationForWorld();
// The map's rain at a point: the "Rain" record's amount while its threshold is not below the
// time of day's factor (a 360 s cycle shifted by the east position); 0 without the table.
float GetRainAmountAt(float x, float y);
// The car's heading as a 16-bit angle, from its forward axis.
int16_t PrecipitationHeading(const bVector3 &forward);
// The shared gust state (0 waiting, 1 blowing, 2 choosing) and its step.
int GetGustState();
void ResetGust();
void StepWind(Precipitation *p, float dt, const bVector3 &cameraPosition);

// The fog of a view from the map's fog records, the sky's blend and the view's rain.
// False (the fog left as it was) without the "Normal Fog" and "Night Normal Fog" tables.
bool ComputeViewFog(ViewFog *out, int view);
// A swaying plant's matrix: a turn about the wind's direction (in the instance's frame) and
// about the vertical by 1.5 x sin(phase + the sway angle) degrees.
void SceneryWindSway(int view, bMatrix4 *out, float phaseDegrees, const bMatrix4 &instance);

// The frame render's entries: view 1's rain, the views' fog, the lens drops and the road wetness.
// (The race's rain query and the new world's reset are installed with the race links.)
void InstallPrecipitationLinks();
