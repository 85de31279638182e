// Writes front-end packages: the FEng chunk tree (header, type sizes, libraries, resources,
// buttons, objects with their data, scripts and responses, package responses, target lists) as a
// plain (0x30203) or compressed (0x30210) bundle chunk, fonts (0x30201) and movie records
// (0x39020).
#pragma once

#include "tools/ChunkWriter.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// Tagged fields {u16 tag; u16 length; data}.
class FEngFields
{
public:
    FEngFields &U32(uint16_t tag, uint32_t value);
    FEngFields &Words(uint16_t tag, const std::vector<uint32_t> &words);
    FEngFields &Floats(uint16_t tag, const std::vector<float> &values);
    // A NUL-terminated 8-bit text.
    FEngFields &Text(uint16_t tag, const char *text);
    // A NUL-terminated 16-bit text (the characters widened).
    FEngFields &Wide(uint16_t tag, const char *text);
    FEngFields &Raw(uint16_t tag, const void *data, size_t size);
    const std::vector<uint8_t> &Bytes() const { return mOut.Bytes(); }
    bool Empty() const { return mOut.Size() == 0; }

private:
    ByteWriter mOut;
};

struct FEngKeyDesc
{
    int32_t Time;
    uint32_t Value[4];
};

// Keys of a track: the first is the base key, the rest the key list.
struct FEngTrackDesc
{
    uint8_t ValueType = 4;
    uint8_t ValueSize = 12;
    uint8_t Interp = 1;
    uint8_t Flags = 0;
    int32_t Length = 0;
    std::vector<FEngKeyDesc> Keys;
};

struct FEngEventDesc
{
    uint32_t Message;
    int32_t Target;
    uint32_t Time;
};

struct FEngScriptDesc
{
    std::string Name;       // its FEHashUpper is the script's hash
    uint32_t NameHash = 0;  // non-zero: the hash written in place of the name's (scripts known by hash)
    uint32_t Length = 0;
    uint32_t Flags = 0;
    std::string Chain;      // empty: none
    std::vector<FEngEventDesc> Events;
    std::vector<FEngTrackDesc> Tracks;
};

struct FEngCommandDesc
{
    uint32_t Code;
    uint32_t Argument = 0;
    std::string Text;       // written as "Rs" when not empty
    int32_t Target = 0;
};

struct FEngResponseDesc
{
    uint32_t Message;
    std::vector<FEngCommandDesc> Commands;
};

struct FEngObjectDesc
{
    uint32_t Type = 1;
    uint32_t GUID = 0;
    std::string Name;       // its FEHashUpper is the name hash
    uint32_t NameHash = 0;  // non-zero: the name hash written in place of the name's (objects the
                            // game knows only by hash)
    uint32_t Flags = 0;
    uint32_t ResourceIndex = 0xFFFF;
    uint32_t Parent = 0;    // GUID of the parent Group; 0: none
    std::vector<uint32_t> Start; // "SA": the property block's initial words
    FEngFields Extra;       // further ObjD fields (String, List, Code List, "If"...)
    std::vector<FEngScriptDesc> Scripts;
    std::vector<FEngFields> RawScripts; // Scrp chunks written as given
    std::vector<FEngResponseDesc> Responses;
};

struct FEngResourceDesc
{
    std::string Name;
    uint32_t Type = 0;      // 4: a movie
};

struct FEngTargetDesc
{
    uint32_t Message;
    std::vector<uint32_t> GUIDs;
};

struct FEngPackageDesc
{
    std::string Name;       // "UI_Main.fng"
    std::string Source;     // empty: "X:" + Name
    uint32_t Version = 0x20000;
    bool WriteTypeSizes = true;           // the default property block sizes by type
    std::vector<std::pair<uint32_t, uint32_t>> TypeSizes; // replaces the defaults when not empty
    std::vector<std::string> Libraries;
    bool WriteLibraryRefs = true;
    std::vector<uint32_t> LibraryRefs;    // triples: reference id, library identity, GUID
    std::vector<FEngResourceDesc> Resources;
    int Buttons = 0;                      // -1: no Butn chunk
    std::vector<FEngObjectDesc> Objects;
    std::vector<FEngResponseDesc> PackageResponses;
    std::vector<FEngTargetDesc> Targets;
};

// The default property block size of a type (84 Image, 148 CBV Image, 88 Anim Image, else 68).
uint32_t FEngDefaultTypeSize(uint32_t type);
// The property block words of an object: colour (blue, green, red, alpha), pivot 0, position,
// identity rotation, size, then (for images) texture corners (0, 0) and (1, 1) and, for CBV
// images, four corner colours equal to the colour.
std::vector<uint32_t> FEngObjectStart(uint32_t type, float x, float y, float z, float width, float height,
                                      uint32_t argb);
// An object named `name` whose top-left is (x, y) and size width x height, white and shown, with
// an empty script of each name given (the scripts the screens start on it). Strings and groups are
// placed by their top-left, every other type by its centre. A button is flagged as one; the
// package's Buttons must count it (FEngCountButtons).
FEngObjectDesc FEngPlacedObject(uint32_t type, uint32_t guid, const char *name, float x, float y, float width,
                                float height, const std::vector<std::string> &scripts, bool button = false,
                                uint32_t scriptLength = 100);
// Sets the package's Buttons to the number of its objects flagged as buttons.
void FEngCountButtons(FEngPackageDesc &package);
// A script named "Init" that holds nothing.
FEngScriptDesc FEngInitScript(uint32_t length = 0);
// A colour track of a script: the keys (time, blue, green, red, alpha) after a zero base key.
FEngTrackDesc FEngColourTrack(int32_t length, std::initializer_list<FEngKeyDesc> keys);
// A linear track of a property (word offset given by the property index) from a to b over length.
FEngTrackDesc FEngVec3Track(int32_t length, const float *from, const float *to);

// The FEng container.
std::vector<uint8_t> BuildFEngTree(const FEngPackageDesc &package);
void AddFEngPackageChunk(ChunkWriter &w, const FEngPackageDesc &package, bool compressed = false);

struct FEngGlyphDesc
{
    uint16_t Code;
    int16_t Advance;
    uint16_t X, Y, Width, Height;
    int16_t OffsetX = 0, OffsetY = 0; // the quad's corner from the pen at the line's top
};

struct FEngFontDesc
{
    std::string Name;       // may end in "_<LANGUAGE>"
    std::string Texture;
    float LineHeight = 16.0f;
    std::vector<FEngGlyphDesc> Glyphs;
    std::vector<uint16_t> Kerning; // triples: first, second, amount (signed)
};
void AddFEngFontChunk(ChunkWriter &w, const FEngFontDesc &font);
// A font of the printable ASCII characters laid in a grid of cells on its texture.
FEngFontDesc FEngAsciiFont(const char *name, const char *texture, int cell);

void AddFEngMovieRecordChunk(ChunkWriter &w, const char *name, int8_t volume);
