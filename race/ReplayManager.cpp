#include "race/ReplayManager.h"

ReplayManager *TheReplayManager = nullptr;
bool InstantReplayRequested = false;

void ReplayManager::StartPlayback()
{
    Recording = 0;
    PlayingBack = 1;
    InstantReplayRequested = false;
}

void ReplayManager::StartRecording()
{
    PlayingBack = 0;
    Recording = 1;
}

// Decides between recording and playback for this world frame, then records
// or plays the frame; the skip flag tells the main loop not to step the world.
void ReplayManager::PreUpdate(int32_t worldFrame, int32_t realFrame)
{
    if (Armed)
    {
        if (InstantReplayRequested)
            StartPlayback();
        else if (worldFrame == RangeEnd)
        {
            if (Hold)
                StartPlayback();
            else if (!NoRecord)
                StartRecording();
        }
        else if (worldFrame >= RangeStart && worldFrame < RangeEnd)
            StartPlayback();
    }
    // Replays keep no frames yet, so a frame is neither recorded nor played;
    // only the decision to skip the world step is made.
    if (PlayingBack)
    {
        if (Hold)
            SkipWorldStep = 1;
        else if (Slow)
            SkipWorldStep = (realFrame % 4) != 0 ? 1 : 0;
        else
            SkipWorldStep = 0;
    }
    // The event queue learns whether this is the marked frame.
    AtMarkedFrame = worldFrame == MarkedFrame ? 1 : 0;
    UpdatedThisFrame = 1;
}

void ReplayManager::PostUpdate() {}

void ReplayManager::AddHighlight(const char *name, float weight)
{
    HighlightCount++;
    LastHighlight = name;
    LastHighlightWeight = weight;
}
void ReplayManager::UpdateChecksumState() {}

uint32_t ReplayManager::ReadInput(int, int)
{
    if (!PlayingBack || InputCursor < 0 || InputCursor >= InputCount) return 0;
    return InputValues[InputCursor++];
}

void ReplayManager::WriteInput(uint32_t value, int bits, int)
{
    if (!Recording) return;
    if (InputCount < 0 || InputCount >= (int)(sizeof(InputValues) / sizeof(InputValues[0])))
    {
        Recording = 0;
        return;
    }
    InputValues[InputCount++] = bits >= 32 ? value : value & ((1u << bits) - 1u);
}
