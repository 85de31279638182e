#include "tools/TrueTypeFontWriter.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H
#include FT_BITMAP_H

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

const int kMaxTexture = 2048;
// Texels left clear at the texture's corner: the records of glyphs without ink (the space) point
// there.
const int kClearCorner = 4;

// The library and one face at one size, released on leaving scope.
struct Face
{
    FT_Library Library = nullptr;
    FT_Face Handle = nullptr;
    ~Face()
    {
        if (Handle != nullptr) FT_Done_Face(Handle);
        if (Library != nullptr) FT_Done_FreeType(Library);
    }
    bool Open(const char *file, int pixelSize, std::string *error)
    {
        if (file == nullptr || *file == 0) return Fail(error, "no font file named");
        if (pixelSize < 4 || pixelSize > 256) return Fail(error, "pixel size out of 4..256");
        if (FT_Init_FreeType(&Library) != 0) return Fail(error, "FreeType does not start");
        if (FT_New_Face(Library, file, 0, &Handle) != 0)
            return Fail(error, std::string("not a font file FreeType reads: ") + file);
        if (!FT_IS_SCALABLE(Handle)) return Fail(error, std::string("not an outline font: ") + file);
        if (FT_Set_Pixel_Sizes(Handle, 0, (FT_UInt)pixelSize) != 0) return Fail(error, "the size cannot be set");
        return true;
    }
    static bool Fail(std::string *error, const std::string &why)
    {
        if (error != nullptr) *error = why;
        return false;
    }
    int Ascender() const { return (int)((Handle->size->metrics.ascender + 63) >> 6); }
    int Descender() const { return (int)((-Handle->size->metrics.descender + 63) >> 6); }
};

// A glyph's texels before it is placed: its box of (Width + 2) x (Height + 2) coverage bytes.
struct Raster
{
    uint32_t Code = 0;
    int Advance = 0;
    int Width = 0, Height = 0;     // the record's size: the ink's whole-pixel box and a clear pixel round it
    int OffsetX = 0, OffsetY = 0;  // the record's corner from the pen at the line's top
    std::vector<uint8_t> Coverage; // (Width + 2) x (Height + 2), rows from the top
    int X = 0, Y = 0;              // the record's corner on the texture
};

// Draws the hinted outline of the glyph loaded in the face's slot stretched into its box.
bool RasterOutline(const Face &face, int ascender, Raster *r)
{
    FT_Outline &outline = face.Handle->glyph->outline;
    FT_BBox box;
    FT_Outline_Get_BBox(&outline, &box);
    const int xMin = (int)std::floor(box.xMin / 64.0), xMax = (int)std::ceil(box.xMax / 64.0);
    const int yMin = (int)std::floor(box.yMin / 64.0), yMax = (int)std::ceil(box.yMax / 64.0);
    r->Width = xMax - xMin + 2;
    r->Height = yMax - yMin + 2;
    r->OffsetX = xMin - 1;
    r->OffsetY = ascender - yMax - 1;
    const int tw = r->Width + 2, th = r->Height + 2;
    // The front end's whole coordinates are pixel centres, and a polygon's texture coordinates
    // move half a texel inward: the quad's pixel i samples the box's texel coordinate 0.5 + i s,
    // s = (W + 1) / W across (and so down). Each pixel shows the glyph pixel it covers: the ink
    // box's pixel i - 1 (x from xMin + i - 1), whose centre lands on that sample.
    const double sx = (double)(r->Width + 1) / r->Width, sy = (double)(r->Height + 1) / r->Height;
    FT_Outline copy;
    if (FT_Outline_New(face.Library, (FT_UInt)outline.n_points, outline.n_contours, &copy) != 0) return false;
    FT_Outline_Copy(&outline, &copy);
    for (int i = 0; i < copy.n_points; i++)
    {
        // In 26.6 pixels: x from the box's left, y up from the box's bottom (texel rows from the top).
        const double x = copy.points[i].x / 64.0, y = copy.points[i].y / 64.0;
        copy.points[i].x = (FT_Pos)std::lround((0.5 + (x - xMin + 0.5) * sx) * 64.0);
        copy.points[i].y = (FT_Pos)std::lround((th - 0.5 - (yMax + 0.5 - y) * sy) * 64.0);
    }
    r->Coverage.assign((size_t)tw * th, 0);
    FT_Bitmap bitmap;
    FT_Bitmap_Init(&bitmap);
    bitmap.rows = (unsigned)th;
    bitmap.width = (unsigned)tw;
    bitmap.pitch = tw;
    bitmap.buffer = r->Coverage.data();
    bitmap.num_grays = 256;
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    const bool drawn = FT_Outline_Get_Bitmap(face.Library, &copy, &bitmap) == 0;
    FT_Outline_Done(face.Library, &copy);
    return drawn;
}

