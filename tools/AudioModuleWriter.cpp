/*
 * Builds an audio module image in two stages. Data, patch lists, name keys and instance templates
 * are first appended to one growing part whose opening bytes are kept for the header, so an offset
 * returned by an add call is also the offset in the finished image. Build then copies that part,
 * appends class records, class name keys, the lists and the banks, and fills in the header last,
 * when the positions are known. A patch list must be added before the voice node that refers to
 * it, and the node's bytes must be ready before the class that holds them.
 */
#include "tools/AudioModuleWriter.h"

#include "medialib/sound/Csis.h"

#include <cstring>

namespace
{

// Overwrites four bytes that must already exist, low byte first: 0x01020304 is stored as 04 03 02
// 01.
void Put32(std::vector<uint8_t> &v, size_t at, uint32_t x)
{
    for (int i = 0; i < 4; i++)
        v[at + i] = (uint8_t)(x >> (8 * i));
}

void Append32(std::vector<uint8_t> &v, uint32_t x)
{
    for (int i = 0; i < 4; i++)
        v.push_back((uint8_t)(x >> (8 * i)));
}

void Align(std::vector<uint8_t> &v)
{
    while (v.size() % 4)
        v.push_back(0);
}

} // namespace

uint32_t AudioModuleWriter::AddData(const std::vector<uint8_t> &bytes)
{
    Align(mPart);
    const uint32_t at = (uint32_t)mPart.size();
    mPart.insert(mPart.end(), bytes.begin(), bytes.end());
    return at;
}

// An entry takes 12 bytes with the patch index in its middle word, so two patches give 4 + 2 * 12
// = 28 bytes.
uint32_t AudioModuleWriter::AddPatchList(const std::vector<int32_t> &patches)
{
    std::vector<uint8_t> list;
    Append32(list, (uint32_t)patches.size());
    for (int32_t p : patches)
    {
        Append32(list, 0);
        Append32(list, (uint32_t)p);
        Append32(list, 0);
    }
    return AddData(list);
}

// The table id and the name's hash come first, 16 bits each and low byte first, then the name and
// a closing zero. Build repeats this layout for the class names, so both places must change
// together.
uint32_t AudioModuleWriter::AddNameKey(const std::string &name)
{
    std::vector<uint8_t> key(4, 0);
    key[0] = (uint8_t)mTableId;
    key[1] = (uint8_t)(mTableId >> 8);
    const uint16_t hash = CsisNameHash(name.c_str());
    key[2] = (uint8_t)hash;
    key[3] = (uint8_t)(hash >> 8);
    key.insert(key.end(), name.begin(), name.end());
    key.push_back(0);
    return AddData(key);
}

// Lays out a zeroed instance block by block. With Release, one variable, two message words, no
// functions and 5 own bytes, the variable starts at 24 + 20 = 44, the message at 72 and the own
// data at 100; that ends at 105, is padded to 108, and the link triple brings the size to 124.
int AudioModuleWriter::AddClass(const ClassSpec &spec)
{
    // The instance: list links and tick node (24 bytes), the blocks, the own
    // data, the link triple.
    std::vector<uint8_t> t(24, 0);
    std::vector<std::pair<uint32_t, std::pair<std::string, uint8_t>>> links;
    if (spec.Release) t.insert(t.end(), 20, 0);
    for (const std::string &v : spec.Variables)
    {
        links.push_back({(uint32_t)t.size(), {v, 0}});
        t.insert(t.end(), 28, 0);
    }
    // A count of 0 still makes a 20-byte block; only a negative count leaves it out. The count is
    // stored in one byte, so it must not exceed 255.
    if (spec.MessageWords >= 0)
    {
        const size_t at = t.size();
        t.insert(t.end(), 20 + 4 * (size_t)spec.MessageWords, 0);
        t[at + 16] = (uint8_t)spec.MessageWords;
    }
    for (const FunctionBlock &f : spec.Functions)
    {
        links.push_back({(uint32_t)t.size(), {f.Name, 2}});
        const size_t at = t.size();
        t.insert(t.end(), 28 + 4 * (size_t)f.Words, 0);
        t[at + 24] = (uint8_t)f.Words;
    }
    const uint32_t own = (uint32_t)t.size();
    t.insert(t.end(), spec.Own.begin(), spec.Own.end());
    Align(t);
    const uint32_t linkTriple = (uint32_t)t.size();
    t.insert(t.end(), 16, 0);
    const uint32_t templ = AddData(t);
    // Block positions were noted relative to the template, whose place in the part is known only
    // after AddData. Kind 0 links a variable, 2 a function and 1 a class.
    for (auto &l : links)
        mLinks.push_back({templ + l.first, AddNameKey(l.second.first), l.second.second});
    // An object block without a class name at the same index gets no link.
    for (size_t k = 0; k < spec.ObjectBlocks.size(); k++)
        if (k < spec.ObjectClasses.size())
            mLinks.push_back({templ + own + spec.ObjectBlocks[k], AddNameKey(spec.ObjectClasses[k]), 1});
    // VoiceNodeBytes keeps the patch list's offset at byte 4 of a node, and that is the word to be
    // fixed up.
    for (uint32_t node : spec.VoiceNodes)
        mAddressFixups.push_back(templ + own + node + 4);
    mClasses.push_back(spec);
    mTemplates.push_back(templ);
    mOwnOffsets.push_back(own);
    mInstanceSizes.push_back((uint32_t)t.size());
    (void)linkTriple;
    return (int)mClasses.size() - 1;
}

