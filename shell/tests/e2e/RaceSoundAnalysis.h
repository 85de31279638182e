#pragma once
// Measurements of a run's sound output for the race-sound end-to-end tests:
// the headless device's WAV read back, loudness and clipping, the firing rate
// of an engine heard in it, and the trace lines the program prints of what the
// player's sounds play.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct RaceWav
{
    int Rate = 0;
    int Channels = 0;
    std::vector<int16_t> Samples;  // interleaved
    std::vector<float> Mono;       // the channels' mean
};

inline std::vector<uint8_t> ReadFileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline uint32_t WavU32(const uint8_t *p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// A 16-bit PCM WAV as the headless device writes it (a 44-byte header).
inline bool ParseRaceWav(const std::vector<uint8_t> &bytes, RaceWav *out)
{
    if (bytes.size() < 44 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF") return false;
    out->Channels = bytes[22];
    out->Rate = (int)WavU32(&bytes[24]);
    if (out->Channels < 1 || bytes[34] != 16 || out->Rate <= 0) return false;
    const size_t frames = std::min<size_t>(WavU32(&bytes[40]), bytes.size() - 44) / (2 * (size_t)out->Channels);
    out->Samples.resize(frames * (size_t)out->Channels);
    out->Mono.resize(frames);
    for (size_t i = 0; i < out->Samples.size(); i++)
        out->Samples[i] = (int16_t)(bytes[44 + 2 * i] | bytes[45 + 2 * i] << 8);
    for (size_t f = 0; f < frames; f++)
    {
        float sum = 0.0f;
        for (int c = 0; c < out->Channels; c++)
            sum += (float)out->Samples[f * (size_t)out->Channels + (size_t)c];
        out->Mono[f] = sum / (float)out->Channels;
    }
    return true;
}

inline size_t WavFrameAt(const RaceWav &w, double ms)
{
    const double f = ms * (double)w.Rate / 1000.0;
    return f <= 0.0 ? 0 : std::min(w.Mono.size(), (size_t)f);
}

// The root mean square of the mixed-down samples between two times.
inline double WavRms(const RaceWav &w, double fromMs, double toMs)
{
    const size_t first = WavFrameAt(w, fromMs), end = WavFrameAt(w, toMs);
    double sum = 0.0;
    for (size_t i = first; i < end; i++)
        sum += (double)w.Mono[i] * w.Mono[i];
    return end > first ? std::sqrt(sum / (double)(end - first)) : 0.0;
}

inline double DbFullScale(double rms)
{
    return rms > 0.0 ? 20.0 * std::log10(rms / 32768.0) : -200.0;
}

// The longest run of samples of one channel at full scale, in milliseconds.
inline double LongestClipMs(const RaceWav &w)
{
    size_t longest = 0;
    for (int c = 0; c < w.Channels; c++)
    {
        size_t run = 0;
        for (size_t i = (size_t)c; i < w.Samples.size(); i += (size_t)w.Channels)
        {
            const int v = w.Samples[i];
            run = (v >= 32767 || v <= -32767) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    return (double)longest * 1000.0 / (double)w.Rate;
}

struct TracePoint
{
    double Ms;
    double Value;
};

// The "<what> 1: <ms> <value>" lines the program printed for player 1.
inline std::vector<TracePoint> ReadTrace(const std::string &out, const std::string &what)
{
    const std::string head = what + " 1: ";
    std::vector<TracePoint> trace;
    for (size_t at = out.find(head); at != std::string::npos; at = out.find(head, at + 1))
    {
        if (at > 0 && out[at - 1] != '\n') continue;
        double ms = 0.0, value = 0.0;
        if (std::sscanf(out.c_str() + at + head.size(), "%lf %lf", &ms, &value) == 2) trace.push_back({ms, value});
    }
    return trace;
}

// The mean of the trace's values between two times; false when none lies there.
inline bool TraceMean(const std::vector<TracePoint> &trace, double fromMs, double toMs, double *mean)
{
    double sum = 0.0;
    int n = 0;
    for (const TracePoint &t : trace)
        if (t.Ms >= fromMs && t.Ms < toMs)
        {
            sum += t.Value;
            n++;
        }
    if (n == 0) return false;
    *mean = sum / n;
    return true;
}

inline double Correlation(const std::vector<double> &a, const std::vector<double> &b)
{
    const size_t n = std::min(a.size(), b.size());
    if (n < 2) return 0.0;
    double ma = 0.0, mb = 0.0;
    for (size_t i = 0; i < n; i++)
    {
        ma += a[i];
        mb += b[i];
    }
    ma /= (double)n;
    mb /= (double)n;
    double sab = 0.0, saa = 0.0, sbb = 0.0;
    for (size_t i = 0; i < n; i++)
    {
        sab += (a[i] - ma) * (b[i] - mb);
        saa += (a[i] - ma) * (a[i] - ma);
        sbb += (b[i] - mb) * (b[i] - mb);
    }
    return saa > 0.0 && sbb > 0.0 ? sab / std::sqrt(saa * sbb) : 0.0;
}

// The firing rate (Hz) of the engine heard in one window of samples at a rate,
// searched between lowHz and highHz: the lag of the largest normalised
// autocorrelation, then the shortest whole fraction of that lag that repeats
// nearly as well (an engine that repeats every firing also repeats every
// second firing, every cycle; the firing is the shortest period). Zero for a
// silent window.
inline double FiringRate(const float *x, size_t n, int rate, double lowHz, double highHz)
{
    const size_t minLag = (size_t)std::max(2.0, std::floor(rate / highHz));
    const size_t maxLag = (size_t)std::ceil(rate / lowHz);
    if (n <= maxLag * 2 + 1) return 0.0;
    // The lags run to maxLag + 1: the span leaves room for the longest.
    const size_t span = n - maxLag - 1;
    // The window's own mean goes: the envelope's level changes from window to window.
    double m = 0.0;
    for (size_t i = 0; i < n; i++)
        m += x[i];
    m /= (double)n;
    std::vector<double> y(n);
    for (size_t i = 0; i < n; i++)
        y[i] = x[i] - m;
    std::vector<double> r(maxLag + 2, 0.0);
    double e0 = 0.0;
    for (size_t i = 0; i < span; i++)
        e0 += y[i] * y[i];
    if (e0 <= 0.0) return 0.0;
    for (size_t lag = minLag - 1; lag <= maxLag + 1 && lag < r.size(); lag++)
    {
        double s = 0.0, e1 = 0.0;
        for (size_t i = 0; i < span; i++)
        {
            s += y[i] * y[i + lag];
            e1 += y[i + lag] * y[i + lag];
        }
        r[lag] = e1 > 0.0 ? s / std::sqrt(e0 * e1) : 0.0;
    }
    size_t best = minLag;
    for (size_t lag = minLag; lag <= maxLag; lag++)
        if (r[lag] > r[best]) best = lag;
    if (r[best] <= 0.0) return 0.0;
    // The highest peak of r within two samples of a lag (0 when none is a peak).
    auto peakNear = [&](double guess) -> size_t {
        size_t at = (size_t)std::lround(guess);
        if (at < minLag || at > maxLag) return 0;
        for (size_t lag = at - 2; lag <= at + 2 && lag <= maxLag; lag++)
            if (lag >= minLag && r[lag] > r[at]) at = lag;
        return r[at] >= r[at - 1] && r[at] >= r[at + 1] ? at : 0;
    };
    // The shortest whole fraction of the best lag whose every multiple up to
    // the best lag is a peak nearly as high: an eight-cylinder engine may
    // repeat best over a whole cycle of eight firings or more, while a ring
    // inside one firing repeats at no multiple of its own lag.
    for (size_t lag = minLag; lag < best; lag++)
    {
        if (r[lag] < 0.6 * r[best] || r[lag] < r[lag - 1] || r[lag] < r[lag + 1]) continue;
        const int k = (int)std::lround((double)best / (double)lag);
        if (k < 2) break;
        const double guess = (double)best / k;
        if (std::fabs(guess - (double)lag) > 1.0) continue;
        auto high = [&](size_t at) { return at != 0 && r[at] >= 0.6 * r[best]; };
        if (k == 2 || high(peakNear(guess * 2.0)) || high(peakNear(guess * (k - 1))))
        {
            best = lag;
            break;
        }
    }
    // A parabola through the peak and its neighbours places it between samples.
    double lag = (double)best;
    const double a = r[best - 1], b = r[best], c = r[best + 1];
    const double d = a - 2.0 * b + c;
    if (d < 0.0) lag += 0.5 * (a - c) / d;
    return (double)rate / lag;
}

// The samples decimated by a whole factor (box-filtered), for a cheaper search.
inline std::vector<float> Decimate(const std::vector<float> &x, int factor)
{
    std::vector<float> out(x.size() / (size_t)factor);
    for (size_t i = 0; i < out.size(); i++)
    {
        float s = 0.0f;
        for (int k = 0; k < factor; k++)
            s += x[i * (size_t)factor + (size_t)k];
        out[i] = s / (float)factor;
    }
    return out;
}

// The mean of one channel's samples between two times: its DC offset.
inline double WavChannelMean(const RaceWav &w, int channel, double fromMs, double toMs)
{
    const size_t first = WavFrameAt(w, fromMs), end = WavFrameAt(w, toMs);
    double sum = 0.0;
    for (size_t f = first; f < end; f++)
        sum += w.Samples[f * (size_t)w.Channels + (size_t)channel];
    return end > first ? sum / (double)(end - first) : 0.0;
}

// The root mean square of the first two channels' half difference (the side
// of a stereo signal; 0 for one that is mono) between two times.
inline double WavSideRms(const RaceWav &w, double fromMs, double toMs)
{
    if (w.Channels < 2) return 0.0;
    const size_t first = WavFrameAt(w, fromMs), end = WavFrameAt(w, toMs);
    double sum = 0.0;
    for (size_t f = first; f < end; f++)
    {
        const double side = 0.5 * ((double)w.Samples[f * (size_t)w.Channels] - w.Samples[f * (size_t)w.Channels + 1]);
        sum += side * side;
    }
    return end > first ? std::sqrt(sum / (double)(end - first)) : 0.0;
}

// The trace's value at a time, linear between its points; false outside it.
inline bool TraceAt(const std::vector<TracePoint> &trace, double ms, size_t *cursor, double *value)
{
    if (trace.empty() || ms < trace.front().Ms || ms > trace.back().Ms) return false;
    size_t &i = *cursor;
    if (i >= trace.size() || trace[i].Ms > ms) i = 0;
    while (i + 1 < trace.size() && trace[i + 1].Ms <= ms)
        i++;
    if (i + 1 >= trace.size())
    {
        *value = trace[i].Value;
        return true;
    }
    const double t = (ms - trace[i].Ms) / (trace[i + 1].Ms - trace[i].Ms);
    *value = trace[i].Value + t * (trace[i + 1].Value - trace[i].Value);
    return true;
}

// The energy of the samples along a frequency track: the trace's value times
// hzPerValue is the frequency at each moment. In windows of windowMs between
// two times, the samples are turned down by an oscillator whose phase follows
// the track and summed under a Hann window (a transform bin that moves with
// the track); the sum of the windows' squared magnitudes. Windows the trace
// does not cover are left out.
inline double TrackEnergy(const std::vector<float> &x, int rate, const std::vector<TracePoint> &trace, double hzPerValue,
                          double fromMs, double toMs, double windowMs)
{
    const double pi = 3.14159265358979;
    const size_t window = (size_t)(windowMs * rate / 1000.0);
    double energy = 0.0;
    size_t cursor = 0;
    for (double ms = fromMs; ms + windowMs <= toMs; ms += windowMs)
    {
        const size_t at = (size_t)(ms * rate / 1000.0);
        if (window < 2 || at + window > x.size()) break;
        double phase = 0.0, re = 0.0, im = 0.0;
        bool covered = true;
        for (size_t k = 0; k < window && covered; k++)
        {
            double value = 0.0;
            covered = TraceAt(trace, (double)(at + k) * 1000.0 / rate, &cursor, &value);
            const double hann = 0.5 - 0.5 * std::cos(2.0 * pi * (double)k / (double)(window - 1));
            re += hann * x[at + k] * std::cos(phase);
            im -= hann * x[at + k] * std::sin(phase);
            phase += 2.0 * pi * value * hzPerValue / rate;
        }
        if (covered) energy += re * re + im * im;
    }
    return energy;
}

// How far a frequency track stands above the same track detuned by a factor:
// in each window of windowMs between two times, the energy along the track
// over that along the detuned track, in decibels; the median of the windows
// (so that a window where either track crosses another sound's note counts
// once). -200 when no window is measured.
inline double MedianTrackLeadDb(const std::vector<float> &x, int rate, const std::vector<TracePoint> &trace,
                                double hzPerValue, double detune, double fromMs, double toMs, double windowMs)
{
    std::vector<double> leads;
    for (double ms = fromMs; ms + windowMs <= toMs; ms += windowMs)
    {
        const double on = TrackEnergy(x, rate, trace, hzPerValue, ms, ms + windowMs, windowMs);
        const double off = TrackEnergy(x, rate, trace, hzPerValue * detune, ms, ms + windowMs, windowMs);
        if (on > 0.0 && off > 0.0) leads.push_back(10.0 * std::log10(on / off));
    }
    if (leads.empty()) return -200.0;
    std::sort(leads.begin(), leads.end());
    return leads[leads.size() / 2];
}
