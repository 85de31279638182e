/*
 * Measures text in a package font and turns it into glyph quads. Character advances, each with its
 * kerning, add up to line widths; widths and heights become justification offsets, and the layout
 * then walks the text and hands one quad per drawn glyph to the sink. Nothing is remembered
 * between calls. The width, the line count and the layout each step through the text on their own,
 * so a change to newline, token or kerning rules has to be made in all of them or lines break in
 * places that were not measured.
 */
#include "feng/text/FETextLayout.h"

#include "feng/FEObject.h"
#include "feng/FEPackageFiles.h"
#include "feng/text/LocalisedText.h"
#include "gfxlib/shape/Font.h"

#include <cstring>

namespace
{

bool IsNewline(uint32_t c)
{
    return c == '\n' || c == '^';
}

bool TokensOn(uint32_t flags)
{
    return (flags & FE_TEXT_NO_TOKENS) == 0;
}

// An inline token takes no space and breaks the kerning pair: steps p to the
// token's last character and forgets the previous glyph. False when p starts
// no token (or tokens are off).
bool SkipToken(const wchar16 *&p, uint32_t flags, uint32_t *previous)
{
    const int token = TokensOn(flags) ? FETokenLength(p) : 0;
    if (token <= 0)
        return false;
    // Stops on the last character, not after it, because the callers' loops still add one: in
    // "$ab$x" the length is 4, p moves 3 to the closing '$', and the loop lands on x.
    p += token - 1;
    *previous = 0;
    return true;
}

// The font block: its header, the glyph records, then the kerning pairs (checked at load).
FEFontBlockHeader Header(const FEFont *font)
{
    FEFontBlockHeader h;
    // Copied out instead of read through a cast, so the block needs no particular alignment.
    std::memcpy(&h, font->Glyphs, sizeof(h));
    return h;
}

const uint8_t *GlyphRecords(const FEFont *font)
{
    return font->Glyphs + sizeof(FEFontBlockHeader);
}

} // namespace

uint32_t FEMapTextChar(uint32_t c, uint32_t flags)
{
    // This has to come first, so that a folded character still meets the tests below: 0xFF99
    // becomes 153 and then 0x2122.
    if (c >= 0xFF00)
        c &= 0xFF;
    if (c == 153)
        return 0x2122;
    if (c == 156)
        return 0x0153;
    if (c == 160 && (flags & FE_TEXT_NBSP_IS_SPACE) != 0)
        return ' ';
    return c;
}

bool FEFontGetGlyph(const FEFont *font, uint32_t c, FEGlyphRecord *out)
{
    // A larger code would be cut to 16 bits for the search and could match another character:
    // 0x10041 would find 'A'.
    if (font == nullptr || font->Glyphs == nullptr || c > 0xFFFF)
        return false;
    const FEFontBlockHeader h = Header(font);
    const uint8_t *records = GlyphRecords(font);
    const uint8_t *record = nullptr;
    uint16_t code;
    // Tries the place the glyph has when the records run without gaps from 32: 'A' (65) at index
    // 33. The code stored there must agree; otherwise the search decides.
    if (c >= 32 && c - 32 < h.GlyphCount)
    {
        std::memcpy(&code, records + (c - 32) * sizeof(FEGlyphRecord), 2);
        if (code == c)
            record = records + (c - 32) * sizeof(FEGlyphRecord);
    }
    if (record == nullptr)
        record = ZJGL::FindGlyph((uint16_t)c, records, (int)h.GlyphCount, (int)sizeof(FEGlyphRecord));
    if (record == nullptr)
        return false;
    std::memcpy(out, record, sizeof(*out));
    return true;
}

