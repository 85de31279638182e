#pragma once
// The fast transforms of the Layer III filter banks, in 32-bit float: the
// inverse MDCTs of the hybrid filter bank (18 lines to 36 samples, 6 to 12)
// through a DCT-IV computed with a short complex DFT, and the DCT-II of 32
// points that the polyphase synthesis matrixing reduces to, by halving.

// y[i] = sum over k < 18 of x[k] cos(pi / 72 (2 i + 19)(2 k + 1)), i < 36.
void Layer3Imdct36(const float *x, float *y);

// The same for four subbands side by side: x holds 4 x 18 lines, y receives
// 4 x 36 samples, each subband's exactly as Layer3Imdct36 gives them.
void Layer3Imdct36Four(const float *x, float *y);

// Four long-block subbands (x: 4 x 18 lines) through the IMDCT, windowed by
// window (36 taps) and overlapped: overlap holds the previous block's second
// halves, sample i of subband s at 4 i + s, and receives this block's. The
// 18 samples of subband s go to out + s stride, those of odd subbands negated
// at odd indices, followed by six zeros.
void Layer3Imdct36FourOverlapped(const float *x, const float *window, float *overlap, float *out, int stride);

// The same for four short-block subbands: each subband's three windows
// (window w's line k at 3 k + w) through Layer3Imdct12, windowed by window
// (12 taps) and added at 6 + 6 w of its 36 samples.
void Layer3Imdct12FourOverlapped(const float *x, const float *window, float *overlap, float *out, int stride);

// y[i] = sum over k < 6 of x[stride k] cos(pi / 24 (2 i + 7)(2 k + 1)), i < 12:
// one short window of a subband whose lines are interleaved by window.
void Layer3Imdct12(const float *x, int stride, float *y);

// c[m] = sum over k < 32 of s[k] cos(m (2 k + 1) pi / 64), m < 32.
void Layer3Dct32(const float *s, float *c);

// Layer3Dct32 of four inputs side by side: line k of input j at s[k stride + j],
// output m of input j to c[4 m + j]; each output the same float as alone.
void Layer3Dct32Four(const float *s, int stride, float *c);
// The same for eight inputs (c[8 m + j]); only where Layer3HasAvx2 answers true.
void Layer3Dct32Eight(const float *s, int stride, float *c);
// Whether the processor runs the 256-bit variants.
bool Layer3HasAvx2();

// The transforms' constants; built on first use, or ahead of it by this call.
void InitLayer3Transforms();
