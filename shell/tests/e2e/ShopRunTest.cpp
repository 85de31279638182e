// The shop, end to end, on the built program and the demo data with an empty data home: the demo's
// shop script ("DemoShop.inputscript") takes the quick race's set-up to the car select, customises
// its first car, paints the body with a gloss swatch, installs the engine's level 1 package and
// backs out of the shops, which saves; Q and the marketing screen end the run. The car select then
// lists the tuned car, selected, with its new paint, the package's parts and higher acceleration
// and peak torque than the stock car. The save is 54742 bytes, and a reader written from the save
// file's and the garage's layouts (not the game's loader) finds the tuned car in it with that paint
// and those parts. A second run ("DemoShopCheck.inputscript") loads the save at the splash, shows
// the car on the car select with the same ride and races it (the race prints the same ride). Both
// runs, recorded, play back in step from the data home as each began.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "base/FEHashFormat.h"
#include "base/StringHash.h"
#include "shell/tests/e2e/ProgramRunTest.h"
#include "shell/tests/e2e/RunEnd.h"
#include "tools/DemoData.h"
#include "tools/DemoPerformanceData.h"

namespace
{
namespace fs = std::filesystem;

// Both runs end well before this (the shop run takes about 9,000 frames, the check run about
// 7,000).
const char *const kExitFrames = "VX_EXIT_AFTER_FRAMES=30000";
const int kBoundMs = 600000;

// The save file's layout: a 4-byte header, then the profile blob, whose first piece is the garage:
// 48 stock entries of 24 bytes and their count, then 20 tuned cars of 1072 bytes (header words 1..5,
// the stored ride of 1048 bytes, a trailing word). A stored ride: valid flag, a word, the car type
// key, 170 part keys, the performance upgrade block (ten level floats, ten words, 68 installed
// bytes), five tuning sets.
const size_t kSaveSize = 54742;
const uint32_t kSaveHeader = 0x00010001u;
const size_t kGarageAt = 4;
const size_t kTunedCarsAt = kGarageAt + 48 * 24 + 4;
const size_t kTunedCarSize = 1072;
const int kTunedCars = 20;
const size_t kRideAt = 20;
const size_t kPartKeysAt = 12;
const size_t kInstalledAt = 692 + 80;
const int kSlots = 170, kPerformanceParts = 68;
const int kBasePaintSlot = 63;

uint32_t Word(const std::vector<uint8_t> &bytes, size_t at)
{
    return (uint32_t)bytes[at] | (uint32_t)bytes[at + 1] << 8 | (uint32_t)bytes[at + 2] << 16 |
           (uint32_t)bytes[at + 3] << 24;
}

struct SavedCar
{
    uint32_t Key = 0;
    int32_t Status = 0;
    uint32_t CarTypeKey = 0;
    uint32_t PartKeys[kSlots] = {};
    std::vector<int> Installed;
};

// The tuned cars of a save (those with a key).
std::vector<SavedCar> ReadTunedCars(const std::vector<uint8_t> &save)
{
    std::vector<SavedCar> cars;
    for (int i = 0; i < kTunedCars; i++)
    {
        const size_t at = kTunedCarsAt + (size_t)i * kTunedCarSize;
        SavedCar car;
        car.Key = Word(save, at + 4);
        if (car.Key == 0) continue;
        car.Status = (int32_t)Word(save, at + 16);
        const size_t ride = at + kRideAt;
        car.CarTypeKey = Word(save, ride + 8);
        for (int s = 0; s < kSlots; s++) car.PartKeys[s] = Word(save, ride + kPartKeysAt + 4 * (size_t)s);
        for (int p = 0; p < kPerformanceParts; p++)
            if (save[ride + kInstalledAt + (size_t)p] != 0) car.Installed.push_back(p);
        cars.push_back(car);
    }
    return cars;
}

// The car select's and the race's description of a ride.
struct RideLine
{
    uint32_t Key = 0;
    int Position = 0, Count = 0;
    int Type = -1;
    uint32_t Paint = 0;
    float Acceleration = 0.0f, TopSpeed = 0.0f, Handling = 0.0f, Torque = 0.0f;
    std::string Installed;
    std::string Ride; // the text from the type on
};

bool ParseRide(const std::string &text, RideLine *r)
{
    char installed[200] = {};
    if (std::sscanf(text.c_str(),
                    "type %d paint 0x%X acceleration %f top speed %f handling %f peak torque %f installed %199s",
                    &r->Type, &r->Paint, &r->Acceleration, &r->TopSpeed, &r->Handling, &r->Torque, installed) != 7)
        return false;
    r->Installed = installed;
    r->Ride = text;
    return true;
}

std::vector<RideLine> CarSelectLines(const std::string &output)
{
    std::vector<RideLine> lines;
    std::istringstream in(output);
    std::string line;
    const std::string prefix = "CAR SELECT: car 0x";
    while (std::getline(in, line))
    {
        if (line.rfind(prefix, 0) != 0) continue;
        RideLine r;
        int used = 0;
        if (std::sscanf(line.c_str(), "CAR SELECT: car 0x%X (%d of %d): %n", &r.Key, &r.Position, &r.Count, &used) != 3 ||
            used == 0 || !ParseRide(line.substr((size_t)used), &r))
            continue;
        lines.push_back(r);
    }
    return lines;
}

std::vector<RideLine> RaceLines(const std::string &output)
{
    std::vector<RideLine> lines;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line))
    {
        const size_t at = line.find(": ", std::strlen("RACE: human car "));
        RideLine r;
        if (line.rfind("RACE: human car ", 0) == 0 && at != std::string::npos && ParseRide(line.substr(at + 2), &r))
            lines.push_back(r);
    }
    return lines;
}