int FEFontGetKerning(const FEFont *font, uint32_t first, uint32_t second)
{
    if (font == nullptr || font->Glyphs == nullptr)
        return 0;
    const FEFontBlockHeader h = Header(font);
    const uint8_t *pairs = GlyphRecords(font) + (size_t)h.GlyphCount * sizeof(FEGlyphRecord);
    // A linear scan in which the first matching pair wins; it runs for each kerned character, so
    // its cost grows with the font's pair count.
    for (uint32_t i = 0; i < h.KerningCount; i++)
    {
        FEKerningRecord k;
        std::memcpy(&k, pairs + i * sizeof(k), sizeof(k));
        if (k.First == first && k.Second == second)
            return k.Amount;
    }
    return 0;
}

int FETokenLength(const wchar16 *text)
{
    // The order of the tests matters: text[1] is read only after a '$', so an empty text is never
    // read past its terminator.
    if (text[0] != '$' || text[1] == 0 || text[1] == '$')
        return 0;
    int n = 1;
    // Only '$' or the terminator stops the scan, so a newline inside a token belongs to it, and an
    // unclosed "$ab" has length 3.
    while (text[n] != 0 && text[n] != '$')
        n++;
    return text[n] == '$' ? n + 1 : n;
}

float FEngCharAdvance(const FEFont *font, uint32_t c, uint32_t previous, uint32_t flags)
{
    if ((IsNewline(c) && (flags & FE_TEXT_NEWLINE_IS_CHAR) == 0) || c == '\r')
        return 0.0f;
    const uint32_t m = FEMapTextChar(c, flags);
    FEGlyphRecord g;
    if (!FEFontGetGlyph(font, m, &g))
        return 0.0f;
    float advance = (float)g.Advance;
    // Only the pair in which the no-break space comes second is dropped; the character after it is
    // still kerned, against a space.
    const bool noKerning = c == 160 && (flags & FE_TEXT_NBSP_IS_SPACE) != 0;
    if (previous != 0 && !noKerning)
        advance += (float)FEFontGetKerning(font, FEMapTextChar(previous, flags), m);
    return advance;
}

float FEngLineWidth(const FEFont *font, const wchar16 *text, uint32_t flags, int wrapWidth, bool *wrapped)
{
    if (wrapped != nullptr)
        *wrapped = false;
    float sum = 0.0f;
    float beforeSpace = 0.0f;
    uint32_t previous = 0;
    for (const wchar16 *p = text; *p != 0; p++)
    {
        const uint32_t c = *p;
        if (IsNewline(c) && (flags & FE_TEXT_NEWLINE_IS_CHAR) == 0)
            break;
        if (SkipToken(p, flags, &previous))
            continue;
        // Taken before the space is added, so a line broken here does not count that space in its
        // width.
        if (c == ' ')
            beforeSpace = sum;
        const float before = sum;
        sum += FEngCharAdvance(font, c, previous, flags);
        previous = c;
        // With advances of 10 and a wrap width of 35, "ab cd" reaches 40 at c. More text follows,
        // so the line wraps and its width is 20, the sum before the space. A last character may
        // reach the limit without wrapping.
        if (wrapWidth > 0 && p[1] != 0 && sum >= (float)wrapWidth)
        {
            if (wrapped != nullptr)
                *wrapped = true;
            const float width = (flags & FE_TEXT_WRAP_ANYWHERE) != 0 ? before : beforeSpace;
            // A width of 0 would mean an empty line, as when the first character alone is too
            // wide; the whole sum is given instead.
            return width != 0.0f ? width : sum;
        }
    }
    return sum;
}

float FEngWidestLine(const FEFont *font, const wchar16 *text, uint32_t flags)
{
    float widest = 0.0f;
    const wchar16 *line = text;
    for (;;)
    {
        const float w = FEngLineWidth(font, line, flags, 0, nullptr);
        if (w > widest)
            widest = w;
        // Newlines do not split the text under this flag, so the first measurement already covers
        // all of it.
        if ((flags & FE_TEXT_NEWLINE_IS_CHAR) != 0)
            return widest;
        while (*line != 0 && !IsNewline(*line))
            line++;
        if (*line == 0)
            return widest;
        line++;
    }
}

