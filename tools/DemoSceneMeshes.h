#pragma once
// The demo circuit's platform meshes: the course (road, verges and walls all
// the way round), box models for its buildings and scenery, and the demo car's
// body. Scenery uses the world effect's 24-byte vertices (position, colour,
// texture coordinates), the car body the car effect's 36-byte ones (position,
// normal, colour, texture coordinates). Also the textures the renderer looks
// up by name, and the course's own textures.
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
// A sky dome: a box about the origin seen from inside, its walls on texture 0 (the sky) and
// its top on texture 1 (the cap).
SolidPlatformDesc BuildDemoSkyDomeMesh(uint32_t hash, float half, float height);
// The demo car's body: a lower and a cabin box with face normals, on texture 0
// and the solid's first light material, flagged as a car (4.4 m long along +x, 1.8 m wide, 1.4 m high, standing on z = 0).
SolidPlatformDesc BuildDemoCarBodyMesh();
// The body at a level of detail, each of fewer triangles within the same bounds: 0 the two boxes
// with every face halved (40), 1 the body above (20), 2 one box to the cabin's mid height (10),
// 3 one roof over the car's footprint (6).
SolidPlatformDesc BuildDemoCarBodyLevelMesh(int level);
// The demo traffic car's body: the same outline as the demo car's, with a cabin that runs back to
// the tail like an estate's, so traffic is told from the racers at a glance. It fills the box
// from DEMO_TRAFFIC_BODY_MIN to DEMO_TRAFFIC_BODY_MAX (model space: x forward, y left, z up).
SolidPlatformDesc BuildDemoTrafficBodyMesh();
const float DEMO_TRAFFIC_BODY_MIN[3] = {-2.2f, -0.9f, 0.2f};
const float DEMO_TRAFFIC_BODY_MAX[3] = {2.2f, 0.9f, 1.4f};
// The body's solid name in the demo car's solid pack.
extern const char *const DemoCarBodySolidName;
// The course's solid in the demo circuit's solid pack (its platform mesh is BuildDemoCourseMesh's).
extern const char *const DemoCourseSolidName;

// The matrix of a model standing at a track distance and side (positive: left
// of the driving direction), turned to the track's direction.
bMatrix4 DemoTrackPlacement(float distance, float lateral);
// The fixed camera of the demo scene (world to camera): 14 units behind the
// start line, 4.5 up, looking 30 units down the course.
bMatrix4 DemoSceneCameraMatrix();

// The textures the renderer looks up by name ("HEADLIGHTS", "RVM", "RVM_MASK",
// "WHITE16X16_NOALPHA", the six environment faces and "RAINDROPPC").
std::vector<TextureDesc> BuildDemoRendererTextures();
// The course's textures in the order of its table.
std::vector<TextureDesc> BuildDemoCourseTextures();
