/*
 * Builds the objects of a scene from its records and keeps the animated ones posed, grounded and
 * shadowed. CreateSceneActor makes an empty actor, Init gives it a node, a model and, for a
 * character, a controller, and Update then runs pose, node placement, ground correction, velocity
 * and flares in that order. The steps share the node's local matrix, so each change to it is
 * followed by MarkDirty before WorldOf reads the world matrix again. Bone 1's motion stays in the
 * pose on an own skeleton and moves the node itself on the default one. A failed Init leaves its
 * parts with the actor until Release.
 */
#include "anim/scenes/SceneActors.h"

#include "anim/banks/AnimBanks.h"
#include "anim/controllers/AnimCtrl.h"
#include "anim/scenes/AnimSceneManager.h"
#include "anim/scenes/SceneEffects.h"
#include "base/StringHash.h"
#include "race/rules/RaceParameters.h"
#include "race/world/SpaceNode.h"
#include "race/world/WorldModel.h"
#include "render/engine/ePoly.h"
#include "render/passes/MeshRender.h"
#include "world/surfaces/WorldCollider.h"

#include <cmath>
#include <cstring>
#include <new>

// In each row the right hand's points are the left hand's with x negated. Init picks the row by
// comparing the hash of ModelName with the record's first model word, so the names must match
// exactly.
const FlagGirlFlareRow gFlagGirlFlareTable[FLAG_GIRL_FLARE_ROWS] = {
    {"FLAG_GIRL_MODEL_5_FLARES",
     {{0.68651f, -0.0878f, 1.20303f}, {0.59256f, 0.0478f, 1.20204f}, {-0.68651f, -0.0878f, 1.20303f}, {-0.59256f, 0.0478f, 1.20204f}}},
    {"FLAG_GIRL_MODEL_7_FLARES",
     {{0.6642f, -0.22838f, 1.22188f}, {0.56942f, 0.05576f, 1.20907f}, {-0.6642f, -0.22838f, 1.22188f}, {-0.56942f, 0.05576f, 1.20907f}}},
    {"FLAG_GIRL_MODEL_8_FLARES",
     {{0.67353f, -0.03972f, 1.14111f}, {0.58962f, 0.08162f, 1.20232f}, {-0.67353f, -0.03972f, 1.14111f}, {-0.58962f, 0.08162f, 1.20232f}}},
    {"FLAG_GIRL_MODEL_9_FLARES",
     {{0.61865f, -0.08303f, 1.03653f}, {0.5235f, 0.07247f, 1.09304f}, {-0.61865f, -0.08303f, 1.03653f}, {-0.5235f, 0.07247f, 1.09304f}}},
};

const int gSceneActorBoneRows[2][4] = {{5, 9, 18, 28}, {5, 8, 15, 21}};

static const int SKELETON_35_BONES = 35;
static const int SKELETON_24_BONES = 24;
// The shadow reaches 0.25 past each end bone and 0.35 to either side of the line between them, so
// its full width is 0.7.
static const float SHADOW_ALONG = 0.25f;
static const float SHADOW_ACROSS = 0.35f;
static const uint8_t SHADOW_GREY = 0x80;

uint32_t SceneActorControllerFlags(uint32_t playFlags)
{
    uint32_t flags = 0;
    // 0x40 wins over 0x20 and brings looping with it. Play flags of 0x70 thus give range, loop,
    // ping-pong and start delay, while 0 gives forward and start delay.
    if (playFlags & 0x40)
        flags |= ANIMCTRL_RANGE | ANIMCTRL_LOOP;
    else if (playFlags & 0x20)
        flags |= ANIMCTRL_LOOP;
    flags |= (playFlags & 0x10) ? ANIMCTRL_PINGPONG : ANIMCTRL_FORWARD;
    // The delay bits pass through unchanged, so the record and the controller must use the same
    // values for them.
    flags |= playFlags & (ANIMCTRL_START_DELAY | ANIMCTRL_CYCLE_DELAY | ANIMCTRL_RANDOM_START_DELAY |
                          ANIMCTRL_RANDOM_CYCLE_DELAY);
    return flags | ANIMCTRL_START_DELAY;
}

// The ground below a point: true with its height when there is ground.
static bool GroundBelow(const bVector3 &at, float *height)
{
    WorldCollider collider;
    int surface = 0, found = 0;
    bVector3 normal;
    const float h = collider.GetWorldHeight(at, &surface, &normal, &found);
    // The caller's height stays untouched when there is no ground; DrawShadow relies on this by
    // filling in a fallback first.
    if (found == 0) return false;
    *height = h;
    return true;
}

static const bMatrix4 &WorldOf(SpaceNode *node)
{
    // The result refers to the node's own matrix, so a value needed after the node moves again
    // must be copied first.
    if (node->Dirty) node->UpdateWorldTransform();
    return node->World;
}