float FEngTextHeight(const FEFont *font, const wchar16 *text, int leading)
{
    const float lineHeight = font->LineHeight;
    if (text[0] == 0)
        return lineHeight;
    int newlines = 0;
    bool glyphOnLastLine = false;
    FEGlyphRecord g;
    for (const wchar16 *p = text; *p != 0; p++)
    {
        if (IsNewline(*p))
        {
            newlines++;
            glyphOnLastLine = false;
        }
        else if (FEFontGetGlyph(font, FEMapTextChar(*p, 0), &g))
            glyphOnLastLine = true;
    }
    // With line height 20 and leading 4, "a\nb" gives 24 + 20 = 44, but "a\n" only 24, since its
    // last line shows nothing.
    return (float)newlines * ((float)leading + lineHeight) + (glyphOnLastLine ? lineHeight : 0.0f);
}

int FEngLineCount(const FEFont *font, const wchar16 *text, uint32_t flags, int wrapWidth)
{
    if ((flags & FE_TEXT_NEWLINE_IS_CHAR) != 0)
        return 1;
    int lines = 1;
    float width = 0.0f;
    const wchar16 *space = nullptr;
    uint32_t previous = 0;
    for (const wchar16 *p = text; *p != 0; p++)
    {
        const uint32_t c = *p;
        if (IsNewline(c))
        {
            lines++;
            width = 0.0f;
            space = nullptr;
            previous = 0;
            continue;
        }
        if (SkipToken(p, flags, &previous))
            continue;
        if (c == ' ')
            space = p;
        width += FEngCharAdvance(font, c, previous, flags);
        previous = c;
        // Goes back to the last space, so the characters after it are measured again on the new
        // line. Clearing space afterwards keeps the next line from breaking at the same place
        // again, which would never end.
        if (wrapWidth > 0 && space != nullptr && width >= (float)wrapWidth && p[1] != 0)
        {
            lines++;
            p = space;
            while (p[1] == ' ')
                p++;
            width = 0.0f;
            space = nullptr;
            previous = 0;
        }
    }
    return lines;
}

// The offset from the object's origin to the line's left edge: a width of 50 gives -25 centred and
// -50 right-aligned. Centring wins when both bits are set.
float FEngJustifyX(uint32_t justification, float width)
{
    if (justification & 1)
        return -width / 2.0f;
    if (justification & 2)
        return -width;
    return 0.0f;
}

float FEngJustifyY(uint32_t justification, float height)
{
    if (justification & 4)
        return -height / 2.0f;
    if (justification & 8)
        return -height;
    return 0.0f;
}

// The result may point into buffer, into the object or at a static empty text, so the caller must
// not free it and must keep buffer and object alive while using it.
const wchar16 *FEngStringText(const FEObject *object, wchar16 *buffer)
{
    static const wchar16 kEmpty[1] = {0};
    const wchar16 *own = object->WideText != nullptr ? (const wchar16 *)object->WideText : kEmpty;
    if ((object->Flags & FE_OBJ_OWN_TEXT) != 0)
        return own;
    return ConvertLanguageTextToFE(buffer, FE_TEXT_BUFFER, object->LabelHash) ? buffer : own;
}

