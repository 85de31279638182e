/*
 * Learns a small palette from a list of packed colours and then maps colours to it, in integer
 * arithmetic. Learn must run first: it spreads the neurons along a grey ramp, pulls them towards
 * sampled colours with shrinking strength and reach, then scales them back to bytes and sorts them
 * by green. GetColour and Map both use a neuron's number from before the sort, so an entry
 * returned by Map is the one GetColour describes.
 */
#include "cars/loader/NeuQuant.h"

#include <cstdlib>

// The constants of the published algorithm.
static const int kCycles = 100;
// While learning, channels are held times 16, so 255 is stored as 4080 and small moves are not
// lost to rounding.
static const int kNetBiasShift = 4;
static const int kIntBiasShift = 16;
static const int kIntBias = 1 << kIntBiasShift;
static const int kGammaShift = 10;
static const int kBetaShift = 10;
static const int kBeta = kIntBias >> kBetaShift;
// With equal gamma and beta shifts this is 65536, the bias a winner loses in one contest.
static const int kBetaGamma = kIntBias << (kGammaShift - kBetaShift);
static const int kRadiusBiasShift = 6;
static const int kRadiusBias = 1 << kRadiusBiasShift;
static const int kRadiusDec = 30;
static const int kAlphaBiasShift = 10;
static const int kInitAlpha = 1 << kAlphaBiasShift;
static const int kRadBiasShift = 8;
static const int kRadBias = 1 << kRadBiasShift;
static const int kAlphaRadBShift = kAlphaBiasShift + kRadBiasShift;
// The divisor for RadPower values, 1 << 18: alpha's scale of 1024 times the falloff's scale of
// 256.
static const int kAlphaRadBias = 1 << kAlphaRadBShift;
// Candidate strides for walking the colour list; Learn takes the first that does not divide the
// count.
static const int kPrime1 = 499;
static const int kPrime2 = 491;
static const int kPrime3 = 487;
static const int kPrime4 = 503;

static void Unpack(uint32_t colour, int c[4])
{
    for (int k = 0; k < 4; k++)
        c[k] = (int)((colour >> (8 * k)) & 0xFF);
}

void NeuQuant::Init()
{
    for (int i = 0; i < NetSize; i++)
    {
        // With 256 neurons, neuron 128 starts at 2048 in each channel, which is 128 times 16.
        // Smaller networks spread the same range over fewer steps.
        int v = (i << (kNetBiasShift + 8)) / NetSize;
        for (int k = 0; k < 4; k++)
            Network[i][k] = v;
        Network[i][4] = i;
        Freq[i] = kIntBias / NetSize;
        Bias[i] = 0;
    }
}

// Finds the closest neuron (smallest distance) and updates its frequency and bias; returns the
// neuron with the best biased distance.
int NeuQuant::Contest(const int c[4])
{
    int bestd = 0x7FFFFFFF;
    int bestbiasd = bestd;
    int bestpos = 0;
    int bestbiaspos = 0;
    for (int i = 0; i < NetSize; i++)
    {
        int dist = 0;
        for (int k = 0; k < 4; k++)
            dist += abs(Network[i][k] - c[k]);
        if (dist < bestd)
        {
            bestd = dist;
            bestpos = i;
        }
        // The bias is brought to the scale of the distances by a shift of 12. A winner whose bias
        // fell from 0 to -65536 has 16 added to its next biased distance, which gives seldom
        // chosen neurons their turn.
        int biasdist = dist - (Bias[i] >> (kIntBiasShift - kNetBiasShift));
        if (biasdist < bestbiasd)
        {
            bestbiasd = biasdist;
            bestbiaspos = i;
        }
        int betafreq = Freq[i] >> kBetaShift;
        Freq[i] -= betafreq;
        Bias[i] += betafreq << kGammaShift;
    }
    Freq[bestpos] += kBeta;
    Bias[bestpos] -= kBetaGamma;
    return bestbiaspos;
}

