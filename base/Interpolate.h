// Interpolation helpers and a straight-line fit. In every Lerp the first
// input is the one weighted by t: out = a t + b (1 - t).
#pragma once

void Lerp2(float *out, const float *a, const float *b, float t);
void Lerp3(float *out, const float *a, const float *b, float t);
void Lerp4(float *out, const float *a, const float *b, float t);
void LerpFloat(float *out, float a, float b, float t);

struct Line
{
    float Slope;
    float Intercept;

    // The line through (x0, y0) and (x1, y1); x0 == x1 gives a flat line through y0.
    void Fit(float x0, float y0, float x1, float y1);
    float GetValue(float x) const { return x * Slope + Intercept; }
};
