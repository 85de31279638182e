#pragma once
// When two cars following their paths would first touch: each path (the own
// car's drive target, the other car's current target, or for some cars the
// path of their motion) is cut into boxes of the car's size, one a leg, and
// both cars are marched along their legs in time until their boxes meet, the
// time limit passes or a path runs out.
class Avoidable;
class DrivingInformation;
struct DriveTarget;
struct WorldModel;

// One leg of a predicted path as a box of the car's size: where the leg
// starts and how long it is, its unit direction and the box's half-extents.
// A record may show its box with a world model, which goes with it.
struct ContactBox
{
    float Start[2];
    float Direction[2];
    float Length;
    float HalfExtents[3];   // along, across, up
    WorldModel *Shown = nullptr;

    ContactBox() = default;
    ~ContactBox();
    ContactBox(const ContactBox &) = delete;
    ContactBox &operator=(const ContactBox &) = delete;
};

// Whether the own car on its target and the other avoidable on its path touch
// within the time limit; the time of the first touch (99999.0 when none) goes
// to time in either case.
bool PredictContactTime(const DriveTarget &ownTarget, const Avoidable *other, float timeLimit,
                        const DrivingInformation &info, float *time);