// Moves the neuron by alpha / 1024 of its distance to the colour: all the way at the initial 1024,
// half the way at 512.
void NeuQuant::AlterSingle(int alpha, int i, const int c[4])
{
    for (int k = 0; k < 4; k++)
        Network[i][k] -= (alpha * (Network[i][k] - c[k])) / kInitAlpha;
}

void NeuQuant::AlterNeighbours(int radius, int i, const int c[4])
{
    // Both bounds are exclusive and clamped to the network. Neuron 10 with radius 32 gives lo = -1
    // and hi = 42, so neurons 0..9 and 11..41 move. RadPower is read by distance, from 1 up to at
    // most radius - 1.
    int lo = i - radius < -1 ? -1 : i - radius;
    int hi = i + radius > NetSize ? NetSize : i + radius;
    int j = i + 1;
    int k = i - 1;
    int m = 1;
    while (j < hi || k > lo)
    {
        int a = RadPower[m++];
        if (j < hi)
        {
            for (int ch = 0; ch < 4; ch++)
                Network[j][ch] -= (a * (Network[j][ch] - c[ch])) / kAlphaRadBias;
            j++;
        }
        if (k > lo)
        {
            for (int ch = 0; ch < 4; ch++)
                Network[k][ch] -= (a * (Network[k][ch] - c[ch])) / kAlphaRadBias;
            k--;
        }
    }
}

// Has to run after learning and before BuildIndex: it numbers the neurons while they are still in
// their original order, and the clamp keeps each green usable as an index into NetIndex.
void NeuQuant::Unbias()
{
    for (int i = 0; i < NetSize; i++)
    {
        for (int k = 0; k < 4; k++)
        {
            int v = Network[i][k] >> kNetBiasShift;
            Network[i][k] = v < 0 ? 0 : (v > 255 ? 255 : v);
        }
        Network[i][4] = i;
    }
}

// Sorts the network by green and builds the index of the first entry of each green value.
void NeuQuant::BuildIndex()
{
    int previouscol = 0;
    int startpos = 0;
    for (int i = 0; i < NetSize; i++)
    {
        int smallpos = i;
        int smallval = Network[i][1];
        for (int j = i + 1; j < NetSize; j++)
        {
            if (Network[j][1] < smallval)
            {
                smallpos = j;
                smallval = Network[j][1];
            }
        }
        if (i != smallpos)
        {
            for (int k = 0; k < 5; k++)
            {
                int t = Network[smallpos][k];
                Network[smallpos][k] = Network[i][k];
                Network[i][k] = t;
            }
        }
        if (smallval != previouscol)
        {
            // A green value that occurs is given the middle of its run: entries 4..7 followed by a
            // new green at 8 give (4 + 8) >> 1 = 6. Green values that do not occur point to the
            // first entry with a larger green.
            NetIndex[previouscol] = (startpos + i) >> 1;
            for (int j = previouscol + 1; j < smallval; j++)
                NetIndex[j] = i;
            previouscol = smallval;
            startpos = i;
        }
    }
    NetIndex[previouscol] = (startpos + NetSize - 1) >> 1;
    // Greens above the largest learnt one start at the last entry.
    for (int j = previouscol + 1; j < 256; j++)
        NetIndex[j] = NetSize - 1;
}

