#pragma once
// What the track world asks of the subsystems above it: the vehicle physics, the
// race, the car AI, the renderer and the car and environment rendering. The track
// world sits below all of them, so it never calls them directly: each owner
// installs its functions here at start-up. Until it does, every link answers as
// if that subsystem had nothing to say (no race, no renderer, no emitters), and
// the world's queries still run.

#include <cstdint>

struct bMatrix4;
struct bVector2;
struct bVector3;
struct RoadSegment;
struct RoadPairRecord;

// The vehicle physics.
struct WorldPhysicsLinks
{
    // Destroys the collision body the physics made for an expanded track polygon.
    void (*DeleteCollisionBody)(void *body);
    // Fills the five floats of a car class's limit record: {64, 0, class speed
    // limit, 63 / limit, class table reference}. Unset, the record stays
    // {0, 0, 1.0, -1.0, 0}.
    void (*InitClassLimitRecord)(float *record, int carClass);
};

// The race and game state.
struct WorldRaceLinks
{
    // The race coordinator's state (RCSTATE_*), -1 while there is none.
    int (*GetRaceCoordinatorState)();
    void (*QueueRaceCoordinatorMessage)(int message, int argument);
    // The race's participants: count, kind (1 player, 2 computer) and car class 0..3.
    int (*GetParticipantCount)();
    int (*GetParticipantKind)(int participant);
    int (*GetParticipantCarClass)(int participant);
    // True when a participant whose driver record asks for it drives a car type
    // with the special road-factor flag.
    bool (*UsesSpecialRoadFactors)();
    // The direction the current race runs in: 1 reversed, else 0.
    int (*GetRaceDirection)();
    // The intensity factor of a view's lighting record (false: the view has none).
    bool (*GetViewLightIntensity)(int view, float *factor);
};

// The car AI's reading of the road network.
struct WorldAILinks
{
    // Unit direction at a segment's end; unset, the segment's own direction.
    void (*GetSegmentEndDirection)(const RoadSegment *segment, bVector2 *direction);
    // Grade at a segment's end (height per unit); unset, the segment's own grade.
    float (*GetSegmentEndGrade)(const RoadSegment *segment);
    // The length the AI uses for a segment walked the other way; unset, its own length.
    float (*GetSegmentOtherLength)(const RoadSegment *segment);
    // Whether a pair record joins two enabled roads; unset, no record is active.
    bool (*IsRoadPairRecordActive)(const RoadPairRecord *record);
};

// What a view looks like to the track world's per-view passes.
struct WorldViewInfo
{
    float CameraX, CameraY, CameraZ;
    float DirectionX, DirectionY, DirectionZ;
    float ProjectionScale;  // pixels of one unit at distance 1
    float CameraSpeed;
    uint32_t Flags;         // the view's kind bits (0x20, 0x60, 0x800, 0x1800, 0x4000 ...)
    int32_t VisibilityBit;  // the view's bit in the sections' visibility tables, -1 none
};

// The renderer.
struct WorldRenderLinks
{
    // Binds a model instance to its solid by name hash; 0 when none (unset: 0).
    uint32_t (*InitModel)(uint32_t nameHash);
    void (*UnInitModel)(uint32_t model);
    // Camera and kind of a view; false for a view that is not drawn.
    bool (*GetViewInfo)(int view, WorldViewInfo *info);
    // 0 outside, 1 partly, 2 inside the view frustum (unset: 2).
    int (*GetVisibleState)(int view, const bVector3 *min, const bVector3 *max);
    // Draws a model with a matrix (null: identity); localLight asks for a light
    // context of the model's own surroundings.
    void (*RenderModel)(int view, uint32_t model, const bMatrix4 *matrix, uint32_t flags, bool localLight);
    // The renderer's detail level (0..3) and mode.
    int (*GetRendererLevel)();
    int (*GetRendererMode)();
    // Level-of-detail values of a model's solid: its +20, +148 and +152 values.
    bool (*GetModelDetail)(uint32_t model, float *size, float *lodCount, float *lodScale);
    // Model flags: spins in spinning views, wants a local light context.
    bool (*IsModelSpinning)(uint32_t model);
    bool (*IsModelLit)(uint32_t model);
    // The model's light points, one by one from 0; false past the last.
    bool (*GetModelLightPoint)(uint32_t model, int index, bVector3 *position, int *kind);
    void (*AddLightFlare)(int view, const bVector3 *position, const bVector3 *direction, bool directional);
    // Clones the world's particle emitters of a group key into a new list (null
    // when there are none); deletes such a list.
    void *(*CloneEmitters)(uint32_t groupKey);
    void (*DeleteEmitterList)(void *list);
    // The number of emitter templates in a list.
    int (*CountEmitters)(const void *list);
    // A loaded texture by name, or null.
    void *(*FindTexture)(const char *name);
    // Draws a textured quad in a view: four corners with a colour and an alpha each.
    void (*DrawQuad)(int view, void *texture, const bVector3 *corners, const uint32_t *colours, const uint8_t *alphas);
    // Projects a world position to the screen of a view; false when it lies behind the camera.
    bool (*ProjectToScreen)(int view, const bVector3 *position, float *screenX, float *screenY);
};

// The car and environment rendering.
struct WorldCarRenderLinks
{
    // Releases a world model (its models and space node) and returns it to its pool.
    void (*DestroyWorldModel)(void *worldModel);
    // The matrix of a swaying instance: source turned by the view's wind sway for the phase
    // (degrees), in the instance's own space.
    void (*GetSpinRotation)(int view, bMatrix4 *out, float angleDegrees, const bMatrix4 *source);
    // Starts one effect instance of every template of an emitter list at a
    // position with a velocity and the given strength; the number started.
    int (*SpawnEmitterList)(void *list, const bVector3 *position, const bVector3 *velocity, float strength);
};

// What the track streamer asks of the race, the input log, the car loader and
// the renderers.
struct WorldStreamerLinks
{
    // The position and velocity of a car by its index; false when there is no such car.
    bool (*GetCarPositionAndVelocity)(int car, bVector2 *position, bVector2 *velocity);
    // The input log: records the value when recording, returns the logged value
    // when playing back, else returns the value.
    uint32_t (*JoylogValue)(uint32_t value, int bits, int channel);
    // The replay's recorded input: whether a replay plays or records, and its reads
    // and writes.
    bool (*IsReplayPlaying)();
    bool (*IsReplayRecording)();
    uint32_t (*ReplayReadInput)(int bits, int channel);
    void (*ReplayWriteInput)(uint32_t value, int bits, int channel);
    // The race coordinator's pending state and its state requests.
    int (*GetRaceCoordinatorNextState)();
    void (*QueueRaceCoordinatorEnterState)(int state);
    void (*QueueRaceCoordinatorStateChange)(int state);
    // True while the car loader has loads in flight (streaming waits for it).
    bool (*IsCarLoaderBusy)();
    // The sky is redrawn from the newly streamed textures.
    void (*RequestSkyRefresh)();
    // The texture-load context around a section's chunk load (0 before, 1 after).
    void (*SetTextureLoadContext)(int context);
};

extern WorldPhysicsLinks gWorldPhysicsLinks;
extern WorldRaceLinks gWorldRaceLinks;
extern WorldAILinks gWorldAILinks;
extern WorldRenderLinks gWorldRenderLinks;
extern WorldCarRenderLinks gWorldCarRenderLinks;
extern WorldStreamerLinks gWorldStreamerLinks;

// Puts every link back to its unset answer.
void ResetWorldLinks();
