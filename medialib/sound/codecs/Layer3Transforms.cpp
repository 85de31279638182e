// The inverse MDCT of N/2 lines to N samples is a DCT-IV of N/2 points read
// out with its symmetries: X[N/2 - 1 - n] = -X[n] reflected and X[n + N] =
// -X[n]. A DCT-IV of 2M points is a complex DFT of M points between two
// twiddles: z[k] = (x[2k] + i x[2M-1-2k]) e^(-i pi (4k+1) / 8M), Z its DFT,
// then X[2p] = Re(Z[p] e^(-i pi p / 2M)) and X[2M-1-2p] = -Im of the same.
// M is 9 (as 3 x 3) for the long blocks and 3 for the short ones.
//
// The DCT-II of 32 points halves by the even and odd outputs: the sums
// x[n] + x[N-1-n] give the even outputs as a DCT-II of N/2 points, the
// differences scaled by 1 / (2 cos(pi (2n+1) / 2N)) give B, and the odd
// outputs are B[k] + B[k+1].
#include "medialib/sound/codecs/Layer3Transforms.h"

#include <cmath>
#include <cstring>
#include <emmintrin.h>

namespace
{

const double kPi = 3.14159265358979323846;

struct TransformTables
{
    float Pre9Cos[9], Pre9Sin[9];     // e^(-i pi (4k+1) / 72)
    float Post9Cos[9], Post9Sin[9];   // e^(-i pi p / 18)
    float Twiddle9Cos[3][3], Twiddle9Sin[3][3]; // e^(-2 pi i p1 k2 / 9)
    float Pre3Cos[3], Pre3Sin[3];     // e^(-i pi (4k+1) / 24)
    float Post3Cos[3], Post3Sin[3];   // e^(-i pi p / 6)
    float Halving[32];                // from 16: 1 / (2 cos(pi (2i+1) / 2n)) for n = 32, 16, 8, 4, 2
};

TransformTables gTransformTables;

void BuildTransformTables()
{
    TransformTables &t = gTransformTables;
    for (int k = 0; k < 9; k++)
    {
        t.Pre9Cos[k] = (float)std::cos(kPi * (4 * k + 1) / 72.0);
        t.Pre9Sin[k] = (float)std::sin(kPi * (4 * k + 1) / 72.0);
        t.Post9Cos[k] = (float)std::cos(kPi * k / 18.0);
        t.Post9Sin[k] = (float)std::sin(kPi * k / 18.0);
    }
    for (int p1 = 0; p1 < 3; p1++)
        for (int k2 = 0; k2 < 3; k2++)
        {
            t.Twiddle9Cos[k2][p1] = (float)std::cos(2.0 * kPi * p1 * k2 / 9.0);
            t.Twiddle9Sin[k2][p1] = (float)std::sin(2.0 * kPi * p1 * k2 / 9.0);
        }
    for (int k = 0; k < 3; k++)
    {
        t.Pre3Cos[k] = (float)std::cos(kPi * (4 * k + 1) / 24.0);
        t.Pre3Sin[k] = (float)std::sin(kPi * (4 * k + 1) / 24.0);
        t.Post3Cos[k] = (float)std::cos(kPi * k / 6.0);
        t.Post3Sin[k] = (float)std::sin(kPi * k / 6.0);
    }
    int at = 0;
    for (int n = 32; n > 1; n /= 2)
        for (int i = 0; i < n / 2; i++)
            t.Halving[at++] = (float)(0.5 / std::cos(kPi * (2 * i + 1) / (2.0 * n)));
}

const TransformTables &Tables()
{
    static const bool built = (BuildTransformTables(), true);
    (void)built;
    return gTransformTables;
}

const float kHalfRoot3 = 0.866025403784438647f;

// A complex DFT of 3 points in place: (a, b, c) as real and imaginary parts.
inline void Dft3(float &ar, float &ai, float &br, float &bi, float &cr, float &ci)
{
    const float sr = br + cr, si = bi + ci;
    const float dr = (br - cr) * kHalfRoot3, di = (bi - ci) * kHalfRoot3;
    const float tr = ar - 0.5f * sr, ti = ai - 0.5f * si;
    ar += sr;
    ai += si;
    br = tr + di;
    bi = ti - dr;
    cr = tr - di;
    ci = ti + dr;
}

// X[n] = sum over k < 18 of x[k] cos(pi / 18 (n + 1/2)(k + 1/2)).
void Dct4Of18(const float *x, float *X)
{
    const TransformTables &t = Tables();
    float re[9], im[9];
    for (int k = 0; k < 9; k++)
    {
        const float a = x[2 * k], b = x[17 - 2 * k];
        re[k] = a * t.Pre9Cos[k] + b * t.Pre9Sin[k];
        im[k] = b * t.Pre9Cos[k] - a * t.Pre9Sin[k];
    }
    // Nine points as three by three: k = 3 k1 + k2, p = p1 + 3 p2.
    for (int k2 = 0; k2 < 3; k2++)
    {
        Dft3(re[k2], im[k2], re[3 + k2], im[3 + k2], re[6 + k2], im[6 + k2]);
        for (int p1 = 1; p1 < 3; p1++)
        {
            if (k2 == 0) continue;
            const float c = t.Twiddle9Cos[k2][p1], s = t.Twiddle9Sin[k2][p1];
            const float r = re[3 * p1 + k2], i = im[3 * p1 + k2];
            re[3 * p1 + k2] = r * c + i * s;
            im[3 * p1 + k2] = i * c - r * s;
        }
    }
    // Row p1 now holds A[k2][p1] at 3 p1 + k2; its DFT over k2 gives Z[p1 + 3 p2].
    float zr[9], zi[9];
    for (int p1 = 0; p1 < 3; p1++)
    {
        float *r = re + 3 * p1, *i = im + 3 * p1;
        Dft3(r[0], i[0], r[1], i[1], r[2], i[2]);
        for (int p2 = 0; p2 < 3; p2++)
        {
            zr[p1 + 3 * p2] = r[p2];
            zi[p1 + 3 * p2] = i[p2];
        }
    }
    for (int p = 0; p < 9; p++)
    {
        const float c = t.Post9Cos[p], s = t.Post9Sin[p];
        X[2 * p] = zr[p] * c + zi[p] * s;
        X[17 - 2 * p] = zr[p] * s - zi[p] * c;
    }
}

// The 4q samples of an IMDCT from the DCT-IV X of its 2q lines.
void ReadOut(const float *X, int q, float *y)
{
    for (int i = 0; i < q; i++)
    {
        y[i] = X[i + q];
        y[i + 3 * q] = -X[i];
    }
    for (int i = q; i < 3 * q; i++)
        y[i] = -X[3 * q - 1 - i];
}

} // namespace

