// Movie files through the player from a memory block: chunk framing, sound
// chunks with the sound library off, MAD frames and the wrapped format's
// header and frames on a fake video decoder, played frame by frame to the end.
#include "gfxlib/shape/Shape.h"
#include "medialib/movie/MovieMemory.h"
#include "medialib/movie/Player.h"
#include "medialib/movie/tests/FakeVideoDecoder.h"
#include "medialib/movie/tests/MovieTestSupport.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    static movietest::PoolAllocator shapes;
    ZJGL::SetShapeAllocator(&shapes);
    movietest::ScopedHooks hooks;
    SetVideoDecoder(&movietest::kFakeVideoDecoder);
    // The block ends with an end chunk so that a file without one still ends.
    std::vector<uint8_t> movie(data, data + size);
    const uint8_t end[8] = {0, 0, 0, 0, 8, 0, 0, 0};
    movie.insert(movie.end(), end, end + 8);
    AV::Player player(movie.data(), (int32_t)movie.size(), 64 * 1024, nullptr, 0, 0, 0);
    AV::FRAME *frame = player.Start(2, 0);
    for (int step = 0; step < 400 && frame; ++step)
    {
        AV::AdvanceTimer(1.0f / 20.0f);
        if (!player.IsFrameDue())
            continue;
        player.ReleaseFrame(frame);
        frame = player.SetTime(player.FramePosition());
    }
    if (frame)
        player.ReleaseFrame(frame);
    player.Close();
    if (hooks.Memory.Live != 0 || shapes.Live != 0)
        __builtin_trap(); // the player gave back everything it took
    SetVideoDecoder(nullptr);
    ZJGL::SetShapeAllocator(nullptr);
    return 0;
}
