/*
 * Builds the language files in memory and appends them to the caller's list. Each language's table
 * goes through a chunk writer into a plain bundle, while the texture pack is shared and depends on
 * no language. A refused table is reported through problems and does not stop the run, so its
 * bundle is still appended.
 */
#include "tools/DemoLanguageData.h"

#include "tools/BundleWriter.h"
#include "tools/CarDataWriter.h"
#include "tools/ChunkWriter.h"
#include "tools/LanguageWriter.h"

#include <cstdio>
#include <string>

namespace
{

// Flat-coloured textures under the names the language texture lists give.
std::vector<uint8_t> LanguageTextures()
{
    static const char *const kNames[] = {
        "LANGUAGE_TITLE_LATIN",    "LANGUAGE_BUTTONS_LATIN",    "LANGUAGE_HELP_LATIN",
        "LANGUAGE_TITLE_KOREAN",   "LANGUAGE_BUTTONS_KOREAN",   "LANGUAGE_HELP_KOREAN",
        "LANGUAGE_TITLE_CHINESE",  "LANGUAGE_BUTTONS_CHINESE",  "LANGUAGE_HELP_CHINESE",
        "LANGUAGE_TITLE_JAPANESE", "LANGUAGE_BUTTONS_JAPANESE", "LANGUAGE_HELP_JAPANESE",
    };
    std::vector<StreamingMemberDesc> members;
    // The colour steps by 0x00081008 a name, so no two textures look alike: 0xFF406080, then
    // 0xFF487088. By the eleventh name a carry gives 0xFF9100D0, and the top byte stays FF through
    // all twelve.
    uint32_t texel = 0xFF406080u;
    for (const char *name : kNames)
    {
        std::vector<uint32_t> texels(16 * 16, texel);
        texel += 0x00081008u;
        members.push_back(BuildTextureMember(name, 16, 16, 32, texels.data(), nullptr));
    }
    return BuildStreamingPack(1, members);
}

} // namespace

std::vector<uint8_t> BuildDemoLanguageBundle(const LanguageDesc &language, const char *name,
                                             std::vector<std::string> *problems)
{
    ChunkWriter w;
    std::string error;
    // The chunk is written before problems is tested, so a null problems loses only the message,
    // not the table.
    if (!AddLanguageChunk(w, language, &error) && problems)
        problems->push_back(std::string("the ") + name + " language table is refused:\n" + error);
    ByteWriter out;
    WriteBundle(w.Bytes().Bytes().data(), w.Bytes().Size(), BUNDLE_PLAIN, &out);
    return out.Bytes();
}

void AppendDemoLanguageFiles(std::vector<DemoFile> &files, std::vector<std::string> *problems)
{
    for (const char *name : {"ENGLISH", "GERMAN"})
        files.push_back({std::string("LANGUAGES\\") + name + ".BIN", BuildDemoLanguageBundle(DemoLanguage(name), name, problems)});
    files.push_back({"LANGUAGES\\LANGUAGETEXTURES.BIN", LanguageTextures()});
}
