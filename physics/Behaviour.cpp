/*
 * Keeps a list of behaviours and integrates their state in place. Append fixes each behaviour's
 * size and state address, and its place in the list decides its offset in the derivative buffer.
 * GetDerivatives and Step walk the list in the same order with the same stored sizes, so the
 * offsets agree.
 */
#include "physics/Behaviour.h"

#include <cstring>

float gPhysicsSubStep = 1.0f;

static void CopyName(char *dst, const char *name)
{
    memset(dst, 0, BEHAVIOUR_NAME_LENGTH);
    if (name != nullptr) strncpy(dst, name, BEHAVIOUR_NAME_LENGTH - 1);
}

Behaviour::Behaviour(const char *name) : ListedStateSize(0), ListedState(nullptr)
{
    Next = Prev = nullptr;
    CopyName(Name, name);
}

BehaviourSystem::BehaviourSystem(const char *name) : StateSize(0)
{
    CopyName(Name, name);
}

BehaviourSystem::~BehaviourSystem()
{
    while (!Behaviours.IsEmpty())
    {
        Behaviour *b = Behaviour::FromNode(Behaviours.bList::GetHead());
        b->Remove();
        delete b;
    }
}

void BehaviourSystem::UpdateBehaviours()
{
    // The next node is read after Update, so a behaviour must not unlink or delete itself there.
    for (bNode *n = Behaviours.bList::GetHead(); n != Behaviours.bList::EndOfList(); n = n->GetNext())
        Behaviour::FromNode(n)->Update();
}

bool BehaviourSystem::Append(Behaviour *behaviour)
{
    if (behaviour == nullptr) return false;
    const int size = behaviour->GetStateSize();
    // The check comes before linking, so a refusal changes nothing; with 130 floats held, 10 more
    // fit and 11 do not.
    if (size < 0 || StateSize + size > BEHAVIOUR_MAX_STATE) return false;
    Behaviours.AddTail(behaviour);
    StateSize += size;
    behaviour->ListedStateSize = size;
    behaviour->ListedState = behaviour->GetStateAddress();
    return true;
}

void BehaviourSystem::GetDerivatives(float *buffer)
{
    int offset = 0;
    for (bNode *n = Behaviours.bList::GetHead(); n != Behaviours.bList::EndOfList(); n = n->GetNext())
    {
        Behaviour *b = Behaviour::FromNode(n);
        b->GetDerivative(buffer + offset);
        offset += b->ListedStateSize;
    }
}

void BehaviourSystem::Step(float h)
{
    float derivative[BEHAVIOUR_MAX_STATE];
    // No state changes until all derivatives are known, so behaviours that read each other see the
    // same moment.
    GetDerivatives(derivative);
    int offset = 0;
    for (bNode *n = Behaviours.bList::GetHead(); n != Behaviours.bList::EndOfList(); n = n->GetNext())
    {
        Behaviour *b = Behaviour::FromNode(n);
        const int count = b->ListedStateSize;
        float *s = b->ListedState;
        for (int k = 0; k < count; k++)
            s[k] += h * derivative[offset + k];
        offset += count;
    }
    UpdateBehaviours();
}
