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

// y[i] = sum over k < 6 of x[stride k] cos(pi / 24 (2 i + 7)(2 k + 1)), i < 12:
// one short window of a subband whose lines are interleaved by window.
void Layer3Imdct12(const float *x, int stride, float *y);

// c[m] = sum over k < 32 of s[k] cos(m (2 k + 1) pi / 64), m < 32.
void Layer3Dct32(const float *s, float *c);

// The transforms' constants; built on first use, or ahead of it by this call.
void InitLayer3Transforms();