// The model goes before the node it stands on. Cleared pointers allow a repeated call, which
// MakeNodeAndModel makes use of. The destructor does not call this, so the owner must do so before
// deleting an actor.
void CAnimSceneActor::Release()
{
    AnimCtrl::Destroy(Ctrl);
    Ctrl = nullptr;
    if (Model != nullptr) WorldModel::Destroy(Model);
    Model = nullptr;
    if (Node != nullptr) Node->Release();
    Node = nullptr;
}

bool CAnimSceneActor::MakeNodeAndModel(const SceneActorFileRecord &record, SpaceNode *parent)
{
    Release();
    Kind = record.Kind;
    NameHash = record.NameHash;
    Node = SpaceNode::Create(parent);
    if (Node == nullptr) return false;
    std::memcpy(&Node->Local, record.Matrix, sizeof(Node->Local));
    Node->User = (int32_t)NameHash;
    Node->MarkDirty();
    // The model pointer is not tested: an actor without a model still counts as built, and only a
    // missing node fails.
    Model = WorldModel::CreateOnNode(Node, record.Model, 1);
    return true;
}

bool CAnimCharacter::Init(const SceneActorFileRecord &record, SpaceNode *parent)
{
    if (!MakeNodeAndModel(record, parent)) return false;
    std::memcpy(&InitialLocal, record.Matrix, sizeof(InitialLocal));
    Ctrl = AnimCtrl::Create();
    if (Ctrl == nullptr) return false;
    Ctrl->OwnerTag = (int32_t)NameHash;
    // A rate of 0 in the record means normal speed, not a halted clip.
    Ctrl->Rate = record.Rate != 0.0f ? record.Rate : 1.0f;
    Ctrl->Flags = SceneActorControllerFlags(record.PlayFlags);
    OwnSkeleton = record.SkeletonHash != 0;
    CAnimSkeleton *skeleton = FindSkeletonByHash(OwnSkeleton ? record.SkeletonHash : bStringHash("ROOT"));
    Ctrl->Flags |= OwnSkeleton ? ANIMCTRL_REFERENCE_MATRICES : ANIMCTRL_DEFAULT_SKELETON;
    if (skeleton == nullptr || !Ctrl->BindSkeleton(skeleton)) return false;
    // The walk clip takes the translation channel in place of ClipT, which is then ignored, and
    // halves the rate: a record rate of 1.0 plays at 0.5. On the default skeleton ClipWalk has no
    // effect.
    const bool walking = OwnSkeleton && record.ClipWalk != 0;
    if (walking)
    {
        Ctrl->SetChannel(record.ClipWalk, ANIM_SLOT_TRANSLATION);
        Ctrl->Rate *= 0.5f;
    }
    else if (record.ClipT != 0)
        Ctrl->SetChannel(record.ClipT, ANIM_SLOT_TRANSLATION);
    if (record.ClipQ != 0) Ctrl->SetChannel(record.ClipQ, ANIM_SLOT_ROTATION);
    if (record.ClipS != 0) Ctrl->SetChannel(record.ClipS, ANIM_SLOT_SCALE);
    const int bones = Ctrl->Pose.BoneCount;
    // Bone 1 is read without a null test from here on, in Init, Update and FollowGround, so a
    // skeleton needs at least two bones.
    if (!Ctrl->HasClip || bones < 2) return false;
    // Such characters are left out of split-screen intros.
    if (gSceneRaceIntro && TheRaceParameters.NumPlayers == 2 && bones == SKELETON_24_BONES) return false;
    if (record.PlayFlags & 0x40) Ctrl->SetRange(record.RangeStart, record.RangeEnd);
    Ctrl->StartDelay = record.StartDelay;
    Ctrl->Flags |= ANIMCTRL_START_DELAY;

    // Stand 0.05 above the ground below bone 1.
    Ctrl->Evaluate(true);
    // The pose must be evaluated before this, because the ground is probed below bone 1.
    if (OwnSkeleton) FollowGround();
    else
    {
        bMatrix4 local;
        // On the default skeleton bone 1's matrix, combined with the record's matrix, becomes the
        // node's local matrix, so the node is already in its first pose when the ground is probed.
        bMatrix4Multiply(&local, *Ctrl->GetBoneMatrix(1), InitialLocal);
        Node->Local = local;
        Node->MarkDirty();
        FollowGround();
    }

    // Only own skeletons get a shadow row, so default-skeleton characters draw no shadow. A
    // 35-bone character whose model matches no table row keeps FlareRow at -1: it has a shadow but
    // no flares.
    if (OwnSkeleton && bones == SKELETON_35_BONES)
    {
        for (int r = 0; r < FLAG_GIRL_FLARE_ROWS; r++)
            if (bStringHash(gFlagGirlFlareTable[r].ModelName) == record.Model[0]) FlareRow = r;
        ShadowRow = 0;
    }
    else if (OwnSkeleton && bones == SKELETON_24_BONES)
        ShadowRow = 1;
    return true;
}

