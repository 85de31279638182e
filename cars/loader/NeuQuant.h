#pragma once
// The NeuQuant neural-network colour quantiser (Anthony Dekker, 1994) extended to four
// channels: red, green, blue and gloss. Learns a palette of up to 256 colours from a list of
// colours and maps colours to their nearest palette entry.
#include <cstdint>

class NeuQuant
{
  public:
    // Learns a network of netSize (1..256) neurons from count packed colours (byte 0 red ..
    // byte 3 gloss), sampling every sampleFactor-th (1..30) colour.
    void Learn(const uint32_t *colours, int count, int netSize, int sampleFactor);
    // The learnt colour of entry i (packed as the input).
    uint32_t GetColour(int i) const;
    int GetSize() const { return NetSize; }
    // The entry nearest to a colour (sum of the absolute channel differences).
    int Map(uint32_t colour) const;

  private:
    void Init();
    int Contest(const int c[4]);
    void AlterSingle(int alpha, int i, const int c[4]);
    void AlterNeighbours(int radius, int i, const int c[4]);
    void Unbias();
    void BuildIndex();

    int NetSize = 0;
    int Network[256][5]; // four channels and the original index
    int NetIndex[256];
    int Bias[256];
    int Freq[256];
    int RadPower[32];
};
