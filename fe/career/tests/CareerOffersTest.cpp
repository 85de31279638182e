// The stage's offer: categories and their targets, the random pick, the rebuild's order and its
// limits (64 offered events, the stage's automatic events, 32 candidates per pick).
#include "fe/career/CareerOffers.h"

#include "fe/career/CareerStages.h"
#include "fe/career/tests/CareerProgressFixture.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoCareerData.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

// Checks which races and tasks a career stage puts on offer, by building small databases in code
// and comparing the save's lists after a refresh. A fixture test usually fills Data first, then
// loads it, which writes the records to bytes and starts a fresh career, so edits to Data after
// the load do not reach the database. From there the tests change the global career save by hand
// (stage, flags, offered events, completed races) and call RefreshOffers(), GetCategoryTarget() or
// the pick functions. Event() looks records up in the loaded database and so has to follow the
// load. The random sequence is seeded by the fixture, which keeps the draws repeatable.
static std::string Numbered(const char *prefix, int i)
{
    return std::string(prefix) + "_" + std::to_string(i);
}

class CareerOffersTest : public CareerProgressTest
{
  protected:
    // Names run from prefix_0 upward and the records are appended in that order, so tests can
    // reach them by name or by their index in Data.Events.
    void AddEvents(const char *prefix, int count, int stage, int eventClass, int kind)
    {
        for (int i = 0; i < count; i++) Data.AddEvent(Numbered(prefix, i).c_str(), stage, eventClass, kind);
    }
    // A career in a stage past the start with the first career flags as a new career leaves them.
    void StartInStage(int stage)
    {
        // The load resets the whole save, so the stage has to be set after it.
        Load();
        TheCareerSaveData.CurrentStage = stage;
    }
    // A set drops the slot order, the empty slots and any repeats. Tests that care about order
    // read OfferedEvents directly, and a set as large as the offered count shows that no name
    // occurs twice.
    static std::set<std::string> OfferedNames()
    {
        std::set<std::string> names;
        for (const CareerEventRecord *event : TheCareerSaveData.OfferedEvents)
        {
            if (event != nullptr)
                names.insert(GetCareerString(event->NameOffset));
        }
        return names;
    }
};

// An SUV race belongs to category 5 with icon 7 whatever its class or race kind, as the street and
// ZEZ rows show. Without the SUV byte a ZEZ race has no category and icon 5. Icons do not follow
// the category numbers: drift is category 2 but icon 3.
TEST(CareerCategories, EventsOfEachCategoryAndIcon)
{
    struct CategoryCase
    {
        int EventClass, RaceKind, IsSUV, Category, Icon;
    };
    // The one category of each event (-1: none) and its marker icon.
    const CategoryCase cases[] = {
        {CAREER_EVENT_REGULAR, CAREER_RACE_CIRCUIT, 0, 0, 0}, {CAREER_EVENT_REGULAR, CAREER_RACE_DRAG, 0, 1, 1},
        {CAREER_EVENT_REGULAR, CAREER_RACE_DRIFT, 0, 2, 3},   {CAREER_EVENT_REGULAR, CAREER_RACE_SPRINT, 0, 3, 4},
        {CAREER_EVENT_REGULAR, CAREER_RACE_STREET, 0, 4, 2},  {CAREER_EVENT_REGULAR, CAREER_RACE_STREET, 1, 5, 7},
        {CAREER_EVENT_SPONSOR, CAREER_RACE_CIRCUIT, 0, 6, 0}, {CAREER_EVENT_SPONSOR, CAREER_RACE_DRAG, 0, 7, 1},
        {CAREER_EVENT_SPONSOR, CAREER_RACE_DRIFT, 0, 8, 3},   {CAREER_EVENT_SPONSOR, CAREER_RACE_SPRINT, 0, 9, 4},
        {CAREER_EVENT_SPONSOR, CAREER_RACE_STREET, 0, 10, 2}, {CAREER_EVENT_ZEZ, CAREER_RACE_STREET, 0, -1, 5},
        {CAREER_EVENT_ZEZ, CAREER_RACE_SPRINT, 1, 5, 7},      {CAREER_EVENT_REGULAR, CAREER_RACE_KIND_3, 0, -1, 0},
    };
    for (const CategoryCase &c : cases)
    {
        const CareerEventRecord event = EventOf(c.EventClass, c.RaceKind, c.IsSUV);
        EXPECT_EQ(GetEventMarkerIcon(&event), c.Icon) << c.EventClass << " " << c.RaceKind << " " << c.IsSUV;
        // Runs one past the last category, so an index equal to the count has to match no event.
        // For the rows with category -1 every index tried has to say no.
        for (int category = 0; category <= CAREER_RACE_CATEGORIES; category++)
            EXPECT_EQ(IsEventOfCategory(&event, category), category == c.Category)
                << c.EventClass << " " << c.RaceKind << " " << c.IsSUV << " in " << category;
    }
    EXPECT_FALSE(IsEventOfCategory(nullptr, 0));
    const CareerEventRecord circuit = EventOf(CAREER_EVENT_REGULAR, CAREER_RACE_CIRCUIT, 0);
    EXPECT_FALSE(IsEventOfCategory(&circuit, -1));
}

