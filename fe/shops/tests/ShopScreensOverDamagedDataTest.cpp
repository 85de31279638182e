// The shop screens built over damaged data: the demo part pack with its counts, its attribute
// lists, its shop attributes (rim fit code and size, "HUDINDEX", colours, groups) and its part
// records damaged, cut short or missing, front-end packages of the overlays and dialogs missing,
// and garages read from damaged save bytes entered with `EnterShop`. Every screen is opened over
// the result (the overlays over their menus, as the menus open them), takes the pad's messages,
// answers its dialogs and ticks a few frames without harm, and keeps its lists within their
// counts.
#include "fe/shops/tests/AccessoryShopTestData.h"

#include "base/files/bChunk.h"
#include "cars/parts/CarSlots.h"
#include "feng/screens/MenuScreen.h"
#include "tools/DemoData.h"

#include <cstring>
#include <type_traits>
#include <string>
#include <vector>

namespace
{

const char kIceMenu[] = "UI_ICEMAIN.fng";
const char kNeonMenu[] = "UI_CustomNeonMain.fng";

// The part pack as it lies in the demo car chunks: the container's payload and its seven members.
struct PackView
{
    uint8_t *Payload = nullptr;
    uint32_t Size = 0;
    uint8_t *Members[7] = {};
    uint32_t Sizes[7] = {};

    CarPartPack *Header() const { return (CarPartPack *)Members[0]; }
    int16_t *Lists() const { return (int16_t *)Members[2]; }
    int ListEntries() const { return (int)(Sizes[2] / 2); }
    CarPartAttribute *Attributes() const { return (CarPartAttribute *)Members[3]; }
    int AttributeCount() const { return (int)(Sizes[3] / sizeof(CarPartAttribute)); }
    CarPart *Parts() const { return (CarPart *)Members[6]; }
    int PartCount() const { return (int)(Sizes[6] / sizeof(CarPart)); }
};

// A fixed linear congruential sequence.
struct Sequence
{
    uint32_t X;
    uint32_t Next()
    {
        X = X * 1664525u + 1013904223u;
        return X >> 8;
    }
};

// Attribute values at and past every edge a shop reads: rim sizes and fit codes, style indices,
// colour components, colour counts and group numbers.
const uint32_t kEdgeValues[] = {0u,          1u,          2u,          13u,         14u,         64u,
                                255u,        256u,        0x7FFFu,     0xFFFFu,     0x7FFFFFFFu, 0x80000000u,
                                0xFFFFFFFFu, 0xFFFFFF00u, 0x00010000u, 1000000u};
const int kEdgeCount = (int)(sizeof(kEdgeValues) / sizeof(kEdgeValues[0]));

void CountsOverflow(PackView &p, uint32_t)
{
    p.Header()->NumParts = 0x00FFFFFFu; // the pack is refused: no part at all
}

void ContainerCutShort(PackView &p, uint32_t)
{
    ((bChunk *)(p.Payload - 8))->SetSize(p.Size / 2); // refused: the members overrun the chunk
}

void FewerPartsCounted(PackView &p, uint32_t seed)
{
    p.Header()->NumParts = (uint32_t)p.PartCount() * (seed % 3 + 1) / 5;
}

void TablesCountedShort(PackView &p, uint32_t)
{
    p.Header()->NumModelNames = 1;
    p.Header()->NumCarTypeKeys = 1;
}

void AttributeListsOverrun(PackView &p, uint32_t seed)
{
    Sequence s{seed};
    const int16_t values[] = {0x7FFF, -1, -32768, 200};
    for (int i = 0; i < p.ListEntries(); i++)
        if (s.Next() % 3 == 0)
            p.Lists()[i] = values[s.Next() % 4];
}

void AttributeValuesAtTheEdges(PackView &p, uint32_t seed)
{
    for (int i = 0; i < p.AttributeCount(); i++)
        p.Attributes()[i].Value = kEdgeValues[(uint32_t)(i + (int)seed * 5) % kEdgeCount];
}

void PartFieldsOutOfRange(PackView &p, uint32_t seed)
{
    Sequence s{seed};
    for (int i = 0; i < p.PartCount(); i++)
    {
        CarPart &part = p.Parts()[i];
        switch (s.Next() % 6)
        {
        case 0: part.LevelAndKit = (uint8_t)s.Next(); break;
        case 1: part.NameOffset = (uint16_t)s.Next(); break;
        case 2: part.AttributeListOffset = (uint16_t)(0xFFF0u + s.Next() % 15); break;
        case 3: part.ModelNamesIndex = (uint16_t)s.Next(); break;
        case 4: part.CarTypeIndex = (uint8_t)s.Next(); break;
        default: part.ModelNameBase = (uint8_t)s.Next(); break;
        }
    }
}

void StringsUnterminated(PackView &p, uint32_t)
{
    std::memset(p.Members[1], 'X', p.Sizes[1]);
}

void BytesOverwritten(PackView &p, uint32_t seed)
{
    Sequence s{seed * 2654435761u + 1u};
    // The header's own words stay: the loader writes its references there.
    for (int i = 0; i < 96; i++)
    {
        const uint32_t at = 8 + 60 + s.Next() % (p.Size - 68);
        p.Payload[at] = (uint8_t)s.Next();
    }
}

struct PackDamage
{
    const char *Name;
    void (*Apply)(PackView &pack, uint32_t seed);
    uint32_t Seeds;
};

const PackDamage kPackDamages[] = {
    {"counts overflowing the pack", CountsOverflow, 1},
    {"pack cut short", ContainerCutShort, 1},
    {"fewer parts counted than written", FewerPartsCounted, 3},
    {"model names and car types counted short", TablesCountedShort, 1},
    {"attribute lists overrunning", AttributeListsOverrun, 3},
    {"shop attributes at and past their edges", AttributeValuesAtTheEdges, 4},
    {"part fields out of range", PartFieldsOutOfRange, 3},
    {"string table unterminated", StringsUnterminated, 1},
    {"bytes overwritten", BytesOverwritten, 4},
};

class ShopScreensOverDamagedDataTest : public AccessoryShopTest
{
  protected:
    void SetUp() override
    {
        AccessoryShopTest::SetUp();
        // The pack's bytes as written, before the loader put its references in.
        const std::vector<uint8_t> fresh = BuildDemoCarChunks();
        ASSERT_EQ((int)fresh.size(), Size);
        ASSERT_TRUE(FindPack(Buffer, (uint32_t)Size, &PackAt));
        Pristine.assign(fresh.begin() + PackAt, fresh.begin() + PackAt + 8 + ((const bChunk *)&fresh[PackAt])->GetSize());
        HudEntry = new ("PackageCategoryItem")
            PackageCategoryItem(CARSLOT_CUSTOM_HUD, 0, 0, -1, true, HUD_BROWSER_PACKAGE);
        NeonEntry = new ("PackageCategoryItem")
            PackageCategoryItem(CARSLOT_NEON, 0, 0, -1, true, "UI_NeonPartsOverlay.fng");
    }
    void TearDown() override
    {
        PopAll();
        RestorePack();
        delete HudEntry;
        delete NeonEntry;
        AccessoryShopTest::TearDown();
    }

