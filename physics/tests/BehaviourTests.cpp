#include "physics/Behaviour.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// A behaviour of n state floats whose derivative is the state of another
// behaviour (or a constant), so that the order of derivative and update shows.
struct Counter : public Behaviour
{
    std::vector<float> State;
    const Counter *Source = nullptr;
    float Rate = 0.0f;
    int Updates = 0;
    static int Deleted;

    explicit Counter(int n) : Behaviour("Counter+tail"), State((size_t)n, 0.0f) {}
    ~Counter() override { Deleted++; }
    int GetStateSize() override { return (int)State.size(); }
    void GetState(float *out) override
    {
        for (size_t i = 0; i < State.size(); i++)
            out[i] = State[i];
    }
    float *GetStateAddress() override { return State.data(); }
    void SetState(const float *in) override
    {
        for (size_t i = 0; i < State.size(); i++)
            State[i] = in[i];
    }
    void GetDerivative(float *out) override
    {
        for (size_t i = 0; i < State.size(); i++)
            out[i] = Source != nullptr ? Source->State[0] : Rate;
    }
    void Update() override { Updates++; }
};
int Counter::Deleted = 0;

TEST(BehaviourSystem, AppendRefusesAStateOver140Floats)
{
    BehaviourSystem system("Test");
    EXPECT_STREQ(system.Name, "Test");
    // The sizes sit on both sides of the limit: 100 + 41 is one float too many, while 100 + 40
    // fills the 140 exactly. The refusal in between must leave the size at 100 for the last one to
    // fit.
    Counter *a = new Counter(100);
    Counter *b = new Counter(41);
    Counter *c = new Counter(40);
    EXPECT_STREQ(a->Name, "Counter") << "the debug tag keeps 7 characters";
    EXPECT_TRUE(system.Append(a));
    EXPECT_FALSE(system.Append(b));
    EXPECT_EQ(system.StateSize, 100);
    EXPECT_TRUE(system.Append(c));
    EXPECT_EQ(system.StateSize, BEHAVIOUR_MAX_STATE);
    EXPECT_EQ(system.Behaviours.CountElements(), 2);
    delete b;  // a refused behaviour stays the caller's
}

TEST(BehaviourSystem, StepTakesEveryDerivativeBeforeAnyStateMoves)
{
    // The count is static and the other test deletes Counters too, so it starts afresh here. The
    // inner block makes the system's destructor run before the count is checked.
    Counter::Deleted = 0;
    {
        BehaviourSystem system("Test");
        Counter *first = new Counter(1);
        Counter *second = new Counter(2);
        first->Rate = 2.0f;
        first->State[0] = 1.0f;
        second->Source = first;
        system.Append(first);
        system.Append(second);

        float buffer[BEHAVIOUR_MAX_STATE];
        system.GetDerivatives(buffer);
        EXPECT_EQ(buffer[0], 2.0f);
        EXPECT_EQ(buffer[1], 1.0f) << "the second behaviour writes after the first's one float";
        EXPECT_EQ(buffer[2], 1.0f);

        // The first state moves from 1 to 1 + 2 x 0.5 = 2. Had it moved before the second's
        // derivative was taken, the second would reach 2 x 0.5 = 1 instead of 0.5.
        system.Step(0.5f);
        EXPECT_EQ(first->State[0], 2.0f);
        EXPECT_EQ(second->State[0], 0.5f) << "from the first's state before the step";
        EXPECT_EQ(second->State[1], 0.5f);
        EXPECT_EQ(first->Updates, 1);
        EXPECT_EQ(second->Updates, 1);

        system.Step(0.0f);
        EXPECT_EQ(first->State[0], 2.0f) << "a step of length 0 moves nothing";
        EXPECT_EQ(second->Updates, 2) << "but updates every behaviour";
    }
    EXPECT_EQ(Counter::Deleted, 2) << "the system deletes what it lists";
}

} // namespace
