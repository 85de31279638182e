/*
 * Checks a tree of reference-counted nodes and the world models that can hang on them. A new node
 * carries its creator's reference and each child adds one to its parent; a node whose count falls
 * to zero waits in a queue until ReleaseQueuedSpaceNodes. World transforms are worked out on
 * request from the local ones, guarded by dirty flags that MarkDirty passes down the tree. The
 * queue and the model list are global, so each test detaches and frees its nodes and empties what
 * it used.
 */
#include "race/world/SpaceNode.h"
#include "race/world/WorldModel.h"

#include <gtest/gtest.h>

namespace
{

TEST(SpaceNode, ReparentingToTheSameParentChangesNoCount)
{
    SpaceNode *parent = SpaceNode::Create(nullptr);
    SpaceNode *child = SpaceNode::Create(parent);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(parent->RefCount, 2) << "the caller's reference and the child's";
    EXPECT_EQ(child->RefCount, 1);
    EXPECT_EQ(child->Dirty, 1);
    child->SetParent(parent);
    EXPECT_EQ(parent->RefCount, 2);
    EXPECT_EQ(parent->Children.CountElements(), 1);
    // The child is detached first, so that it gives back its reference before either node is
    // freed.
    child->SetParent(nullptr);
    SpaceNode::Free(child);
    SpaceNode::Free(parent);
}

TEST(SpaceNode, LosingTheOnlyChildQueuesTheParentUntilFrameEnd)
{
    SpaceNode *parent = SpaceNode::Create(nullptr);
    SpaceNode *child = SpaceNode::Create(parent);
    parent->RefCount--; // the creator lets go of the parent; the child still holds it
    // The queue is shared, so the check compares with the count from before and does not assume an
    // empty queue.
    const int queued = CountQueuedSpaceNodes();
    child->SetParent(nullptr);
    EXPECT_EQ(parent->RefCount, 0);
    EXPECT_EQ(CountQueuedSpaceNodes(), queued + 1) << "queued, not destroyed at once";
    EXPECT_EQ(parent->Children.CountElements(), 0);
    ReleaseQueuedSpaceNodes();
    EXPECT_EQ(CountQueuedSpaceNodes(), 0);
    // Only the child is freed by hand; the parent went with the queue.
    SpaceNode::Free(child);
}

TEST(SpaceNode, ANodeTakenUpAgainBeforeFrameEndLives)
{
    SpaceNode *parent = SpaceNode::Create(nullptr);
    SpaceNode *child = SpaceNode::Create(parent);
    parent->RefCount--;
    child->SetParent(nullptr);
    // The count goes from 0 back to 1 while the parent is still queued, so the release has to look
    // at the count and spare it.
    child->SetParent(parent);
    ReleaseQueuedSpaceNodes();
    EXPECT_EQ(child->Parent, parent);
    EXPECT_EQ(parent->RefCount, 1);
    child->SetParent(nullptr);
    // Now nothing holds the parent any more, and this second release is what destroys it.
    ReleaseQueuedSpaceNodes();
    SpaceNode::Free(child);
}

TEST(SpaceNode, MarkingDirtyStopsAtDirtyChildren)
{
    SpaceNode *root = SpaceNode::Create(nullptr);
    SpaceNode *child = SpaceNode::Create(root);
    SpaceNode *grandchild = SpaceNode::Create(child);
    grandchild->UpdateWorldTransform();
    EXPECT_EQ(root->Dirty, 0) << "the ancestors are brought up to date first";
    EXPECT_EQ(child->Dirty, 0);
    // Normally a dirty node has a dirty subtree, which is why the walk may stop there. Setting the
    // flag by hand breaks that rule and makes the stop visible: the grandchild stays clean.
    child->Dirty = 1; // dirty without having marked its subtree
    root->MarkDirty();
    EXPECT_EQ(grandchild->Dirty, 0);
    child->Dirty = 0;
    // The root is still dirty from the first call, yet its children are walked: only a dirty child
    // stops the walk, not the node it starts from.
    root->MarkDirty();
    EXPECT_EQ(grandchild->Dirty, 1);
    grandchild->SetParent(nullptr);
    child->SetParent(nullptr);
    SpaceNode::Free(grandchild);
    SpaceNode::Free(child);
    SpaceNode::Free(root);
    ReleaseQueuedSpaceNodes();
}

TEST(SpaceNode, WorldTransformAndVelocityComposeDownTheTree)
{
    SpaceNode *root = SpaceNode::Create(nullptr);
    SpaceNode *child = SpaceNode::Create(root);
    // The root turned a quarter turn about z and moved to (10, 0, 0).
    bIdentity(&root->Local);
    root->Local.v0 = bVector4(0, 1, 0, 0);
    root->Local.v1 = bVector4(-1, 0, 0, 0);
    root->Local.v3 = bVector4(10, 0, 0, 1);
    root->LocalVelocity = bVector3(1, 0, 0);
    child->Local.v3 = bVector4(2, 0, 0, 1);
    child->LocalVelocity = bVector3(3, 0, 0);
    // The local matrix was written directly, which sets no flag, so the change has to be announced
    // before the update.
    root->MarkDirty();
    child->UpdateWorldTransform();
    // The child's offset of 2 along x runs along the root's turned x axis (0, 1, 0), giving (10,
    // 0, 0) + (0, 2, 0) = (10, 2, 0). The velocity does the same: (1, 0, 0) + (0, 3, 0).
    EXPECT_FLOAT_EQ(child->World.v3.x, 10.0f);
    EXPECT_FLOAT_EQ(child->World.v3.y, 2.0f);
    EXPECT_FLOAT_EQ(child->WorldVelocity.x, 1.0f);
    EXPECT_FLOAT_EQ(child->WorldVelocity.y, 3.0f);
    child->SetParent(nullptr);
    SpaceNode::Free(child);
    SpaceNode::Free(root);
    ReleaseQueuedSpaceNodes();
}

TEST(WorldModel, PlacedByMatrixOrNodeAndHiddenByNull)
{
    bMatrix4 m;
    bIdentity(&m);
    m.v3 = bVector4(1, 2, 3, 1);
    WorldModel *w = WorldModel::Create(0x1234, &m);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Visible, 0) << "no model geometry is loaded";
    EXPECT_EQ(w->Matrix.v3.y, 2.0f);
    EXPECT_EQ(GetWorldModelList()->CountElements(), 1);
    w->SetTransform(nullptr);
    EXPECT_EQ(w->Enabled, 0);
    ReleaseWorldModelList(GetWorldModelList());
    EXPECT_TRUE(GetWorldModelList()->IsEmpty());
}

