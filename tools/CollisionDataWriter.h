// Writes the collision data of the bundles: the container of collision shapes
// (polyhedra with their vertex and neighbour arrays), the prop types, the props
// of a section, and the scenery overrides that make placed props dormant
// bodies. Records are filled from the game's own record types, so every
// layout has one definition.
#pragma once

#include "base/bMatrix.h"
#include "base/bVector.h"
#include "tools/ChunkWriter.h"
#include "world/scenery/SceneryGroups.h"

#include <cstdint>
#include <string>
#include <vector>

// A convex polyhedron: its vertices and, per vertex, the vertices it shares an
// edge with.
struct CollisionPolyhedronDesc
{
    uint32_t Key = 0;
    std::vector<bVector3> Vertices;
    std::vector<std::vector<int>> Neighbours;
};

// A box from min to max: 8 vertices numbered by which half extents are
// negated (x bit 0, y bit 1, z bit 2), each joined to the three that differ in one.
CollisionPolyhedronDesc MakeBoxPolyhedron(uint32_t key, const bVector3 &min, const bVector3 &max);
// A prism with a regular polygon of sides corners (radius r around the z
// axis) at z0 and z1: 2 x sides vertices, each joined to its two ring
// neighbours and to its twin on the other ring.
CollisionPolyhedronDesc MakePrismPolyhedron(uint32_t key, int sides, float r, float z0, float z1);

// The container chunk 0x80034020 of the shapes, each as its header, vertex and
// index chunk, every record on a 16-byte boundary of its payload.
void WriteCollisionShapes(ChunkWriter &w, const std::vector<CollisionPolyhedronDesc> &shapes);

struct PropTypeDesc
{
    std::string Name;
    uint32_t Key = 0;
    float Mass = 0.02f;
    bVector3 Dimensions = bVector3(0.5f, 0.5f, 1.0f);  // gives the box inertia
    float YawInertiaScale = 1.0f;
    uint32_t BreakEmitterKey = 0;
    uint32_t RunningEmitterKey = 0;
    std::vector<uint32_t> ChildKeys;  // written as they are, count and all
    bVector3 CentreOfMass = bVector3(0, 0, 0);
    float Lifetime = 0.0f;
    float Strength = 0.0f;
    float Restitution = 0.005f;
    std::string Surface = "METAL";
    std::string Kind = "NONE";
    float Friction = 0.3f;
    bool Persistent = false;
};

struct PropInstanceDesc
{
    uint32_t TypeKey = 0;
    uint16_t OverrideNumber = 0;
    uint32_t ModelHash = 0;
    bVector3 Min = bVector3(0, 0, 0);  // world bounds
    bVector3 Max = bVector3(0, 0, 0);
    bMatrix4 Placement;
};

struct PropSectionDesc
{
    int Section = 0;
    int FirstInstance = 0;
    bool Prepared = false;
    std::vector<PropInstanceDesc> Instances;
};

// An instance of a prop standing upright at a position, turned by a heading
// in radians about z, with a box of half size around it.
PropInstanceDesc MakePropInstance(uint32_t typeKey, uint16_t overrideNumber, uint32_t modelHash,
                                  const bVector3 &position, float heading, const bVector3 &halfSize);

// Chunk 0x34026: the type records on a 16-byte boundary of the payload.
void WritePropTypes(ChunkWriter &w, const std::vector<PropTypeDesc> &types);
// Chunk 0x34027: one section's record on a 16-byte boundary of the payload.
void WritePropSection(ChunkWriter &w, const PropSectionDesc &section);

// A scenery override of an instance of a section; kind 1 makes the instance a
// prop (the track data writer lays out the table).
SceneryOverride MakeSceneryOverride(int section, int instance, uint16_t flags, uint8_t kind);