// The stage record and the categories order the race kinds differently. Stored {2, 1, 3, 0, 1}
// means 2 circuits, 1 drag, 3 streets, 0 drifts and 1 sprint, which in category order (circuit,
// drag, drift, sprint, street) reads {2, 1, 0, 1, 3}.
TEST_F(CareerOffersTest, RegularTargetsComeFromTheStageRecord)
{
    // Stored order: circuit, drag, street, drift, sprint.
    const uint8_t targets[5] = {2, 1, 3, 0, 1};
    memcpy(Data.Stages[1].RaceTargets, targets, 5);
    AddEvents("CIRCUIT", 4, 1, CAREER_EVENT_REGULAR, CAREER_RACE_CIRCUIT);
    AddEvents("DRAG", 4, 1, CAREER_EVENT_REGULAR, CAREER_RACE_DRAG);
    AddEvents("STREET", 2, 1, CAREER_EVENT_REGULAR, CAREER_RACE_STREET); // one short of its target
    AddEvents("DRIFT", 4, 1, CAREER_EVENT_REGULAR, CAREER_RACE_DRIFT);
    AddEvents("SPRINT", 4, 1, CAREER_EVENT_REGULAR, CAREER_RACE_SPRINT);
    // Circuit races of the next stage, there to show that a stage draws from its own events.
    AddEvents("LATER", 4, 2, CAREER_EVENT_REGULAR, CAREER_RACE_CIRCUIT);
    StartInStage(1);
    const int expected[CAREER_RACE_CATEGORIES] = {2, 1, 0, 1, 3, 0, 0, 0, 0, 0, 0};
    for (int c = 0; c < CAREER_RACE_CATEGORIES; c++) EXPECT_EQ(GetCategoryTarget(c), c < 5 ? expected[c] : 0) << c;
    // An index past the last category gives -1, which differs from the 0 of a valid category with
    // nothing to offer.
    EXPECT_EQ(GetCategoryTarget(CAREER_RACE_CATEGORIES), -1);

    TheCareerSaveData.RefreshOffers();
    // Street has a target of 3 but two events, so the refresh offers both and moves on: 2 + 1 + 0
    // + 1 + 2 = 6.
    const int offered[CAREER_RACE_CATEGORIES] = {2, 1, 0, 1, 2, 0, 0, 0, 0, 0, 0};
    for (int c = 0; c < CAREER_RACE_CATEGORIES; c++) EXPECT_EQ(CountOfferedOfCategory(c), offered[c]) << c;
    EXPECT_EQ(CountOfferedEvents(), 6);
    // Circuit races have no icon of their own and are counted under the general one.
    EXPECT_EQ(TheCareerSaveData.OfferCounts[CAREER_ICON_OTHER], 2);
    EXPECT_EQ(TheCareerSaveData.OfferCounts[CAREER_ICON_STREET], 2);
    EXPECT_EQ(TheCareerSaveData.OfferCounts[CAREER_ICON_DRAG], 1);
    EXPECT_EQ(TheCareerSaveData.OfferCounts[CAREER_ICON_SPRINT], 1);
    // rfind with position 0 tests for a prefix: 0 would mean that the name starts with LATER.
    for (const std::string &name : OfferedNames()) EXPECT_NE(name.rfind("LATER", 0), 0u) << name;
}

