/*
 * Carries out the collision step and resolves the impacts it finds. UpdateCollisions has each
 * pair's witness queue Contacts, takes the one furthest back in the step, resolves it, drops
 * queued contacts its moved bodies made stale and examines those bodies again, one contact per
 * pass. A Contact finds its back-off time on construction, since the queue is sorted by it. The
 * witness is the state shared between the phases: the time search leaves its closest points there,
 * and the impulse code later reads them for the contact point and normal.
 */
#include "physics/collision/Contact.h"

#include "base/WorldTime.h"
#include "physics/CarState.h"
#include "physics/collision/CarCollisionBody.h"
#include "physics/collision/Collision.h"
#include "physics/collision/CollisionBody.h"
#include "physics/collision/CollisionBodyWitness.h"
#include "physics/collision/CollisionLinks.h"
#include "physics/collision/Smokeable.h"
#include "physics/collision/TrackPolygonCollisionBody.h"
#include "world/sections/TopologySectionTable.h"

enum
{
    // A pass resolves one contact, so this is also the most contacts a step can resolve. What is
    // still queued afterwards is freed unresolved.
    MAX_PASSES = 20,
    // Counted on the witness and reset each step. A pair that reaches it is not evaluated again
    // until the next step.
    MAX_RESOLVES_PER_PAIR = 2,
    SEPARATION_TRIES = 20,
    // Eight halvings narrow the search interval to 1/256 of the shorter step.
    CONTACT_HALVINGS = 8,
    // Impulses one contact may take: a prop that accepts part of each is hit
    // again, and the loop ends well before this in any real case.
    MAX_IMPULSES = 32,
    // Bodies one resolution may leave to be examined again: two, or the
    // pieces of two broken props.
    MAX_AFFECTED = 2 * SMOKEABLE_MAX_CHILDREN,
    MAX_STEP_BODIES = 182,
};

// A mark, not a scale, compared for exact equality. It is itself negative, so it has to be tested
// before the sign of a scale is read.
static const float kImpulseCancelled = -57575.0f;
// Divided by the larger inverse mass to give the smallest impulse, so the lighter body's speed
// along the normal changes by at least 0.3 before any scaling.
static const float kMinimumImpulseSpeed = 0.3f;
static const float kFastProp = 55.555557f;
static const float kSecondsPerTick = 0.00025f;

static bool sResolving;
static int sLastPasses;

bool IsResolvingContact()
{
    return sResolving;
}

int GetLastCollisionPasses()
{
    return sLastPasses;
}

// FindContactTime reads the pair and the witness and may write Separation, so it runs in the body,
// after the initialisers. Separation stays zero unless the bodies have to be pushed apart.
Contact::Contact(CollisionBody *a, CollisionBody *b, CollisionBodyWitness *witness)
    : BackOff(0.0f), BodyA(a), BodyB(b), Witness(witness), Separation(0, 0, 0), Frame(gWorldTime.FrameCounter)
{
    BackOff = FindContactTime();
}

void Contact::InsertSorted(bTList<Contact> *pending)
{
    for (Contact *c = pending->GetHead(); c != pending->EndOfList(); c = c->GetNext())
    {
        // The strict comparison puts a contact behind those of equal back-off. With 0.010 and
        // 0.004 queued, 0.006 goes between them and a second 0.010 goes after the first.
        if (c->BackOff < BackOff)
        {
            pending->AddBefore(c, this);
            return;
        }
    }
    pending->AddTail(this);
}

void Contact::DropAllWith(bTList<Contact> *pending, CollisionBody *body)
{
    Contact *c = pending->GetHead();
    while (c != pending->EndOfList())
    {
        Contact *next = c->GetNext();
        if (c->BodyA == body || c->BodyB == body)
        {
            pending->Remove(c);
            delete c;
        }
        c = next;
    }
}

void Contact::DropAll(bTList<Contact> *pending)
{
    while (!pending->IsEmpty())
        delete pending->RemoveHead();
}