void FEngLayoutString(const FEFont *font, int textureWidth, int textureHeight, const wchar16 *text,
                      const FEObject *object, FEGlyphSink sink, void *context)
{
    const uint32_t flags = object->Flags;
    const uint32_t justification = object->Justification;
    const int leading = (int)object->Leading;
    const int wrap = (int)object->MaxWidth;
    // The step between lines loses its fraction: leading 3 with spacing 1.5 gives 4, not 4.5.
    const float lineStep = (float)(int)((float)leading * font->LineSpacing);
    const float lineAdvance = lineStep + font->LineHeight;
    float height;
    // The first way counts wrapped lines and keeps the fraction, the second counts newlines only
    // and uses the cut step. With leading 3, spacing 1.5 and line height 20, "a\nb" is 49 high the
    // first way and 44 the second.
    if ((justification & 5) != 0)
        height = (float)FEngLineCount(font, text, flags, wrap) * ((float)leading * font->LineSpacing + font->LineHeight);
    else
        height = FEngTextHeight(font, text, (int)lineStep);
    const float *position = object->PropFloats(FE_PROP_POSITION, 3);
    const float z = (flags & FE_TEXT_USE_Z) != 0 && position != nullptr ? position[2] : 0.0f;
    const float tw = textureWidth > 0 ? (float)textureWidth : 1.0f;
    const float th = textureHeight > 0 ? (float)textureHeight : 1.0f;

    bool wrapped = false;
    // Each line is measured before its first glyph is placed, because its start depends on its
    // whole width.
    float lineWidth = FEngLineWidth(font, text, flags, wrap, &wrapped);
    float x = FEngJustifyX(justification, lineWidth);
    float lineStart = x;
    float y = FEngJustifyY(justification, height);
    uint32_t previous = 0;
    for (const wchar16 *p = text; *p != 0; p++)
    {
        const uint32_t c = *p;
        if (IsNewline(c) && (flags & FE_TEXT_NEWLINE_IS_CHAR) == 0)
        {
            // A newline that ends the text starts no further line.
            if (p[1] == 0)
                break;
            lineWidth = FEngLineWidth(font, p + 1, flags, wrap, &wrapped);
            x = lineStart = FEngJustifyX(justification, lineWidth);
            y += lineAdvance;
            previous = 0;
            continue;
        }
        if (!SkipToken(p, flags, &previous))
        {
            const uint32_t m = FEMapTextChar(c, flags);
            FEGlyphRecord g;
            if (FEFontGetGlyph(font, m, &g))
            {
                // The same kerning rule as in FEngCharAdvance, applied here because the quad sits
                // after the kerning but before the advance. The two must agree, as the wrap test
                // below compares x with the measured width.
                const bool noKerning = c == 160 && (flags & FE_TEXT_NBSP_IS_SPACE) != 0;
                if (previous != 0 && !noKerning)
                    x += (float)FEFontGetKerning(font, FEMapTextChar(previous, flags), m);
                FEGlyphQuad q;
                q.X0 = x + (float)g.OffsetX;
                // A narrow glyph is drawn at least 4 units wide, while its texture corners and
                // advance still follow the record.
                q.X1 = q.X0 + (float)(g.Width > 4 ? g.Width : 4);
                q.Y0 = y + (float)g.OffsetY + font->VerticalOffset;
                q.Y1 = q.Y0 + (float)g.Height;
                q.Z = z;
                // The texture area reaches one texel beyond the glyph on each side: X 10 and width
                // 8 on a texture 256 wide run from 9/256 to 19/256.
                q.U0 = ((float)g.X - 1.0f) / tw;
                q.V0 = ((float)g.Y - 1.0f) / th;
                q.U1 = ((float)g.X + (float)g.Width + 1.0f) / tw;
                q.V1 = ((float)g.Y + (float)g.Height + 1.0f) / th;
                sink(context, q);
                x += (float)g.Advance;
            }
            previous = c;
        }
        // The line ends once the pen has covered the measured width; a line that did not wrap is
        // never cut here. In the "ab cd" example that is after b, at 20.
        if (wrap > 0 && wrapped && x - lineStart >= lineWidth)
        {
            // Spaces at the break are neither drawn nor measured, so the next line starts flush at
            // its first other character.
            while (p[1] == ' ')
                p++;
            if (p[1] == 0)
                break;
            lineWidth = FEngLineWidth(font, p + 1, flags, wrap, &wrapped);
            x = lineStart = FEngJustifyX(justification, lineWidth);
            y += lineAdvance;
            previous = 0;
        }
    }
}