// The installed list a ride line prints for parts.
std::string InstalledText(const std::vector<int> &parts)
{
    std::string text;
    for (int p : parts) text += (text.empty() ? "" : ",") + std::to_string(p);
    return text.empty() ? "none" : text;
}

std::vector<uint8_t> ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ShopRunTest : public ProgramRunTest
{
  protected:
    void SetUp() override { PrepareRun("shop"); }

    std::string Home() const { return Runner.Base + "/home"; }
    std::string SavePath() const { return Home() + "/vexorun/QRV Halvenmoor 2 Demo/DemoSave"; }

    // The data home as a copy holds it (empty without one).
    void RestoreHome(const std::string &copy)
    {
        fs::remove_all(Home());
        fs::create_directories(Home());
        if (!copy.empty()) fs::copy(copy, Home(), fs::copy_options::recursive);
    }

    // The run recorded last, played back on the recording device without its script from the data
    // home as the run began: in step to the log's end.
    void ExpectPlaybackInStep(const std::string &home, const char *tag)
    {
        SCOPED_TRACE(tag);
        ASSERT_TRUE(fs::exists(Data("CaptureJoylog.jlg")));
        fs::rename(Data("CaptureJoylog.jlg"), Data("ReplayJoylog.jlg"));
        RestoreHome(home);
        int code = -1;
        const std::string played =
            Run({"VX_JOYLOG=1", kExitFrames, "VX_VIRTUAL_CLOCK=100", "VX_RENDER_DEVICE=record"}, tag, &code, kBoundMs);
        EXPECT_EQ(code, 0) << played;
        ExpectEndedByItsScript(played, kExitFrames);
        EXPECT_NE(played.find("joylog: playback in step"), std::string::npos) << played;
        EXPECT_NE(played.find("to the end of the log"), std::string::npos) << played;
        fs::remove(Data("ReplayJoylog.jlg"));
    }
};

