#pragma once
// Writes the car data chunks: the car-type table (0x34600), the slot search table (0x34607), a
// part pack (0x80034602) and preset rides (0x30220), from readable descriptions.
#include <cstdint>
#include <string>
#include <vector>

class ChunkWriter;

struct CarTypeDesc
{
    std::string Name;          // "COUPE"
    std::string BaseModelName; // defaults to Name
    std::string FileName;      // solid pack file, e.g. "CARS\\COUPE\\GEOMETRY.BIN"
    std::string Manufacturer;
    int Kind = 0;
    int WheelClass = 0;
    int MinRimSize = 0;
    int MaxRimSize = 127;
    uint32_t StockPaintKey = 0;
    uint32_t AltStockPaintKey = 0;
    std::vector<uint8_t> SkinNumbers;
    bool AllowDummySkin = true;
    uint8_t FrontEndFlags = 0;
    std::vector<uint8_t> PhysicsData; // the physics data block (CarPhysicsDataBytes); empty: zeros
    int FixedClass = 0;
    int TopSpeedBonus = 0;
    bool AlternativeLimits = false;   // the byte at +2186 (the AI's car limits)
    uint8_t TrafficDensity[5] = {};    // per traffic type (Kind 2 traffic car types)
    uint8_t TrafficKeepLoaded[5] = {};
    // The camera table: type, pitch (16-bit angle), forward, height, side per entry.
    struct Camera
    {
        int Type;
        int Pitch;
        float Forward, Height, Side;
    };
    std::vector<Camera> Cameras;       // at most 6
    std::vector<Camera> SplitCameras;  // at most 6
    float CameraSpeedScale = 0.0f;
};

struct CarPartAttributeDesc
{
    uint32_t Key;
    uint32_t Value;
    std::string Text; // when set, the value becomes the byte offset of this text in the string table
};

struct CarPartDesc
{
    uint32_t CarTypeKey = 0;    // key of the owning car type (or pseudo car type such as "WHEELS")
    int PartType = 0;
    std::string Name;           // the key is its name hash unless Key is set
    uint32_t Key = 0;
    int Level = 0;
    int Kit = 0;
    int ModelNameBase = 0;
    std::vector<CarPartAttributeDesc> Attributes;
    // Model names: mode 0 stores hashes, mode 1 stores texts (Names[variant][lod], empty: none).
    bool HasModelNames = false;
    int ModelNameMode = 0;
    std::string ModelPrefix;
    uint32_t ModelHashes[2][4] = {{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
                                  {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}};
    std::string ModelTexts[2][4];
};

struct PresetRideDesc
{
    std::string CarTypeName;
    std::string PresetName;
    int UpgradeLevel = -1;
    uint32_t PartKeys[170] = {}; // default: every slot emptied; use 1 to keep
    int8_t PerformanceParts[68];
    PresetRideDesc();
};

class CarDataWriter
{
  public:
    CarDataWriter();

    // Adds a car type at the next index (at most 46); returns its index.
    int AddCarType(const CarTypeDesc &desc);
    void AddPart(const CarPartDesc &desc);
    // Default search keys of a slot (0xFFFFFFFF: the car's own key, 0: none). All slots start
    // as {own, 0}.
    void SetSlotDefault(int slot, uint32_t key0, uint32_t key1);
    void AddSlotOverride(const std::string &carTypeName, int slot, uint32_t key0, uint32_t key1);
    void AddPreset(const PresetRideDesc &desc);

    // The chunks, separated by padding chunks so that every payload starts 16-byte aligned when
    // the buffer does; the car-type table payload starts with 8 bytes of padding so that its
    // records do too.
    std::vector<uint8_t> Build() const;
    std::vector<uint8_t> BuildCarTypeChunk() const;
    std::vector<uint8_t> BuildSlotSearchChunk() const;
    std::vector<uint8_t> BuildPartPackChunk() const;
    std::vector<uint8_t> BuildPresetChunk() const;

    int GetNumParts() const { return (int)Parts.size(); }

  private:
    void WriteCarTypeChunk(ChunkWriter &w) const;
    void WriteSlotSearchChunk(ChunkWriter &w) const;
    void WritePartPackChunk(ChunkWriter &w) const;
    void WritePresetChunk(ChunkWriter &w) const;

    std::vector<CarTypeDesc> CarTypes;
    std::vector<CarPartDesc> Parts;
    uint32_t SlotDefaults[170][2];
    struct Override
    {
        std::string CarTypeName;
        int Slot;
        uint32_t Keys[2];
    };
    std::vector<Override> Overrides;
    std::vector<PresetRideDesc> Presets;
};

// A member of a streaming pack: its name hash and data (a texture member from
// BuildTextureMember, a solid member from BuildSolidMember, tools/SolidPackWriter.h),
// stored as it is or as one compressed (JDLZ) block.
struct StreamingMemberDesc
{
    uint32_t Hash;
    std::vector<uint8_t> Data;
    bool Compressed = false;
};

// A streaming pack file (kind 1 textures, 2 solids) in the layout the render device reads: the
// pack chunk, a first child, the header chunk (texture pack description or solid list) with
// the streaming table sorted by hash, then the members (texture members in a pixel-data
// container, solid members, each one solid chunk 0x80134010, after it).
std::vector<uint8_t> BuildStreamingPack(int kind, std::vector<StreamingMemberDesc> members);

struct SolidDesc;
// A solid member: the solid chunk of tools/SolidPackWriter.h under its name's hash.
StreamingMemberDesc BuildSolidStreamingMember(const SolidDesc &solid);
// A solid member of a given name padded to at least size bytes, with a unit box and sphere.
StreamingMemberDesc BuildSolidStreamingMember(const char *name, int size);

// A texture member: the texels (32-bit texels in device order, or 8-bit indices), the palette
// (8-bit textures, 256 entries in device order), then the 124-byte texture record and the
// 32-byte platform record. A blend mode of 1 blends the texture by its texels' alpha, 2 adds it
// by its alpha. A hash other than 0 names the texture instead of its name's (for textures the
// game knows only by hash).
StreamingMemberDesc BuildTextureMember(const char *name, int width, int height, int format, const void *texels,
                                       const uint32_t *palette, uint8_t blendMode = 0, uint32_t hash = 0);