void Layer3Imdct36(const float *x, float *y)
{
    float X[18];
    Dct4Of18(x, X);
    ReadOut(X, 9, y);
}

namespace
{

// Dft3 on four lanes at once.
inline void Dft3Four(__m128 &ar, __m128 &ai, __m128 &br, __m128 &bi, __m128 &cr, __m128 &ci)
{
    const __m128 half = _mm_set1_ps(0.5f), root = _mm_set1_ps(kHalfRoot3);
    const __m128 sr = _mm_add_ps(br, cr), si = _mm_add_ps(bi, ci);
    const __m128 dr = _mm_mul_ps(_mm_sub_ps(br, cr), root), di = _mm_mul_ps(_mm_sub_ps(bi, ci), root);
    const __m128 tr = _mm_sub_ps(ar, _mm_mul_ps(half, sr)), ti = _mm_sub_ps(ai, _mm_mul_ps(half, si));
    ar = _mm_add_ps(ar, sr);
    ai = _mm_add_ps(ai, si);
    br = _mm_add_ps(tr, di);
    bi = _mm_sub_ps(ti, dr);
    cr = _mm_sub_ps(tr, di);
    ci = _mm_add_ps(ti, dr);
}

// (r + i m) times (c - i s), lane by lane.
inline void Rotate(__m128 &r, __m128 &m, float c, float s)
{
    const __m128 vc = _mm_set1_ps(c), vs = _mm_set1_ps(s);
    const __m128 nr = _mm_add_ps(_mm_mul_ps(r, vc), _mm_mul_ps(m, vs));
    m = _mm_sub_ps(_mm_mul_ps(m, vc), _mm_mul_ps(r, vs));
    r = nr;
}

} // namespace