void NeuQuant::Learn(const uint32_t *colours, int count, int netSize, int sampleFactor)
{
    NetSize = netSize < 1 ? 1 : (netSize > 256 ? 256 : netSize);
    Init();
    if (count <= 0)
    {
        Unbias();
        BuildIndex();
        return;
    }
    // The sampling factor is used as given, also for short lists. With fewer samples than
    // learning cycles alpha and the radius decay after every sample (the plain division would
    // leave a decay interval of 0).
    if (sampleFactor < 1)
        sampleFactor = 1;
    int alphadec = 30 + (sampleFactor - 1) / 3;
    int samplepixels = count / sampleFactor;
    int delta = samplepixels / kCycles;
    if (delta == 0)
        delta = 1;
    int alpha = kInitAlpha;
    // A network of 256 starts with a radius of 32, just what RadPower can hold. Below 16 neurons
    // the radius is 0 and only the winner moves.
    int radius = (NetSize >> 3) * kRadiusBias;
    int rad = radius >> kRadiusBiasShift;
    if (rad <= 1)
        rad = 0;
    for (int i = 0; i < rad; i++)
        RadPower[i] = alpha * (((rad * rad - i * i) * kRadBias) / (rad * rad));

    int step;
    // A prime that does not divide the count reaches each position once before repeating. A count
    // of 998 is a multiple of 499, so 491 is used.
    if (count % kPrime1 != 0)
        step = kPrime1;
    else if (count % kPrime2 != 0)
        step = kPrime2;
    else if (count % kPrime3 != 0)
        step = kPrime3;
    else
        step = kPrime4;

    int pos = 0;
    for (int i = 0; i < samplepixels;)
    {
        int c[4];
        Unpack(colours[pos], c);
        for (int k = 0; k < 4; k++)
            c[k] <<= kNetBiasShift;
        int j = Contest(c);
        AlterSingle(alpha, j, c);
        if (rad)
            AlterNeighbours(rad, j, c);
        // The sum is taken in 64 bits because a position near the top of the int range plus the
        // step would overflow.
        pos = (int)(((int64_t)pos + step) % count);
        i++;
        if (i % delta == 0)
        {
            alpha -= alpha / alphadec;
            radius -= radius / kRadiusDec;
            rad = radius >> kRadiusBiasShift;
            if (rad <= 1)
                rad = 0;
            // RadPower combines alpha and the radius, so it is rebuilt whenever they decay.
            for (int r = 0; r < rad; r++)
                RadPower[r] = alpha * (((rad * rad - r * r) * kRadBias) / (rad * rad));
        }
    }
    Unbias();
    BuildIndex();
}

uint32_t NeuQuant::GetColour(int i) const
{
    if (i < 0 || i >= NetSize)
        return 0;
    for (int j = 0; j < NetSize; j++)
    {
        // The sort moved the neurons, so the entry is searched for by its original number.
        if (Network[j][4] == i)
            return (uint32_t)Network[j][0] | (uint32_t)Network[j][1] << 8 | (uint32_t)Network[j][2] << 16 |
                   (uint32_t)Network[j][3] << 24;
    }
    return 0;
}

// Searches outward from the entry indexed by the colour's green value, in both directions,
// stopping each side once the green difference alone exceeds the best distance.
int NeuQuant::Map(uint32_t colour) const
{
    int c[4];
    Unpack(colour, c);
    int bestd = 0x7FFFFFFF;
    int best = 0;
    int i = NetIndex[c[1]];
    int j = i - 1;
    while (i < NetSize || j >= 0)
    {
        if (i < NetSize)
        {
            const int *p = Network[i];
            int dist = p[1] - c[1];
            // Entries are sorted by green, so once this difference reaches the best distance, no
            // later entry on this side can be closer.
            if (dist >= bestd)
                i = NetSize;
            else
            {
                i++;
                // The green difference can be negative here: a colour greener than all entries
                // starts at the last one.
                dist = abs(dist) + abs(p[0] - c[0]) + abs(p[2] - c[2]) + abs(p[3] - c[3]);
                if (dist < bestd)
                {
                    bestd = dist;
                    best = p[4];
                }
            }
        }
        if (j >= 0)
        {
            const int *p = Network[j];
            int dist = c[1] - p[1];
            if (dist >= bestd)
                j = -1;
            else
            {
                j--;
                dist = abs(dist) + abs(p[0] - c[0]) + abs(p[2] - c[2]) + abs(p[3] - c[3]);
                if (dist < bestd)
                {
                    bestd = dist;
                    best = p[4];
                }
            }
        }
    }
    return best;
}