    // The offset of the part pack among the top-level chunks.
    static bool FindPack(const uint8_t *bytes, uint32_t size, size_t *at)
    {
        for (size_t pos = 0; pos + 8 <= size;)
        {
            const bChunk *chunk = (const bChunk *)(bytes + pos);
            if (chunk->GetID() == CHUNK_CAR_PART_PACK)
            {
                *at = pos;
                return true;
            }
            pos += 8 + chunk->GetSize();
        }
        return false;
    }
    bChunk *PackChunk() const { return (bChunk *)(Buffer + PackAt); }

    // Unloads the pack, puts its bytes back as written, damages them and loads them again.
    PackView Reload(void (*damage)(PackView &, uint32_t), uint32_t seed)
    {
        UnloadCarPartChunks(PackChunk());
        std::memcpy(Buffer + PackAt, Pristine.data(), Pristine.size());
        PackView view;
        view.Payload = Buffer + PackAt + 8;
        view.Size = PackChunk()->GetSize();
        for (uint32_t pos = 0, i = 0; i < 7; i++)
        {
            const bChunk *member = (const bChunk *)(view.Payload + pos);
            view.Members[i] = view.Payload + pos + 8;
            view.Sizes[i] = member->GetSize();
            pos += 8 + member->GetSize();
        }
        if (damage != nullptr)
            damage(view, seed);
        LoadCarPartChunks(PackChunk());
        return view;
    }
    void RestorePack()
    {
        if (PackAt != 0 || !Pristine.empty())
            Reload(nullptr, 0);
    }