namespace
{

// The 36 IMDCT outputs of four subbands side by side (lane s: subband s).
// Here and in the windowing the loops are unrolled, so the vectors stay in
// registers.
// The 18 lines of four subbands (x: 4 x 18), line k of subband s to lane s of in[k].
__attribute__((always_inline)) inline void LoadLanes(const float *x, __m128 *in)
{
#pragma GCC unroll 36
    for (int k = 0; k < 16; k += 4)
    {
        in[k] = _mm_loadu_ps(x + k);
        in[k + 1] = _mm_loadu_ps(x + 18 + k);
        in[k + 2] = _mm_loadu_ps(x + 36 + k);
        in[k + 3] = _mm_loadu_ps(x + 54 + k);
        _MM_TRANSPOSE4_PS(in[k], in[k + 1], in[k + 2], in[k + 3]);
    }
    in[16] = _mm_setr_ps(x[16], x[34], x[52], x[70]);
    in[17] = _mm_setr_ps(x[17], x[35], x[53], x[71]);
}

__attribute__((always_inline)) inline void Imdct36Lanes(const float *x, __m128 *out)
{
    const TransformTables &t = Tables();
    __m128 in[18];
    LoadLanes(x, in);
    __m128 re[9], im[9];
#pragma GCC unroll 36
    for (int k = 0; k < 9; k++)
    {
        const __m128 a = in[2 * k], b = in[17 - 2 * k];
        const __m128 c = _mm_set1_ps(t.Pre9Cos[k]), s = _mm_set1_ps(t.Pre9Sin[k]);
        re[k] = _mm_add_ps(_mm_mul_ps(a, c), _mm_mul_ps(b, s));
        im[k] = _mm_sub_ps(_mm_mul_ps(b, c), _mm_mul_ps(a, s));
    }
#pragma GCC unroll 36
    for (int k2 = 0; k2 < 3; k2++)
    {
        Dft3Four(re[k2], im[k2], re[3 + k2], im[3 + k2], re[6 + k2], im[6 + k2]);
        if (k2 == 0) continue;
#pragma GCC unroll 36
        for (int p1 = 1; p1 < 3; p1++)
            Rotate(re[3 * p1 + k2], im[3 * p1 + k2], t.Twiddle9Cos[k2][p1], t.Twiddle9Sin[k2][p1]);
    }
    __m128 X[18];
#pragma GCC unroll 36
    for (int p1 = 0; p1 < 3; p1++)
    {
        __m128 *r = re + 3 * p1, *i = im + 3 * p1;
        Dft3Four(r[0], i[0], r[1], i[1], r[2], i[2]);
#pragma GCC unroll 36
        for (int p2 = 0; p2 < 3; p2++)
        {
            const int p = p1 + 3 * p2;
            __m128 zr = r[p2], zi = i[p2];
            Rotate(zr, zi, t.Post9Cos[p], t.Post9Sin[p]);
            X[2 * p] = zr;
            X[17 - 2 * p] = _mm_sub_ps(_mm_setzero_ps(), zi);
        }
    }
    const __m128 zero = _mm_setzero_ps();
#pragma GCC unroll 36
    for (int i = 0; i < 9; i++)
    {
        out[i] = X[i + 9];
        out[i + 27] = _mm_sub_ps(zero, X[i]);
    }
#pragma GCC unroll 36
    for (int i = 9; i < 27; i++)
        out[i] = _mm_sub_ps(zero, X[26 - i]);
}

} // namespace

void Layer3Imdct36Four(const float *x, float *y)
{
    __m128 out[36];
    Imdct36Lanes(x, out);
    // The 36 outputs of each lane, four at a time back to subband order.
    for (int i = 0; i < 36; i += 4)
    {
        _MM_TRANSPOSE4_PS(out[i], out[i + 1], out[i + 2], out[i + 3]);
        _mm_storeu_ps(y + i, out[i]);
        _mm_storeu_ps(y + 36 + i, out[i + 1]);
        _mm_storeu_ps(y + 72 + i, out[i + 2]);
        _mm_storeu_ps(y + 108 + i, out[i + 3]);
    }
}