static TrackPolygonCollisionBody *AsPolygon(CollisionBody *b)
{
    return b->IsTrackPolygon() ? static_cast<TrackPolygonCollisionBody *>(b) : nullptr;
}

// A one-sided polygon gives its stored normal as it is. A two-sided one is turned by the sign of
// the offset from its centroid to a reference point on the other body, and the side chosen is
// noted in the witness. A body that is no polygon, or has no polygon data, yields straight up.
bVector3 GetPolygonNormal(CollisionBody *polygon, CollisionBody *other, CollisionBodyWitness *witness,
                          const bVector3 *point)
{
    TrackPolygonCollisionBody *p = AsPolygon(polygon);
    if (p == nullptr || p->Polygon == nullptr) return bVector3(0, 0, 1);
    const bVector3 n = p->Polygon->Normal;
    if (!p->TwoSided) return n;
    const CollisionVertexList *list = p->GetVertexList();
    const bVector3 r = list->IsExtruded() ? list->SolidCentroid : list->FaceCentroid;
    bVector3 q = point != nullptr ? *point : bVector3(0, 0, 0);
    // A dynamic car is judged by its centre and not by the contact point, which can lie almost in
    // the polygon's plane, where the sign of the dot product is easily tipped.
    if ((point == nullptr || other->Kind == COLLISION_BODY_CAR) && other->IsDynamic())
        q = static_cast<DynamicCollisionBody *>(other)->Centre;
    // For a smokeable a side already noted wins over the geometry, so its normal does not flip
    // from one call to the next while the witness keeps NormalSide.
    if (other->Kind == COLLISION_BODY_SMOKEABLE && witness != nullptr)
    {
        if (witness->NormalSide == 1) return n;
        if (witness->NormalSide == 2) return -n;
    }
    if (bDot(n, q - r) < 0.0f)
    {
        if (witness != nullptr) witness->NormalSide = 2;
        return -n;
    }
    if (witness != nullptr) witness->NormalSide = 1;
    return n;
}

float GetCombinedFriction(CollisionBody *a, CollisionBody *b)
{
    const float fa = a->GetFriction(b), fb = b->GetFriction(a);
    if (a->Kind == COLLISION_BODY_CAR && b->IsTrackPolygon()) return fa;
    if (b->Kind == COLLISION_BODY_CAR && a->IsTrackPolygon()) return fb;
    return bMax(fa, fb);
}

void Contact::GetPointAndNormal(bVector3 *point, bVector3 *normal)
{
    // These points are left by the last distance query, so the witness must have been queried for
    // the pose in question. For a polygon B the normal is negated, because GetPolygonNormal points
    // from the polygon to the other body while the result must run from A to B.
    const bVector3 &ca = Witness->Simplex.ClosestA, &cb = Witness->Simplex.ClosestB;
    *point = (ca + cb) * 0.5f;
    if (BodyA->IsTrackPolygon())
    {
        *normal = GetPolygonNormal(BodyA, BodyB, Witness, &cb);
        return;
    }
    if (BodyB->IsTrackPolygon())
    {
        *normal = -GetPolygonNormal(BodyB, BodyA, Witness, &ca);
        return;
    }
    // Nearly coincident points give no usable direction, so below 0.000001 the line between the
    // body positions stands in.
    const bVector3 d = cb - ca;
    if (bLength(d) < 0.000001f)
        bNormalize(normal, BodyB->GetPosition() - BodyA->GetPosition());
    else
        bNormalize(normal, d);
}

// The car of a pair of a car and a live prop that leans on a wall, else null.
static CollisionBody *PushingCar(CollisionBody *a, CollisionBody *b)
{
    for (int i = 0; i < 2; i++)
    {
        CollisionBody *car = i == 0 ? a : b;
        CollisionBody *prop = i == 0 ? b : a;
        if (car->Kind == COLLISION_BODY_CAR && prop->Kind == COLLISION_BODY_SMOKEABLE &&
            static_cast<DynamicCollisionBody *>(prop)->WallContacts > 0)
            return car;
    }
    return nullptr;
}