    static void Frames(int n)
    {
        for (int i = 0; i < n; i++)
            Frame();
    }
    static void SendTo(const char *package, uint32_t message, uint32_t parameter = 0)
    {
        FEngQueuePackageMessage(message, package, parameter);
        gFEngine->DispatchMessages();
    }
    static void PopAll() { PopEveryShopPackage(Frame); }
    // A fresh visit of the garage's car `key` from `kind` (the car may be missing or damaged).
    void Visit(int kind, uint32_t key)
    {
        PopAll();
        EnterFreshShopVisit(Context, kind, key);
    }

    // Drives the screen of a package on the stack: the pad in every direction, accept, the
    // dialog's first answer when one is up, back; frames between.
    void Drive(const char *package)
    {
        static const uint32_t pad[] = {FE_MESSAGE_PAD_RIGHT, FE_MESSAGE_PAD_DOWN, FE_MESSAGE_PAD_RIGHT,
                                       FE_MESSAGE_PAD_LEFT,  FE_MESSAGE_PAD_UP,   FE_MESSAGE_PAD_DOWN,
                                       FE_MESSAGE_PAD_ACCEPT, FE_MESSAGE_PAD_DOWN, FE_MESSAGE_PAD_ACCEPT};
        for (uint32_t message : pad)
        {
            SendTo(package, message);
            if (const uint32_t yes = DialogYes())
            {
                SendTo(package, yes, 1);
                FEResetDialogs();
            }
            Frame();
        }
        Frames(3);
        SendTo(package, FE_MESSAGE_PAD_BACK);
        if (const uint32_t yes = DialogYes())
        {
            SendTo(package, yes, 1);
            FEResetDialogs();
        }
        Frames(3);
    }
    // Opens a screen over the current visit, checks what it lists against the pack and drives it.
    template <typename Screen> void OpenAndDrive(const char *package, void *userData = nullptr)
    {
        SCOPED_TRACE(package);
        Screen *screen = Open<Screen>(package, userData);
        ASSERT_NE(screen, nullptr);
        ExpectWithinBounds(screen);
        Drive(package);
        Opened++;
    }
    template <typename Screen> void ExpectWithinBounds(Screen *screen)
    {
        if constexpr (std::is_base_of_v<IconScrollerMenu, Screen>)
        {
            EXPECT_GE(screen->Scroller.Count(), 0);
            EXPECT_LE(screen->Scroller.Count(), TheCarPartDatabase.GetNumParts() + 16);
        }
    }

