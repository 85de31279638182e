// Writes the speech library's blocks: speech banks (phrase variants with
// their features and byte ranges) and event tables (events, conditions,
// alternatives, slots and the named call entries).
#pragma once

#include "tools/ByteWriter.h"

#include <cstdint>
#include <string>
#include <vector>

struct SpeechBankDesc
{
    uint16_t Id = 0;
    uint16_t SubId = 0;
    int FeatureCount = 0;
    // Per variant: its start (in units) and its feature values.
    std::vector<uint16_t> Starts;
    std::vector<std::vector<uint8_t>> Features;
    uint16_t End = 0;
    uint8_t Unit = 0;                         // units of (Unit + 1) x 256 bytes
    uint16_t ArgumentLimit = 0xFFFF;          // copies, 0xFFFF none
    std::vector<uint32_t> Masks;              // per feature; all values when short
    int Groups = 0;                           // availability groups, 0 none
    uint8_t HistorySize = 0;
    std::vector<uint8_t> History;             // played variants, oldest first
    std::vector<bool> Present;                // bit copy x v + variant; all when short
};

ByteWriter WriteSpeechBank(const SpeechBankDesc &desc);

struct SpeechEntryDesc
{
    uint32_t Mask = 0xFFFFFFFFu;
    uint8_t Source = 0;       // 0 none, 254 write, 255 match, else an argument index
    uint8_t Condition = 255;  // 255 none
    uint8_t Link = 0;         // bit 7: link word number; else a table variable
};

struct SpeechSlotDesc
{
    uint16_t Bank = 0;
    uint8_t Argument = 0;
    uint8_t Kind = 0;
    std::vector<SpeechEntryDesc> Entries;
};

struct SpeechAlternativeDesc
{
    uint8_t Weight = 1;        // low 5 bits w, high 3 bits e: w x 4^e
    uint8_t Probability = 100;
    uint8_t Mode = 0;
    uint8_t LinkCount = 0;
    int SlotCountOverride = -1;  // a slot count other than the slots given
    std::vector<uint32_t> ArgumentMasks;
    std::vector<SpeechSlotDesc> Slots;
    uint32_t Required = 0;     // condition i at bit 31 - i
    uint32_t Care = 0;
    uint16_t Key = 0;          // with argument keys
};

struct SpeechConditionDesc
{
    uint8_t Variable = 0;
    uint8_t Argument = 0;
    uint8_t Kind = 1;
};

struct SpeechEventDesc
{
    uint16_t Lifetime = 0;
    uint16_t Priority = 0;
    uint8_t RepeatMax = 0;
    uint8_t Probability = 100;
    uint8_t Flags = 0;
    uint8_t ArgumentCount = 0;
    std::vector<SpeechConditionDesc> Conditions;
    std::vector<uint8_t> ArgumentMaskArguments;  // the argument index of each mask entry
    uint32_t ArgumentCodes = 0;
    std::vector<uint16_t> FollowUps;
    std::vector<SpeechAlternativeDesc> Alternatives;
};

struct SpeechCallDesc
{
    std::string Name;
    uint16_t Event = 0;
};

struct SpeechTableDesc
{
    uint8_t Byte8 = 0;
    uint8_t Byte9 = 0;
    uint16_t VariableCount = 0;
    std::vector<SpeechEventDesc> Events;  // numbered in order
    uint16_t InterfaceId = 0;
    std::vector<SpeechCallDesc> Calls;
};

ByteWriter WriteSpeechTable(const SpeechTableDesc &desc);
