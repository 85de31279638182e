/*
 * Assembles the stream, event, index and interface files in memory from one description. Phrase
 * streams are placed first, because a bank records where its phrases start relative to its own
 * base in the stream file. The finished banks are then sorted by key and written behind the tables
 * in the event file, whose offset fields are patched once the positions are known. The index keeps
 * the order of the description.
 */
#include "tools/SceneSpeechWriter.h"

#include "audio/streams/SceneSpeechData.h"
#include "tools/InterfaceTableWriter.h"
#include "tools/StreamChunkWriter.h"

#include <algorithm>

const char *const kSceneFunctionNames[4] = {"NIS_Select_Start", "NIS_Select_End", "NIS_Select_Crowd", "SoundFX_Select"};

std::vector<uint8_t> SceneToneStream(int chunks, int halfPeriod, int16_t amplitude)
{
    StreamChunkWriter w;
    w.Header(1, 22050, 8);
    int frame = 0;
    for (int c = 0; c < chunks; c++)
    {
        std::vector<uint8_t> data;
        for (int f = 0; f < 441; f++, frame++)
        {
            // The frame counter runs on across chunks, so the wave has no jump at their borders. A
            // half-period of 50 gives frames 0 to 49 the positive value and 50 to 99 the negative
            // one; zero would divide by zero.
            const int16_t v = (frame / halfPeriod) % 2 == 0 ? amplitude : (int16_t)-amplitude;
            data.push_back((uint8_t)v);
            data.push_back((uint8_t)((uint16_t)v >> 8));
        }
        w.Data(441, {data});
    }
    w.End();
    return w.Bytes();
}

SceneSpeechFiles WriteSceneSpeech(const SceneSpeechDesc &desc)
{
    SceneSpeechFiles out;
    struct Placed
    {
        uint32_t Key;
        uint32_t Base;
        std::vector<uint8_t> Bank;
    };
    std::vector<Placed> placed;
    ByteWriter big;
    for (const SceneBankDesc &b : desc.Banks)
    {
        big.AlignTo(256);
        const uint32_t base = (uint32_t)big.Size();
        SpeechBankDesc bank;
        bank.Id = b.Id;
        bank.FeatureCount = b.FeatureCount;
        for (const ScenePhraseDesc &p : b.Phrases)
        {
            big.AlignTo(256);
            // Starts count 256-byte units from the bank's base: with base 512, a phrase at 1024
            // gets 2. The alignment just above makes the division exact, and the 16-bit field
            // limits a bank to less than 16 MiB.
            bank.Starts.push_back((uint16_t)((big.Size() - base) / 256));
            bank.Features.push_back(p.Features);
            big.WriteBytes(p.Stream.data(), p.Stream.size());
        }
        big.AlignTo(256);
        // The end is rounded up too, so a bank with one 300-byte phrase ends at 2.
        bank.End = (uint16_t)((big.Size() - base) / 256);
        placed.push_back({b.Key, base, WriteSpeechBank(bank).Bytes()});
    }
    out.Big = big.Bytes();
    // Sorting does not disturb the stream file, since each entry carries its own base and bank
    // bytes along.
    std::sort(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) { return a.Key < b.Key; });

    std::vector<std::vector<uint8_t>> tables;
    for (const SceneTableDesc &t : desc.Tables)
        tables.push_back(WriteSpeechTable(t.Table).Bytes());
    ByteWriter events;
    events.WriteU32(SCENE_EVENT_MAGIC);
    events.WriteU32((uint32_t)placed.size());
    events.WriteU32((uint32_t)tables.size());
    events.WriteU32(0);
    const size_t tableRecords = events.Size();
    for (size_t t = 0; t < tables.size(); t++)
    {
        // Holds the place of the table's offset, which is patched when the table itself is
        // written.
        events.WriteU32(0);
        events.WriteU32((uint32_t)tables[t].size());
        events.WriteU32(desc.Tables[t].Kind);
    }
    const size_t keyRecords = events.Size();
    for (const Placed &p : placed)
    {
        events.WriteU32(p.Key);
        events.WriteU32(p.Base);
        events.WriteU32(0);
        events.WriteU32((uint32_t)p.Bank.size());
    }
    for (size_t t = 0; t < tables.size(); t++)
    {
        events.AlignTo(4);
        events.PatchU32(tableRecords + t * sizeof(SceneEventTable), (uint32_t)events.Size());
        events.WriteBytes(tables[t].data(), tables[t].size());
    }
    for (size_t k = 0; k < placed.size(); k++)
    {
        events.AlignTo(4);
        // The offset is the third word of a key record, after key and base, hence the 8. Records
        // and banks are both written in sorted order, so k addresses the same bank in each.
        events.PatchU32(keyRecords + k * sizeof(SceneEventKey) + 8, (uint32_t)events.Size());
        events.WriteBytes(placed[k].Bank.data(), placed[k].Bank.size());
    }
    out.Events = events.Bytes();

    ByteWriter index;
    index.WriteU32((uint32_t)desc.Banks.size());
    for (const SceneBankDesc &b : desc.Banks)
    {
        index.WriteU32(b.Key);
        index.WriteU32(b.Channel);
        index.WriteU32(1);
    }
    out.Index = index.Bytes();

    InterfaceTableWriter csi(desc.InterfaceId);
    for (const std::string &name : desc.Functions)
        csi.AddFunction(name.c_str());
    out.Csi = csi.Build().Bytes();
    return out;
}
