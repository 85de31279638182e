/*
 * Maps between texel type codes, bits per texel and display depths. Bit sizes come from one table
 * of inclusive code ranges that is searched from the front, while depths go through a fixed
 * switch. The two agree where they meet: each supported depth yields a type whose table entry has
 * that many bits, except 15, whose type 126 takes 16. Neither lookup keeps state, and both use 0
 * to mean no answer.
 */
#include "gfxlib/shape/TexelType.h"

#include "gfxlib/ZJGLPrint.h"

// Runs of type codes and their bits per texel; every code not listed has 0.
struct TexelBits
{
    uint8_t First;
    uint8_t Last;
    uint8_t Bits;
};

static const TexelBits sTexelBits[] = {
    {1, 1, 4},     {2, 2, 8},     {3, 3, 16},    {4, 4, 24},     {5, 5, 32},    {6, 6, 16},    {8, 11, 1},
    {12, 15, 2},   {16, 16, 4},   {17, 18, 8},   {19, 21, 16},   {22, 22, 32},  {24, 24, 4},   {25, 25, 8},
    {26, 26, 16},  {28, 28, 12},  {30, 30, 4},   {32, 32, 16},   {33, 33, 32},  {34, 34, 24},  {41, 41, 16},
    {42, 42, 32},  {44, 44, 32},  {45, 45, 16},  {46, 46, 32},   {47, 47, 24},  {48, 50, 16},  {51, 51, 32},
    {56, 56, 32},  {57, 57, 16},  {64, 64, 32},  {65, 65, 8},    {66, 66, 16},  {67, 67, 24},  {88, 88, 4},
    {89, 89, 8},   {90, 92, 16},  {93, 93, 24},  {94, 94, 32},   {96, 96, 4},   {97, 98, 8},   {100, 100, 8},
    {101, 101, 16}, {102, 102, 24}, {103, 104, 16}, {106, 106, 32}, {108, 108, 12}, {109, 109, 16}, {120, 120, 16},
    {121, 122, 4}, {123, 123, 8}, {125, 125, 32}, {126, 126, 16}, {127, 127, 24}, {128, 136, 1},
};

int TexelType::BitsPerTexel(int type)
{
    // The runs don't overlap, so at most one matches and their order doesn't affect the result.
    // Type 18 falls in {17, 18, 8} and gives 8; type 23 lies between two runs and gives 0.
    for (const TexelBits &run : sTexelBits)
    {
        if (type >= run.First && type <= run.Last)
            return run.Bits;
    }
    return 0;
}

int TexelType::DepthToTextureType(int depth)
{
    switch (depth)
    {
    case 4:
        return 121;
    case 8:
        return 123;
    case 15:
        return 126;
    case 16:
        return 120;
    case 24:
        return 127;
    case 32:
        return 125;
    default:
        ZJGL::Error("TexelType::DepthToTextureType - SPECIFIED TEXTURE DEPTH 0x%x NOT SUPPORTED ON THIS PLATFORM\n",
                    depth);
        return 0;
    }
}
