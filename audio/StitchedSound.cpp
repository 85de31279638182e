#include "audio/StitchedSound.h"

#include "base/files/bChunk.h"

// STAND-IN: the chunk is taken as it is; stitched-sound registration replaces it.
int LoadAudioDataChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_AUDIO_DATA ? 1 : 0;
}

int UnloadAudioDataChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_AUDIO_DATA ? 1 : 0;
}
