#pragma once
// The demo circuit's platform meshes: the course (road, verges and walls all
// the way round), box models for its buildings and scenery, the start and
// finish, and the demo cars' wheels and callipers (their bodies are
// tools/DemoCarBodies.h). Scenery uses the world effect's 24-byte vertices
// (position, colour, texture coordinates), the car parts the car effect's
// 36-byte ones (position, normal, colour, texture coordinates). Also the
// textures the renderer looks up by name, and the course's own textures.
#include "base/bMatrix.h"
#include "tools/SolidPlatformWriter.h"
#include "tools/TexturePackWriter.h"

#include <cstdint>
#include <vector>

// The course's texture table: road, verge, wall.
extern const char *const DemoCourseTextureNames[3];
const float DEMO_ROAD_HALF_WIDTH = 7.0f;
const float DEMO_VERGE_HALF_WIDTH = 12.0f;
const float DEMO_WALL_HEIGHT = 1.2f;

// The course in track coordinates, one quad per 10 units of track for each of
// road, left and right verge, left and right wall (five meshes).
SolidPlatformDesc BuildDemoCourseMesh();
// A box standing on z = 0, centred on the origin, its sides on texture 0 and
// its top on texture 1 (two meshes), coloured by its vertices.
SolidPlatformDesc BuildDemoBoxMesh(const char *name, float halfX, float halfY, float height, uint32_t colour);
// The start and finish line: a flat band across the road (x along the track, 0.8 long, 14 across,
// 0.02 high), its top on texture 1 (the chequers).
SolidPlatformDesc BuildDemoStartLineMesh(const char *name);
// The gantry over the start and finish line: two posts on the verges, a beam across the road and
// a chequered banner hanging from it (x along the track). Posts and beam on texture 0, the banner
// on texture 1.
SolidPlatformDesc BuildDemoGantryMesh(const char *name);
const float DEMO_GANTRY_POST = 9.0f;   // the posts' distance either side of the centre line
const float DEMO_GANTRY_HEIGHT = 6.4f; // the beam's top
// A sky dome: a sphere of rings about the origin seen from inside (32 segments round), its walls
// on texture 0 (the sky) from the nadir up to DEMO_SKY_CAP_ELEVATION and the cap above on texture 1.
// Both textures hold a gradient down their rows: the rings' texture coordinate v runs with the
// elevation (DemoSkyDomeV), so that the sky's colour changes smoothly from the horizon to the
// zenith, across the seam; below the horizon the sky's texture turns to the ground's colour, which
// the course hides but for what lies beyond its walls.
SolidPlatformDesc BuildDemoSkyDomeMesh(uint32_t hash, float radius);
// Where an elevation in degrees falls down a sky texture's rows, 0 at its top to 1 at its bottom: the
// cap's from the zenith to the seam; the sky's from the seam to the horizon over its first
// DEMO_SKY_HORIZON_SHARE, then down to the nadir. Clamped to 0..1.
float DemoSkyDomeT(float elevation, bool cap);
// The texture coordinate v of that place: at the centres of the first and last rows for 0 and 1.
float DemoSkyDomeV(float elevation, bool cap);
constexpr float DEMO_SKY_CAP_ELEVATION = 60.0f, DEMO_SKY_HORIZON_SHARE = 0.75f;
constexpr int DEMO_SKY_TEXTURE_HEIGHT = 128, DEMO_SKY_CAP_TEXTURE_HEIGHT = 32;
// The demo wheels. A wheel model's axle runs along y with the outside at y = 0 and the wheel
// reaching in along +y; x forward, z up, the hub at the origin (the car draw places it so). The
// rim face is the rim's size (inches across) in radius, the tyre stands DEMO_TYRE_SIDEWALL
// beyond it. Levels 0..2 of 16, 10 and 6 sides; level 0's rim has five spokes, the coarser
// ones a plain disc. Two meshes on texture 0 (the rim's wheel texture) told apart by their
// vertex colours: the tyre (default material) and the rim face (the solid's first light
// material, where the draw binds the rim paint).
const float DEMO_TYRE_SIDEWALL = 0.1f;
const float DEMO_TYRE_WIDTH = 0.22f;
const uint32_t DEMO_TYRE_COLOUR = 0xFF303030u;
const uint32_t DEMO_RIM_COLOUR = 0xFFFFFFFFu;
float DemoRimRadius(int rimSize);
float DemoTyreRadius(int rimSize);
// The model's width across (y): the tyre width for a stock rim; narrower for an upgraded rim,
// which the car draw stretches across by the car's wheel radius over 0.184.
float DemoWheelModelWidth(int rimSize, int rimLevel);
SolidPlatformDesc BuildDemoWheelMesh(int rimSize, int rimLevel, int level);
// Where the brake calliper sits across a demo wheel (the y of the rim's MARKER_BRAKE, in the
// wheel model's units): just behind the rim face.
const float DEMO_WHEEL_BRAKE_Y = 0.06f;
// A brake calliper: a block behind and above the hub, within the smallest rim (model space as the
// wheel's, its face at y = 0 reaching in along +y); one mesh on texture 0 and the first light material.
const float DEMO_CALIPER_MIN[3] = {-0.15f, 0.0f, 0.05f};
const float DEMO_CALIPER_MAX[3] = {-0.06f, 0.05f, 0.13f};
const uint32_t DEMO_CALIPER_COLOUR = 0xFFB02020u;
SolidPlatformDesc BuildDemoCaliperMesh();

// The course's solid in the demo circuit's solid pack (its platform mesh is BuildDemoCourseMesh's).
extern const char *const DemoCourseSolidName;

// The matrix of a model standing at a track distance and side (positive: left
// of the driving direction), turned to the track's direction.
bMatrix4 DemoTrackPlacement(float distance, float lateral);
// The fixed camera of the demo scene (world to camera): 14 units behind the
// start line, 4.5 up, looking 30 units down the course.
bMatrix4 DemoSceneCameraMatrix();

// The rear-view mirror's frame ("RVM") and shape ("RVM_MASK"): both cover the whole mirror
// target, which the screen shows at 240 x 80 of its 640 x 480. The frame is dark and about
// kDemoMirrorFrame pixels of the screen wide all round, clear inside; the mask shows the target
// inside a rectangle whose corners are rounded by kDemoMirrorCorner pixels.
const float kDemoMirrorFrame = 3.75f;
const float kDemoMirrorCorner = 10.0f;
const int kDemoMirrorTexels = 64;

// The textures the renderer looks up by name ("HEADLIGHTS", "RVM", "TIREMASK", "RVM_MASK",
// "WHITE16X16_NOALPHA", the six environment faces, "RAINDROPPC" and the cars' window glass
// "WINDOW") and the cars' shadow outline it looks up by hash (DEMO_OUTLINE_SHADOW_HASH).
std::vector<TextureDesc> BuildDemoRendererTextures();
// The course's textures in the order of its table.
std::vector<TextureDesc> BuildDemoCourseTextures();
// The start and finish's chequers: along the line ("DEMO_CHECKER_LINE", two squares along the
// track, 32 across) and along the banner ("DEMO_CHECKER_BANNER", 40 across, two high).
std::vector<TextureDesc> BuildDemoStartFinishTextures();
