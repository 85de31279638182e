/*
 * Tests what InstallLobbyLinks connects: the product code in the lobby's version record, the lobby
 * shutdown that tuning can ask for, and the packing and reading of a persona's car. Tests that
 * need the links install them, then work from the lobby's or tuning's side and check what comes
 * through. The lobby, the links and the territory belong to the whole process, so the fixture
 * disconnects, resets both link tables and rereads the territory after each test.
 */
#include "shell/LobbyLinks.h"

#include "base/BitReader.h"
#include "base/BitWriter.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/ride/RideInfo.h"
#include "customization/tuning/TuningLinks.h"
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldValues.h"
#include "net/lobby/LobbyCore.h"
#include "net/lobby/LobbyGameLinks.h"
#include "net/lobby/LobbyPersona.h"
#include "net/lobby/LobbyProduct.h"
#include "race/online/OnlineRaceManager.h"
#include "shell/InstallSettings.h"
#include "shell/loaders/ChunkLoaderTable.h"
#include "tools/LoadedDemoCars.h"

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
        // Changing LANG alone leaves the old territory in force; it moves when the locale is read
        // again.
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
    // The set drops duplicates, so two territories sharing a code would leave it smaller than the
    // count.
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
        // The links were installed once, before the loop, so the second pass shows that the record
        // takes the territory's code at the time it is built.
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
    // Supplies a loopback host and port 1 and reports any other setting as missing. No server has
    // to answer, since the test needs just a started connection with a client to shut down.
    gLobbyGameLinks.ReadSetting = [](const char *name, char *out, int size) {
        const char *value = std::strcmp(name, "LobbyHost") == 0 ? "127.0.0.1" : std::strcmp(name, "LobbyPort") == 0 ? "1" : nullptr;
        if (value == nullptr) return false;
        std::snprintf(out, (size_t)size, "%s", value);
        return true;
    };
    ASSERT_GT(core.Connect(false, nullptr, nullptr), 0);
    ASSERT_NE(core.Client(), nullptr);
    // Goes through tuning's link and not the core's own Disconnect, so a client that is gone
    // proves the two are joined.
    gTuningLinks.LobbyShutdown(1);
    EXPECT_EQ(core.Client(), nullptr);
}

// The car a persona shows the lobby: the demo's car type 1 with one part
// other than its stock one travels in the auxiliary record's C field and is
// read back whole; without a car (or a reader or writer) nothing is read or
// written.
TEST_F(LobbyLinksTest, APersonasCarDescriptionCarriesTheCarTypeAndItsPartsBack)
{
    InstallChunkLoaderTable();
    LoadedDemoCars demo;
    ASSERT_TRUE(demo.Load());
    TheOnlineRaceManager.Quantizers.Init();
    InstallLobbyLinks();
    RideInfo car;
    car.Init(1, 0, 0, 0);
    car.SetStockPartsDefault();
    // Finds the first slot whose stock part has an alternative and fits that one. It stays at -1
    // when no slot qualifies, and the assertion after the loop stops the test before it is used as
    // a slot number.
    int changed = -1;
    for (int slot = 0; slot < CAR_SLOT_COUNT && changed < 0; slot++)
    {
        const CarPart *stock = car.GetPart(slot);
        const CarPart *other = stock != nullptr ? TheCarPartDatabase.FindNextPart(stock, 1, slot, 0, -1) : nullptr;
        if (other == nullptr || other == stock) continue;
        car.SetPart(slot, other);
        changed = slot;
    }
    ASSERT_GE(changed, 0);

    LobbyPersona &persona = LobbyPersona::Get();
    ASSERT_TRUE(persona.SetCarDescription(&car));
    char field[600];
    TagFieldReadText(persona.AuxText(), "C", field, sizeof(field));
    ASSERT_EQ(std::strncmp(field, "06", 2), 0) << field;
    RideInfo read;
    // Starts as car type 0, so the 1 expected below can only have come from the field.
    read.Init(0, 0, 0, 0);
    EXPECT_EQ(ReadCarDescriptionField(field, &read), 1);
    EXPECT_EQ(read.GetCarType(), 1);
    EXPECT_EQ(read.GetPart(changed), car.GetPart(changed));

    // No car to read into, or none to write: refused, nothing touched.
    // A well-formed field is taken by its format; the installed reader leaves a missing car alone.
    EXPECT_EQ(ReadCarDescriptionField(field, nullptr), 1);
    uint8_t bytes[8] = {};
    BitReader reader(bytes, (int)sizeof(bytes));
    EXPECT_FALSE(gLobbyGameLinks.ReadCar(&reader, nullptr, 42));
    EXPECT_FALSE(gLobbyGameLinks.ReadCar(nullptr, &read, 42));
    EXPECT_EQ(read.GetCarType(), 1) << "the car read before is kept";
    uint8_t packed[16];
    // Filled with a non-zero pattern so that even a written zero would show. With the car or the
    // writer missing, the byte count stays 0 and the first byte stays 0xAB.
    std::memset(packed, 0xAB, sizeof(packed));
    BitWriter writer(packed, (int)sizeof(packed));
    gLobbyGameLinks.PackCar(&writer, nullptr);
    gLobbyGameLinks.PackCar(nullptr, &car);
    EXPECT_EQ(writer.GetByteCount(), 0);
    EXPECT_EQ(packed[0], 0xAB);
    // The persona is shared by the process and TearDown does not clear it, so the car description
    // is removed here.
    persona.Clear();
}

}  // namespace
