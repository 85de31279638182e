#pragma once
// The demo circuit's world animations: a garage door beside the start (a tree of a frame and a
// sliding panel, an instance that waits for the shop door message "DemoGarageDoor") and a flag
// that waves on its own. Their clips live in the bank "DemoWorldProps" of the global data.
#include <cstdint>
#include <vector>

class ChunkWriter;

// The door's message target and the two trees' keys.
const char *const DEMO_GARAGE_DOOR_TARGET = "DemoGarageDoor";
const char *const DEMO_GARAGE_DOOR_TREE = "DemoGarageDoor_Frame";
const char *const DEMO_FLAG_TREE = "DemoFlag";
const int DEMO_GARAGE_DOOR_CLIP_FRAMES = 60;
const int DEMO_FLAG_CLIP_FRAMES = 30;

// The clips' bank image ("DemoGarageDoor_Panel_t", "DemoFlag_q").
std::vector<uint8_t> BuildDemoWorldAnimBankImage();
// The entity, tree and instance chunks of the region bundle.
void WriteDemoWorldAnimationChunks(ChunkWriter &w);