TEST_F(CareerOffersTest, WithoutASignedSponsorNoSponsorRaceIsOffered)
{
    // Two entries of code 1 ask for two circuit races and the single 3 asks for one drag race.
    // Entry 2 is passed over on purpose, so the count has to go on beyond a gap.
    Data.AddSponsor("TWO_CIRCUITS_ONE_DRAG").RaceCodes[0] = 1;
    Data.Sponsors[0].RaceCodes[1] = 3;
    Data.Sponsors[0].RaceCodes[3] = 1;
    Data.OfferSponsor(2, 0, "TWO_CIRCUITS_ONE_DRAG", 0);
    AddEvents("SPON_CIRCUIT", 3, 2, CAREER_EVENT_SPONSOR, CAREER_RACE_CIRCUIT);
    AddEvents("SPON_DRAG", 3, 2, CAREER_EVENT_SPONSOR, CAREER_RACE_DRAG);
    AddEvents("SPON_STREET", 3, 2, CAREER_EVENT_SPONSOR, CAREER_RACE_STREET);
    StartInStage(2);
    // The stage merely has the sponsor available here. Its race codes count towards the targets
    // once the sponsor stands in the stage's progress, which happens further down.
    for (int c = CAREER_CATEGORY_SPONSOR_CIRCUIT; c <= CAREER_CATEGORY_SPONSOR_STREET; c++)
        EXPECT_EQ(GetCategoryTarget(c), 0) << c;
    TheCareerSaveData.RefreshOffers();
    EXPECT_EQ(CountOfferedEvents(), 0);

    // Signs the sponsor by storing its record in the stage's first sponsor slot, and the targets
    // follow at once without a reload.
    TheCareerSaveData.Stages[2].Sponsors[0] = FindStageRecord(2)->GetSponsor(0);
    EXPECT_EQ(GetCategoryTarget(CAREER_CATEGORY_SPONSOR_CIRCUIT), 2);
    EXPECT_EQ(GetCategoryTarget(CAREER_CATEGORY_SPONSOR_DRAG), 1);
    EXPECT_EQ(GetCategoryTarget(CAREER_CATEGORY_SPONSOR_STREET), 0);
    TheCareerSaveData.RefreshOffers();
    EXPECT_EQ(CountOfferedOfCategory(CAREER_CATEGORY_SPONSOR_CIRCUIT), 2);
    EXPECT_EQ(CountOfferedOfCategory(CAREER_CATEGORY_SPONSOR_DRAG), 1);
    EXPECT_EQ(CountOfferedEvents(), 3);

    // A completed sponsor circuit race leaves one to offer; it is not offered again.
    Complete("SPON_CIRCUIT_0");
    // A win is kept in two places: the progress state of the event's own entry, set by Complete(),
    // and the stage's list of races won. The target falls from 2 to 1.
    TheCareerSaveData.Stages[2].AddCompletedEvent(Event("SPON_CIRCUIT_0"));
    EXPECT_EQ(GetCategoryTarget(CAREER_CATEGORY_SPONSOR_CIRCUIT), 1);
    TheCareerSaveData.RefreshOffers();
    EXPECT_EQ(CountOfferedOfCategory(CAREER_CATEGORY_SPONSOR_CIRCUIT), 1);
    EXPECT_EQ(OfferedNames().count("SPON_CIRCUIT_0"), 0u);
}

TEST_F(CareerOffersTest, OffersStopAt64)
{
    // Targets of 50 and 50 ask for 100 races where 64 fit. The categories are filled in turn, so
    // circuit gets its 50 and drag the remaining 14.
    Data.Stages[3].RaceTargets[0] = 50;
    Data.Stages[3].RaceTargets[1] = 50;
    AddEvents("CIRCUIT", 50, 3, CAREER_EVENT_REGULAR, CAREER_RACE_CIRCUIT);
    AddEvents("DRAG", 50, 3, CAREER_EVENT_REGULAR, CAREER_RACE_DRAG);
    AddEvents("AUTO", 5, 3, CAREER_EVENT_REGULAR, CAREER_RACE_SPRINT);
    // The two groups of 50 take indices 0 to 99, so the automatic events are 100 to 104.
    for (int i = 0; i < 5; i++) Data.Events[100 + i].IsAutomatic = 1;
    StartInStage(3);
    TheCareerSaveData.RefreshOffers();
    EXPECT_EQ(CountOfferedEvents(), CAREER_OFFERED_EVENTS);
    EXPECT_EQ(CountOfferedOfCategory(CAREER_CATEGORY_CIRCUIT), 50);
    EXPECT_EQ(CountOfferedOfCategory(CAREER_CATEGORY_DRAG), 14);
    // Automatic events are added after the categories, so a full list leaves no room for them even
    // though the stage has five.
    EXPECT_EQ(CountOfferedAutomaticEvents(), 0);
    EXPECT_EQ(OfferedNames().size(), (size_t)CAREER_OFFERED_EVENTS); // no event twice
    // The icon counters have to add up to the offer: an event counted under no icon or under two
    // would make the sum differ from 64.
    int icons = 0;
    for (const uint8_t count : TheCareerSaveData.OfferCounts) icons += count;
    EXPECT_EQ(icons, CAREER_OFFERED_EVENTS);

    // The second refresh keeps the whole previous offer.
    const std::set<std::string> first = OfferedNames();
    TheCareerSaveData.RefreshOffers();
    EXPECT_EQ(OfferedNames(), first);
}

