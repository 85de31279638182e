// Writes ".abk" audio module images: the header, the module part (data,
// templates of the classes' instances, class records), the fix-up and link
// lists and up to two sample banks. The first ten bytes name the code module
// that runs the image's classes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class AudioModuleWriter
{
public:
    explicit AudioModuleWriter(const char *codeName, uint16_t tableId = 1) : mCode(codeName), mTableId(tableId) {}

    struct FunctionBlock
    {
        std::string Name;
        int Words;
    };

    struct ClassSpec
    {
        std::string Name;             // the registry class it attaches to
        uint32_t Tick = 0;            // index into the code module's class table
        uint16_t Limit = 16;
        bool Release = false;
        std::vector<std::string> Variables;
        int MessageWords = -1;        // -1: no message block
        std::vector<FunctionBlock> Functions;
        std::vector<uint8_t> Own;     // the module's own data of an instance
        std::vector<uint32_t> VoiceNodes;   // offsets within Own
        std::vector<uint32_t> ObjectBlocks; // offsets within Own
        std::vector<std::string> ObjectClasses; // the class each object block creates
    };

    // Data in the module part (4-byte aligned); its offset.
    uint32_t AddData(const std::vector<uint8_t> &bytes);
    // A patch list {count, entries {kind 0, patch index, 4 bytes}}; its offset.
    uint32_t AddPatchList(const std::vector<int32_t> &patches);
    int AddClass(const ClassSpec &spec);
    void SetBank(int which, const std::vector<uint8_t> &bank) { mBanks[which] = bank; }
    // A word of the part for the call fix-up list (images with one are refused).
    void AddCallFixup(uint32_t offset) { mCallFixups.push_back(offset); }

    // The module part runs on over the lists to the first bank (or the image's
    // end), so that the image's module and banks take the whole file and a
    // loader can use the file's memory in place.
    void SetPartCoversLists(bool on) { mPartCoversLists = on; }

    std::vector<uint8_t> Build();

    // Where an instance's own data starts, for the code module (valid after AddClass).
    uint32_t OwnDataOffset(int classIndex) const { return mOwnOffsets[(size_t)classIndex]; }
    uint32_t InstanceSize(int classIndex) const { return mInstanceSizes[(size_t)classIndex]; }
    // Offsets of the image's parts after Build (for tests that damage them).
    uint32_t ClassRecordOffset(int classIndex) const { return mRecordOffsets[(size_t)classIndex]; }
    uint32_t LinkListOffset() const { return mLinkListAt; }
    uint32_t AddressFixupOffset() const { return mAddressFixupsAt; }

private:
    struct Link
    {
        uint32_t Handle;
        uint32_t Key;
        uint8_t Kind;
    };
    uint32_t AddNameKey(const std::string &name);

    std::string mCode;
    uint16_t mTableId;
    std::vector<uint8_t> mPart = std::vector<uint8_t>(88, 0);
    std::vector<ClassSpec> mClasses;
    std::vector<uint32_t> mTemplates, mOwnOffsets, mInstanceSizes, mRecordOffsets;
    std::vector<Link> mLinks;
    std::vector<uint32_t> mAddressFixups, mCallFixups;
    std::vector<uint8_t> mBanks[2];
    uint32_t mLinkListAt = 0, mAddressFixupsAt = 0;
    bool mPartCoversLists = false;
};

// A voice node's bytes: its patch list (an offset of the part, fixed up as an
// address), its parameters {operation, value} and whether it reports times.
std::vector<uint8_t> VoiceNodeBytes(uint32_t patchList, const std::vector<std::pair<uint8_t, int32_t>> &parameters,
                                    bool reportTimes = false);
