#pragma once
// The demo's animation data beyond the demo figure: the car-part animations of the demo cars and
// the intro scene of the demo circuit.
//
// - A bank "DemoCarParts" with the COUPE's part clips ("COUPE_ZAM_HOOD_REG", "_TRUNK_REG", the
//   regular and scissor doors, each "_t" and "_q"), and one 0x37100 record of rest matrices per
//   demo car type: these go into the global bundle, with the scene file table.
// - The intro scene "IntroNis01" (the first of the intro names the scene-speech data keys its
//   soundtrack by, so the intro is heard): bundle "NIS\\Scene_IntroNis01_A.BUN" holds the bank "DemoSceneCars"
//   with the clips "ZPM_Car1_t/_q" .. "ZPM_Car6_t/_q" (each car rolls from 30 m behind its grid
//   place onto it), bundle "NIS\\Scene_IntroNis01_B.BUN" the scene's descriptor (a type-0 scene
//   that drives the cars, 10 s long, the countdown from 8 s to 11 s).
// - The intro's actors: a 24-bone figure (own skeleton "DemoSceneFigure24", its clips swaying the
//   pelvis, looping) standing ahead of the grid, and a static podium beside the road; the skeleton
//   and clips come with the car clips in group A, the actor records after the descriptor.
// - The ending scene "EndingNis04" (the ending that fits in any memory): bundle
//   "NIS\\Scene_EndingNis04_B.BUN" holds its descriptor (a type-1 scene of 5 s that leaves the cars
//   to the race); its camera track films the first player's car.
// - The choice tables: one intro entry, the demo intro, and two ending entries, the demo ending
//   for a race a player won and for one a computer car won, for every event.
#include "tools/DemoData.h"

struct SceneActorFileRecord;

#include <cstdint>
#include <vector>

extern const char *const DEMO_INTRO_SCENE_NAME;   // "IntroNis01"
extern const char *const DEMO_ENDING_SCENE_NAME;  // "EndingNis04"
const int DEMO_ENDING_LENGTH_FRAMES = 150;
const int DEMO_INTRO_LENGTH_FRAMES = 300;
const int DEMO_INTRO_COUNTDOWN_START_FRAME = 240;
const int DEMO_INTRO_COUNTDOWN_END_FRAME = 330;
const int DEMO_INTRO_CARS = 6;
// The roll-in: clip frames 0..60. A scene plays its car clips at half rate (15 clip frames a
// second), so the cars roll for 4 s and stand on their places well before the countdown.
const int DEMO_INTRO_CLIP_FRAMES = 60;
const float DEMO_INTRO_ROLL_DISTANCE = 30.0f;     // metres behind the grid place at clip frame 0

// The intro's figure and podium, in the scene's frame (metres ahead of the start line, to its left).
const int DEMO_SCENE_CHARACTER_BONES = 24;
const int DEMO_SCENE_CHARACTER_CLIP_FRAMES = 60;
const char *const DEMO_SCENE_CHARACTER_SKELETON = "DemoSceneFigure24";
const char *const DEMO_SCENE_CHARACTER_CLIP = "DemoSceneFigure_Sway";
const float DEMO_SCENE_CHARACTER_PLACE[2] = {3.0f, 0.0f};
const float DEMO_SCENE_STATIC_PLACE[2] = {4.0f, 9.0f};
// The figure's turn (radians about the vertical) at a clip frame.
float GetDemoSceneCharacterTurn(float clipFrame);
// The figure's skeleton under a name; bones past its 24 (for other skeleton sizes) hang from the head.
std::vector<uint8_t> BuildDemoSceneCharacterSkeletonImage(const char *name, int boneCount);
std::vector<uint8_t> BuildDemoSceneCharacterBankImage();
std::vector<SceneActorFileRecord> BuildDemoSceneActorRecords();

// The roll-in of a car in the scene's frame (x along the start line's heading, y to its left):
// where car number n (1..6) stands at a clip frame.
void GetDemoIntroCarPosition(int car, float clipFrame, float *x, float *y);

std::vector<uint8_t> BuildDemoSceneCarBankImage();
std::vector<uint8_t> BuildDemoCarPartBankImage();
// A 0x37100 record of a car type: rest matrix m is the identity moved to the part's hinge.
std::vector<uint8_t> BuildDemoCarPartRecord(uint32_t carTypeKey);

// Appends the car-part bank, a car-part record per demo car type and the scene tables to a tree.
void AppendDemoAnimationChunks(std::vector<uint8_t> *tree);
// The intro's and the ending's bundles.
std::vector<DemoFile> BuildDemoSceneFiles();
// The intro's event track file ("NIS\\Scene_IntroNis01_EvtTrk.txt", a text script).
DemoFile BuildDemoSceneEventTrackFile();