// Bisects the time to wind back: lo is a time at which the pair still touches, hi one at which it
// is taken to be apart. With a step of 0.016 the first try is 0.008; if that touches, 0.012 is
// next, and if that is apart, 0.010. A pose that is close without touching ends the search at
// once.
float Contact::FindContactTime()
{
    const float stepA = BodyA->GetStepLength(), stepB = BodyB->GetStepLength();
    float hi = bMin(stepA, stepB), lo = 0.0f, best = -1.0f;
    if (!Witness->Touching) return 0.0f;
    Witness->SetSide(true);
    float mid = 0.0f, result = -1.0f;
    for (int i = 0; i < CONTACT_HALVINGS; i++)
    {
        mid = lo + (hi - lo) * 0.5f;
        bVector3 pa, pb;
        bMatrix4 ma, mb;
        BodyA->GetPoseAt(mid, &pa, &ma);
        BodyB->GetPoseAt(mid, &pb, &mb);
        Witness->SetTransforms(ma, pa, mb, pb);
        Witness->GetDistance();
        if (Witness->Touching)
            lo = mid;
        else if (Witness->Close)
        {
            result = mid;
            break;
        }
        else
        {
            hi = mid;
            if (best == -1.0f || mid < best) best = mid;
        }
    }
    // Without such a pose, the smallest time found apart is used. If every try touched, mid has
    // crept to 255/256 of the interval, 0.0159375 for 0.016, and the pair is pushed apart at that
    // time instead.
    if (result < 0.0f)
    {
        if (best > 0.0f)
            result = best;
        else
        {
            Separate(mid);
            result = mid;
        }
    }
    TrackPolygonCollisionBody *p = AsPolygon(BodyA);
    if (p == nullptr) p = AsPolygon(BodyB);
    if (p != nullptr) p->GetVertexList()->ExtrusionEnabled = 0;
    return result;
}

// The push direction runs from A to B: the polygon normal if there is a polygon, the line of the
// hitting body's motion for a prop struck at speed, else the line between the positions. Only
// movable bodies are shifted, as Resolve does later with the stored push.
void Contact::Separate(float backOff)
{
    bVector3 pa, pb;
    bMatrix4 ma, mb;
    BodyA->GetPoseAt(backOff, &pa, &ma);
    BodyB->GetPoseAt(backOff, &pb, &mb);
    bVector3 d;
    if (BodyA->IsTrackPolygon())
        d = GetPolygonNormal(BodyA, BodyB, Witness, &pb);
    else if (BodyB->IsTrackPolygon())
        d = -GetPolygonNormal(BodyB, BodyA, Witness, &pa);
    else if (BodyA->Kind == COLLISION_BODY_SMOKEABLE || BodyA->Kind == COLLISION_BODY_VIRGIN_SMOKEABLE)
    {
        // The push is added to B, so B's reversed velocity sends it back the way it came. Below
        // kFastProp the motion is too slow to decide, and the positions do.
        d = -BodyB->GetVelocity();
        if (bLength(d) < kFastProp) d = pb - pa;
    }
    else if (BodyB->Kind == COLLISION_BODY_SMOKEABLE || BodyB->Kind == COLLISION_BODY_VIRGIN_SMOKEABLE)
    {
        d = BodyA->GetVelocity();
        if (bLength(d) < kFastProp) d = pb - pa;
    }
    else
        d = pb - pa;
    bNormalize(&d, d);
    const bool movableA = BodyA->IsMovable(), movableB = BodyB->IsMovable();
    float distance = 0.0f, increment = 0.005f;
    for (int i = 0; i < SEPARATION_TRIES; i++)
    {
        // The steps grow, so the push is 0.005, 0.020, 0.045, 0.080 and so on, reaching 1.55 after
        // twenty tries. Its vertical part is held within 0.15 per body.
        distance += increment;
        if (increment < 0.1f) increment += 0.01f;
        const bVector3 push(d.x * distance, d.y * distance, bClamp(d.z * distance, -0.15f, 0.15f));
        Witness->SetTransforms(ma, movableA ? pa - push : pa, mb, movableB ? pb + push : pb);
        Witness->GetDistance();
        // Stored on each try, so the last push is kept even when the tries run out with the pair
        // still touching.
        Separation = push;
        if (!(Witness->Close && Witness->Touching)) break;
    }
}

