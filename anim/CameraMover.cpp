#include "anim/CameraMover.h"

#include "race/RaceLinks.h"

int gLiveCameraMovers;
int gCameraMoversMade;

int GetCameraMoverStoredType(int type)
{
    if (type < 0) return type;
    if (type <= 3 || (type >= 17 && type <= 21)) return type;
    if (type == 15 || type == 16) return 7;
    return 4;
}

CameraMover::CameraMover(const CameraMoverArgs &args)
    : Type(GetCameraMoverStoredType(args.Type)), RequestedType(args.Type), View(args.View), TargetCar(args.TargetCar),
      OtherCar(args.OtherCar), Owner(args.Owner), ChaseView(args.ChaseView), Pauses(0), Refreshes(0),
      LookBack(args.LookBack ? 1 : 0), Done(0), Side(args.Side)
{
    gLiveCameraMovers++;
    gCameraMoversMade++;
}

CameraMover::~CameraMover() { gLiveCameraMovers--; }