// Bone 1's world position: on an own skeleton the bone lies in the node's space; on the default one
// the node itself carries it.
static bVector3 Bone1World(const CAnimCharacter &c)
{
    const bMatrix4 &world = WorldOf(c.Node);
    if (!c.OwnSkeleton) return bVector3(world.v3.x, world.v3.y, world.v3.z);
    const bMatrix4 *bone = c.Ctrl->GetBoneMatrix(1);
    bVector3 p;
    bMulMatrixVector3(&p, world, bVector3(bone->v3.x, bone->v3.y, bone->v3.z));
    return p;
}

// The node stands 0.05 above the smoothed ground below bone 1; with no ground it stays as animated.
void CAnimCharacter::FollowGround()
{
    if (!GroundFollow) return;
    const bVector3 bone = Bone1World(*this);
    float h;
    if (!GroundBelow(bone, &h)) return;
    // The first sample is taken whole; later ones halve the remaining gap on each call, whatever
    // the time step. With 2.0 stored and 2.4 found, the new height is 2.2.
    GroundHeight = GroundKnown ? 0.5f * GroundHeight + 0.5f * h : h;
    GroundKnown = 1;
    // The world-space difference is added to the local z, which fits a parent without tilt or
    // scale. At a smoothed height of 2.2 and a node at 2.5 the change is 2.2 - 2.5 + 0.05 = -0.25,
    // leaving the node at 2.25.
    Node->Local.v3.z += GroundHeight - WorldOf(Node).v3.z + SCENE_ACTOR_GROUND_OFFSET;
    Node->MarkDirty();
}

void CAnimCharacter::Update(float dt)
{
    if (Ctrl == nullptr || Node == nullptr) return;
    // Taken before anything moves the node, so the velocity below covers both the clip's motion
    // and the ground correction.
    const bVector3 before(Node->Local.v3.x, Node->Local.v3.y, Node->Local.v3.z);
    Ctrl->Advance(dt);
    Ctrl->Evaluate(true);
    if (!OwnSkeleton)
    {
        // From the record's matrix each tick, so that nothing builds up from tick to tick.
        bMatrix4Multiply(&Node->Local, *Ctrl->GetBoneMatrix(1), InitialLocal);
        Node->MarkDirty();
    }
    FollowGround();
    // A tiny or zero step would blow up the division, so the node then keeps its last velocity.
    // Otherwise a move of 0.1 in 0.05 seconds gives 2.0, measured in the parent's space. On an own
    // skeleton only the ground correction moves the node here, so the velocity is purely vertical.
    if (dt > 0.0001f)
    {
        const bVector3 after(Node->Local.v3.x, Node->Local.v3.y, Node->Local.v3.z);
        Node->LocalVelocity = (after - before) * (1.0f / dt);
        Node->MarkDirty();
    }
    // The flares come with a flare row only: a shadow row alone never reads the flare table.
    if (FlareRow >= 0) EmitFlares(dt);
}

void CAnimCharacter::Seek(float time)
{
    if (Ctrl == nullptr) return;
    // The clip restarts at 0 and then takes the whole time as one step, so the velocity and any
    // flares are worked out over that single step too.
    Ctrl->ClipTime = 0.0f;
    Update(time);
}

static bVector3 BoneWorld(const CAnimCharacter &c, int bone, const float *local)
{
    const bMatrix4 *m = c.Ctrl->GetBoneMatrix(bone);
    bVector3 inBone(local[0], local[1], local[2]), inNode, world;
    // A bone the pose lacks yields the world origin, not the node's position.
    if (m == nullptr) return bVector3(0.0f, 0.0f, 0.0f);
    bMulMatrixVector3(&inNode, *m, inBone);
    bMulMatrixVector3(&world, WorldOf(c.Node), inNode);
    return world;
}

void CAnimCharacter::EmitFlares(float dt)
{
    FlagGirlFlareEffect *effect = GetFlagGirlFlareEffect();
    // Only the upper end of FlareRow is tested here; Update makes sure that it is not negative
    // before calling.
    if (effect == nullptr || ShadowRow < 0 || FlareRow >= FLAG_GIRL_FLARE_ROWS) return;
    const FlagGirlFlareRow &row = gFlagGirlFlareTable[FlareRow];
    const int *bones = gSceneActorBoneRows[ShadowRow];
    for (int hand = 0; hand < 2; hand++)
    {
        // Hand 0 uses bone entry 2 with points 0 and 1, hand 1 uses entry 3 with points 2 and 3.
        // The vector passed on runs from the tip to the base.
        const bVector3 base = BoneWorld(*this, bones[2 + hand], row.Points[hand * 2]);
        const bVector3 tip = BoneWorld(*this, bones[2 + hand], row.Points[hand * 2 + 1]);
        effect->Emit(hand, base, base - tip, dt);
    }
}

