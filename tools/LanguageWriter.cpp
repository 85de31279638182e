/*
 * Builds language-string chunks, from texts and a character map to the bytes the game loads.
 * CheckLanguageTexts turns the texts into the language's bytes or collects the reasons to refuse
 * them, BuildUncheckedLanguagePayload lays out the tables, and BuildLanguagePayload and
 * AddLanguageChunk run the two in that order, so that a refused language yields no output.
 * DemoLanguage supplies a filled description, and LanguageTableFixture loads such a chunk for as
 * long as it lives. The checking and the encoding both read the map through SingleByteCharacter
 * and Get, so they agree on what a byte shows.
 */
#include "tools/DemoCareerData.h"
#include "tools/LanguageWriter.h"
#include "tools/DemoMagazineData.h"

#include "tools/DemoQRModePackages.h"
#include "tools/DemoShopMenusData.h"
#include "tools/DemoAccessoryShopData.h"
#include "tools/DemoPerformanceShopData.h"
#include "tools/DemoShopScreensData.h"
#include "tools/DemoCareerSponsorData.h"
#include "tools/DemoShellDialogs.h"
#include "tools/DemoOnlineCarLotPackages.h"
#include "tools/DemoOnlineRoomPackages.h"
#include "tools/DemoOnlineMessengerPackages.h"
#include "tools/DemoOnlinePreRacePackages.h"
#include "tools/DemoOnlineLoginPackages.h"
#include "tools/DemoOnlineRankingsPackages.h"
#include "tools/DemoShellScreens.h"

#include "base/StringHash.h"
#include "base/files/bChunk.h"
#include "feng/text/FETextLayout.h"
#include "feng/text/LanguageChunk.h"
#include "feng/widgets/PCNavigationBar.h"
#include "tools/ByteWriter.h"
#include "tools/DemoBootData.h"
#include "tools/DemoControllerOptions.h"
#include "tools/DemoData.h"
#include "tools/DemoOptionScreenTexts.h"
#include "tools/DemoOptionTexts.h"
#include "tools/DemoQRTrackPackage.h"
#include "tools/DemoRaceScreenTexts.h"
#include "tools/DemoStyleData.h"
#include "tools/DemoTrackTexts.h"
#include "tools/DemoTipTexts.h"
#include "tools/DemoCareerCribData.h"
#include "tools/DemoOnlineLobbyPackages.h"
#include "tools/DemoLanPackages.h"
#include "tools/DemoOnlineMainMenu.h"
#include "tools/DemoCareerCoverScreens.h"
#include "tools/DemoCareerEngageScreens.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <map>

void LanguageMapDesc::Set(int row, uint8_t byte, uint16_t character)
{
    // Row 2, byte 0xA1 lands at 2 + 256 + 33 = 291. The byte must be 0x80 or more and the row not
    // negative, or the index falls in front of the row.
    const size_t at = 2 + 128 * (size_t)row + (byte - 128);
    // Grows by whole rows, with the new entries 0: writing to row 2 of a fresh map takes it from
    // 258 words to 386.
    if (Words.size() <= at)
        Words.resize(2 + 128 * ((size_t)row + 1), 0);
    Words[at] = character;
}

uint16_t LanguageMapDesc::Get(int row, uint8_t byte) const
{
    const size_t at = 2 + 128 * (size_t)row + (byte - 128);
    // The index may be meaningless for a bad row or byte, so all three tests come before the read.
    // A missing row reads the same as an empty entry.
    return row >= 0 && byte >= 0x80 && at < Words.size() ? Words[at] : 0;
}

