/*
 * Runs the career's opening as a state machine kept in the career save data. Start moves it out of
 * the not-started state, each Update then advances it by at most one step, and Finish closes it.
 * IntroTime is the shared stamp the waits are measured from, and the later steps also need speech
 * to be idle, so the spoken cues do not overlap. Resume and RestoreLoaded decide whether a career
 * gets the intro at all, so a loaded career must pass through RestoreLoaded before Resume.
 */
#include "fe/career/CareerIntro.h"

#include "base/StringHash.h"
#include "base/core/SysTrace.h"
#include "customization/magazines/CareerNotifier.h"
#include "customization/magazines/SpeechCue.h"
#include "fe/career/CareerLookups.h"
#include "fe/career/CareerMapLinks.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/CareerStoryKeys.h"
#include "race/RaceLinks.h"
#include "race/rules/RaceParameters.h"

enum
{
    INTRO_NONE = 0,
    INTRO_START = 1,
    INTRO_FIRST_PAUSE = 2,
    INTRO_FIRST_LINE = 3,
    INTRO_WAIT_READ = 5,
    INTRO_SECOND_LINE = 6,
    INTRO_THIRD_LINE = 7,
    INTRO_END = 8,
    INTRO_CONTROL_MODE = 2,
};

// The debug switch of FinishIfFlag: nothing sets it.
static const bool sIntroSkipSwitch = false;

bool CareerIntro::IsRunning()
{
    const int32_t state = TheCareerSaveData.IntroState;
    return state != INTRO_NONE && state != CAREER_INTRO_DONE;
}

static uint32_t InstructionName() { return bStringHash("SMS_INSTRUCTION"); }

static void AddInstruction()
{
    TheCareerSaveData.Mailbox.AddByName(InstructionName());
}

// The next step when the time since the stamp is past one step and speech is idle.
static bool StepDue(int32_t now)
{
    // The wait must be exceeded, not just reached: with a stamp of 1000, a time of 9000 is not yet
    // due and 9001 is, provided speech is idle.
    return now - TheCareerSaveData.IntroTime > CAREER_INTRO_STEP_TICKS && IsSpeechIdle();
}

void CareerIntro::Update(int32_t now)
{
    // Step may leave the state alone for many frames, so the old value is kept to trace changes
    // only.
    const int32_t before = TheCareerSaveData.IntroState;
    Step(now);
    if (TheCareerSaveData.IntroState != before)
        SysTracePrint(SYS_TRACE_CAREER, "CAREER: intro step %d\n", (int)TheCareerSaveData.IntroState);
}

void CareerIntro::Step(int32_t now)
{
    CareerSaveData &career = TheCareerSaveData;
    switch (career.IntroState)
    {
    case INTRO_START:
        career.IntroTime = now;
        career.IntroState = INTRO_FIRST_PAUSE;
        break;
    case INTRO_FIRST_PAUSE:
        // Speech is not tested here and the stamp is not renewed; the next state does its own
        // waiting for idle speech.
        if (now - career.IntroTime > CAREER_INTRO_STEP_TICKS)
            career.IntroState = INTRO_FIRST_LINE;
        break;
    case INTRO_FIRST_LINE:
        // While speech is busy the state stays as it is and the test is repeated on the next call.
        // The cue and the message therefore go out once, on the call that moves on.
        if (!IsSpeechIdle())
            break;
        career.IntroState = INTRO_WAIT_READ;
        career.IntroTime = now;
        TheCareerNotifier.PostIntroCue1();
        AddInstruction();
        career.Mailbox.Notify();
        break;
    case INTRO_WAIT_READ:
        // There is no timeout: besides the elapsed time and idle speech, both save data flags must
        // be set, or the intro stays in this state.
        if (!StepDue(now) || !career.IntroMessageRead || !career.IntroFlag2)
            break;
        career.IntroState = INTRO_SECOND_LINE;
        career.IntroTime = now;
        TheCareerNotifier.PostIntroCue2();
        break;
    case INTRO_SECOND_LINE:
        if (!StepDue(now))
            break;
        career.IntroState = INTRO_THIRD_LINE;
        career.IntroTime = now;
        gCareerMapLinks.RebuildMarkers();
        // The target is given as an event name hash; Finish sets the same one again when the intro
        // closes.
        gCareerMapLinks.SetNavigationTarget(GetStoryEventAKey());
        TheCareerNotifier.PostIntroCue3();
        break;
    case INTRO_THIRD_LINE:
        if (!StepDue(now))
            break;
        career.IntroState = INTRO_END;
        career.IntroTime = now;
        break;
    case INTRO_END:
        // No wait of its own: the call after the one that entered this state finishes the intro.
        Finish();
        break;
    default:
        break;
    }
}

void CareerIntro::Finish()
{
    // Works from whatever state the intro is in. Once the state is done, Step does nothing and
    // Start refuses, since it accepts only the not-started state.
    TheCareerSaveData.IntroState = CAREER_INTRO_DONE;
    gCareerMapLinks.SetControlMode(INTRO_CONTROL_MODE);
    gCareerMapLinks.RebuildMarkers();
    AddInstruction();
    gCareerMapLinks.SetNavigationTarget(GetStoryEventAKey());
}

void CareerIntro::Start()
{
    // The scene link may not be installed; a null link counts as no scene playing.
    const bool scene = gRaceSceneLinks.IsScenePlaying != nullptr && gRaceSceneLinks.IsScenePlaying();
    if (TheCareerSaveData.IntroState == INTRO_NONE && !scene)
        TheCareerSaveData.IntroState = INTRO_START;
}

void CareerIntro::FinishIfFlag()
{
    if (sIntroSkipSwitch)
        Finish();
}

void CareerIntro::Resume()
{
    // A set CareerFlags[1] keeps the intro from starting even when its state is still 0. An intro
    // already under way passes this test but is left where it is by Start.
    if (TheRaceParameters.GameMode != RACE_MODE_FREE_ROAM || TheCareerSaveData.CareerFlags[1] != 0 ||
        TheCareerSaveData.IntroState == CAREER_INTRO_DONE)
        return;
    Start();
}

void CareerIntro::RestoreLoaded(CareerSaveData *career)
{
    const CareerSMSRecord *instruction = gCareerLookups.FindSMSRecordByName != nullptr
                                             ? gCareerLookups.FindSMSRecordByName(InstructionName())
                                             : nullptr;
    // Find gives a position, so 0 is a hit as well. Without the lookup or the message record, the
    // intro state stays as it was.
    if (instruction != nullptr && career->Mailbox.Find(instruction) >= 0)
        career->IntroState = CAREER_INTRO_DONE;
}