TEST_F(CareerOffersTest, AutomaticEventsStopAtTheStageLimit)
{
    struct LimitCase
    {
        int Limit, Offered;
    };
    // Six automatic events are made, but one moves to another stage and one is completed, which
    // leaves four. A limit of 2 cuts them to two, 0 allows none, -1 means no limit, and 9 is more
    // than there are.
    const LimitCase cases[] = {{2, 2}, {0, 0}, {-1, 4}, {9, 4}};
    for (const LimitCase &c : cases)
    {
        // The cases share one fixture, so the records of the previous round have to go before new
        // ones are added.
        Data = CareerProgressData();
        Data.Stages[4].MaxAutomaticEvents = (int8_t)c.Limit;
        AddEvents("AUTO", 6, 4, CAREER_EVENT_REGULAR, CAREER_RACE_SPRINT);
        for (CareerEventRecord &event : Data.Events) event.IsAutomatic = 1;
        // Has to be set before the load, since the database is written from Data at that point.
        Data.Events[5].Stage = 5;
        StartInStage(4);
        Complete("AUTO_1");
        TheCareerSaveData.RefreshOffers();
        EXPECT_EQ(CountOfferedAutomaticEvents(), c.Offered) << c.Limit;
        EXPECT_EQ(OfferedNames().count("AUTO_1"), 0u);
        if (c.Offered > 0)
        {
            // Automatic events are not drawn at random: they are taken in the order of the event
            // table, so the first one still open lands in slot 0.
            EXPECT_EQ(TheCareerSaveData.OfferedEvents[0], Event("AUTO_0")) << "table order";
        }
    }
}

TEST_F(CareerOffersTest, NothingIsOfferedWhileTheCareerHoldsItBack)
{
    Data.Stages[0].RaceTargets[0] = 1;
    Data.Stages[1].RaceTargets[0] = 1;
    Data.AddEvent("CIRCUIT", 0, CAREER_EVENT_REGULAR, CAREER_RACE_CIRCUIT);
    Data.AddEvent("DDAY_EVENT_B", 0, CAREER_EVENT_REGULAR, CAREER_RACE_CIRCUIT).IsAutomatic = 1;
    Data.AddEvent("LATER", 1, CAREER_EVENT_REGULAR, CAREER_RACE_CIRCUIT);
    Data.AddTask("TASK", 0, 0, 0);
    Load();
    CareerSaveData &save = TheCareerSaveData;
    // Static, because the case table holds plain function pointers and a lambda can convert to one
    // only without captures; it may still use a static variable.
    static CareerTaskRecord engaged = {};
    struct HoldCase
    {
        const char *What;
        void (*Apply)(CareerSaveData &);
        int Offered, Tasks;
    };
    // In the starting stage either flag alone is enough to hold back events and tasks. In stage 1
    // the same flags have no effect: LATER is offered, and the task count is 0 because the task
    // belongs to stage 0. An engaged task or story event B also blocks everything, while another
    // story event changes nothing.
    const HoldCase cases[] = {
        {"fresh career", [](CareerSaveData &) {}, 2, 1},
        {"fourth flag clear", [](CareerSaveData &s) { s.CareerFlags[3] = 0; }, 0, 0},
        {"third flag set", [](CareerSaveData &s) { s.CareerFlags[2] = 1; }, 0, 0},
        {"both flags in a later stage",
         [](CareerSaveData &s) {
             s.CareerFlags[2] = 1;
             s.CareerFlags[3] = 0;
             s.CurrentStage = 1;
         },
         1, 0},
        {"task engaged", [](CareerSaveData &s) { s.Engage.Task = &engaged; }, 0, 0},
        {"story event B", [](CareerSaveData &s) { s.StoryEvent = Event("DDAY_EVENT_B"); }, 0, 0},
        {"another story event", [](CareerSaveData &s) { s.StoryEvent = Event("CIRCUIT"); }, 2, 1},
    };
    for (const HoldCase &c : cases)
    {
        // Brings back the starting stage and the flags that the previous case may have changed;
        // the engaged task and the story event are cleared separately.
        save.Reset(false);
        save.Engage.Task = nullptr;
        save.StoryEvent = nullptr;
        c.Apply(save);
        // Stale leftovers are planted on purpose. A refresh that offers nothing still has to clear
        // the old tasks and counters. Icon 3 is drift, and no drift race exists here, so its count
        // has to end at 0 in every case.
        save.ActiveTasks[0] = &engaged;
        save.OfferCounts[3] = 9;
        save.RefreshOffers();
        EXPECT_EQ(CountOfferedEvents(), c.Offered) << c.What;
        EXPECT_EQ(CountActiveTasks(), c.Tasks) << c.What;
        EXPECT_EQ(save.OfferCounts[3], 0) << c.What;
    }
}

