/*
 * Builds one fixed list of test parts by value, so every caller gets the same names, markers and
 * attributes and can change its copy freely. The numbered markers are generated by loops into
 * string vectors, which then become the marker lists of their parts in the returned list.
 */
#pragma once
// The car the solid-pack target builds render data for: parts of the COUPE whose level-A solids
// carry the markers the render data looks for (lights, exhausts, windows, plates, neon ends,
// trunk audio components), with the attributes it reads. The seed writer writes their solids.
#include "cars/parts/CarSlots.h"
#include "tools/TestCarModels.h"

#include <string>
#include <vector>

inline std::vector<TestCarPart> FuzzCarParts()
{
    // The wheel and the hood are built as named objects because WithSet1 and Kit are assigned
    // after construction, which an entry written directly in the return list cannot do.
    TestCarPart wheel(CARSLOT_FRONT_WHEEL, "COUPE_WHEEL", 1, {"MARKER_BRAKE"}, {{"SPINNEROFFSET", 0x3D000000u}});
    wheel.WithSet1 = true;
    TestCarPart hood(CARSLOT_HOOD, "COUPE_HOOD", 0, {}, {{"VERTSPLIT", 1u}, {"CARBONFIBRE", 1u}});
    hood.Kit = 5;
    std::vector<std::string> audio;
    // Suffixes start at 0, so this gives MARKER_AUDIO_COMP_0 to MARKER_AUDIO_COMP_11. With the
    // four start and end pairs added below, the audio part carries 20 markers.
    for (int i = 0; i < 12; i++) audio.push_back("MARKER_AUDIO_COMP_" + std::to_string(i));
    for (int i = 0; i < 4; i++)
    {
        audio.push_back("MARKER_TRUNK_NEON_START_" + std::to_string(i));
        audio.push_back("MARKER_TRUNK_NEON_END_" + std::to_string(i));
    }
    std::vector<std::string> base = {"LEFT_HEADLIGHT", "RIGHT_HEADLIGHT", "LEFT_BRAKELIGHT", "RIGHT_BRAKELIGHT",
                                     "CENTRE_BRAKELIGHT", "ENGINE", "RADIATOR", "FRONT_WINDOW", "REAR_WINDOW",
                                     "LICENSE_PLATE_REAR", "SIDE_MIRROR_LEFT"};
    for (int i = 0; i < 6; i++)
    {
        base.push_back("CABIN_NEON_START_" + std::to_string(i));
        base.push_back("CABIN_NEON_END_" + std::to_string(i));
    }
    std::vector<std::string> bumper, engine;
    for (int i = 0; i < 3; i++)
    {
        // The bumper's index stands in the middle of the name, as in FRONT_NEON_0_START, unlike
        // the cabin, engine and trunk neon markers, which end with it.
        bumper.push_back("FRONT_NEON_" + std::to_string(i) + "_START");
        bumper.push_back("FRONT_NEON_" + std::to_string(i) + "_END");
    }
    for (int i = 0; i < 5; i++)
    {
        engine.push_back("ENGINE_NEON_START_" + std::to_string(i));
        engine.push_back("ENGINE_NEON_END_" + std::to_string(i));
    }
    return {
        {CARSLOT_BASE, "COUPE_BASE", 0, base},
        {CARSLOT_BODY, "COUPE_BODY", 0, {"EXHAUST_LEFT", "EXHAUST_RIGHT"}},
        {CARSLOT_FRONT_BUMPER, "COUPE_FRONT_BUMPER", 1, bumper},
        {CARSLOT_ENGINE, "COUPE_ENGINE", 3, engine},
        {CARSLOT_TRUNK_AUDIO, "COUPE_AUDIO", 3, audio},
        {CARSLOT_REAR_WHEEL, "COUPE_REAR_WHEEL", 0, {"MARKER_BRAKE"}},
        wheel,
        hood,
        {CARSLOT_NEON, "COUPE_NEON", 1, {}, {{"RED", 200u}, {"GREEN", 20u}, {"RED2", 40u}}, false},
        {CARSLOT_NEON_CABIN, "COUPE_NEON_CABIN", 1, {}, {{"BLUE", 255u}}, false},
        {158, "COUPE_CABIN_FRAME", 5, {}, {}, false},
        {CARSLOT_HEADLIGHT_BULB, "COUPE_BULB", 1, {}, {{"BLUE", 255u}}, false},
    };
}