    // Every shop screen over the visit of `key` from `kind`.
    void DriveEveryScreen(int kind, uint32_t key)
    {
        const struct
        {
            const char *Package;
            void (ShopScreensOverDamagedDataTest::*Open)(const char *, void *);
            void *UserData;
            int AccessoryMode;
        } screens[] = {
            {"UI_ChooseCustomizeCategory.fng", &ShopScreensOverDamagedDataTest::OpenAndDrive<ChooseCustomizeCategory>},
            {"UI_ChoosePaintCategory.fng", &ShopScreensOverDamagedDataTest::OpenAndDrive<ChoosePaintShopCategory>},
            {"UI_GenericParts_Browser.fng", &ShopScreensOverDamagedDataTest::OpenAndDrive<PartSelectionScreen>},
            {"UI_Paint.fng", &ShopScreensOverDamagedDataTest::OpenAndDrive<ChoosePaintScreen>},
            {"UI_ChooseVinylLayer.fng", &ShopScreensOverDamagedDataTest::OpenAndDrive<ChooseVinylLayerScreen>},
            {"UI_DecalMain.fng", &ShopScreensOverDamagedDataTest::OpenAndDrive<ChooseDecalCategory>},
            {"UI_DecalsOverlayInvis.fng", &ShopScreensOverDamagedDataTest::OpenAndDrive<ChooseDecalScreen>,
             (void *)(uintptr_t)121},
            {"UI_ChooseRimBrand.fng", &ShopScreensOverDamagedDataTest::OpenAndDrive<ChooseRimBrand>},
            {"UI_Rims_Browser.fng", &ShopScreensOverDamagedDataTest::OpenAndDrive<RimsBrowser>},
            {"UI_ChooseSpinner.fng", &ShopScreensOverDamagedDataTest::OpenAndDrive<ChooseSpinnerBrand>},
            {"UI_ChooseUniquePart.fng", &ShopScreensOverDamagedDataTest::OpenAndDrive<UniquesBrowser>},
            {kNeonMenu, &ShopScreensOverDamagedDataTest::OpenAndDrive<CustomizeNeonMenu>},
            {kIceMenu, &ShopScreensOverDamagedDataTest::OpenAndDrive<IceSelectionScreen>, nullptr, 0},
            {kIceMenu, &ShopScreensOverDamagedDataTest::OpenAndDrive<IceSelectionScreen>, nullptr, 2},
            {kIceMenu, &ShopScreensOverDamagedDataTest::OpenAndDrive<IceSelectionScreen>, nullptr, 4},
        };
        for (const auto &s : screens)
        {
            Visit(kind, key);
            Context->accessoryMode = s.AccessoryMode;
            (this->*s.Open)(s.Package, s.UserData);
        }
        // The overlays over the menus that open them.
        Visit(kind, key);
        ASSERT_NE(Open<CustomizeNeonMenu>(kNeonMenu), nullptr);
        OpenAndDrive<NeonPartsBrowser>("UI_NeonPartsOverlay.fng", NeonEntry);
        for (int slot : {CARSLOT_NOS_PURGE, CARSLOT_HOOD, CARSLOT_TRUNK_AUDIO, CARSLOT_FRONT_WHEEL})
        {
            Visit(kind, key);
            ASSERT_NE(Open<IceSelectionScreen>(kIceMenu), nullptr);
            PackageCategoryItem entry(slot, 0, 0, slot == CARSLOT_HOOD ? 0 : -1, true, "UI_IcePartsOverlay.fng");
            OpenAndDrive<IcePartsBrowser>("UI_IcePartsOverlay.fng", &entry);
            PopAll();
        }
        // The HUD shop: the browser pushes its customiser, whose colour stages run on accept.
        Visit(kind, key);
        ASSERT_NE(Open<IceSelectionScreen>(kIceMenu), nullptr);
        if (Open<CustomHUD_Browser>(HUD_BROWSER_PACKAGE, HudEntry) != nullptr)
        {
            Frames(2);
            for (uint32_t message : {FE_MESSAGE_PAD_DOWN, FE_MESSAGE_PAD_ACCEPT, FE_MESSAGE_PAD_ACCEPT})
                SendTo(HUD_BROWSER_PACKAGE, message);
            Frames(2);
            if (dynamic_cast<HUD_Customizer *>(FEngFindMenuScreen(HUD_CUSTOMIZER_PACKAGE)) != nullptr)
            {
                for (uint32_t message : {FE_MESSAGE_PAD_LEFT, FE_MESSAGE_PAD_RIGHT, FE_MESSAGE_PAD_RIGHT,
                                         FE_MESSAGE_PAD_ACCEPT, FE_MESSAGE_PAD_RIGHT, FE_MESSAGE_PAD_BACK,
                                         FE_MESSAGE_PAD_ACCEPT, FE_MESSAGE_PAD_ACCEPT, FE_MESSAGE_PAD_LEFT,
                                         FE_MESSAGE_PAD_ACCEPT})
                {
                    SendTo(HUD_CUSTOMIZER_PACKAGE, message);
                    Frame();
                    EXPECT_GE(gHudShopState, HUD_STATE_CHOSEN);
                    EXPECT_LE(gHudShopState, HUD_STATE_NEEDLE);
                }
                Opened++;
            }
            Drive(HUD_BROWSER_PACKAGE);
            Opened++;
        }
        PopAll();
        Context->ExitShop();
    }