static bVector3 Cross(const bVector3 &a, const bVector3 &b)
{
    bVector3 c;
    bCross(&c, a, b);
    return c;
}

// The world-form tensor applied to a vector.
static bVector3 Apply(const bMatrix4 &tensor, const bVector3 &v)
{
    bVector3 out;
    bMulMatrixDirection(&out, tensor, v);
    return out;
}

static bool AllWheelsDown(CollisionBody *body)
{
    if (body->Kind != COLLISION_BODY_CAR || gCollisionLinks.GetCarState == nullptr) return false;
    const CarState *s = gCollisionLinks.GetCarState(static_cast<CarCollisionBody *>(body)->Owner);
    return s != nullptr && s->wheelsOnGround == CAR_WHEELS;
}

// The arm of a crashed car with all wheels down loses its part along the
// car's up axis.
static void FlattenArm(CollisionBody *body, bVector3 *arm)
{
    if (!AllWheelsDown(body)) return;
    const bVector3 up = body->GetOrientation().v2.Vec3();
    *arm -= up * bDot(*arm, up);
}

// Each round reads the velocities afresh, since the round before changed them, and applies equal
// and opposite impulses at the contact point. It ends when the bodies no longer close, when
// neither can move, when a body cancels, or when the impulse was taken in full or marked as the
// last.
void Contact::ApplyImpulses()
{
    bVector3 point, n;
    GetPointAndNormal(&point, &n);
    if (Witness->TheCollision == nullptr) Witness->CreateCollision(&point);
    bVector3 rA = point - BodyA->GetPosition();
    bVector3 rB = point - BodyB->GetPosition();
    CollisionBody *g = PushingCar(BodyA, BodyB);
    for (int impulses = 0; impulses < MAX_IMPULSES; impulses++)
    {
        bVector3 vA, wA, vB, wB;
        BodyA->GetVelocities(&vA, &wA);
        BodyB->GetVelocities(&vB, &wB);
        // The velocity of B's contact point relative to A's. As n runs from A to B, a negative un
        // means closing: A moving at 10 along n into a resting B gives -10.
        const bVector3 u = (vB + Cross(wB, rB)) - (vA + Cross(wA, rA));
        const float un = bDot(u, n);
        const bVector3 t = u - n * un;
        if (un >= 0.0f) break;
        const float eA = BodyA->GetRestitution(BodyB), eB = BodyB->GetRestitution(BodyA);
        float e;
        if (BodyA->Kind == COLLISION_BODY_CAR && BodyB->IsTrackPolygon())
            e = eA;
        else if (BodyB->Kind == COLLISION_BODY_CAR && BodyA->IsTrackPolygon())
            e = eB;
        else
            e = bMax(eA, eB);
        const float mA = BodyA->GetInverseMass(), mB = BodyB->GetInverseMass();
        // Neither body can be moved: no impulse at all.
        if (!(mA > 0.0f) && !(mB > 0.0f)) break;
        const bMatrix4 IA = BodyA->GetInverseInertia(), IB = BodyB->GetInverseInertia();
        // The inverse mass felt at the contact point along n, turning included. With inverse
        // masses of 0.001, no arms, un of -10 and e of 0.2, it is 0.002 and j is 6000; each body
        // changes by 6, and closing at 10 becomes parting at 2.
        const float den = mA + mB + bDot(n, Cross(Apply(IA, Cross(rA, n)), rA)) +
                          bDot(n, Cross(Apply(IB, Cross(rB, n)), rB));
        float j = den > 0.0f ? -(1.0f + e) * un / den : 0.0f;
        // The check above ensures that one inverse mass is positive, so this division is sound
        // even for a pair with one immovable body.
        j = bMax(j, kMinimumImpulseSpeed / bMax(mA, mB));
        const bVector3 J = n * j;
        float sB = BodyB->GetImpulseScale(J, rB);
        float sA = BodyA->GetImpulseScale(-J, rA);
        if (sA == kImpulseCancelled || sB == kImpulseCancelled) break;
        bool last = false;
        // A negative scale gives the share by its size and marks this impulse as the last one.
        if (sA < 0.0f)
        {
            last = true;
            sA = -sA;
        }
        else if (sB < 0.0f)
        {
            last = true;
            sB = -sB;
        }
        // Both bodies get the smaller share, which keeps the impulses equal and opposite. If one
        // takes 0.4 and the other 1, an impulse of 6000 is applied as 2400 and the loop goes round
        // again.
        const float s = bMin(sA, sB);
        const float jn = s * j;
        const float mu = GetCombinedFriction(BodyA, BodyB);
        const float slide = bLength(t);
        float f = mu * jn;
        // Friction fades out with slow sliding, so it does not jerk a body that is almost at rest.
        // With mu 0.8 and jn 2400 it is 1920 from a slide speed of 1 upwards and 960 at 0.5.
        if (slide < 1.0f) f *= slide;
        const bVector3 friction = slide > 0.00001f ? t * (-f / slide) : bVector3(0, 0, 0);
        bVector3 pB = n * jn + friction;
        bVector3 pA = -pB;
        Collision *collision = Witness->TheCollision;
        if (collision != nullptr)
        {
            collision->AddImpulse(point, pA, slide);
            // The arms live outside the loop, so once flattened they stay so for this round's
            // ApplyImpulse and for later rounds.
            if (collision->Crashed)
            {
                FlattenArm(BodyA, &rA);
                FlattenArm(BodyB, &rB);
            }
        }
        // A car pushing a prop against a wall is not driven down, and takes a quarter of a lift:
        // -400 becomes 0 and 400 becomes 100. The prop still gets its full part.
        if (BodyA == g) pA.z = bMax(0.0f, 0.25f * pA.z);
        if (BodyB == g) pB.z = bMax(0.0f, 0.25f * pB.z);
        BodyB->ApplyImpulse(pB, rB);
        BodyA->ApplyImpulse(pA, rA);
        if (s == 1.0f || last) break;
    }
}

