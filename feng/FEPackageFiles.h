#pragma once
// Front-end package files as bundles carry them: fonts (chunk 0x30201), package trees, plain
// (0x30203) or compressed (0x30210), and movie records (0x39020). Each handler returns 0 for a
// chunk of another id and 1 when it took the chunk. Registered package files are found by name
// in most-recently-used order; a compressed one is expanded when its package is built.
#include <cstdint>

struct bChunk;
struct FEPackage;
struct TextureInfo;
struct TexturePack;
struct FEObject;
class MenuScreen;

const uint32_t BCHUNK_FE_FONT = 0x30201;
const uint32_t BCHUNK_FE_PACKAGE = 0x30203;
const uint32_t BCHUNK_FE_PACKAGE_COMPRESSED = 0x30210;
const uint32_t BCHUNK_FE_MOVIE_RECORD = 0x39020;

int LoadFontChunk(bChunk *chunk);
int UnloadFontChunk(bChunk *chunk);
int LoadFEPackageChunk(bChunk *chunk);
int UnloadFEPackageChunk(bChunk *chunk);
int LoadMovieRecordChunk(bChunk *chunk);
int UnloadMovieRecordChunk(bChunk *chunk);

// One registered package file.
struct FEPackageData
{
    FEPackageData *Next;
    const uint8_t *Tree;        // the FEng container; for 0x30210 the expanded buffer while held
    uint8_t *Expanded;          // owned expanded buffer (0x30210)
    uint32_t TreeSize;
    bChunk *Chunk;
    MenuScreen *Screen;
    FEPackage *Package;
    uint16_t KeepCount;
    uint8_t RenderEnable;
    uint32_t NameHash;
    uint32_t ControlMask;

    void Activate(FEPackage *package, void *screenData);
    void Deactivate();
};

namespace FEPackageList
{
// Skips the name up to its last backslash; the entry moves to the front of the list.
FEPackageData *FindByName(const char *name);
// The entry of that name in the list that starts at `first`, which keeps its order.
FEPackageData *FindInList(FEPackageData *first, const char *name);
// The package's FEng container (expanding a compressed one); null when no entry has the name or
// the file cannot be expanded.
const uint8_t *GetPackageFile(const char *name, uint32_t *size = nullptr);
const uint8_t *GetPackageFile(FEPackageData *entry, uint32_t *size = nullptr);
FEPackageData *First();
// Removes every entry (tests).
void Clear();
void BroadcastToScreens(uint32_t message, uint32_t parameter);
// Hands a message to the screen of the package (through its message entry), or its sound.
void SendToPackageScreens(uint32_t message, uint32_t parameter, FEPackage *package, FEObject *object = nullptr);
void SoundToPackageScreens(uint32_t message, uint32_t parameter, FEPackage *package, FEObject *object = nullptr);
} // namespace FEPackageList

// The name hash of a package tree: FEHashUpper of the PkHd name when the tree is a valid FEng
// container of version 0x20000 or above, else 0.
uint32_t FEPackageTreeHash(const void *tree, uint32_t size);
// The sum of bStringHash of the names of the loaded packages (joins the frame checksum).
uint32_t FEngPackageChecksum();
MenuScreen *FEngFindMenuScreen(const char *name);

// Fonts.
struct FEFont
{
    FEFont *Next;
    bChunk *Chunk;
    uint32_t Hash;              // FEHashUpper of the name without its language suffix
    uint32_t TextureHash;       // bStringHash of the texture name
    TextureInfo *Texture;       // null while no loaded texture has the hash
    const uint8_t *Glyphs;      // the glyph block at payload offset 512
    uint32_t GlyphSize;
    float LineHeight;
    float VerticalOffset;
    float LineSpacing;
};
const int FE_FONT_GLYPH_OFFSET = 512;
FEFont *FEngFindFont(uint32_t hash);
// A texture pack's pixel data was bound (loaded) or released: a font without a texture looks it
// up again, and so does a font whose texture belonged to the released pack.
void RefreshFontTextures(TexturePack *pack, bool loaded);

// Movie records.
struct FEMovieRecord
{
    char Name[31];
    int8_t Volume;
};
static_assert(sizeof(FEMovieRecord) == 32, "movie record is 32 bytes");
static_assert(__builtin_offsetof(FEMovieRecord, Volume) == 31, "volume at 31");
int FindMovieRecord(const char *name);
int GetMovieRecordVolume(int index);