TEST_F(CareerOffersTest, PreviousOfferIsKeptUnlessDoneOrOfAnotherStage)
{
    Data.Stages[1].RaceTargets[0] = 1;
    AddEvents("CIRCUIT", 3, 1, CAREER_EVENT_REGULAR, CAREER_RACE_CIRCUIT);
    Data.AddEvent("OLD_STAGE", 0, CAREER_EVENT_REGULAR, CAREER_RACE_DRAG);
    Data.AddEvent("SUV_RACE", 1, CAREER_EVENT_REGULAR, CAREER_RACE_DRAG).IsSUV = 1;
    StartInStage(1);
    CareerSaveData &save = TheCareerSaveData;
    // Kept beyond the category's target: the earlier offer stands.
    save.OfferedEvents[10] = Event("CIRCUIT_2");
    save.OfferedEvents[11] = Event("CIRCUIT_1");
    save.OfferedEvents[12] = Event("OLD_STAGE");
    save.OfferedEvents[13] = Event("SUV_RACE");
    save.RefreshOffers();
    EXPECT_EQ(save.OfferedEvents[0], Event("CIRCUIT_2"));
    EXPECT_EQ(save.OfferedEvents[1], Event("CIRCUIT_1"));
    EXPECT_EQ(CountOfferedEvents(), 2);

    // Completing one drops it from the offer. The circuit that remains already meets the target of
    // 1, so CIRCUIT_0 is not drawn in its place.
    Complete("CIRCUIT_2");
    save.RefreshOffers();
    EXPECT_EQ(save.OfferedEvents[0], Event("CIRCUIT_1"));
    EXPECT_EQ(CountOfferedEvents(), 1);

    // An SUV event stays offered with an SUV as the career car.
    ChooseCareerCar(SUV_CAR_TYPE);
    // Put in by hand because this stage sets no SUV target that would draw it, so its presence
    // afterwards comes from being carried over.
    save.OfferedEvents[5] = Event("SUV_RACE");
    save.RefreshOffers();
    EXPECT_EQ(OfferedNames().count("SUV_RACE"), 1u);
}

// The stage's SUV target counts when three things hold together: a career car exists, its type is
// an SUV, and the second career flag says that it is chosen. The test goes through the states that
// lack one of them and expects 0 each time.
TEST_F(CareerOffersTest, SUVEventsNeedAnSUVCareerCar)
{
    Data.Stages[2].SUVTarget = 2;
    AddEvents("SUV", 3, 2, CAREER_EVENT_REGULAR, CAREER_RACE_SPRINT);
    for (CareerEventRecord &event : Data.Events) event.IsSUV = 1;
    StartInStage(2);
    EXPECT_EQ(GetCategoryTarget(CAREER_CATEGORY_SUV), 0);
    // Three SUV events of this stage exist, but the pick goes by the career car too and returns
    // null instead of one of them.
    EXPECT_EQ(PickRandomEventOfCategory(CAREER_CATEGORY_SUV), nullptr);
    ChooseCareerCar(COUPE_CAR_TYPE);
    EXPECT_EQ(GetCategoryTarget(CAREER_CATEGORY_SUV), 0);
    ChooseCareerCar(SUV_CAR_TYPE);
    // Comes after ChooseCareerCar() because that helper sets the flag itself.
    TheCareerSaveData.CareerFlags[1] = 0; // the slot is not chosen yet
    EXPECT_EQ(GetCategoryTarget(CAREER_CATEGORY_SUV), 0);
    TheCareerSaveData.CareerFlags[1] = 1;
    EXPECT_EQ(GetCategoryTarget(CAREER_CATEGORY_SUV), 2);
    TheCareerSaveData.RefreshOffers();
    EXPECT_EQ(CountOfferedOfCategory(CAREER_CATEGORY_SUV), 2);
    EXPECT_EQ(TheCareerSaveData.OfferCounts[CAREER_ICON_SUV], 2);
}