void CAnimCharacter::DrawShadow(eView *view, bool skip)
{
    TextureInfo *texture = GetCharacterShadowTexture();
    if (skip || !ShadowEnabled || texture == nullptr || ShadowRow < 0 || Ctrl == nullptr) return;
    const int *bones = gSceneActorBoneRows[ShadowRow];
    // Only the two end bones are tested, as the hand entries of the row are not used for the
    // shadow.
    if (bones[0] >= Ctrl->Pose.BoneCount || bones[1] >= Ctrl->Pose.BoneCount) return;
    static const float kOrigin[3] = {0.0f, 0.0f, 0.0f};
    const bVector3 a = BoneWorld(*this, bones[0], kOrigin);
    const bVector3 b = BoneWorld(*this, bones[1], kOrigin);
    bVector2 u(a.x - b.x, a.y - b.y);
    const float length = std::sqrt(u.x * u.x + u.y * u.y);
    // When the two bones lie exactly above each other there is no direction to normalise, so the x
    // axis stands in.
    u = length > 0.0f ? bVector2(u.x / length, u.y / length) : bVector2(1.0f, 0.0f);
    const bVector2 across(-u.y, u.x);
    // The corners run around the rectangle, two at a's end and then two at b's. With a at (1, 0)
    // and b at (0, 0) they are (1.25, -0.35), (1.25, 0.35), (-0.25, 0.35) and (-0.25, -0.35).
    const bVector2 corners[4] = {
        bVector2(a.x + SHADOW_ALONG * u.x - SHADOW_ACROSS * across.x, a.y + SHADOW_ALONG * u.y - SHADOW_ACROSS * across.y),
        bVector2(a.x + SHADOW_ALONG * u.x + SHADOW_ACROSS * across.x, a.y + SHADOW_ALONG * u.y + SHADOW_ACROSS * across.y),
        bVector2(b.x - SHADOW_ALONG * u.x + SHADOW_ACROSS * across.x, b.y - SHADOW_ALONG * u.y + SHADOW_ACROSS * across.y),
        bVector2(b.x - SHADOW_ALONG * u.x - SHADOW_ACROSS * across.x, b.y - SHADOW_ALONG * u.y - SHADOW_ACROSS * across.y),
    };
    static const float kUV[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    ePoly poly;
    poly.Init();
    for (int k = 0; k < 4; k++)
    {
        // A corner over a hole takes the height of the bone its end belongs to.
        float h = k < 2 ? a.z : b.z;
        GroundBelow(bVector3(corners[k].x, corners[k].y, k < 2 ? a.z : b.z), &h);
        poly.Corners[k][0] = corners[k].x;
        poly.Corners[k][1] = corners[k].y;
        // Each corner has its own ground height, so the shadow follows a slope; the lift keeps it
        // from lying in the ground surface.
        poly.Corners[k][2] = h + SCENE_ACTOR_GROUND_OFFSET;
        poly.UVs[k][0] = kUV[k][0];
        poly.UVs[k][1] = kUV[k][1];
        for (int c = 0; c < 3; c++) poly.Colours[k][c] = SHADOW_GREY;
        poly.Colours[k][3] = 0xFF;
    }
    eRenderPoly(view, poly, texture, nullptr);
}

bool CAnimModel::Init(const SceneActorFileRecord &record, SpaceNode *parent)
{
    if (!MakeNodeAndModel(record, parent)) return false;
    if (!SnapToGround) return true;
    const bMatrix4 &world = WorldOf(Node);
    float h;
    // No ground: the model keeps its record's height.
    if (!GroundBelow(bVector3(world.v3.x, world.v3.y, world.v3.z), &h)) return true;
    // A model is set exactly on the ground, without the 0.05 offset, and only once, since it has
    // no Update of its own. The world height must be read before the node is marked dirty and
    // worked out anew.
    Node->Local.v3.z += h - world.v3.z;
    Node->MarkDirty();
    return true;
}

// Null means either an unknown kind or no memory. The actor returned owns nothing until Init
// succeeds.
CAnimSceneActor *CreateSceneActor(uint32_t kind)
{
    switch (kind)
    {
    case SCENE_ACTOR_ANIMATED:
        return new (std::nothrow) CAnimCharacter();
    case SCENE_ACTOR_STATIC_MODEL:
        return new (std::nothrow) CAnimModel();
    default:
        return nullptr;
    }
}
