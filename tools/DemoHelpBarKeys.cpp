#include "tools/DemoHelpBarKeys.h"

#include "feng/widgets/PCNavigationBar.h"
#include "tools/DemoFonts.h"
#include "tools/TrueTypeFontWriter.h"

#include <algorithm>
#include <cmath>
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
const uint32_t kInk = 0xFF181818u, kPadInk = 0xFFF4F4F4u;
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

// A sign's coverage: the font's text, or a pictogram of '#' rows.
TrueTypeInk SignInk(const KeyRow &row, const std::string &font, const char *name)
{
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
        std::fprintf(stderr, "help bar key %s: %s\n", name, error.c_str());
    return ink;
}

// Mixes the sign's ink into the picture's opaque texels, centred on rows top..bottom.
void InkSign(TextureDesc &t, const TrueTypeInk &ink, int w, int h, int stride, int top, int bottom, uint32_t colour)
{
    const int x0 = (w - ink.Width + 1) / 2, y0 = top + (bottom - top - ink.Height + 1) / 2;
    for (int y = 0; y < ink.Height; y++)
        for (int x = 0; x < ink.Width; x++)
        {
            const int tx = x0 + x, ty = y0 + y;
            if (tx < 0 || tx >= w || ty < 0 || ty >= h)
                continue;
            uint32_t &c = t.Texels[(size_t)ty * stride + tx];
            if ((c >> 24) != 0)
                c = Mix(c, colour, ink.Coverage[(size_t)y * ink.Width + x]);
        }
}

// A pad's button, w x h in the left of a texture `stride` texels wide: a face button is a disc of
// its colour with a darker rim, the other buttons a dark rounded pill; clear elsewhere.
std::vector<uint32_t> PadButton(int w, int h, int stride, bool disc, uint32_t face)
{
    std::vector<uint32_t> texels((size_t)stride * h, 0u);
    const float cx = (float)(w - 1) * 0.5f, cy = (float)(h - 1) * 0.5f, r = (float)h * 0.5f;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
        {
            float edge; // how far inside the outline, in texels
            if (disc)
            {
                const float dx = (float)x - cx, dy = (float)y - cy;
                edge = r - std::sqrt(dx * dx + dy * dy);
            }
            else
            {
                // A pill: half discs at the ends joined by a band.
                const float ex = std::max(0.0f, std::fabs((float)x - cx) - (cx - r + 0.5f)), dy = (float)y - cy;
                edge = r - std::sqrt(ex * ex + dy * dy);
            }
            if (edge < 0.25f)
                continue;
            const uint32_t rim = Mix(face, 0xFF000000u, 110);
            const uint32_t shade = Mix(face, 0xFF000000u, 40 * y / std::max(1, h - 1));
            texels[(size_t)y * stride + x] = edge < 1.25f ? rim : shade;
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
        // The sign centred on the face (the cap above its front).
        InkSign(t, SignInk(row, font, t.Name), w, h, stride, 1, h - 1 - kSkirtRows, kInk);
        textures.push_back(t);
    }
}

void AppendDemoHelpBarPadTextures(std::vector<TextureDesc> &textures)
{
    // The pad's face buttons as discs of their colours (A accepts, B goes back, X and Y are the
    // pad's buttons 0 and 1), the others as pills: the select button quits, the start button's
    // house goes to the main menu, the shoulders ask for help and play the preview.
    const struct
    {
        KeyRow Row;
        bool Disc;
        uint32_t Face;
    } rows[] = {
        {{FE_NAV_KIND_QUIT, {'S', 'E', 'L'}, 7}, false, 0xFF3A4048u},
        {{FE_NAV_KIND_MAIN_MENU, {}, 0, kHouse, (int)(sizeof(kHouse) / sizeof(kHouse[0]))}, false, 0xFF3A4048u},
        {{FE_NAV_KIND_ACCEPT, {'A'}, 11}, true, 0xFF2E9E3Au},
        {{FE_NAV_KIND_BACK, {'B'}, 11}, true, 0xFFC8302Cu},
        {{FE_NAV_KIND_BUTTON0, {'X'}, 11}, true, 0xFF2C62C8u},
        {{FE_NAV_KIND_BUTTON1, {'Y'}, 11}, true, 0xFFD8A820u},
        {{FE_NAV_KIND_HELP, {'L', 'B'}, 8}, false, 0xFF3A4048u},
        {{FE_NAV_KIND_PREVIEW, {'R', 'B'}, 8}, false, 0xFF3A4048u},
    };
    static_assert(sizeof(rows) / sizeof(rows[0]) == FE_NAV_KINDS, "a pad button for every kind");
    const int w = kDemoHelpKeyWidth, h = kDemoHelpKeyHeight, stride = kDemoHelpKeyTextureWidth;
    const std::string font = DemoFontPath("DejaVuSansCondensed-Bold.ttf");
    for (const auto &row : rows)
    {
        TextureDesc t = SolidColourTexture(FENavPadButtonIconNames[row.Row.Kind], stride, 0);
        t.Height = h;
        t.Texels = PadButton(w, h, stride, row.Disc, row.Face);
        t.BlendMode = 1; // clear round the button
        InkSign(t, SignInk(row.Row, font, t.Name), w, h, stride, 0, h, kPadInk);
        textures.push_back(t);
    }
}