// All six records are circuit races, and five of them each fail for a different reason: class,
// automatic flag, completion, stage, or being on offer already. That leaves FREE as the one valid
// answer.
TEST_F(CareerOffersTest, PickLeavesOutZEZAutomaticCompletedAndOtherStages)
{
    Data.AddEvent("ZEZ", 1, CAREER_EVENT_ZEZ, CAREER_RACE_CIRCUIT);
    Data.AddEvent("AUTO", 1, CAREER_EVENT_REGULAR, CAREER_RACE_CIRCUIT).IsAutomatic = 1;
    Data.AddEvent("DONE", 1, CAREER_EVENT_REGULAR, CAREER_RACE_CIRCUIT);
    Data.AddEvent("OTHER_STAGE", 2, CAREER_EVENT_REGULAR, CAREER_RACE_CIRCUIT);
    Data.AddEvent("OFFERED", 1, CAREER_EVENT_REGULAR, CAREER_RACE_CIRCUIT);
    Data.AddEvent("FREE", 1, CAREER_EVENT_REGULAR, CAREER_RACE_CIRCUIT);
    StartInStage(1);
    Complete("DONE");
    TheCareerSaveData.OfferedEvents[0] = Event("OFFERED");
    // Repeated, since a single draw could hit FREE by luck. The pick does not enter its result in
    // the offer, so the same event can come back; storing it is up to the caller.
    for (int i = 0; i < 20; i++) EXPECT_EQ(PickRandomEventOfCategory(CAREER_CATEGORY_CIRCUIT), Event("FREE"));
    TheCareerSaveData.OfferedEvents[1] = Event("FREE");
    EXPECT_EQ(PickRandomEventOfCategory(CAREER_CATEGORY_CIRCUIT), nullptr);
}

TEST_F(CareerOffersTest, CandidatesBeyond32AreLeftOut)
{
    AddEvents("CIRCUIT", 40, 1, CAREER_EVENT_REGULAR, CAREER_RACE_CIRCUIT);
    StartInStage(1);
    std::set<const CareerEventRecord *> picked;
    // With even draws, the chance that a given one of the 32 is missed 2000 times is (31/32)^2000,
    // around 10^-28, so a missing candidate points to the pick and not to chance.
    for (int i = 0; i < 2000; i++) picked.insert(PickRandomEventOfCategory(CAREER_CATEGORY_CIRCUIT));
    EXPECT_EQ(picked.size(), (size_t)CAREER_PICK_CANDIDATES); // every one of the first 32 is drawn
    // The records lie next to each other in the loaded table, so the pointer difference is the
    // event's index there.
    for (const CareerEventRecord *event : picked) EXPECT_LT(event - Event("CIRCUIT_0"), CAREER_PICK_CANDIDATES);

    // Once the first 32 are offered, the later ones become candidates.
    for (int i = 0; i < CAREER_PICK_CANDIDATES; i++)
        TheCareerSaveData.OfferedEvents[i] = Event(Numbered("CIRCUIT", i).c_str());
    const CareerEventRecord *late = PickRandomEventOfCategory(CAREER_CATEGORY_CIRCUIT);
    ASSERT_NE(late, nullptr);
    EXPECT_GE(late - Event("CIRCUIT_0"), CAREER_PICK_CANDIDATES);
}

TEST_F(CareerOffersTest, TheSameSeedOffersTheSameRaces)
{
    // The targets are in stored order, where index 4 is sprint: 3 circuits and 2 sprints make the
    // 5 names expected below.
    Data.Stages[1].RaceTargets[0] = 3;
    Data.Stages[1].RaceTargets[4] = 2;
    AddEvents("CIRCUIT", 12, 1, CAREER_EVENT_REGULAR, CAREER_RACE_CIRCUIT);
    AddEvents("SPRINT", 12, 1, CAREER_EVENT_REGULAR, CAREER_RACE_SPRINT);
    StartInStage(1);
    bSetRandomSeed(77);
    TheCareerSaveData.RefreshOffers();
    const std::set<std::string> first = OfferedNames();
    EXPECT_EQ(first.size(), 5u);
    // Without this the refresh would keep the previous offer, and the comparison would pass
    // whatever the seed did.
    memset(TheCareerSaveData.OfferedEvents, 0, sizeof(TheCareerSaveData.OfferedEvents));
    bSetRandomSeed(77);
    TheCareerSaveData.RefreshOffers();
    EXPECT_EQ(OfferedNames(), first);
    // Other seeds draw other races.
    std::set<std::set<std::string>> offers;
    for (unsigned seed = 1; seed <= 8; seed++)
    {
        memset(TheCareerSaveData.OfferedEvents, 0, sizeof(TheCareerSaveData.OfferedEvents));
        bSetRandomSeed(seed * 7919u);
        TheCareerSaveData.RefreshOffers();
        offers.insert(OfferedNames());
    }
    // Two different seeds may by chance give the same five races, so the check asks for no more
    // than two distinct offers among the eight.
    EXPECT_GT(offers.size(), 1u);
}

