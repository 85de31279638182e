#pragma once
// The check that turns a customised car back into its stock car when nothing was changed, and
// showing the player's race car in the garage.
class ShopSession;
class RideInfo;

// Unless the session's car came from the car list (fromCarList): true at once. Otherwise the
// current car and the stock car of its type are built; when they do not differ the car's record
// is freed (key 0) and the stock car becomes the player's race car, else the changed car (a tuned
// car of its own) becomes it. False after the check.
bool ReleaseIfStock(ShopSession *context);
// True when the computed tuning of the two rides differs or any slot holds another part.
bool RidesDiffer(RideInfo *a, RideInfo *b);
// Shows player 1's race car (from the race options) in garage display 2 and makes sure the
// garage is loaded.
void ShowRaceCarInGarage();
