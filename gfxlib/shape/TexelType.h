// Texel types: the code of an image block (its low 8 bits) and the bits each
// texel takes, which size the block's pixels.
#pragma once

#include <cstdint>

struct TexelType
{
    // Bits per texel of a type code; 0 for a code that is no texel type.
    static int BitsPerTexel(int type);

    // The texture type of a display depth in bits: 4 -> 121, 8 -> 123, 15 ->
    // 126, 16 -> 120, 24 -> 127, 32 -> 125. Any other depth is reported through
    // ZJGL::Error and gives 0.
    static int DepthToTextureType(int depth);
};
