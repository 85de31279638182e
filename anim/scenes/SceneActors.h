#pragma once
// The actors of a scripted scene: the actor records of a scene description become animated
// characters (kind 1, CAnimCharacter) and static models (kind 6, CAnimModel) when the scene is
// initialised. Each owns a scene node below the scene root and a world model on it; a character
// also plays its clips through an AnimCtrl, stands on the ground below it, carries the flag
// girl's hand flares when it is one, and draws its blob shadow.
#include "base/bList.h"
#include "base/bMatrix.h"

#include <cstddef>
#include <cstdint>

struct AnimCtrl;
struct SpaceNode;
struct WorldModel;
struct eView;

// An actor record as the actors read it (file layout; the payload of 0x37040 from its first
// 16-byte boundary).
struct SceneActorFileRecord
{
    uint32_t Kind;            // 1 animated, 6 static model
    uint32_t NameHash;        // the node id
    uint32_t Unused8;
    uint32_t PlayFlags;       // kind 1: 0x10 ping-pong, 0x20 loop, 0x40 range + loop, 0x80 start delay, ...
    float Matrix[16];         // the node's initial local matrix
    uint32_t Model[4];        // the world model's description; the model name hash first
    uint32_t ClipT, ClipQ, ClipS;
    uint32_t ClipWalk;        // an extra translation clip, used only with an own skeleton
    uint32_t SkeletonHash;    // 0: the default skeleton "ROOT"
    float Rate;               // 0 means 1.0
    float StartDelay;         // seconds
    uint32_t Unused124;
    int32_t RangeStart, RangeEnd;
};
static_assert(sizeof(SceneActorFileRecord) == 136, "actor record");
static_assert(offsetof(SceneActorFileRecord, PlayFlags) == 12 && offsetof(SceneActorFileRecord, Matrix) == 16 &&
                  offsetof(SceneActorFileRecord, Model) == 80 && offsetof(SceneActorFileRecord, ClipT) == 96 &&
                  offsetof(SceneActorFileRecord, SkeletonHash) == 112 && offsetof(SceneActorFileRecord, Rate) == 116 &&
                  offsetof(SceneActorFileRecord, StartDelay) == 120 && offsetof(SceneActorFileRecord, RangeStart) == 128,
              "actor record");

enum SceneActorKind
{
    SCENE_ACTOR_ANIMATED = 1,
    SCENE_ACTOR_STATIC_MODEL = 6,
};

// The height a standing actor keeps above the ground.
const float SCENE_ACTOR_GROUND_OFFSET = 0.05f;

// The controller flags of an actor record's play flags (the start delay always on).
uint32_t SceneActorControllerFlags(uint32_t playFlags);

class CAnimSceneActor : public bTNode<CAnimSceneActor>
{
  public:
    virtual ~CAnimSceneActor() {}
    // Builds the actor from its record below the parent node: false drops it.
    virtual bool Init(const SceneActorFileRecord &record, SpaceNode *parent) = 0;
    // Gives back the controller, the world model and the node.
    virtual void Release();
    uint32_t GetNodeId() const { return NameHash; }
    SpaceNode *GetNode() const { return Node; }
    virtual void Seek(float) {}
    virtual void Update(float) {}
    virtual void DrawShadow(eView *, bool) {}
    uint32_t GetKind() const { return Kind; }

    uint32_t Kind = 0;
    uint32_t NameHash = 0;
    SpaceNode *Node = nullptr;
    WorldModel *Model = nullptr;
    AnimCtrl *Ctrl = nullptr;

  protected:
    // The node below the parent at the record's matrix, and the world model on it.
    bool MakeNodeAndModel(const SceneActorFileRecord &record, SpaceNode *parent);
};

// The actor of a node of a scene's actor list. An actor's node lies after its
// table of virtual functions, so the list's head node is no actor at any address:
// a walk compares nodes with the head and makes an actor only of a node that is one.
inline CAnimSceneActor *SceneActorOfNode(bNode *node)
{
    return static_cast<CAnimSceneActor *>(static_cast<bTNode<CAnimSceneActor> *>(node));
}

class CAnimCharacter : public CAnimSceneActor
{
  public:
    bool Init(const SceneActorFileRecord &record, SpaceNode *parent) override;
    void Seek(float time) override;
    void Update(float dt) override;
    void DrawShadow(eView *view, bool skip) override;

    uint8_t GroundFollow = 1;
    uint8_t GroundKnown = 0;
    uint8_t ShadowEnabled = 1;
    int32_t FlareRow = -1;     // the flag girl's row of the flare table
    float GroundHeight = 0.0f; // smoothed
    int32_t ShadowRow = -1;    // the bone row of the shadow: 0 (35 bones), 1 (24 bones)
    uint8_t OwnSkeleton = 0;
    bMatrix4 InitialLocal;     // the record's matrix (default-skeleton characters start from it each tick)

  private:
    void FollowGround();
    void EmitFlares(float dt);
};

class CAnimModel : public CAnimSceneActor
{
  public:
    bool Init(const SceneActorFileRecord &record, SpaceNode *parent) override;
    uint8_t SnapToGround = 1;
};

// The actor of a record kind, or null for a kind that makes none.
CAnimSceneActor *CreateSceneActor(uint32_t kind);

// The flag-girl flare table: four models, each with the base and tip of the left and right flare
// in hand-bone space.
struct FlagGirlFlareRow
{
    const char *ModelName;
    float Points[4][3]; // left base, left tip, right base, right tip
};
const int FLAG_GIRL_FLARE_ROWS = 4;
extern const FlagGirlFlareRow gFlagGirlFlareTable[FLAG_GIRL_FLARE_ROWS];
// The bones by skeleton row: row 0 for 35-bone skeletons, row 1 for 24-bone ones; the first two
// are the shadow's end bones, the last two the left and right hand.
extern const int gSceneActorBoneRows[2][4];
