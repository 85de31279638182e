#include "tools/DemoHelpBarKeys.h"

#include "feng/widgets/PCNavigationBar.h"
#include "tools/DemoFonts.h"
#include "tools/TrueTypeFontWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{

struct KeyRow
{
    FENavButtonKind Kind;
    std::vector<uint32_t> Sign; // the characters on the cap (none: the pictogram)
    int PixelSize;              // of the condensed bold face
    const char *const *Pictogram = nullptr; // rows of '#' (inked) and '.', drawn in place of a sign
    int PictogramRows = 0;
};

// The main menu's house (its glyph in the font is too small to read on a cap): a roof over a
// body with a door.
const char *const kHouse[] = {
    "....#....",
    "...###...",
    "..#####..",
    ".#######.",
    "#########",
    ".#######.",
    ".##...##.",
    ".##...##.",
};

const uint32_t kFace = 0xFFE8E8E8u, kFaceLow = 0xFFC4C4C4u, kSkirt = 0xFF8C8C8Cu, kRim = 0xFF505050u;
const uint32_t kInk = 0xFF181818u;
const int kSkirtRows = 3; // the cap's front below its face

uint32_t Mix(uint32_t under, uint32_t over, int part)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const int a = (int)(under >> shift & 0xFF), b = (int)(over >> shift & 0xFF);
        out |= (uint32_t)((a * (255 - part) + b * part + 127) / 255) << shift;
    }
    return out;
}

// The blank cap, w x h in the left of a texture `stride` texels wide: a rounded face shading down to
// a darker front, a dark rim, clear corners.
std::vector<uint32_t> BlankCap(int w, int h, int stride)
{
    std::vector<uint32_t> texels((size_t)stride * h, 0u);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
        {
            const int dx = std::min(x, w - 1 - x), dy = std::min(y, h - 1 - y);
            if (dx + dy < 2)
                continue; // the rounded corner
            uint32_t c;
            if (dx == 0 || dy == 0 || dx + dy == 2)
                c = kRim;
            else if (y >= h - 1 - kSkirtRows)
                c = kSkirt;
            else
                c = Mix(kFace, kFaceLow, 255 * (y - 1) / std::max(1, h - 3 - kSkirtRows));
            texels[(size_t)y * stride + x] = c;
        }
    return texels;
}

} // namespace

void DemoHelpKeyTextureCorners(float corners[4])
{
    corners[0] = 0.0f;
    corners[1] = 0.0f;
    corners[2] = ((float)kDemoHelpKeyWidth + 1.0f) / (float)kDemoHelpKeyTextureWidth;
    corners[3] = ((float)kDemoHelpKeyHeight + 1.0f) / (float)kDemoHelpKeyHeight;
}

void AppendDemoHelpBarKeyTextures(std::vector<TextureDesc> &textures)
{
    const KeyRow rows[] = {
        {FE_NAV_KIND_QUIT, {'Q'}, 11},
        {FE_NAV_KIND_MAIN_MENU, {}, 0, kHouse, (int)(sizeof(kHouse) / sizeof(kHouse[0]))},
        {FE_NAV_KIND_ACCEPT, {0x21B5}, 12},    // the return arrow of Enter
        {FE_NAV_KIND_BACK, {'E', 's', 'c'}, 9},
        {FE_NAV_KIND_BUTTON0, {'P'}, 11},
        {FE_NAV_KIND_BUTTON1, {'C'}, 11},
        {FE_NAV_KIND_HELP, {'?'}, 11},
        {FE_NAV_KIND_PREVIEW, {0x25B6}, 9}, // play
    };
    static_assert(sizeof(rows) / sizeof(rows[0]) == FE_NAV_KINDS, "a cap for every kind");
    const int w = kDemoHelpKeyWidth, h = kDemoHelpKeyHeight, stride = kDemoHelpKeyTextureWidth;
    const std::string font = DemoFontPath("DejaVuSansCondensed-Bold.ttf");
    for (const KeyRow &row : rows)
    {
        TextureDesc t = SolidColourTexture(FENavButtonIconNames[row.Kind], stride, 0);
        t.Height = h;
        t.Texels = BlankCap(w, h, stride);
        t.BlendMode = 1; // the corners are clear
        TrueTypeInk ink;
        std::string error;
        if (row.Pictogram != nullptr)
        {
            ink.Height = row.PictogramRows;
            ink.Width = (int)std::strlen(row.Pictogram[0]);
            for (int y = 0; y < ink.Height; y++)
                for (int x = 0; x < ink.Width; x++) ink.Coverage.push_back(row.Pictogram[y][x] == '#' ? 255 : 0);
        }
        else if (!RenderTrueTypeText(font.c_str(), row.PixelSize, row.Sign, &ink, &error))
            std::fprintf(stderr, "help bar key %s: %s\n", t.Name, error.c_str());
        {
            // The sign centred on the face (the cap above its front).
            const int faceTop = 1, faceBottom = h - 1 - kSkirtRows;
            const int x0 = (w - ink.Width + 1) / 2, y0 = faceTop + (faceBottom - faceTop - ink.Height + 1) / 2;
            for (int y = 0; y < ink.Height; y++)
                for (int x = 0; x < ink.Width; x++)
                {
                    const int tx = x0 + x, ty = y0 + y;
                    if (tx < 0 || tx >= w || ty < 0 || ty >= h)
                        continue;
                    uint32_t &c = t.Texels[(size_t)ty * stride + tx];
                    if ((c >> 24) != 0)
                        c = Mix(c, kInk, ink.Coverage[(size_t)y * ink.Width + x]);
                }
        }
        textures.push_back(t);
    }
}