// The order matters: both bodies go back to the impact before they are shifted, the impulses act
// on that pose, and only then is the same BackOff run forward again with the new velocities.
void Contact::Resolve()
{
    BodyA->OnCollideWith(BodyB);
    BodyB->OnCollideWith(BodyA);
    BodyA->RewindTo(BackOff);
    BodyB->RewindTo(BackOff);
    CollisionBody *g = PushingCar(BodyA, BodyB);
    if (BodyA->IsMovable())
    {
        bVector3 p = BodyA->GetPosition() - Separation;
        // The pushing car keeps its height, so separating it from the prop cannot lift it or press
        // it down.
        if (BodyA == g) p.z = BodyA->GetPosition().z;
        BodyA->SetPosition(p);
    }
    if (BodyB->IsMovable())
    {
        bVector3 p = BodyB->GetPosition() + Separation;
        if (BodyB == g) p.z = BodyB->GetPosition().z;
        BodyB->SetPosition(p);
    }
    BodyA->SyncPhysics();
    BodyB->SyncPhysics();
    ApplyImpulses();
    BodyA->SyncPhysics();
    BodyB->SyncPhysics();
    // Props finish their step without reverting or expiring: the step still
    // holds this contact's pair.
    sResolving = true;
    BodyA->Advance(BackOff);
    BodyB->Advance(BackOff);
    sResolving = false;
}

