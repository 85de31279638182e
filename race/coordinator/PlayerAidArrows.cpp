// The guidance arrows drawn in the player's view: the direction-aid arrow
// toward the leader of a get-away race and the GPS-aid arrow toward the route
// ahead in free roam. Each draw takes one matrix from the frame's arena.
#include "control/CarController.h"
#include "base/FrameMalloc.h"
#include "base/bAngle.h"
#include "race/world/Car.h"
#include "race/online/OnlineRaceManager.h"
#include "race/coordinator/Player.h"
#include "race/RaceLinks.h"
#include "race/rules/RaceSession.h"
#include "render/views/eView.h"

// The arrow floats ahead of the camera, low in the view, pointing its z axis
// away from the target.
bool Player::DrawAidArrow(eView *view, ModelInstance *model, const bVector3 &target)
{
    bMatrix4 *m = (bMatrix4 *)FrameMallocMatrices(1);
    if (m == nullptr || model == nullptr || view == nullptr) return false;
    bMatrix4 camera;
    view->GetCameraMatrix(&camera);
    int h = view->FieldOfView / 2;
    if (RaceGameMode() == 7 && RaceIsQuickRaceGetAway()) h /= 2;
    const float d = bCos(h) * 10.0f;
    const int half = -(int)((float)h * 0.5f);
    const float s = bSin(half), c = bCos(half);
    bVector3 p;
    bMulMatrixVector3(&p, camera, bVector3(0.0f, s * d, c * d));
    bVector3 z, x, y;
    bNormalize(&z, p - target);
    bCross(&x, bVector3(0.0f, 0.0f, 1.0f), z);
    bNormalize(&x, x);
    bCross(&y, z, x);
    bNormalize(&y, y);
    m->v0 = bVector4(x.x, x.y, x.z, 0.0f);
    m->v1 = bVector4(y.x, y.y, y.z, 0.0f);
    m->v2 = bVector4(z.x, z.y, z.z, 0.0f);
    m->v3 = bVector4(p.x, p.y, p.z, 1.0f);
    view->RenderModel(model, m);
    return true;
}

void Player::DrawGetAwayAids(eView *view)
{
    if (RaceGameMode() != 7 || noticeStamp != 0 || RaceGetStage() != RACE_STAGE_RACING) return;
    if (GetCameraType() != 1 || car == nullptr) return;
    Car *leader = RaceGetLeaderCar();
    if (leader == nullptr || leader == car) return;
    if (RaceGetAwayGap(car) > 60.0f) DrawAidArrow(view, directionAidMarker, *leader->GetPosition());
    if (!RaceIsOnline()) return;
    bMatrix4 *m = (bMatrix4 *)FrameMallocMatrices(1);
    if (m == nullptr || directionAidMarker == nullptr) return;
    const float sn = bSin(leader->Body.heading), cs = bCos(leader->Body.heading);
    const bVector3 &at = *leader->GetPosition();
    m->v0 = bVector4(-sn, cs, 0.0f, 0.0f);
    m->v1 = bVector4(cs, sn, 0.0f, 0.0f);
    m->v2 = bVector4(0.0f, 0.0f, 1.0f, 0.0f);
    m->v3 = bVector4(at.x, at.y, at.z + 4.0f, 1.0f);
    view->RenderModel(directionAidMarker, m);
}

// The route point ahead of the car while it follows a GPS route; the last
// point found stands in while the route gives none. Outside free roam, off
// the real controller or away from the chase camera the point is forgotten.
void Player::DrawGpsAid(eView *view)
{
    if (RaceGameMode() != 0 || car == nullptr || car->ControllerKind != CONTROLLER_KIND_REAL || GetCameraType() != 1)
    {
        gpsTargetValid = 0;
        return;
    }
    bVector3 point;
    if (gRaceAILinks.GetGpsRoutePoint(car, &point))
    {
        gpsTarget = point;
        gpsTargetValid = 1;
    }
    if (gpsTargetValid) DrawAidArrow(view, gpsAidMarker, gpsTarget);
}