TEST(WorldModel, NodeCarriesTheMatrixAndADirtyNodeIsNotMarkedAgain)
{
    SpaceNode *parent = SpaceNode::Create(nullptr);
    SpaceNode *child = SpaceNode::Create(parent);
    ASSERT_NE(child, nullptr);
    WorldModel *w = WorldModel::Create(0x1234, nullptr);
    ASSERT_NE(w, nullptr);
    w->Node = parent;
    // Assigning Node directly counts nothing, so the model's reference is added by hand.
    parent->RefCount++;
    bMatrix4 m;
    bIdentity(&m);
    m.v3 = bVector4(4, 5, 6, 1);
    const float own = w->Matrix.v3.x;

    // A clean node is marked with its children.
    child->UpdateWorldTransform();
    ASSERT_EQ(parent->Dirty, 0);
    ASSERT_EQ(child->Dirty, 0);
    w->SetTransform(&m);
    EXPECT_EQ(parent->Local.v3.y, 5.0f);
    EXPECT_EQ(w->Matrix.v3.x, own) << "the node carries the placement";
    EXPECT_EQ(parent->Dirty, 1);
    EXPECT_EQ(child->Dirty, 1);

    // An already dirty node is left as it is: its children are not walked again.
    child->UpdateWorldTransform();
    // The update before left both nodes clean. Only the parent is marked here, so a walk down to
    // the children would show on the child's flag.
    parent->Dirty = 1;
    m.v3 = bVector4(7, 8, 9, 1);
    w->SetTransform(&m);
    EXPECT_EQ(parent->Local.v3.x, 7.0f);
    EXPECT_EQ(child->Dirty, 0);

    // Hiding keeps the last matrix; showing again replaces it.
    w->SetTransform(nullptr);
    EXPECT_EQ(w->Enabled, 0);
    EXPECT_EQ(parent->Local.v3.x, 7.0f);
    m.v3 = bVector4(1, 1, 1, 1);
    w->SetTransform(&m);
    EXPECT_EQ(w->Enabled, 1);
    EXPECT_EQ(parent->Local.v3.x, 1.0f);

    // The references go one after another, the child's, the model's and the creator's, before the
    // queue is emptied.
    child->SetParent(nullptr);
    SpaceNode::Free(child);
    ReleaseWorldModelList(GetWorldModelList());
    parent->Release();
    ReleaseQueuedSpaceNodes();
}

} // namespace
