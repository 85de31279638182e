#pragma once
// Whether a career shop is open on the world map: its stage reached, its entry offered when it
// needs one, and its condition met (CareerShopRecord::MeetsCondition).
struct CareerShopRecord;

bool IsShopOpen(const CareerShopRecord *shop);
