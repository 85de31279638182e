/*
 * Builds a skinning palette from influence records. Each used weight is read twice, as a factor
 * and as the number of its bone, and bones out of range drop out. The rest are blended in plain or
 * four-wide code, with the caller choosing through fourWide. Blended entries keep the bones'
 * orientation while one-bone entries come out transposed, so TransposePalette changes the
 * orientation of both kinds.
 */
#include "gfxlib/device/SkinningPalette.h"

#include <cstring>
#include <immintrin.h>

namespace ZJGL
{

uint32_t DetectProcessorCaps()
{
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("sse") ? PROCESSOR_FOUR_WIDE : 0u;
#else
    return 0;
#endif
}

// Set during dynamic initialisation, so a static initialiser that runs earlier reads 0, meaning no
// vector support.
uint32_t gProcessorCaps = DetectProcessorCaps();

uint32_t InfluenceBone(float weight)
{
    uint32_t bits;
    std::memcpy(&bits, &weight, 4);
    return bits & 0xFF;
}

float MakeInfluence(float weight, uint32_t bone)
{
    uint32_t bits;
    std::memcpy(&bits, &weight, 4);
    // Bone 5 in the weight 1.0f turns 0x3F800000 into 0x3F800005. Bone numbers wrap at 256, so 256
    // would name bone 0.
    bits = (bits & ~0xFFu) | (bone & 0xFF);
    float influence;
    std::memcpy(&influence, &bits, 4);
    return influence;
}

// Row by row: (w0 M0 + w1 M1) + w2 M2, the same order in both forms.
static void BlendPlain(bMatrix4 *out, const bMatrix4 *const *bones, const float *weights, int count)
{
    for (int r = 0; r < 4; r++)
    {
        for (int c = 0; c < 4; c++)
        {
            // Starting from zero matches the vector form's bits, even for a product of -0.0, and
            // gives a zero matrix when count is 0.
            float sum = 0.0f;
            for (int i = 0; i < count; i++)
                sum = sum + weights[i] * (*bones[i])(r, c);
            (*out)(r, c) = sum;
        }
    }
}

static void BlendFourWide(bMatrix4 *out, const bMatrix4 *const *bones, const float *weights, int count)
{
    for (int r = 0; r < 4; r++)
    {
        __m128 sum = _mm_setzero_ps();
        // Multiply and add stay separate and in bone order; a fused step would round once and
        // could change the last bit.
        for (int i = 0; i < count; i++)
            sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(weights[i]), _mm_loadu_ps(&bones[i]->Row(r).x)));
        _mm_storeu_ps(&out->Row(r).x, sum);
    }
}

static void TransposeFourWide(bMatrix4 *out, const bMatrix4 &m)
{
    __m128 r0 = _mm_loadu_ps(&m.v0.x), r1 = _mm_loadu_ps(&m.v1.x), r2 = _mm_loadu_ps(&m.v2.x),
           r3 = _mm_loadu_ps(&m.v3.x);
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    _mm_storeu_ps(&out->v0.x, r0);
    _mm_storeu_ps(&out->v1.x, r1);
    _mm_storeu_ps(&out->v2.x, r2);
    _mm_storeu_ps(&out->v3.x, r3);
}

uint32_t BuildSkinningPalette(const SkinInfluence *records, uint32_t recordCount, const uint32_t groups[3],
                              const bMatrix4 *bones, uint32_t boneCount, bMatrix4 *out, uint32_t capacity,
                              bool fourWide)
{
    if (records == nullptr || bones == nullptr || out == nullptr)
        return 0;
    // Summed in 64 bits, since 0xFFFFFFFF + 1 would wrap to 0 and empty the palette.
    uint64_t grouped = (uint64_t)groups[0] + groups[1] + groups[2];
    uint32_t count = recordCount;
    if (grouped < count)
        count = (uint32_t)grouped;
    if (capacity < count)
        count = capacity;
    for (uint32_t e = 0; e < count; e++)
    {
        // With groups {2, 3, 4}, entries 0-1 take three bones, 2-4 two, and 5 onwards one.
        const int taken = e < groups[0] ? 3 : e < (uint64_t)groups[0] + groups[1] ? 2 : 1;
        const bMatrix4 *used[3];
        float weights[3];
        int n = 0;
        for (int i = 0; i < taken; i++)
        {
            const uint32_t bone = InfluenceBone(records[e].Weights[i]);
            if (bone >= boneCount)
                continue;
            // Kept bones are packed to the front; the remaining weights are not rescaled to make
            // up for a dropped one.
            used[n] = &bones[bone];
            weights[n] = records[e].Weights[i];
            n++;
        }
        if (taken == 1)
        {
            if (n == 0)
                bIdentity(&out[e]);
            else if (fourWide)
                TransposeFourWide(&out[e], *used[0]);
            else
                bTransposeMatrix(&out[e], *used[0]);
        }
        else if (fourWide)
        {
            BlendFourWide(&out[e], used, weights, n);
        }
        else
        {
            BlendPlain(&out[e], used, weights, n);
        }
    }
    return count;
}

void TransposePalette(bMatrix4 *entries, uint32_t count)
{
    for (uint32_t i = 0; i < count; i++)
    {
        bMatrix4 t;
        bTransposeMatrix(&t, entries[i]);
        entries[i] = t;
    }
}

} // namespace ZJGL