TEST_F(CareerOffersTest, ZEZRacesOnceTheirRequirementHolds)
{
    CareerEventRecord &zez = Data.AddEvent("ZEZ_OPEN", 2, CAREER_EVENT_ZEZ, CAREER_RACE_STREET);
    zez.RequirementKind = 3;
    // The number of wins needed sits in the upper 16 bits: 2 << 16 asks for two regular races won
    // in the stage.
    zez.RequirementValue = 2u << 16;
    Data.AddEvent("ZEZ_SUV", 2, CAREER_EVENT_ZEZ, CAREER_RACE_STREET).IsSUV = 1;
    // Index 1 is ZEZ_SUV. Its requirement is given no count, so it holds without a win, and the
    // race is offered although no SUV career car was chosen.
    Data.Events[1].RequirementKind = 3;
    Data.AddEvent("ZEZ_DONE", 2, CAREER_EVENT_ZEZ, CAREER_RACE_STREET).RequirementKind = 3;
    StartInStage(2);
    Complete("ZEZ_DONE");
    TheCareerSaveData.RefreshOffers();
    EXPECT_EQ(OfferedNames(), std::set<std::string>({"ZEZ_SUV"}));
    EXPECT_EQ(TheCareerSaveData.OfferCounts[CAREER_ICON_SUV], 1);
    // Two regular wins in stage 2 meet the requirement of ZEZ_OPEN. ZEZ_DONE stays away in both
    // refreshes because it is completed.
    WinRaces(2, 2, 0, 0);
    TheCareerSaveData.RefreshOffers();
    EXPECT_EQ(OfferedNames(), std::set<std::string>({"ZEZ_OPEN", "ZEZ_SUV"}));
    EXPECT_EQ(TheCareerSaveData.OfferCounts[CAREER_ICON_ZEZ], 1);
}

TEST_F(CareerOffersTest, TheFinaleIsOfferedAloneOnceItsPrerequisiteIsDone)
{
    Data.Stages[5].RaceTargets[0] = 2;
    AddEvents("CIRCUIT", 3, 5, CAREER_EVENT_REGULAR, CAREER_RACE_CIRCUIT);
    Data.AddEvent("PREREQUISITE", 5, CAREER_EVENT_REGULAR, CAREER_RACE_DRAG);
    CareerEventRecord &finale = Data.AddEvent("FINALE", 5, CAREER_EVENT_REGULAR, CAREER_RACE_CIRCUIT);
    // Apart from its key and requirement, the record is an ordinary regular circuit race of the
    // stage, so a plain circuit draw could otherwise pick it.
    finale.Key = 0x04CCE3E1u;
    finale.RequirementValue = bStringHash("PREREQUISITE");
    StartInStage(5);
    TheCareerSaveData.RefreshOffers();
    EXPECT_EQ(CountOfferedEvents(), 2);
    EXPECT_EQ(OfferedNames().count("FINALE"), 0u); // never drawn at random
    Complete("PREREQUISITE");
    TheCareerSaveData.RefreshOffers();
    // The two circuits offered before are dropped as well: once the prerequisite is done, the
    // finale replaces the whole offer.
    EXPECT_EQ(OfferedNames(), std::set<std::string>({"FINALE"}));
    // Goes by the key directly, since Complete() would look for the hash of a name. With the
    // finale completed, the normal circuit target of 2 applies again.
    TheCareerSaveData.FindOrAddEventEntry(0x04CCE3E1u)->ProgressState = CAREER_PROGRESS_COMPLETED;
    TheCareerSaveData.RefreshOffers();
    EXPECT_EQ(CountOfferedEvents(), 2);
}

TEST_F(CareerOffersTest, TasksOfTheStageWhoseConditionHolds)
{
    // The last two arguments are the kind of condition and the count it needs: 0 regular wins, 1
    // ZEZ wins, 2 the bonus counter, 3 sponsor wins. DONE needs 0 wins and would hold at once, but
    // it is completed. Kind 7 is unknown and does not hold even with a count of 0.
    Data.AddTask("REGULAR_2", 1, 0, 2);
    Data.AddTask("ZEZ_1", 1, 1, 1);
    Data.AddTask("BONUS_1", 1, 2, 1);
    Data.AddTask("SPONSOR_1", 1, 3, 1);
    Data.AddTask("DONE", 1, 0, 0);
    Data.AddTask("OTHER_STAGE", 2, 0, 0);
    Data.AddTask("BAD_CONDITION", 1, 7, 0);
    StartInStage(1);
    Complete("DONE");
    TheCareerSaveData.RefreshOffers();
    EXPECT_EQ(CountActiveTasks(), 0);
    WinRaces(1, 2, 1, 1);
    TheCareerSaveData.Stages[1].BonusCounter = 1;
    TheCareerSaveData.RefreshOffers();
    ASSERT_EQ(CountActiveTasks(), 4);
    int count = 0;
    const CareerTaskRecord *tasks = (const CareerTaskRecord *)CareerDatabase::GetTable(BCHUNK_CAREER_TASKS, &count);
    // The four tasks that qualify are the first four records, so slot i has to point at record i
    // of the table itself.
    for (int i = 0; i < 4; i++) EXPECT_EQ(TheCareerSaveData.ActiveTasks[i], &tasks[i]) << "table order";
}

