#include "tools/DemoMusicData.h"

#include "tools/AdpcmEncoder.h"
#include "tools/MusicDataWriter.h"
#include "tools/StreamChunkWriter.h"

#include <cmath>
#include <cstring>
#include <map>

const float kDemoMusicNotes[4] = {220.0f, 277.18f, 329.63f, 440.0f};

namespace
{

const int kCodecAdpcm = 10;
const int kBlockSamples = 28;
const int kChunkSamples = 2212;  // 79 blocks, about 100 ms
const int kBlock = 128;          // the step of a bank position
const uint32_t kLoopMs = 4 * DEMO_MUSIC_NOTE_MS;

// The loop's samples: each note a sine with a quieter octave, faded in and out
// over 10 ms so the note changes do not click.
std::vector<int16_t> LoopSamples()
{
    const int perNote = DEMO_MUSIC_RATE * DEMO_MUSIC_NOTE_MS / 1000;
    const int fade = DEMO_MUSIC_RATE / 100;
    std::vector<int16_t> out;
    for (float note : kDemoMusicNotes)
        for (int i = 0; i < perNote; i++)
        {
            const double t = (double)i / DEMO_MUSIC_RATE;
            double v = std::sin(2.0 * M_PI * note * t) + 0.3 * std::sin(4.0 * M_PI * note * t);
            const int edge = i < fade ? i : perNote - 1 - i < fade ? perNote - 1 - i : fade;
            v *= 0.45 * edge / fade;
            out.push_back((int16_t)std::lround(v * 32767.0));
        }
    return out;
}

// A stream of the samples: the header, data chunks (each the decoder's
// history, then whole blocks) and the end chunk.
std::vector<uint8_t> Stream(const std::vector<int16_t> &samples)
{
    StreamChunkWriter w;
    w.Header(1, DEMO_MUSIC_RATE, kCodecAdpcm);
    AdpcmEncoderState state;
    for (size_t at = 0; at < samples.size(); at += kChunkSamples)
    {
        const int count = (int)std::min<size_t>(kChunkSamples, samples.size() - at);
        std::vector<uint8_t> data(4, 0);
        const int16_t history[2] = {(int16_t)std::lround(state.Prev1), (int16_t)std::lround(state.Prev2)};
        std::memcpy(data.data(), history, 4);
        state.Prev1 = history[0];
        state.Prev2 = history[1];
        const std::vector<uint8_t> blocks = EncodeAdpcm(samples.data() + at, count, &state);
        data.insert(data.end(), blocks.begin(), blocks.end());
        w.Data((count + kBlockSamples - 1) / kBlockSamples * kBlockSamples, {data});
    }
    w.End();
    return w.Bytes();
}

// The bank's two segments, each padded to a whole bank step. A track of a minute and more takes
// a while to encode: each length is encoded once a run (the music data and its bank, and every
// test that writes them, ask for the same).
const std::vector<std::vector<uint8_t>> &Segments(int trackRepeats)
{
    static std::map<int, std::vector<std::vector<uint8_t>>> sEncoded;
    const auto found = sEncoded.find(trackRepeats);
    if (found != sEncoded.end()) return found->second;
    const std::vector<int16_t> loop = LoopSamples();
    std::vector<int16_t> track;
    for (int i = 0; i < trackRepeats; i++) track.insert(track.end(), loop.begin(), loop.end());
    std::vector<std::vector<uint8_t>> out = {Stream(loop), Stream(track)};
    for (std::vector<uint8_t> &s : out) s.resize((s.size() + kBlock - 1) / kBlock * kBlock, 0);
    return sEncoded.emplace(trackRepeats, std::move(out)).first->second;
}

// The loop's count, kept to what a node's bar count holds.
int Repeats(int trackRepeats) { return trackRepeats < 1 ? 1 : trackRepeats > 255 ? 255 : trackRepeats; }

} // namespace

std::vector<uint8_t> BuildDemoMusicBank(int trackRepeats)
{
    std::vector<uint32_t> positions;
    return WriteMusicBank(Segments(Repeats(trackRepeats)), &positions).Bytes();
}

std::vector<uint8_t> BuildDemoMusicData(int trackRepeats)
{
    const int repeats = Repeats(trackRepeats);
    std::vector<uint32_t> positions;
    WriteMusicBank(Segments(repeats), &positions);
    MusicDataDesc desc;
    desc.Id = 0;
    // Bank 0; the start in bank steps.
    desc.Segments = {{positions[0] / kBlock, kLoopMs}, {positions[1] / kBlock, kLoopMs * (uint32_t)repeats}};
    desc.Tempo = {{0, 4, kLoopMs, 4}};
    for (int n = 0; n < DEMO_MUSIC_NODES; n++)
    {
        MusicNodeDesc node;
        node.Part = 0;
        node.BeatsPerBar = 4;
        if (n <= 2)
        {
            // A licensed track plays once and ends.
            node.Kind = 2;
            node.Bars = (uint8_t)repeats;
        }
        else
        {
            // A region's music loops until another node is asked for.
            node.Kind = 1;
            node.Bars = 1;
            node.Branches = {MusicBranchDesc{-128, 127, (int16_t)n}};
        }
        desc.Nodes.push_back(node);
        MusicEventDesc event;
        MusicActionDesc go;
        go.Mask = 0x11000001u;
        go.Code = 4;
        go.Parameter = (uint32_t)n | 0xFF0000u | 1u << 24;  // stop, then move at once
        event.Actions = {go};
        desc.Events.push_back(event);
    }
    return WriteMusicData(desc).Bytes();
}

void AppendDemoMusicFiles(std::vector<DemoFile> &files, int trackRepeats)
{
    files.push_back({"sound\\Music\\MusicSFX.mpf", BuildDemoMusicData(trackRepeats)});
    files.push_back({MusicBankFileName("sound\\Music\\MusicSFX.mpf", 0), BuildDemoMusicBank(trackRepeats)});
}
