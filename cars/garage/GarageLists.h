#pragma once
// The garage's two lists that are rebuilt from tables: the stock cars (one per car type that the
// front end lists) and the sponsor cars (one per sponsor of the career's sponsor table).
class PlayerGarage;

enum
{
    CAR_TYPE_FLAG_STOCK_LIST = 2, // front-end flag bit of car types listed as stock cars
    // The garage's stock-list flag (status word): the cars the quick race and online car selects
    // list. The stock cars and the sponsor cars carry it, and a tuned car made of a car that
    // carries it keeps it (PlayerGarage::CreateTunedCar).
    GARAGE_CAR_STATUS_STOCK_LIST = 8,
};

// When set, car types of kind 2 are listed as stock cars instead of those of kind 0. Nothing in
// the game sets it.
extern bool gStockCarListSecondKind;

struct StockCarList
{
    // Clears the 48 stock entries and adds, in car-type order, every car type that is in use
    // (its file exists), carries the stock-list flag and has kind 0 (2 with the switch above):
    // keyed "STOCK_%s" with the car name, at most 48; each is in use with status 1 and the
    // garage's stock-list flag (GARAGE_CAR_STATUS_STOCK_LIST), so the car selects list it.
    static void Init(PlayerGarage *garage);
};

struct SponsorList
{
    // Clears the 12 sponsor entries and adds one per sponsor of the career's sponsor table (at
    // most 4): the preset of the sponsor's name, keyed "SPONSOR_%s", flags 1 and 8.
    static void Init(PlayerGarage *garage);
};
