#include "fe/shell/ShellScreenLinks.h"

namespace
{
bool NoCareerCar()
{
    return false;
}
void NoReset(bool) {}
void NoShowroom(const RideInfo &, int) {}
int NoStage()
{
    return 0;
}
int NoWins(int)
{
    return 0;
}
bool NoShop(uint32_t *, int *)
{
    return false;
}
bool NoTipsFlag()
{
    return false;
}
int FirstTerritory()
{
    return 0;
}
} // namespace

static const ShellScreenLinks kNeutralLinks = {NoCareerCar, NoReset, NoShowroom, NoStage, NoWins, NoShop, NoTipsFlag,
                                                  FirstTerritory, FirstTerritory};
ShellScreenLinks gShellScreenLinks = kNeutralLinks;

void ResetShellScreenLinks()
{
    gShellScreenLinks = kNeutralLinks;
}