    size_t PackAt = 0;
    std::vector<uint8_t> Pristine;
    PackageCategoryItem *HudEntry = nullptr;
    PackageCategoryItem *NeonEntry = nullptr;
    int Opened = 0;
};

TEST_F(ShopScreensOverDamagedDataTest, EveryScreenIsBuiltAndDrivenOverDamagedPartPacks)
{
    const uint32_t key = Garage().CareerCars[0].Key;
    int refused = 0, loaded = 0;
    for (const PackDamage &damage : kPackDamages)
    {
        for (uint32_t seed = 1; seed <= damage.Seeds; seed++)
        {
            SCOPED_TRACE(std::string(damage.Name) + " " + std::to_string(seed));
            Reload(damage.Apply, seed);
            (TheCarPartDatabase.GetNumParts() == 0 ? refused : loaded)++;
            // A world shop in free roam (prices and purchases) and the crib's visit (fitting free).
            DriveEveryScreen(seed % 2 == 0 ? CUSTOMIZE_ORIGIN_SHOP : CUSTOMIZE_ORIGIN_CAREER_HOME, key);
        }
    }
    // Both a pack refused outright and damaged packs taken in were driven.
    EXPECT_GT(refused, 0);
    EXPECT_GT(loaded, 0);
    EXPECT_GT(Opened, 0);
}

TEST_F(ShopScreensOverDamagedDataTest, EveryScreenIsBuiltWithoutTheOverlayAndDialogPackages)
{
    // The overlays, the customiser and the dialogs are gone: a push of them finds nothing.
    Files.Clear();
    ChunkWriter w;
    for (const char *name : {"UI_GenericParts_Browser.fng", "UI_Paint.fng", "UI_ChooseVinylLayer.fng",
                             "UI_DecalMain.fng", "UI_DecalsOverlayInvis.fng", "UI_ChoosePaintCategory.fng",
                             "UI_ChooseCustomizeCategory.fng"})
        AddDemoFrontEndPackage(w, name);
    Files.Register(w);
    for (const char *name : {"UI_ChooseRimBrand.fng", "UI_Rims_Browser.fng", "UI_ChooseSpinner.fng",
                             "UI_ChooseUniquePart.fng", "UI_CustomNeonMain.fng", "UI_ICEMAIN.fng",
                             "UI_IcePartsOverlay.fng", "UI_NeonPartsOverlay.fng", "UI_CustomHUDOverlay.fng"})
        Files.Add(DemoAccessoryShopPackage(name));
    for (uint32_t seed : {0u, 3u})
    {
        SCOPED_TRACE(seed);
        Reload(seed == 0 ? nullptr : AttributeValuesAtTheEdges, seed);
        DriveEveryScreen(seed == 0 ? CUSTOMIZE_ORIGIN_CAREER_HOME : CUSTOMIZE_ORIGIN_SHOP, Garage().CareerCars[0].Key);
    }
    EXPECT_GT(Opened, 0);
}

TEST_F(ShopScreensOverDamagedDataTest, EveryScreenIsBuiltOverGaragesReadFromDamagedSaves)
{
    std::vector<uint8_t> saved(GARAGE_SAVE_SIZE);
    {
        uint8_t *at = saved.data();
        int room = (int)saved.size();
        ASSERT_TRUE(Garage().Write(&at, &room));
    }
    const PlayerGarage demo = Garage();
    int read = 0, refused = 0;
    for (uint32_t seed = 1; seed <= 6; seed++)
    {
        SCOPED_TRACE(seed);
        std::vector<uint8_t> bytes = saved;
        Sequence s{seed * 2654435761u + 7u};
        // The stored rides and records of the first cars take most of the damage.
        for (int i = 0; i < 48; i++)
        {
            const uint32_t at = i % 2 == 0 ? s.Next() % (uint32_t)bytes.size() : s.Next() % 4096u;
            bytes[at] = (uint8_t)s.Next();
        }
        Garage() = demo;
        const uint8_t *at = bytes.data();
        int left = (int)bytes.size();
        (Garage().Read(&at, &left) ? read : refused)++;
        const uint32_t keys[] = {Garage().CareerCars[0].Key, Garage().CareerCars[seed % GARAGE_CAREER_CARS].Key,
                                 Garage().StockCars[seed].Key, s.Next()};
        const uint32_t key = keys[seed % 4];
        const uint32_t entered =
            ShopSession::EnterShop(seed % 2 == 0 ? CUSTOMIZE_ORIGIN_SHOP : CUSTOMIZE_ORIGIN_CAREER_HOME,
                                   nullptr, 0, key);
        EXPECT_TRUE(entered == 0 || Garage().FindCar(entered) != nullptr || Context->fromCarList == 1);
        const int carType = Context->ownedRide.GetCarType();
        EXPECT_TRUE(carType == -1 || GetCarTypeInfoByIndex(carType) != nullptr) << carType;
        DriveEveryScreen(seed % 2 == 0 ? CUSTOMIZE_ORIGIN_SHOP : CUSTOMIZE_ORIGIN_CAREER_HOME, key);
    }
    EXPECT_GT(read, 0);
    Garage() = demo;
}

} // namespace