TEST_F(ShopRunTest, ACarPaintedAndUpgradedInTheShopIsSavedReloadedAndRaced)
{
    RestoreHome("");
    int code = -1;
    const std::string shop = Run({"VX_JOYLOG=1", "VX_BOOT_TO_RACE=0", kExitFrames, "VX_VIRTUAL_CLOCK=100",
                                  "VX_RENDER_DEVICE=record", "VX_INPUT_SCRIPT=" + Data("DemoShop.inputscript")},
                                 "shop", &code, kBoundMs);
    ASSERT_EQ(code, 0) << shop;
    ExpectEndedByItsScript(shop, kExitFrames);
    EXPECT_NE(shop.find("step GameFlowExitDemoMarketing"), std::string::npos) << "the marketing screen ended it\n" << shop;

    // The engine's level 1 package of the demo data.
    std::vector<int> package;
    for (const PerformancePackageDesc &p : GetDemoPerformancePackages())
        if (p.Category == 3 && p.Level == 1)
            for (const PerformancePartDesc &part : p.Parts) package.push_back(part.Id);
    ASSERT_FALSE(package.empty());

    // The car select came twice: on the stock car first, then on the tuned car, selected among one
    // car more, with another paint, the package's parts and more acceleration and peak torque.
    const std::vector<RideLine> selects = CarSelectLines(shop);
    ASSERT_GE(selects.size(), 2u) << shop;
    const RideLine &stock = selects.front();
    const RideLine &tuned = selects.back();
    const uint32_t tunedKey = FEHashFormat("TUNED_CAR_%d", 0);
    EXPECT_EQ(stock.Key, FEHashFormat("STOCK_%s", "COUPE"));
    EXPECT_EQ(stock.Position, 1);
    EXPECT_EQ(stock.Installed, "none");
    EXPECT_EQ(tuned.Key, tunedKey);
    EXPECT_EQ(tuned.Count, stock.Count + 1);
    EXPECT_EQ(tuned.Type, stock.Type);
    EXPECT_NE(tuned.Paint, stock.Paint);
    EXPECT_EQ(tuned.Installed, InstalledText(package));
    std::printf("stock car: acceleration %.4f, peak torque %.2f; tuned car: acceleration %.4f, peak torque %.2f\n",
                stock.Acceleration, stock.Torque, tuned.Acceleration, tuned.Torque);
    EXPECT_GT(tuned.Acceleration, stock.Acceleration);
    EXPECT_GT(tuned.Torque, stock.Torque);

    // The save, read from its layouts: one tuned car, of the stock car's type, on the stock list,
    // with the bought gloss paint and exactly the package's parts.
    const std::vector<uint8_t> save = ReadFile(SavePath());
    ASSERT_EQ(save.size(), kSaveSize);
    EXPECT_EQ(Word(save, 0), kSaveHeader);
    const std::vector<SavedCar> cars = ReadTunedCars(save);
    ASSERT_EQ(cars.size(), 1u);
    const SavedCar &car = cars[0];
    EXPECT_EQ(car.Key, tunedKey);
    EXPECT_NE(car.Status & 8, 0) << "listed by the car select";
    EXPECT_EQ(car.CarTypeKey, bStringHash("COUPE"));
    EXPECT_EQ(car.PartKeys[kBasePaintSlot], tuned.Paint);
    std::vector<uint32_t> glosses;
    for (const std::string &name : GetDemoPaintNames("GLOSS")) glosses.push_back(bStringHash(name.c_str()));
    EXPECT_NE(std::find(glosses.begin(), glosses.end(), car.PartKeys[kBasePaintSlot]), glosses.end())
        << "a gloss swatch";
    EXPECT_NE(car.PartKeys[kBasePaintSlot], bStringHash("GLOSS_L1_COLOR02")) << "not the stock paint";
    EXPECT_EQ(car.Installed, package);
    const std::string afterShop = Runner.Base + "/home-after-shop";
    fs::copy(Home(), afterShop, fs::copy_options::recursive);
    ExpectPlaybackInStep("", "shop-playback");

    // The check run: the save loaded at the splash, the car select shows the tuned car with the
    // same ride, and the race runs it.
    RestoreHome(afterShop);
    const std::string check = Run({"VX_JOYLOG=1", "VX_BOOT_TO_RACE=0", kExitFrames, "VX_VIRTUAL_CLOCK=100",
                                   "VX_RENDER_DEVICE=record", "VX_INPUT_SCRIPT=" + Data("DemoShopCheck.inputscript")},
                                  "check", &code, kBoundMs);
    ASSERT_EQ(code, 0) << check;
    ExpectEndedByItsScript(check, kExitFrames);
    EXPECT_NE(check.find("step GameFlowExitDemoMarketing"), std::string::npos) << check;
    const std::vector<RideLine> checkSelects = CarSelectLines(check);
    ASSERT_FALSE(checkSelects.empty()) << check;
    EXPECT_EQ(checkSelects.front().Key, tunedKey) << "the car select opens on the tuned car";
    EXPECT_EQ(checkSelects.front().Ride, tuned.Ride);
    const std::vector<RideLine> races = RaceLines(check);
    ASSERT_EQ(races.size(), 1u) << check;
    EXPECT_EQ(races[0].Ride, tuned.Ride) << "the race's car is the tuned car";
    ExpectPlaybackInStep(afterShop, "check-playback");
}
} // namespace