namespace
{

// Four subbands' 36 windowed samples y (lane s: subband s) overlapped: the
// first 18 plus the overlap go to out, the last 18 become the overlap.
__attribute__((always_inline)) inline void OverlapLanes(const __m128 *y, float *overlap, float *out, int stride)
{
    // Odd subbands (lanes 1 and 3) change sign at odd samples.
    const __m128 flip = _mm_castsi128_ps(_mm_setr_epi32(0, (int)0x80000000, 0, (int)0x80000000));
    __m128 samples[24];
#pragma GCC unroll 36
    for (int i = 0; i < 18; i++)
    {
        const __m128 sum = _mm_add_ps(y[i], _mm_loadu_ps(overlap + 4 * i));
        samples[i] = i & 1 ? _mm_xor_ps(sum, flip) : sum;
        _mm_storeu_ps(overlap + 4 * i, y[i + 18]);
    }
#pragma GCC unroll 36
    for (int i = 18; i < 24; i++)
        samples[i] = _mm_setzero_ps();
#pragma GCC unroll 36
    for (int i = 0; i < 24; i += 4)
    {
        _MM_TRANSPOSE4_PS(samples[i], samples[i + 1], samples[i + 2], samples[i + 3]);
        _mm_storeu_ps(out + i, samples[i]);
        _mm_storeu_ps(out + stride + i, samples[i + 1]);
        _mm_storeu_ps(out + 2 * stride + i, samples[i + 2]);
        _mm_storeu_ps(out + 3 * stride + i, samples[i + 3]);
    }
}

} // namespace

void Layer3Imdct36FourOverlapped(const float *x, const float *window, float *overlap, float *out, int stride)
{
    __m128 y[36];
    Imdct36Lanes(x, y);
#pragma GCC unroll 36
    for (int i = 0; i < 36; i++)
        y[i] = _mm_mul_ps(y[i], _mm_set1_ps(window[i]));
    OverlapLanes(y, overlap, out, stride);
}

void Layer3Imdct12FourOverlapped(const float *x, const float *window, float *overlap, float *out, int stride)
{
    const TransformTables &t = Tables();
    __m128 in[18];
    LoadLanes(x, in);
    const __m128 zero = _mm_setzero_ps(), sign = _mm_set1_ps(-0.0f);
    __m128 y[36];
#pragma GCC unroll 36
    for (int i = 0; i < 36; i++)
        y[i] = zero;
    // Each window as Layer3Imdct12 takes it, lane by lane.
#pragma GCC unroll 3
    for (int w = 0; w < 3; w++)
    {
        __m128 re[3], im[3];
#pragma GCC unroll 3
        for (int k = 0; k < 3; k++)
        {
            const __m128 a = in[w + 6 * k], b = in[w + 3 * (5 - 2 * k)];
            const __m128 c = _mm_set1_ps(t.Pre3Cos[k]), s = _mm_set1_ps(t.Pre3Sin[k]);
            re[k] = _mm_add_ps(_mm_mul_ps(a, c), _mm_mul_ps(b, s));
            im[k] = _mm_sub_ps(_mm_mul_ps(b, c), _mm_mul_ps(a, s));
        }
        Dft3Four(re[0], im[0], re[1], im[1], re[2], im[2]);
        __m128 X[6];
#pragma GCC unroll 3
        for (int p = 0; p < 3; p++)
        {
            const __m128 c = _mm_set1_ps(t.Post3Cos[p]), s = _mm_set1_ps(t.Post3Sin[p]);
            X[2 * p] = _mm_add_ps(_mm_mul_ps(re[p], c), _mm_mul_ps(im[p], s));
            X[5 - 2 * p] = _mm_sub_ps(_mm_mul_ps(re[p], s), _mm_mul_ps(im[p], c));
        }
        // The 12 samples (ReadOut with q = 3), windowed, added in at 6 + 6 w.
        __m128 z[12];
#pragma GCC unroll 3
        for (int i = 0; i < 3; i++)
        {
            z[i] = X[i + 3];
            z[i + 9] = _mm_xor_ps(X[i], sign);
        }
#pragma GCC unroll 6
        for (int i = 3; i < 9; i++)
            z[i] = _mm_xor_ps(X[8 - i], sign);
#pragma GCC unroll 12
        for (int i = 0; i < 12; i++)
            y[6 + 6 * w + i] = _mm_add_ps(y[6 + 6 * w + i], _mm_mul_ps(z[i], _mm_set1_ps(window[i])));
    }
    OverlapLanes(y, overlap, out, stride);
}

