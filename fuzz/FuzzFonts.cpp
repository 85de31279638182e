// Fuzz target: front-end fonts with the text layout run over them. The input is a layout header
// (flags u32, wrap width u16, justification u8, leading u8), 64 16-bit characters of text, then a
// font chunk's payload from its texture name on (the name field is the target's own). A font the
// loader takes is measured and laid out with the text; nothing may fault or read outside it.
#include "base/StringHash.h"
#include "base/files/bChunk.h"
#include "feng/FEObject.h"
#include "feng/FEPackageFiles.h"
#include "feng/text/FETextLayout.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

const size_t kHeader = 8;
const size_t kTextChars = 64;

void Count(void *context, const FEGlyphQuad &)
{
    (*(int *)context)++;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const size_t fontAt = kHeader + kTextChars * 2;
    if (size < fontAt || size > (1u << 20))
        return 0;
    uint32_t flags;
    uint16_t wrap;
    std::memcpy(&flags, data, 4);
    std::memcpy(&wrap, data + 4, 2);
    wchar16 text[kTextChars + 1];
    std::memcpy(text, data + kHeader, kTextChars * 2);
    text[kTextChars] = 0;

    const size_t payload = 256 + (size - fontAt);
    std::vector<uint8_t> chunk(8 + payload, 0);
    bChunk *header = (bChunk *)chunk.data();
    header->SetID(BCHUNK_FE_FONT);
    header->SetSize((uint32_t)payload);
    std::memcpy(chunk.data() + 8, "FUZZFONT", 9);
    std::memcpy(chunk.data() + 8 + 256, data + fontAt, size - fontAt);
    LoadFontChunk(header);
    const FEFont *font = FEngFindFont(FEHashUpper("FUZZFONT"));
    if (font != nullptr)
    {
        FEObject object = {};
        object.Flags = flags;
        object.MaxWidth = wrap;
        object.Justification = data[6];
        object.Leading = data[7];
        bool wrapped;
        FEngLineWidth(font, text, flags, wrap, &wrapped);
        FEngWidestLine(font, text, flags);
        FEngTextHeight(font, text, data[7]);
        FEngLineCount(font, text, flags, wrap);
        int quads = 0;
        FEngLayoutString(font, 256, 256, text, &object, Count, &quads);
    }
    UnloadFontChunk(header);
    return 0;
}
