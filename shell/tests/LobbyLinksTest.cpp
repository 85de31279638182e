#include "shell/LobbyLinks.h"

#include "customization/tuning/TuningLinks.h"
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldValues.h"
#include "net/lobby/LobbyCore.h"
#include "net/lobby/LobbyGameLinks.h"
#include "net/lobby/LobbyProduct.h"
#include "shell/InstallSettings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace
{

struct LobbyLinksTest : ::testing::Test
{
    void TearDown() override
    {
        LobbyCore::Get().Disconnect();
        ResetLobbyGameLinks();
        ResetTuningLinks();
        setenv("LANG", "C", 1);
        ReadLocaleTerritory();
    }
};

TEST_F(LobbyLinksTest, EveryTerritoryHasItsOwnProductCode)
{
    std::set<std::string> codes;
    for (const TerritoryInfo &territory : TerritoryInfoTable)
    {
        ASSERT_NE(territory.ProductCode, nullptr) << territory.Name;
        EXPECT_GT(std::strlen(territory.ProductCode), 0u) << territory.Name;
        codes.insert(territory.ProductCode);
    }
    EXPECT_EQ(codes.size(), (size_t)TERRITORY_COUNT);
}

TEST_F(LobbyLinksTest, TheVersionRecordSendsTheTerritorysProductCode)
{
    unsetenv("LC_ALL");
    InstallLobbyLinks();
    for (const char *locale : {"en_GB.UTF-8", "en_US.UTF-8"})
    {
        SCOPED_TRACE(locale);
        setenv("LANG", locale, 1);
        ReadLocaleTerritory();
        const int territory = GetTerritory();
        ASSERT_TRUE(territory >= 0 && territory < TERRITORY_COUNT);
        EXPECT_STREQ(GetTerritoryProductCode(), TerritoryInfoTable[territory].ProductCode);
        char record[1024];
        BuildLobbyVersionRecord(record, sizeof(record));
        char code[32];
        TagFieldGetString(TagFieldFind(record, "PCOD"), code, sizeof(code), "");
        EXPECT_STREQ(code, TerritoryInfoTable[territory].ProductCode) << record;
    }
}

TEST_F(LobbyLinksTest, TuningLeavesOnlinePlayThroughTheLobby)
{
    InstallLobbyLinks();
    LobbyCore &core = LobbyCore::Get();
    ASSERT_EQ(core.Init(), 0);
    gLobbyGameLinks.ReadSetting = [](const char *name, char *out, int size) {
        const char *value = std::strcmp(name, "LobbyHost") == 0 ? "127.0.0.1" : std::strcmp(name, "LobbyPort") == 0 ? "1" : nullptr;
        if (value == nullptr) return false;
        std::snprintf(out, (size_t)size, "%s", value);
        return true;
    };
    ASSERT_GT(core.Connect(false, nullptr, nullptr), 0);
    ASSERT_NE(core.Client(), nullptr);
    gTuningLinks.LobbyShutdown(1);
    EXPECT_EQ(core.Client(), nullptr);
}

}  // namespace