void Layer3Imdct12(const float *x, int stride, float *y)
{
    const TransformTables &t = Tables();
    float re[3], im[3];
    for (int k = 0; k < 3; k++)
    {
        const float a = x[stride * 2 * k], b = x[stride * (5 - 2 * k)];
        re[k] = a * t.Pre3Cos[k] + b * t.Pre3Sin[k];
        im[k] = b * t.Pre3Cos[k] - a * t.Pre3Sin[k];
    }
    Dft3(re[0], im[0], re[1], im[1], re[2], im[2]);
    float X[6];
    for (int p = 0; p < 3; p++)
    {
        const float c = t.Post3Cos[p], s = t.Post3Sin[p];
        X[2 * p] = re[p] * c + im[p] * s;
        X[5 - 2 * p] = re[p] * s - im[p] * c;
    }
    ReadOut(X, 3, y);
}

namespace
{

// Side-by-side transforms: lane j of a vector is transform j.
typedef float Lanes4 __attribute__((vector_size(16)));
typedef float Lanes8 __attribute__((vector_size(32)));

// One halving step over every block of n: the block's sums, then its
// differences scaled by h. Inlined with n known, so the compiler can lay the
// loops out in vectors.
template <typename V>
__attribute__((always_inline)) inline void HalveBlocks(const V *from, V *to, int n, const float *h)
{
    const int half = n / 2;
#pragma GCC unroll 16
    for (int o = 0; o < 32; o += n)
#pragma GCC unroll 16
        for (int i = 0; i < half; i++)
        {
            const V p = from[o + i], q = from[o + n - 1 - i];
            to[o + i] = p + q;
            to[o + half + i] = (p - q) * h[i];
        }
}

// The step back: the even outputs of a block of n are its first half's, the
// odd ones sums of neighbours in its second half.
template <typename V> __attribute__((always_inline)) inline void JoinBlocks(const V *from, V *to, int n)
{
    const int half = n / 2;
#pragma GCC unroll 16
    for (int o = 0; o < 32; o += n)
    {
#pragma GCC unroll 16
        for (int k = 0; k < half; k++)
            to[o + 2 * k] = from[o + k];
#pragma GCC unroll 16
        for (int k = 0; k + 1 < half; k++)
            to[o + 2 * k + 1] = from[o + half + k] + from[o + half + k + 1];
        to[o + n - 1] = from[o + n - 1];
    }
}

// The DCT-II of 32 points on V's lanes: line k of lane j at s[k stride + j],
// output m of lane j to c[m lanes + j]. Every lane takes the same steps as
// one transform alone, so all widths give the same floats.
template <typename V> __attribute__((always_inline)) inline void Dct32Lanes(const float *s, int stride, float *c)
{
    const float *h = Tables().Halving;
    V a[32], b[32];
    for (int k = 0; k < 32; k++)
        std::memcpy(&b[k], s + k * stride, sizeof(V));
    HalveBlocks(b, a, 32, h);
    HalveBlocks(a, b, 16, h + 16);
    HalveBlocks(b, a, 8, h + 24);
    HalveBlocks(a, b, 4, h + 28);
    HalveBlocks(b, a, 2, h + 30);
    JoinBlocks(a, b, 2);
    JoinBlocks(b, a, 4);
    JoinBlocks(a, b, 8);
    JoinBlocks(b, a, 16);
    JoinBlocks(a, b, 32);
    for (int m = 0; m < 32; m++)
        std::memcpy(c + m * (int)(sizeof(V) / sizeof(float)), &b[m], sizeof(V));
}

} // namespace

void Layer3Dct32(const float *s, float *c)
{
    Dct32Lanes<float>(s, 1, c);
}

void Layer3Dct32Four(const float *s, int stride, float *c)
{
    Dct32Lanes<Lanes4>(s, stride, c);
}

__attribute__((target("avx2"))) void Layer3Dct32Eight(const float *s, int stride, float *c)
{
    Dct32Lanes<Lanes8>(s, stride, c);
}

bool Layer3HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

void InitLayer3Transforms()
{
    Tables();
}