TEST_F(CareerOffersTest, RandomOfferedAutomaticEvent)
{
    AddEvents("AUTO", 3, 1, CAREER_EVENT_REGULAR, CAREER_RACE_SPRINT);
    Data.AddEvent("PLAIN", 1, CAREER_EVENT_REGULAR, CAREER_RACE_SPRINT);
    for (int i = 0; i < 3; i++) Data.Events[i].IsAutomatic = 1;
    StartInStage(1);
    // The database has automatic events, but no refresh has run, so none is on offer and the pick
    // returns null.
    EXPECT_EQ(PickRandomOfferedAutomaticEvent(), nullptr);
    CareerSaveData &save = TheCareerSaveData;
    // The gaps between slots 2, 4 and 9 make the pick search past empty slots. PLAIN is offered
    // but not automatic, and AUTO_1 is automatic but not offered, so neither may come up.
    save.OfferedEvents[2] = Event("PLAIN");
    save.OfferedEvents[4] = Event("AUTO_0");
    save.OfferedEvents[9] = Event("AUTO_2");
    std::set<const CareerEventRecord *> picked;
    for (int i = 0; i < 100; i++) picked.insert(PickRandomOfferedAutomaticEvent());
    EXPECT_EQ(picked, std::set<const CareerEventRecord *>({Event("AUTO_0"), Event("AUTO_2")}));
}

TEST_F(CareerOffersTest, DemoCareerOffersItsStagesInTurn)
{
    ChunkWriter w;
    WriteDemoCareerDatabase(w);
    // Replaces the fixture's own records: the demo database is written to bytes and loaded the
    // same way, which also starts a fresh career in stage 0.
    LoadBytes(w.Bytes().Bytes());
    CareerSaveData &save = TheCareerSaveData;
    save.RefreshOffers();
    EXPECT_EQ(OfferedNames(), std::set<std::string>({"DDAY_EVENT_A", "DDAY_EVENT_B", kDemoCircuitEvent}));
    EXPECT_EQ(CountActiveTasks(), 0);

    // Winning the circuit race opens the stage's two tasks; the race is not offered again.
    Complete(kDemoCircuitEvent);
    // Task conditions count the wins in the stage's lists, so marking the event as completed would
    // not be enough to open the tasks.
    save.Stages[0].AddCompletedEvent(Event(kDemoCircuitEvent));
    save.RefreshOffers();
    EXPECT_EQ(OfferedNames(), std::set<std::string>({"DDAY_EVENT_A", "DDAY_EVENT_B"}));
    EXPECT_EQ(CountActiveTasks(), 2);
    // A career car of an SUV type leaves out the task it cannot run.
    ASSERT_EQ(bStringHash(kDemoNoSUVTask), 0xDD15316Eu);
    ChooseCareerCar(SUV_CAR_TYPE);
    save.RefreshOffers();
    ASSERT_EQ(CountActiveTasks(), 1);
    // The remaining task has to be in slot 0: leaving one out must not leave a gap in the list.
    EXPECT_EQ(save.ActiveTasks[0], FindTaskByZoneName(bStringHash("DEMO_TASK_1_ZONE")));
    ChooseCareerCar(COUPE_CAR_TYPE);
    save.RefreshOffers();
    EXPECT_EQ(CountActiveTasks(), 2);

    // Stage 1: the sprint first, the ZEZ race once a regular race of the stage is won.
    save.AdvanceStage(0);
    save.RefreshOffers();
    EXPECT_EQ(OfferedNames(), std::set<std::string>({"DEMO_SPRINT_1"}));
    Complete("DEMO_SPRINT_1");
    save.Stages[1].AddCompletedEvent(Event("DEMO_SPRINT_1"));
    save.RefreshOffers();
    EXPECT_EQ(OfferedNames(), std::set<std::string>({"DEMO_ZEZ_1"}));
    EXPECT_EQ(save.OfferCounts[CAREER_ICON_ZEZ], 1);
}
