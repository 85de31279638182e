#pragma once
// Finds the platform meshes the demo data carries, as the game's files hold
// them: the course in the demo circuit's region bundle, a car's body in its
// geometry streaming pack. Tests and benchmarks draw the demo scene from these
// bytes instead of building the meshes themselves.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The platform mesh chunk (0x80134100, header included) of the solid with the
// name hash, searched through every container of a chunk tree (which starts on
// a 128-byte boundary, as bundles load); false when no solid of that hash has
// one. The chunk starts at out[DemoMeshChunkLead(*out)]: as many zero bytes
// lead it as its offset within 128 bytes in the tree, so that a copy on a
// 128-byte boundary keeps its records' alignment.
bool FindSolidPlatformChunk(const uint8_t *tree, size_t size, uint32_t solidHash, std::vector<uint8_t> *out);
size_t DemoMeshChunkLead(const std::vector<uint8_t> &found);
// A member of a streaming pack file by its hash, unpacked when it is stored
// compressed; false when the pack has no such member or it does not unpack.
bool ReadStreamingPackMember(const std::vector<uint8_t> &pack, uint32_t hash, std::vector<uint8_t> *out);

// The course's mesh chunk from the region bundle of the demo data.
bool LoadDemoCourseMeshChunk(std::vector<uint8_t> *out);
// The mesh chunk of a solid in one of the demo car files (a car's, a rim's or a shared part
// pack, by its file name); false when the file or the solid is not there or has no mesh.
bool LoadDemoCarFileMeshChunk(const std::string &file, const std::string &solid, std::vector<uint8_t> *out);
// The body mesh chunk of a demo car type ("COUPE", ...) at a level of detail (0 "_A" finest .. 3
// "_D") from its geometry pack.
bool LoadDemoCarBodyMeshChunk(const char *carType, std::vector<uint8_t> *out, int level = 0);
