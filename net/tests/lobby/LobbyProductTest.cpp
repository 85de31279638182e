/*
 * Builds the lobby's version record twice, once with the game's hooks filled in and once with them
 * reset, and compares both results with fixed expectations. The hooks in gLobbyGameLinks are the
 * input and a text buffer is the output. Names are split out of the raw text to check order and
 * presence, while single values are read back through the tag field functions. The hooks are
 * global, so the fixture resets them after each test.
 */
#include "net/lib/NetLibrary.h"
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldValues.h"
#include "net/lobby/LobbyGameLinks.h"
#include "net/lobby/LobbyProduct.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// The field names of a record, in the order they stand.
std::vector<std::string> FieldNames(const char *record)
{
    std::vector<std::string> names;
    std::string line;
    // The closing zero is treated like a line end, so a last field without a newline is still
    // taken.
    for (const char *p = record;; ++p)
    {
        if (*p == '\n' || *p == 0)
        {
            // "REGN=EU" gives "REGN"; a line without '=' is kept whole, because find then returns
            // npos.
            if (!line.empty()) names.push_back(line.substr(0, line.find('=')));
            line.clear();
            if (*p == 0) break;
        }
        else line += *p;
    }
    return names;
}

std::string Field(const char *record, const char *name)
{
    char text[128];
    // The default differs from the values expected below, so a field that falls back to it fails
    // its comparison.
    TagFieldGetString(TagFieldFind(record, name), text, sizeof(text), "<none>");
    return text;
}

struct LobbyProductTest : ::testing::Test
{
    void TearDown() override { ResetLobbyGameLinks(); }
};

TEST_F(LobbyProductTest, TheVersionRecordCarriesItsFieldsInOrderAndLeavesOutWhatIsUnknown)
{
    char record[1024];

    // A French player in the European territory.
    gLobbyGameLinks.RegionCode = [] { return "EU"; };
    gLobbyGameLinks.CountryCode = []() -> const char * { return "FR"; };
    gLobbyGameLinks.LanguageCode = []() -> const char * { return "FR"; };
    gLobbyGameLinks.ProductCode = []() -> const char * { return "VXR-E102"; };
    gLobbyGameLinks.Territory = [] { return 6; };
    gLobbyGameLinks.FrontEndLanguage = [] { return 1; };
    gLobbyGameLinks.VersionText = [](char *out, int size) { snprintf(out, (size_t)size, "1.2"); };
    const int length = BuildLobbyVersionRecord(record, sizeof(record));
    // The result is the text length without the closing zero.
    EXPECT_EQ(length, (int)strlen(record));
    const std::vector<std::string> all = {"REGN", "CLST", "NETV", "FROM", "LANG", "MID", "PROD", "VERS", "PCOD", "SKU"};
    EXPECT_EQ(FieldNames(record), all) << record;
    EXPECT_EQ(Field(record, "REGN"), "EU");
    EXPECT_EQ(TagFieldGetInt(TagFieldFind(record, "CLST"), 0), 116183);
    EXPECT_EQ(TagFieldGetInt(TagFieldFind(record, "NETV"), 0), 6);
    EXPECT_EQ(Field(record, "FROM"), "FR");
    EXPECT_EQ(Field(record, "LANG"), "FR");
    EXPECT_EQ(Field(record, "MID"), NetMachineId());
    EXPECT_EQ(Field(record, "PROD"), "qrv-pc-2005");
    EXPECT_EQ(Field(record, "VERS"), "pc/1.2-Oct 17 2004");
    EXPECT_EQ(Field(record, "PCOD"), "VXR-E102");
    // VXR matches the start of the product code and EU the region. Country and language are both
    // FR here, so this value does not tell which of them gives the last part.
    EXPECT_EQ(Field(record, "SKU"), "VXR-EU-FR");

    // Nothing known of the territory: no country, language, product or stock code.
    ResetLobbyGameLinks();
    BuildLobbyVersionRecord(record, sizeof(record));
    // Unknown fields are left out altogether, not written empty; VERS stays and falls back to 1.0.
    const std::vector<std::string> bare = {"REGN", "CLST", "NETV", "MID", "PROD", "VERS"};
    EXPECT_EQ(FieldNames(record), bare) << record;
    EXPECT_EQ(Field(record, "VERS"), "pc/1.0-Oct 17 2004");

    // A null buffer or a size of 0 gives length 0.
    EXPECT_EQ(BuildLobbyVersionRecord(nullptr, 100), 0);
    EXPECT_EQ(BuildLobbyVersionRecord(record, 0), 0);
}

}  // namespace