std::vector<uint8_t> AudioModuleWriter::Build()
{
    // Records and class links are added to copies, so calling Build again does not add them twice.
    std::vector<uint8_t> part = mPart;
    Align(part);
    const uint32_t firstClass = (uint32_t)part.size();
    mRecordOffsets.clear();
    std::vector<Link> links = mLinks;
    for (size_t c = 0; c < mClasses.size(); c++)
    {
        const ClassSpec &s = mClasses[c];
        const uint32_t at = (uint32_t)part.size();
        mRecordOffsets.push_back(at);
        part.insert(part.end(), 60, 0);
        part[at + 30] = (uint8_t)s.Limit;
        part[at + 31] = (uint8_t)(s.Limit >> 8);
        part[at + 32] = (uint8_t)s.Variables.size();
        part[at + 34] = (uint8_t)s.Functions.size();
        part[at + 36] = (uint8_t)s.VoiceNodes.size();
        part[at + 37] = s.Release ? 1 : 0;
        part[at + 38] = s.MessageWords >= 0 ? 1 : 0;
        part[at + 39] = (uint8_t)s.ObjectBlocks.size();
        Put32(part, at + 40, s.Tick);
        Put32(part, at + 44, mTemplates[c]);
        Put32(part, at + 48, mInstanceSizes[c]);
        // The link triple fills the last 16 bytes of an instance, so this is its offset.
        Put32(part, at + 52, mInstanceSizes[c] - 16);
        // The spec counts these offsets from the own data, the record from the start of the
        // instance. They follow the fixed 60 bytes, so a class with two voice nodes and one object
        // block has a record of 60 + 3 * 4 = 72 bytes.
        for (uint32_t n : s.VoiceNodes)
            Append32(part, mOwnOffsets[c] + n);
        for (uint32_t o : s.ObjectBlocks)
            Append32(part, mOwnOffsets[c] + o);
        // The key stays 0 until the class name is written below.
        links.push_back({at + 4, 0, 1});
    }
    // The class names' keys go behind the records, still in the module part.
    for (size_t c = 0, l = mLinks.size(); c < mClasses.size(); c++, l++)
    {
        Align(part);
        links[l].Key = (uint32_t)part.size();
        std::vector<uint8_t> key(4, 0);
        key[0] = (uint8_t)mTableId;
        key[1] = (uint8_t)(mTableId >> 8);
        const uint16_t hash = CsisNameHash(mClasses[c].Name.c_str());
        key[2] = (uint8_t)hash;
        key[3] = (uint8_t)(hash >> 8);
        part.insert(part.end(), key.begin(), key.end());
        part.insert(part.end(), mClasses[c].Name.begin(), mClasses[c].Name.end());
        part.push_back(0);
    }
    Align(part);
    const uint32_t partSize = (uint32_t)part.size();
    std::vector<uint8_t> image = part;
    // Address fix-ups hold offsets within the part; the words start as them.
    const uint32_t calls = (uint32_t)image.size();
    Append32(image, (uint32_t)mCallFixups.size());
    for (uint32_t f : mCallFixups)
        Append32(image, f);
    mAddressFixupsAt = (uint32_t)image.size();
    Append32(image, (uint32_t)mAddressFixups.size());
    for (uint32_t f : mAddressFixups)
        Append32(image, f);
    mLinkListAt = (uint32_t)image.size();
    Append32(image, (uint32_t)links.size());
    for (const Link &l : links)
    {
        Append32(image, l.Handle);
        Append32(image, l.Key);
        image.push_back(l.Kind);
        image.insert(image.end(), 3, 0);
    }
    // A bank that is empty keeps offset 0 and size 0 in the header.
    uint32_t bankAt[2] = {0, 0};
    for (int b = 0; b < 2; b++)
    {
        if (mBanks[b].empty()) continue;
        Align(image);
        bankAt[b] = (uint32_t)image.size();
        image.insert(image.end(), mBanks[b].begin(), mBanks[b].end());
    }
    std::memset(image.data(), 0, 10);
    // A longer name is cut to ten bytes; one of exactly ten has no closing zero.
    std::memcpy(image.data(), mCode.data(), mCode.size() < 10 ? mCode.size() : 10);
    image[10] = (uint8_t)mClasses.size();
    image[11] = (uint8_t)(mClasses.size() >> 8);
    Put32(image, 20, 16);
    // Normally the part ends behind the last class name's key. When it covers the lists, it
    // reaches to the start of bank 0 if there is one.
    Put32(image, 24, !mPartCoversLists ? partSize : bankAt[0] != 0 ? bankAt[0] : (uint32_t)image.size());
    Put32(image, 28, firstClass);
    for (int b = 0; b < 2; b++)
    {
        Put32(image, 32 + 8 * (size_t)b, bankAt[b]);
        Put32(image, 36 + 8 * (size_t)b, (uint32_t)mBanks[b].size());
    }
    Put32(image, 48, calls);
    Put32(image, 52, mAddressFixupsAt);
    Put32(image, 56, mLinkListAt);
    return image;
}

// The size is 28 bytes, 12 more for each parameter and 8 more when times are reported: two
// parameters with times give 28 + 24 + 8 = 60. AddClass relies on the patch list being at byte 4.
std::vector<uint8_t> VoiceNodeBytes(uint32_t patchList, const std::vector<std::pair<uint8_t, int32_t>> &parameters,
                                    bool reportTimes)
{
    std::vector<uint8_t> n(28, 0);
    Put32(n, 4, patchList);
    Put32(n, 8, 0xFFFFFFFFu);
    n[14] = (uint8_t)parameters.size();
    n[15] = reportTimes ? 1 : 0;
    n[16] = 255;
    for (const auto &p : parameters)
    {
        n.push_back(p.first);
        n.insert(n.end(), 3, 0);
        Append32(n, 0);
        Append32(n, (uint32_t)p.second);
    }
    if (reportTimes) n.insert(n.end(), 8, 0);
    return n;
}
