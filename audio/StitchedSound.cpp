#include "audio/StitchedSound.h"

#include "base/files/bChunk.h"

// The chunk is taken as it is; its descriptions are not registered until stitched sounds are in.
int LoadAudioDataChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_AUDIO_DATA ? 1 : 0;
}

int UnloadAudioDataChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_AUDIO_DATA ? 1 : 0;
}
