#pragma once
// The demo circuit's world animations: a garage door beside the start (a tree of a frame and a
// sliding panel, an instance that waits for the shop door message "DemoGarageDoor"), a flag
// that waves on its own and a plane that crosses the circuit high up. Their clips live in the
// bank "DemoWorldProps" of the global data.
#include <cstdint>
#include <vector>

class ChunkWriter;

// The door's message target and the two trees' keys.
const char *const DEMO_GARAGE_DOOR_TARGET = "DemoGarageDoor";
const char *const DEMO_GARAGE_DOOR_TREE = "DemoGarageDoor_Frame";
const char *const DEMO_FLAG_TREE = "DemoFlag";
const char *const DEMO_FLAG_CLOTH = "DemoFlag_Cloth"; // the waving entity below the flag's root
const int DEMO_GARAGE_DOOR_CLIP_FRAMES = 60;
const int DEMO_FLAG_CLIP_FRAMES = 30;
// A plane crossing the circuit high up: the first plane of the ordinary races' plane table.
const char *const DEMO_PLANE_TREE = "PLANE_34";
const int DEMO_PLANE_CLIP_FRAMES = 300;
const float DEMO_PLANE_HALF_RUN = 400.0f;
const float DEMO_PLANE_CENTRE[3] = {400.0f, 300.0f, 120.0f}; // the middle of its run

// Where the flag stands (its instance's placement, x y z): beside the road, off the grid's first place.
void GetDemoFlagPlace(float place[3]);

// The clips' bank image ("DemoGarageDoor_Panel_t", "DemoFlag_Cloth_q", "PLANE_34_t").
std::vector<uint8_t> BuildDemoWorldAnimBankImage();
// The entity, tree and instance chunks of the region bundle.
void WriteDemoWorldAnimationChunks(ChunkWriter &w);
