// Writes the interactive music library's data blocks ("xDFP", version 4):
// nodes with their branch lists, events with their actions, remap lists,
// the part table with tempo entries, the segment table and the fade table;
// and the ".mus" banks that hold the parts' segments.
#pragma once

#include "tools/ByteWriter.h"

#include <cstdint>
#include <string>
#include <vector>

struct MusicBranchDesc
{
    int8_t Low = 0;
    int8_t High = 0;
    int16_t Target = -1;
};

struct MusicNodeDesc
{
    int16_t Kind = 0;          // 1+ segment, 0 passage, -1 control, -2 random, -3 event
    uint8_t Part = 0;
    uint8_t Beat = 0;          // 6-bit beat id
    uint8_t Count = 0;         // control nodes: the loop count
    uint8_t Remap = 0;         // remap list 1.., 0 none
    bool Loop = false;
    bool Random = false;
    uint8_t Bars = 0;
    uint8_t BeatsPerBar = 0;
    uint16_t Segment = 0;      // passage nodes: their segment number
    uint8_t Sync = 0;
    uint8_t Fade = 0;
    uint8_t Event = 0;         // event nodes: the event queued
    std::vector<MusicBranchDesc> Branches;
};

struct MusicActionDesc
{
    uint32_t Mask = 0xFFFFFFFFu;
    uint32_t Limit = 0;
    uint8_t Code = 0;
    uint8_t ConditionKind = 0;
    uint8_t Block = 0;
    bool Invert = false;
    uint8_t Comparison = 0;
    uint32_t Parameter = 0;
};

struct MusicEventDesc
{
    uint32_t TimeOut = 0;
    bool Disabled = false;
    std::vector<MusicActionDesc> Actions;
};

struct MusicSegmentDesc
{
    uint32_t BankPosition = 0;
    uint32_t LengthMs = 0;
};

struct MusicDataDesc
{
    uint8_t Id = 0;
    std::vector<MusicNodeDesc> Nodes;
    std::vector<MusicEventDesc> Events;
    std::vector<MusicSegmentDesc> Segments;            // numbered from 1
    std::vector<std::vector<uint32_t>> Tempo;          // per part: time, beats, time, beats...
    std::vector<std::vector<uint32_t>> Remaps;         // per list: (from << 16 | to) entries
    std::vector<uint32_t> Fades;
};

ByteWriter WriteMusicData(const MusicDataDesc &desc);

// A part's bank file: the segments' bytes one after another; the positions
// they land at go into positions (one per segment).
ByteWriter WriteMusicBank(const std::vector<std::vector<uint8_t>> &segments, std::vector<uint32_t> *positions);
// The name the stream layer loads a bank of a part by: the part's name
// without its last 4 characters, then the bank number and ".mus".
std::string MusicBankFileName(const std::string &partName, int bank);