namespace
{

std::string Printed(const char *format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    // Output past 255 characters is cut off, so texts of unknown length are joined to the result
    // by the callers instead of being passed in.
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return buffer;
}

// The text as a message shows it: bytes outside printable ASCII as \xNN.
std::string Shown(const std::string &text)
{
    std::string shown;
    for (const char ch : text)
    {
        const uint8_t b = (uint8_t)ch;
        // The backslash is escaped too, as \x5C, so an escape in the message cannot be confused
        // with the same characters in the text.
        if (b >= 0x20 && b < 0x7F && b != '\\')
            shown += ch;
        else
            shown += Printed("\\x%02X", b);
    }
    return shown;
}

// The character the front end shows for a byte 0x80..0xFF that is no lead byte: the map's entry,
// or (entry 0) the byte itself as the text layout maps it. 0 for a lead byte and for a byte
// 0x80-0x9F that both leave alone, which is no character.
uint32_t SingleByteCharacter(const LanguageMapDesc &map, uint8_t b)
{
    const uint16_t v = map.Get(1, b);
    // Row 1 holds two kinds of value: 128 and up is a character, 1 to 127 is the row number of a
    // lead byte.
    if (v >= 128)
        return v;
    if (v != 0)
        return 0;
    const uint32_t c = FEMapTextChar(b, 0);
    // A byte from 0xA0 up may stand for itself, but one in 0x80-0x9F counts only if the layout
    // changes it to something else.
    return b <= 0x9F && c == b ? 0 : c;
}

// Checks a text in the language's bytes as the game converts it; false with the problem in *why.
bool CheckEncodedText(const LanguageMapDesc &map, const std::string &text, std::string *why)
{
    // Stops at the first problem, so each text is reported with one reason at most from here.
    for (size_t i = 0; i < text.size(); i++)
    {
        const uint8_t b = (uint8_t)text[i];
        if (b == 0)
        {
            *why = Printed("has a zero byte at %zu, which would end it there", i);
            return false;
        }
        if (b < 0x20 || b == 0x7F)
        {
            *why = Printed("has the control byte 0x%02X at %zu", b, i);
            return false;
        }
        if (b < 0x80)
            continue;
        // A lead byte is recognized before single bytes are considered, because it consumes the
        // byte after it.
        const uint16_t row = map.Get(1, b);
        if (row >= 1 && row <= 127)
        {
            // At the end of the text the second byte is taken as 0, which the next test refuses
            // along with an ASCII second byte.
            const uint8_t d = i + 1 < text.size() ? (uint8_t)text[i + 1] : 0;
            if (d < 0x80)
            {
                *why = Printed("has the lead byte 0x%02X at %zu without its second byte", b, i);
                return false;
            }
            // Get returns 0 both for a row the map lacks and for an empty entry, so this covers
            // the two cases.
            if (map.Get(row, d) == 0)
            {
                *why = Printed("has the pair 0x%02X 0x%02X at %zu, which row %u of the character map does not hold", b,
                               d, i, row);
                return false;
            }
            // Steps over the second byte, which would otherwise be judged as a character or a lead
            // byte of its own.
            i++;
        }
        else if (SingleByteCharacter(map, b) == 0)
        {
            *why = Printed("has the byte 0x%02X at %zu, which neither the character map nor the text layout makes a "
                           "character",
                           b, i);
            return false;
        }
    }
    return true;
}

// Decodes well-formed UTF-8 (no overlong forms, no surrogates); false for anything else.
bool DecodeUtf8(const std::string &text, std::vector<uint32_t> *chars)
{
    // Characters are appended as they are decoded, so after a false return the list may hold the
    // start of the text and must not be used.
    for (size_t i = 0; i < text.size();)
    {
        const uint8_t b = (uint8_t)text[i];
        uint32_t c;
        size_t n;
        // The lead byte gives the length and the top bits. 0xC0 and 0xC1 are left out because they
        // could only begin overlong forms of ASCII, which is why two-byte forms need no range test
        // below.
        if (b < 0x80)
            c = b, n = 1;
        else if (b >= 0xC2 && b <= 0xDF)
            c = b & 0x1Fu, n = 2;
        else if (b >= 0xE0 && b <= 0xEF)
            c = b & 0x0Fu, n = 3;
        else if (b >= 0xF0 && b <= 0xF4)
            c = b & 0x07u, n = 4;
        else
            return false;
        // Checked before the continuation bytes are read; i is below the size here, so the
        // subtraction cannot wrap.
        if (n > text.size() - i)
            return false;
        for (size_t k = 1; k < n; k++)
        {
            const uint8_t t = (uint8_t)text[i + k];
            if ((t & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E2 84 A2 goes from 0x2 to 0x84 to 0x2122.
            c = c << 6 | (t & 0x3Fu);
        }
        // Three bytes must reach 0x800 and avoid the surrogates, four bytes must lie in
        // 0x10000-0x10FFFF.
        if ((n == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) || (n == 4 && (c < 0x10000 || c > 0x10FFFF)))
            return false;
        chars->push_back(c);
        i += n;
    }
    return true;
}

// Writes UTF-8 characters as the bytes the map shows them as: ASCII as itself, else the first
// single byte, else the first double-byte pair. False with the problem in *why.
bool EncodeCharacters(const LanguageMapDesc &map, const std::vector<uint32_t> &chars, std::string *out,
                      std::string *why)
{
    for (size_t i = 0; i < chars.size(); i++)
    {
        const uint32_t c = chars[i];
        // Control characters and zero also pass through here; CheckEncodedText refuses them
        // afterwards.
        if (c < 0x80)
        {
            *out += (char)c;
            continue;
        }
        bool found = false;
        // The counter is an int because a uint8_t would wrap at 0xFF and never end the loop. The
        // lowest matching byte wins, and since c is at least 0x80 here, the result 0 for "no
        // character" never matches.
        for (int b = 0x80; b <= 0xFF && !found; b++)
        {
            if (SingleByteCharacter(map, (uint8_t)b) == c)
            {
                *out += (char)b;
                found = true;
            }
        }
        // Pairs are tried only if no single byte shows the character. A row-1 entry of 2 at 0x81
        // and 0x3042 at row 2, 0xA1 turn U+3042 into 0x81 0xA1.
        for (int b = 0x80; b <= 0xFF && !found; b++)
        {
            const uint16_t row = map.Get(1, (uint8_t)b);
            // An entry outside 1..127 is empty or a character, so it has no row of second bytes to
            // search.
            if (row < 1 || row > 127)
                continue;
            for (int d = 0x80; d <= 0xFF && !found; d++)
            {
                if (map.Get(row, (uint8_t)d) == c)
                {
                    *out += (char)b;
                    *out += (char)d;
                    found = true;
                }
            }
        }
        if (!found)
        {
            *why = Printed("has U+%04X (character %zu), which the character map cannot show", c, i);
            return false;
        }
    }
    return true;
}

} // namespace

bool CheckLanguageTexts(LanguageDesc *language, std::string *error)
{
    std::string problems;
    // Collects one line for each problem, so a single run reports them all. The texts are joined
    // on outside Printed, which keeps long ones whole and keeps percent signs in them from being
    // read as formats.
    auto refuse = [&problems](const LanguageStringDesc &s, const std::string &what) {
        problems += Printed("label 0x%08X (\"", s.Label) + Shown(s.Text) + "\") " + what + "\n";
    };
    // Runs parallel to Strings only while nothing is refused, since a text that cannot be encoded
    // is skipped. It is therefore used only after the check for problems.
    std::vector<std::string> texts;
    std::map<uint32_t, size_t> firstUse;
    for (size_t i = 0; i < language->Strings.size(); i++)
    {
        const LanguageStringDesc &s = language->Strings[i];
        // emplace leaves an existing entry alone, so a third use of a label is still reported
        // against the first text.
        const auto first = firstUse.emplace(s.Label, i);
        if (!first.second)
            refuse(s, "is given a second text; the first is \"" + Shown(language->Strings[first.first->second].Text) +
                          "\"");
        std::string text = s.Text;
        std::string why;
        std::vector<uint32_t> chars;
        // Plain ASCII is the same either way and skips the conversion. Bytes already in the
        // language's encoding usually fail the decoding, as 0xC4 before "H" does, but a text whose
        // bytes happen to be valid UTF-8 is converted: 0xC4 0xA1 is read as U+0121.
        const bool utf8 = DecodeUtf8(s.Text, &chars) &&
                          std::any_of(chars.begin(), chars.end(), [](uint32_t c) { return c >= 0x80; });
        if (utf8)
        {
            // EncodeCharacters appends, so the copy of the original has to go first.
            text.clear();
            if (!EncodeCharacters(language->Map, chars, &text, &why))
            {
                refuse(s, why);
                continue;
            }
        }
        // Also run on texts just encoded, as this is where their control and zero characters are
        // caught.
        if (!CheckEncodedText(language->Map, text, &why))
            refuse(s, why);
        texts.push_back(std::move(text));
    }
    if (!problems.empty())
    {
        if (error != nullptr)
            *error = problems;
        return false;
    }
    // Texts are replaced only now, once all have passed, so a refusal leaves the caller's language
    // unchanged.
    for (size_t i = 0; i < texts.size(); i++)
        language->Strings[i].Text = std::move(texts[i]);
    return true;
}

std::vector<uint8_t> BuildUncheckedLanguagePayload(const LanguageDesc &language)
{
    std::vector<LanguageStringDesc> sorted = language.Strings;
    // Works on a copy, so the caller's order stays. The stable sort keeps texts that share a label
    // in their given order, which makes the output for such tables predictable.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const LanguageStringDesc &a, const LanguageStringDesc &b) { return a.Label < b.Label; });
    ByteWriter b;
    // The label table follows the header of four 32-bit words; each of its entries takes 8 bytes,
    // so three labels put the strings at 16 + 24 = 40.
    const uint32_t labels = 16;
    const uint32_t strings = labels + 8 * (uint32_t)sorted.size();
    // Counts from the start of the strings, not of the payload: "OK", "YES" and "NO" get 0, 3 and
    // 7, each text taking one more byte for its terminator.
    uint32_t offset = 0;
    b.WriteU32(0); // the map's offset, patched below
    b.WriteU32((uint32_t)sorted.size());
    b.WriteU32(labels);
    b.WriteU32(strings);
    for (const LanguageStringDesc &s : sorted)
    {
        b.WriteU32(s.Label);
        b.WriteU32(offset);
        offset += (uint32_t)s.Text.size() + 1;
    }
    // Must follow the same order as the label table, whose offsets were added up in that order.
    // The length comes from size(), so a zero inside an unchecked text is written out as it
    // stands.
    for (const LanguageStringDesc &s : sorted)
        b.WriteBytes(s.Text.c_str(), s.Text.size() + 1);
    // Gives the map's 16-bit words an even offset: "OK" and "YES" alone end at 32 + 7 = 39, so the
    // map starts at 40.
    while (b.Size() % 2 != 0)
        b.WriteU8(0);
    // The map's place is known only after the strings and the padding, hence the patch of the
    // first header word.
    b.PatchU32(0, (uint32_t)b.Size());
    for (uint16_t w : language.Map.Words)
        b.WriteU16(w);
    return b.Bytes();
}

bool BuildLanguagePayload(const LanguageDesc &language, std::vector<uint8_t> *payload, std::string *error)
{
    // The check rewrites the texts it accepts, so it is given a copy and the caller's description
    // stays as it was.
    LanguageDesc checked = language;
    if (!CheckLanguageTexts(&checked, error))
        return false;
    *payload = BuildUncheckedLanguagePayload(checked);
    return true;
}

bool AddLanguageChunk(ChunkWriter &w, const LanguageDesc &language, std::string *error)
{
    std::vector<uint8_t> payload;
    if (!BuildLanguagePayload(language, &payload, error))
        return false;
    // Reached only with a complete payload, so a refusal leaves the writer as it was.
    w.AddChunk(BCHUNK_LANGUAGE, payload.data(), payload.size());
    return true;
}

LanguageDesc DemoLanguage(const char *name)
{
    // The name must not be null. Anything other than exactly "GERMAN" gives the English texts.
    const bool german = std::string(name) == "GERMAN";
    LanguageDesc l;
    // Each label may be added once over this whole function and the helpers it calls; a second
    // text for it makes CheckLanguageTexts refuse the entire language. The order of the calls does
    // not matter, as the writer sorts by label.
    auto add = [&l](uint32_t label, const char *text) { l.Strings.push_back({label, text}); };
    add(0xC01A6F63u, german ? "TEXT FEHLT" : "MISSING TEXT");
    add(1593, "OK");
    add(63344, german ? "JA" : "YES");
    add(1564, german ? "NEIN" : "NO");
    add(0x541389E5u, german ? "ABBRECHEN" : "CANCEL");
    // The place in the list is the digit: 1 takes "ST", 2 "ND", 3 "RD" and the others "TH". German
    // uses a full stop for all ten.
    const char *const suffixes[10] = {"TH", "ST", "ND", "RD", "TH", "TH", "TH", "TH", "TH", "TH"};
    const uint32_t suffixLabels[10] = {0x7447C0E3u, 0xBC4CE12Fu, 0x63EB6A03u, 0xBD498562u, 0x46573B3Fu,
                                       0xBC4CAE38u, 0xBD383957u, 0xE2AB0284u, 0x438DA7C0u, 0xBCDD9448u};
    for (int i = 0; i < 10; i++)
        add(suffixLabels[i], german ? "." : suffixes[i]);
    // The literal is split after \xdc because a hex escape takes in every hex digit that follows,
    // and the C of "CK" is one. The same split appears wherever such a letter comes next.
    add(FEHashUpper("HELP_MAIN_MENU"), german ? "W\xc4HLE EIN RENNEN.^ZUR\xdc" "CK MIT ESC."
                                              : "CHOOSE A RACE.^PRESS ESC TO GO BACK.");
    AddDemoBootStrings(l, german);
    AddDemoProfileStrings(l, german);
    AddDemoShellScreenStrings(l, german);
    AddDemoShellDialogStrings(l, german);
    AddDemoOnlineLoginStrings(l, german);
    AddDemoOnlineCarLotStrings(l, german);
    AddDemoOnlineMessengerStrings(l, german);
    AddDemoOnlineRoomStrings(l, german);
    AddDemoOnlinePreRaceStrings(l, german);
    AddDemoOnlineMainMenuStrings(l, german);
    AddDemoOnlineLobbyStrings(l, german);
    AddDemoLanStrings(l, german);
    AddDemoOnlineRankingsStrings(l, german);
    AddDemoQRModeStrings(l, german);
    AddDemoShopMenuStrings(l, german);
    AddDemoCareerCribStrings(l, german);
    AddDemoShopScreenStrings(l, german);
    AddDemoAccessoryShopStrings(l, german);
    AddDemoCareerSponsorStrings(l, german);
    AddDemoPerformanceShopStrings(l, german);
    AddDemoControllerOptionsStrings(l, german);
    AddDemoMessageStrings(l, german);
    AddDemoEngageStrings(l, german);
    AddDemoCareerEngageStrings(l, german);
    AddDemoCareerCoverStrings(l, german);
    add(FEHashUpper("DIALOG_QUIT_GAME"), german ? "SPIEL BEENDEN?" : "QUIT THE GAME?");
    add(FEHashUpper("DIALOG_SAVE_FAILED"), german ? "SPEICHERN FEHLGESCHLAGEN." : "THE SAVE FAILED.");
    // The demo option list's rows and choices.
    const char *const options[][3] = {
        {"DEMO_OPT_MUSIC", "MUSIC VOLUME", "MUSIKLAUTST\xc4RKE"},  {"DEMO_OPT_EFFECTS", "EFFECTS VOLUME", "EFFEKTE"},
        {"DEMO_OPT_DETAIL", "DETAIL", "DETAILS"},                 {"DEMO_OPT_LOW", "LOW", "NIEDRIG"},
        {"DEMO_OPT_MEDIUM", "MEDIUM", "MITTEL"},                  {"DEMO_OPT_HIGH", "HIGH", "HOCH"},
        {"DEMO_OPT_UNITS", "UNITS", "EINHEITEN"},                 {"DEMO_OPT_METRIC", "METRIC", "METRISCH"},
        {"DEMO_OPT_IMPERIAL", "IMPERIAL", "IMPERIAL"},            {"DEMO_OPT_DIFFICULTY", "DIFFICULTY", "SCHWIERIGKEIT"},
        {"DEMO_OPT_EASY", "EASY", "LEICHT"},                      {"DEMO_OPT_NORMAL", "NORMAL", "NORMAL"},
        {"DEMO_OPT_HARD", "HARD", "SCHWER"},                      {"DEMO_OPT_CAMERA", "CAMERA", "KAMERA"},
        {"DEMO_OPT_NEAR", "NEAR", "NAH"},                         {"DEMO_OPT_FAR", "FAR", "FERN"},
        {"DEMO_OPT_ONLINE", "ONLINE PLAY", "ONLINE-SPIEL"},       {"DEMO_OPT_OFF", "OFF", "AUS"},
    };
    // Column 0 is only hashed into the label; column 1 is the English text and column 2 the German
    // one.
    for (const auto &option : options)
        add(FEHashUpper(option[0]), german ? option[2] : option[1]);
    // The help bar's captions: quit, back to the main menu, the labels of the buttons that accept
    // (bits 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x2000000, 0x4000000, 0x8000000) and of those
    // that go back (bits 0x200, 0x400).
    add(0x1C101778u, german ? "BEENDEN" : "QUIT");
    add(0x545C5292u, german ? "HAUPTMEN\xdc" : "MAIN MENU");
    // The question the quit key asks.
    add(0x9DE6B485u, german ? "Spiel beenden?" : "Quit the game?");
    // Every accepting button shares one caption, as does every button that goes back, so a label
    // added to either list in the header is captioned here without further change.
    for (uint32_t accept : kDemoHelpAcceptLabels) add(accept, german ? "AUSW\xc4HLEN" : "SELECT");
    for (uint32_t back : kDemoHelpBackLabels) add(back, german ? "ZUR\xdc" "CK" : "BACK");
    // The help bar's line: the keys, and the pad's buttons (A accepts, B goes back) for pad users.
    add(FEHashUpper(FENavHelpLineLabelNames[0]),
        german ? "Enter: ausw\xe4hlen  Esc: zur\xfc" "ck" : "Enter: select  Esc: back");
    add(FEHashUpper(FENavHelpLineLabelNames[1]), german ? "A: ausw\xe4hlen  B: zur\xfc" "ck" : "A: select  B: back");
    // The car types' names, shown under the showroom's car and in the results.
    for (const DemoCarName &car : GetDemoCarNames())
        l.Strings.push_back({FEHashUpper(("CAR_NAME_" + car.Type).c_str()), car.Shown});
    add(FEHashUpper("DEFAULT_PLAYER_NAME_1"), "PLAYER 1");
    add(FEHashUpper("DEFAULT_PLAYER_NAME_2"), "PLAYER 2");
    // The name the second local player goes by on the race's screens.
    add(0xD87133BDu, "PLAYER 2");
    // The in-race HUD's words.
    const struct
    {
        uint32_t Label;
        const char *Text;
    } hud[] = {
        {0x535, "GO!"},           {0x37083607, "1ST"},       {0xE815BC6D, "2ND"},        {0xC9A64EFB, "3RD"},
        {0x443FAB5A, "4TH"},      {0xAC122037, "5TH"},       {0x4342D430, "6TH"},        {0xEAC720D3, "LAST"},
        {0xC2878EBC, "TIME"},     {0x13640DE9, "POINTS"},    {0x1B59940C, "KNOCKED OUT"}, {0xDC089C64, "YOU GOT AWAY"},
        {0x5D1621B2, "CAUGHT"},   {0x7449D26D, "ENGINE BLOWN"}, {0x4BA0D22F, "TOTALLED"}, {0xE863DD5C, "WAITING"},
        {0x668C7453, "TIME UP"},  {0x4A8764A8, "DISCONNECTED"}, {0xA074449F, "RACE OVER"}, {0x61C9B7A2, "--:--.--"},
        {0x9B07307F, "GET AWAY"}, {0xA8247197, "NEW BEST LAP"}, {0xFC1B498A, "LAP TIME"}, {0xB1EE4CA9, "DONE"},
        {0x862A0519, "HURRY!"},   {0x6E4D6A2F, "KPH"},       {0x6E4D56E2, "MPH"},        {0x6BB2D6AF, "M"},
        {0x001578C3, "FT"},       {0x783202B0, "GET AWAY!"}, {0x18B97380, "CATCH HIM!"}, {0xBFD1936F, "AHEAD"},
        {0x9B2AF3C7, "BEHIND"},   {0x27D2DD45, "GOOD SHIFT"}, {0x0598B065, "PERFECT SHIFT"}, {0x75941DC1, "SHIFT BONUS"},
        {0x2303D76C, "MISSED SHIFT"}, {0x27D75CD8, "OVER REV"}, {0x5D82DBA2, "OUT"},     {0x01E66364, "BLOWN"},
        {0xB7B75185, "WRECKED"},  {0x1CE129E0, "TIME UP"},   {0xA7DB717F, "GONE"},       {0xD4293449, "DONE"},
    };
    // These words have no German column, so both languages show the English ones.
    for (const auto &h : hud) add(h.Label, h.Text);
    AddDemoStyleTexts(l, german);
    // The online ticker, the free-roam read-outs and the statistics panel (some are formats).
    const struct
    {
        uint32_t Label;
        const char *Text;
    } more[] = {
        {0x44ABAC78, "%s LEFT THE RACE"}, {0xA2DA0CCD, "CONNECTION PROBLEMS"}, {0x5D10F6AF, "PICKED UP"},
        {0xABA1E56F, "SHOWCASE REWARD"},  {0x2AB10D61, "SHOWCASE BONUS"},      {0x7A04C109, "BEST"},
        {0x59BFB401, "PEAK G"},           {0x2DAB24E4, "LATERAL G"},           {0x0DB1A145, "DRIFT TOTAL"},
        {0x58B8DF93, "DRIFT TIME"},       {0xE591119D, "400 M"},               {0xC93F1717, "1/4 MILE"},
        {0x823B1FD8, "REACTION"},         {0xCE8EDAB8, "FT"},                  {0x32A2CD8E, "TIME"},
        {0xC76C65B4, "%s AT %d KPH"},     {0x761E08CE, "%s AT %d MPH"},        {0xB6BB5E46, "0-%d IN %s"},
        {0xC35E2357, "REACTION %2.1f%s"}, {0x35102EDF, "DRAG"},                {0xD7162CFA, "DRIFT"},
        {0xB8CF16FC, "0-100"},            {0xCCBC22B3, "0-60"},
        {0x30DA61E1, "SPRINT"},           {0x75F903F4, "KNOCKOUT"},            {0xB90F50BB, "IN PROGRESS"},
    };
    // Formats are stored with their percent signs as they are, so their arguments must keep
    // matching what the game passes in.
    for (const auto &h : more) add(h.Label, h.Text);
    // The race type the online rooms, the lobby and the rankings name in the German words the
    // other screens use for it.
    add(0x93FDEE74u, german ? "RUNDKURS" : "CIRCUIT");
    // The main menu's choices and the on-screen keyboard's control keys.
    // The main menu's choices (their title labels), the notice of a choice not available and the
    // loading tips.
    const struct
    {
        uint32_t Label;
        const char *English;
        const char *German;
    } menu[] = {
        {0x303BB325u, "FREE ROAM", "FREIE FAHRT"},
        {0x24909FD7u, "QUICK RACE", "SCHNELLES RENNEN"},
        {FEHashUpper("MM_CAREER"), "CAREER", "KARRIERE"},
        {0x7B63FF85u, "ONLINE", "ONLINE"},
        {0xED1F0B2Cu, "OPTIONS", "OPTIONEN"},
        {FEHashUpper("FE_NOT_AVAILABLE"), "THIS IS NOT AVAILABLE YET.", "DAS GIBT ES NOCH NICHT."},
    };
    for (const auto &m : menu) add(m.Label, german ? m.German : m.English);
    AddDemoLoadingTipTexts(l, german);
    const uint32_t keyboardLabels[5] = {0x0E00AF3Fu, 0x0E0204F4u, 0x0E013D55u, 0xCF4E278Cu, 0xCF52681Au};
    const char *const keyboardTexts[2][5] = {{"DELETE", "DONE", "CAPS", "SHIFT", "SPACE"},
                                             {"L\xd6SCHEN", "FERTIG", "FESTSTELL", "UMSCHALT", "LEER"}};
    // Labels and texts are matched by position, so the label list and both rows of texts must stay
    // in the same order.
    for (int i = 0; i < 5; i++)
        add(keyboardLabels[i], keyboardTexts[german ? 1 : 0][i]);
    AddDemoRaceScreenTexts(l, german);
    AddDemoTrackTexts(l, german);
    AddDemoQRTrackSelectStrings(l, german);
    AddDemoOptionTexts(l, german);
    AddDemoOptionScreenTexts(l, german);
    // One character through the map's row 1 and one double-byte character (lead 0x81, row 2).
    add(FEHashUpper("DEMO_MAPPED_TEXT"), german ? "STRA\xdf" "E \x81\xa1" : "TRADE\x99 \x81\xa1");
    // An entry here has to be 128 or more to count as a character. High bytes used in the texts
    // but not set, such as 0xD6, keep entry 0 and go by the text layout.
    l.Map.SetSingle(0x99, 0x2122);
    l.Map.SetSingle(0xC4, 0x00C4);
    l.Map.SetSingle(0xDC, 0x00DC);
    l.Map.SetSingle(0xDF, 0x00DF);
    // The value 2 lies in the range of row numbers, which makes 0x81 a lead byte. The next call
    // adds row 2 to the map; without it the pair 0x81 0xA1 in the text above would be refused.
    l.Map.SetLead(0x81, 2);
    l.Map.Set(2, 0xA1, 0x3042);
    return l;
}

LanguageTableFixture::LanguageTableFixture(const LanguageDesc &language) : mLoaded(false)
{
    ChunkWriter w;
    // On refusal mBytes stays empty, which is how the destructor knows there is nothing to unload.
    if (!AddLanguageChunk(w, language, &mError))
    {
        std::fprintf(stderr, "language table refused by the writer:\n%s", mError.c_str());
        return;
    }
    // The bytes are copied into the member before loading, because the writer ends with this
    // constructor while the loaded table points into the bytes. They must not be moved or resized
    // after that.
    mBytes = w.Bytes().Bytes();
    LanguageChunk::Load((bChunk *)mBytes.data());
    // Success is judged by the result: the current table's labels must lie within this fixture's
    // own bytes, so a table left from an earlier load does not count.
    const uint8_t *labels = GetLanguageTable().Labels;
    mLoaded = labels >= mBytes.data() && labels < mBytes.data() + mBytes.size();
}

LanguageTableFixture::~LanguageTableFixture()
{
    // Runs whenever bytes were handed to Load, even if Loaded() is false, and before the member
    // that holds them is destroyed.
    if (!mBytes.empty())
        LanguageChunk::Unload((bChunk *)mBytes.data());
}