// A character the font lacks, as 5 x 7 square dots standing on the baseline, as tall as the
// capitals, each texel's coverage sampled 4 x 4 over where the quad shows it.
void RasterDots(bool (*dot)(uint32_t, int, int), uint32_t code, int ascender, int capHeight, Raster *r)
{
    const float d = (float)capHeight / 7.0f;
    const int inkW = (int)std::ceil(5.0f * d), inkH = capHeight;
    r->Advance = inkW + (int)std::ceil(2.0f * d);
    r->Width = inkW + 2;
    r->Height = inkH + 2;
    r->OffsetX = (int)std::floor(d) - 1;
    r->OffsetY = ascender - capHeight - 1;
    const int tw = r->Width + 2, th = r->Height + 2;
    r->Coverage.assign((size_t)tw * th, 0);
    for (int ty = 0; ty < th; ty++)
        for (int tx = 0; tx < tw; tx++)
        {
            int hits = 0;
            for (int sy = 0; sy < 4; sy++)
                for (int sx = 0; sx < 4; sx++)
                {
                    // From the texel to the glyph's pixels from the ink box's corner, as the
                    // outlines are mapped.
                    const float qx = (((float)tx + (sx + 0.5f) / 4.0f) - 0.5f) * r->Width / (r->Width + 1) - 0.5f;
                    const float qy = (((float)ty + (sy + 0.5f) / 4.0f) - 0.5f) * r->Height / (r->Height + 1) - 0.5f;
                    const int col = (int)std::floor(qx / d), row = (int)std::floor(qy / d);
                    if (qx >= 0 && qy >= 0 && dot(code, col, row)) hits++;
                }
            r->Coverage[(size_t)ty * tw + tx] = (uint8_t)(hits * 255 / 16);
        }
}

// Shelf packing in the given order at a texture width; the height used, or -1 when a glyph is
// wider than the texture.
int Pack(std::vector<Raster> &glyphs, int width)
{
    int x = kClearCorner, y = 0, shelf = kClearCorner;
    for (Raster &g : glyphs)
    {
        if (g.Coverage.empty()) continue;
        const int w = g.Width + 3, h = g.Height + 3; // the sampled box and a clear texel after it
        if (w > width) return -1;
        if (x + w > width)
        {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        g.X = x + 1;
        g.Y = y + 1;
        x += w;
        shelf = std::max(shelf, h);
    }
    return y + shelf;
}

int PowerOfTwo(int n)
{
    int p = 1;
    while (p < n) p *= 2;
    return p;
}

} // namespace

std::vector<uint32_t> TrueTypeAsciiCodes()
{
    std::vector<uint32_t> codes;
    for (uint32_t c = 0x20; c <= 0x7E; c++) codes.push_back(c);
    return codes;
}