// The dynamic, awake bodies of the body list.
static int GatherAwakeBodies(CollisionBody **out, int max)
{
    int count = 0;
    bList *list = CollisionBody::GetBodyList();
    for (bNode *n = list->GetHead(); n != list->EndOfList() && count < max; n = n->GetNext())
    {
        CollisionBody *b = CollisionBody::FromNode(n);
        if (b->IsDynamic() && b->Awake) out[count++] = b;
    }
    return count;
}

void UpdateCollisions(float)
{
    bList *pairs = CollisionBodyWitness::GetList();
    for (bNode *n = pairs->GetHead(); n != pairs->EndOfList();)
    {
        bNode *next = n->GetNext();
        CollisionBodyWitness *w = CollisionBodyWitness::FromNode(n);
        if (w->ShouldPrune()) delete w;
        n = next;
    }
    CollisionBody *bodies[MAX_STEP_BODIES];
    const int count = GatherAwakeBodies(bodies, MAX_STEP_BODIES);
    for (int i = 0; i < count; i++)
        CollisionBodyWitness::FindPairs(bodies[i]);

    bTList<Contact> pending;
    for (bNode *n = pairs->GetHead(); n != pairs->EndOfList(); n = n->GetNext())
    {
        CollisionBodyWitness *w = CollisionBodyWitness::FromNode(n);
        w->ResolveCount = 0;
        w->Evaluate(&pending);
    }
    int pass = 0;
    while (!pending.IsEmpty() && pass < MAX_PASSES)
    {
        // The head has the largest back-off, so it is the earliest impact in the step.
        Contact *c = pending.RemoveHead();
        c->Resolve();
        c->Witness->ResolveCount++;
        // Copied out because the contact is deleted before its bodies are looked at.
        CollisionBody *resolved[2] = {c->BodyA, c->BodyB};
        delete c;
        // A dynamic body has just moved, so contacts queued for it hold outdated times. A static
        // polygon has not: two cars queued against the same wall do not cancel each other.
        for (CollisionBody *b : resolved)
            if (b->IsDynamic()) Contact::DropAllWith(&pending, b);

        CollisionBody *affected[MAX_AFFECTED];
        int affectedCount = 0;
        for (CollisionBody *b : resolved)
        {
            // A budget of exactly -1 marks a prop that is to break. Its pieces are examined in its
            // place.
            if (b->Kind == COLLISION_BODY_SMOKEABLE && static_cast<Smokeable *>(b)->ShatterBudget == -1.0f)
            {
                CollisionBody *pieces[SMOKEABLE_MAX_CHILDREN];
                const int made = static_cast<Smokeable *>(b)->BreakIntoChildren(pieces);
                for (int i = 0; i < made && affectedCount < MAX_AFFECTED; i++)
                    affected[affectedCount++] = pieces[i];
            }
            else if (b->IsDynamic() && b->Awake && affectedCount < MAX_AFFECTED)
                affected[affectedCount++] = b;
        }
        for (int i = 0; i < affectedCount; i++)
            CollisionBodyWitness::FindPairs(affected[i]);
        for (bNode *n = pairs->GetHead(); n != pairs->EndOfList(); n = n->GetNext())
        {
            CollisionBodyWitness *w = CollisionBodyWitness::FromNode(n);
            // The pairs of the affected bodies are queued again from their new poses, which lets
            // one impact lead to another within the same step.
            for (int i = 0; i < affectedCount; i++)
                if (w->Holds(affected[i]) && w->ResolveCount < MAX_RESOLVES_PER_PAIR) w->Evaluate(&pending);
        }
        pass++;
    }
    sLastPasses = pass;
    Contact::DropAll(&pending);

    bTList<Collision> *collisions = Collision::GetList();
    for (Collision *c = collisions->GetHead(); c != collisions->EndOfList();)
    {
        Collision *next = c->GetNext();
        if (!c->IsFresh()) c->Witness->RemoveCollision();
        c = next;
    }
    // Runs after the queue is emptied, so no queued contact can still point to a polygon body
    // deleted here.
    TrackPolygonCollisionBody::DeleteUnpaired();
}
