#pragma once
// The demo cars' bodies. Each car type's shape is data: its nose and tail, the lower body's side
// profile with its wheel arches, and its cabin (windscreen, roof, rear window, the door pillar).
// From it come the body's mesh at four levels of detail, on the car's skin (painted by the skin
// compositor), its glass and its lights; the markers where its lights, exhausts, plates, mounts
// and neon tubes sit; and the pictures the compositor lays over the paint in the skin's layout:
// the door line and the vinyls. Car space: x forward, y to the left, z up, the ground at z 0.
#include "base/bVector.h"
#include "tools/SolidPlatformWriter.h"

#include <cstdint>
#include <string>
#include <vector>

// The size of the demo cars' skins (and of the pictures composited into them). The compositor's
// marker texels lie in the skin's last row; no body texture coordinate comes within a texel of
// it, nor of the first row (whose texels a wrapping filter would blend with the last).
const int DEMO_SKIN_SIZE = 64;
// The dummy skins ("DUMMY_SKIN1" on, with their wheel and spinner textures): 1 to 6 for the racers
// by grid slot, 7 on for the traffic, each traffic type its own paint numbers, so that no two
// cars composite different paints into one skin.
const int DEMO_DUMMY_SKINS = 15;
// The hash by which the car draw knows the projected shadow's soft outline texture.
const uint32_t DEMO_OUTLINE_SHADOW_HASH = 0xBADB4475u;

struct DemoBodyShape
{
    const char *Car;
    float Front, Rear;          // x of the nose and of the tail
    float HalfWidth;            // the lower body's
    float Sill;                 // height of the lower body's bottom between the wheels
    float NoseBottom, TailBottom;
    // The lower body's top edge from the nose to the tail, (x, z): the first at Front, the last
    // at Rear; it holds the cabin's feet (CabinFront and CabinBack) among its points.
    int TopCount;
    float Top[8][2];
    // The wheels: the axles' x, the wheel centres' height; the arches' radius.
    float FrontAxle, RearAxle, AxleHeight, ArchRadius;
    // The cabin: its feet on the top edge (front, back), the roof's ends and height, the half
    // widths at the feet and at the roof, and the x of the door pillar between the side windows.
    float CabinFront, CabinBack, RoofFront, RoofBack, Roof, BeltHalfWidth, RoofHalfWidth, Pillar;
};

// The box every demo traffic body lies in (the saloon, the van and the pickup reach its ends, the
// van its top).
const float DEMO_TRAFFIC_BODY_MIN[3] = {-2.2f, -0.9f, 0.22f};
const float DEMO_TRAFFIC_BODY_MAX[3] = {2.2f, 0.9f, 1.8f};

// The shape of a demo car type by its name (the racers and the traffic); null for none.
const DemoBodyShape *FindDemoBodyShape(const std::string &car);

// The texture table of a body solid, in this order: the car's skin ("<CAR>_SKIN1", which the
// car draw swaps for the ride's dummy skin), the glass and the four lights; and its light
// material names: the paint ("CARSKIN") and the glass ("WINDSHIELD").
enum
{
    DEMO_BODY_TEXTURE_SKIN,
    DEMO_BODY_TEXTURE_GLASS,
    DEMO_BODY_TEXTURE_HEADLIGHT_LEFT,
    DEMO_BODY_TEXTURE_HEADLIGHT_RIGHT,
    DEMO_BODY_TEXTURE_BRAKELIGHT_LEFT,
    DEMO_BODY_TEXTURE_BRAKELIGHT_RIGHT,
    DEMO_BODY_TEXTURES,
    DEMO_BODY_MATERIAL_PAINT = 0,
    DEMO_BODY_MATERIAL_GLASS = 1,
    DEMO_BODY_MATERIALS = 2,
};
std::vector<std::string> GetDemoBodyTextureNames(const DemoBodyShape &shape);
const char *const *GetDemoBodyMaterialNames();

// The body's mesh at a level of detail (0 finest .. 3), each of fewer triangles: 0 with round
// arches lined inside, the lights, the door pillar and the floor; 1 with coarser arches; 2 with
// notched arches, no lights and no lining; 3 the outline alone.
SolidPlatformDesc BuildDemoBodyMesh(const DemoBodyShape &shape, int level);
// The bounds every level of the body keeps.
void GetDemoBodyBounds(const DemoBodyShape &shape, bVector3 *lo, bVector3 *hi);

// The body's markers: the lights, exhausts, plates, engine, the spoiler, roof and mirror mounts
// and the cabin's neon ends on the BASE model; the neon ends of the bumpers and skirts on theirs.
struct DemoBodyMarker
{
    std::string Name; // empty: the hash names it
    uint32_t Hash;
    float Position[3];
};
std::vector<DemoBodyMarker> GetDemoBodyMarkers(const DemoBodyShape &shape, const std::string &part);

// The pictures of the skin's layout (DEMO_SKIN_SIZE square, device texel order 0xAARRGGBB, the
// coverage in the mask's second byte): the door line's dark seams where the doors meet the body,
// and a vinyl's picture by its texture name ("FLAMES", "STRIPES", ...).
void BuildDemoDoorline(const DemoBodyShape &shape, std::vector<uint32_t> *texels, std::vector<uint32_t> *mask);
void BuildDemoVinyl(const DemoBodyShape &shape, const std::string &vinyl, std::vector<uint32_t> *texels,
                    std::vector<uint32_t> *mask);