bool RasterizeTrueTypeFont(const TrueTypeFontDesc &desc, TrueTypeFont *out, std::string *error)
{
    Face face;
    if (!face.Open(desc.FontFile, desc.PixelSize, error)) return false;
    if (desc.Name == nullptr || desc.Texture == nullptr) return Face::Fail(error, "the font needs a name and a texture name");
    for (size_t i = 1; i < desc.Codes.size(); i++)
        if (desc.Codes[i] <= desc.Codes[i - 1] || desc.Codes[i] > 0xFFFF)
            return Face::Fail(error, "the characters must be ascending 16-bit codes");
    const int ascender = face.Ascender(), descender = face.Descender();
    int capHeight = ascender;
    if (const FT_UInt h = FT_Get_Char_Index(face.Handle, 'H'); h != 0 && FT_Load_Glyph(face.Handle, h, FT_LOAD_NO_BITMAP) == 0)
        capHeight = (int)((face.Handle->glyph->metrics.horiBearingY + 63) >> 6);

    std::vector<Raster> glyphs;
    for (uint32_t code : desc.Codes)
    {
        Raster r;
        r.Code = code;
        const FT_UInt index = FT_Get_Char_Index(face.Handle, code);
        if (index == 0)
        {
            if (desc.Dot == nullptr) continue;
            RasterDots(desc.Dot, code, ascender, capHeight, &r);
        }
        else
        {
            if (FT_Load_Glyph(face.Handle, index, FT_LOAD_NO_BITMAP) != 0 ||
                face.Handle->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
                return Face::Fail(error, "a glyph does not load as an outline");
            r.Advance = (int)((face.Handle->glyph->advance.x + 32) >> 6);
            if (face.Handle->glyph->outline.n_points > 0 && !RasterOutline(face, ascender, &r))
                return Face::Fail(error, "a glyph does not rasterise");
        }
        glyphs.push_back(std::move(r));
    }

    // The narrowest power-of-two texture, no taller than wide, that holds every glyph.
    int width = 64, height = -1;
    for (; width <= kMaxTexture; width *= 2)
    {
        const int used = Pack(glyphs, width);
        if (used > 0 && PowerOfTwo(used) <= width)
        {
            height = PowerOfTwo(used);
            break;
        }
    }
    if (height < 0) return Face::Fail(error, "the glyphs do not fit a 2048 x 2048 texture");

    out->Ascender = ascender;
    out->Descender = descender;
    TextureDesc &t = out->Texture;
    t = TextureDesc{};
    t.Name = desc.Texture;
    t.Width = width;
    t.Height = height;
    t.Format = 32;
    t.BlendMode = 1;
    t.Texels.assign((size_t)width * height, 0x00FFFFFFu); // white at alpha 0: filtered edges stay white
    FEngFontDesc &f = out->Font;
    f = FEngFontDesc{};
    f.Name = desc.Name;
    f.Texture = desc.Texture;
    f.LineHeight = (float)(ascender + descender);
    for (const Raster &g : glyphs)
    {
        FEngGlyphDesc record{(uint16_t)g.Code, (int16_t)g.Advance, 1, 1, 0, 0, 0, 0};
        if (!g.Coverage.empty())
        {
            const int tw = g.Width + 2, th = g.Height + 2;
            for (int y = 0; y < th; y++)
                for (int x = 0; x < tw; x++)
                    t.Texels[(size_t)(g.Y - 1 + y) * width + (g.X - 1 + x)] =
                        (uint32_t)g.Coverage[(size_t)y * tw + x] << 24 | 0xFFFFFFu;
            record = {(uint16_t)g.Code,    (int16_t)g.Advance,   (uint16_t)g.X,       (uint16_t)g.Y,
                      (uint16_t)g.Width,   (uint16_t)g.Height,   (int16_t)g.OffsetX, (int16_t)g.OffsetY};
        }
        f.Glyphs.push_back(record);
    }
    // The font's kerning of pairs of its characters, in whole pixels.
    if (FT_HAS_KERNING(face.Handle))
        for (const Raster &a : glyphs)
            for (const Raster &b : glyphs)
            {
                FT_Vector k;
                const FT_UInt ia = FT_Get_Char_Index(face.Handle, a.Code), ib = FT_Get_Char_Index(face.Handle, b.Code);
                if (ia == 0 || ib == 0 || FT_Get_Kerning(face.Handle, ia, ib, FT_KERNING_DEFAULT, &k) != 0) continue;
                const int amount = (int)(k.x >= 0 ? (k.x + 32) >> 6 : -((-k.x + 32) >> 6));
                if (amount != 0) f.Kerning.insert(f.Kerning.end(), {(uint16_t)a.Code, (uint16_t)b.Code, (uint16_t)amount});
            }
    return true;
}

bool ReadTrueTypeGlyphMetrics(const char *fontFile, int pixelSize, uint32_t code, TrueTypeGlyphMetrics *out,
                              std::string *error)
{
    Face face;
    if (!face.Open(fontFile, pixelSize, error)) return false;
    const FT_UInt index = FT_Get_Char_Index(face.Handle, code);
    if (index == 0) return Face::Fail(error, "the font has no such character");
    if (FT_Load_Glyph(face.Handle, index, FT_LOAD_NO_BITMAP) != 0) return Face::Fail(error, "the glyph does not load");
    const FT_Glyph_Metrics &m = face.Handle->glyph->metrics;
    out->BearingX = (float)m.horiBearingX / 64.0f;
    out->BearingY = (float)m.horiBearingY / 64.0f;
    out->Width = (float)m.width / 64.0f;
    out->Height = (float)m.height / 64.0f;
    out->Advance = (float)m.horiAdvance / 64.0f;
    out->Ascender = face.Ascender();
    out->Coverage = 0.0f;
    if (face.Handle->glyph->outline.n_points > 0)
    {
        if (FT_Render_Glyph(face.Handle->glyph, FT_RENDER_MODE_NORMAL) != 0) return Face::Fail(error, "the glyph does not render");
        const FT_Bitmap &b = face.Handle->glyph->bitmap;
        for (unsigned y = 0; y < b.rows; y++)
            for (unsigned x = 0; x < b.width; x++) out->Coverage += b.buffer[(size_t)y * (size_t)b.pitch + x] / 255.0f;
    }
    return true;
}

bool RenderTrueTypeText(const char *fontFile, int pixelSize, const std::vector<uint32_t> &codes, TrueTypeInk *out,
                        std::string *error)
{
    Face face;
    if (!face.Open(fontFile, pixelSize, error)) return false;
    // Each glyph's bitmap at its place on the line (x right from the first pen, y down from the
    // baseline), then all of them into the box their ink spans.
    struct Placed
    {
        int X = 0, Y = 0, Width = 0, Height = 0;
        std::vector<uint8_t> Coverage;
    };
    std::vector<Placed> glyphs;
    int pen = 0, left = 1 << 20, top = 1 << 20, right = -(1 << 20), bottom = -(1 << 20);
    for (uint32_t code : codes)
    {
        const FT_UInt index = FT_Get_Char_Index(face.Handle, code);
        if (index == 0) return Face::Fail(error, "the font has no character " + std::to_string(code));
        if (FT_Load_Glyph(face.Handle, index, FT_LOAD_RENDER) != 0) return Face::Fail(error, "the glyph does not render");
        const FT_GlyphSlot slot = face.Handle->glyph;
        const FT_Bitmap &b = slot->bitmap;
        Placed g;
        g.X = pen + slot->bitmap_left;
        g.Y = -slot->bitmap_top;
        g.Width = (int)b.width;
        g.Height = (int)b.rows;
        for (int y = 0; y < g.Height; y++)
            for (int x = 0; x < g.Width; x++) g.Coverage.push_back(b.buffer[(size_t)y * (size_t)b.pitch + (size_t)x]);
        pen += (int)((slot->advance.x + 32) >> 6);
        if (g.Width > 0 && g.Height > 0)
        {
            left = std::min(left, g.X);
            top = std::min(top, g.Y);
            right = std::max(right, g.X + g.Width);
            bottom = std::max(bottom, g.Y + g.Height);
            glyphs.push_back(std::move(g));
        }
    }
    out->Width = glyphs.empty() ? 0 : right - left;
    out->Height = glyphs.empty() ? 0 : bottom - top;
    out->Coverage.assign((size_t)out->Width * (size_t)out->Height, 0);
    for (const Placed &g : glyphs)
        for (int y = 0; y < g.Height; y++)
            for (int x = 0; x < g.Width; x++)
            {
                uint8_t &c = out->Coverage[(size_t)(g.Y - top + y) * (size_t)out->Width + (size_t)(g.X - left + x)];
                c = std::max(c, g.Coverage[(size_t)y * (size_t)g.Width + (size_t)x]);
            }
    return true;
}
