#pragma once
// The framework of every physics mover and of live props: behaviours append
// themselves to a system's list and contribute floats to one state vector,
// which the system advances by explicit Euler steps. Each behaviour hands the
// integrator the address of its own state floats, so the state is integrated
// in place; the only scratch memory is the derivative buffer on the stack.
#include "base/bList.h"

#include <cstdint>

enum
{
    // The floats of the integrator's derivative buffer: the most state one
    // system may hold.
    BEHAVIOUR_MAX_STATE = 140,
    BEHAVIOUR_NAME_LENGTH = 8,
};

// The length of the sub-step being integrated, shared by every behaviour of
// every mover: 0 while behaviours are updated outside integration, 1.0 before
// any mover runs. Behaviours that divide by a time step test it first.
extern float gPhysicsSubStep;

class Behaviour : public bTNode<Behaviour>
{
  public:
    // Copies the debug tag (at most 7 characters).
    explicit Behaviour(const char *name);
    // Deleting destructors return each behaviour to its slot pool.
    virtual ~Behaviour() {}
    Behaviour(const Behaviour &) = delete;
    Behaviour &operator=(const Behaviour &) = delete;

    // Floats this behaviour contributes to the state vector.
    virtual int GetStateSize() = 0;
    virtual void GetState(float *out) = 0;
    // The behaviour's own state floats, to which the integrator adds in place.
    virtual float *GetStateAddress() = 0;
    virtual void SetState(const float *in) = 0;
    virtual void PrepareForces() {}
    // d(state)/dt, GetStateSize() floats.
    virtual void GetDerivative(float *out) = 0;
    // Recomputes what follows from the state after it changed.
    virtual void Update() {}
    // Describes the state floats; the integrator does not need it.
    virtual const void *GetStateInfo() { return nullptr; }

    // The behaviour of a node of a system's list. Walks compare nodes with the
    // list's head and convert only listed behaviours: the head is no behaviour.
    static Behaviour *FromNode(bNode *node)
    {
        return static_cast<Behaviour *>(static_cast<bTNode<Behaviour> *>(node));
    }

    char Name[BEHAVIOUR_NAME_LENGTH];
    // The state size and address, taken once when the behaviour joins a
    // system (neither changes while it is listed), so that the integrator's
    // sub-steps ask for them no more.
    int32_t ListedStateSize;
    float *ListedState;
};

class BehaviourSystem
{
  public:
    // An empty list, state size 0, the given debug tag.
    explicit BehaviourSystem(const char *name);
    // Unlinks every listed behaviour and deletes it.
    virtual ~BehaviourSystem();
    BehaviourSystem(const BehaviourSystem &) = delete;
    BehaviourSystem &operator=(const BehaviourSystem &) = delete;

    // Every behaviour's Update in list order.
    virtual void UpdateBehaviours();
    virtual void ComputeForces() {}

    // Links the behaviour at the tail, adds its state size and notes where
    // its state lives. A behaviour
    // whose state would take the system past BEHAVIOUR_MAX_STATE floats is
    // refused (false) and stays unlinked and owned by the caller.
    bool Append(Behaviour *behaviour);
    // Every behaviour's derivative, each at the running offset of the state
    // sizes before it.
    void GetDerivatives(float *buffer);
    // One explicit Euler step of length h: all derivatives first, then each
    // behaviour's state advanced in place, then UpdateBehaviours.
    void Step(float h);

    char Name[BEHAVIOUR_NAME_LENGTH];
    bTList<Behaviour> Behaviours;
    int32_t StateSize;
};
