#include "render/engine/MovieTexture.h"

#include "base/Allocator.h"
#include "base/MemoryPool.h"
#include "base/core/PrintChannels.h"
#include "gfxlib/shape/Shape.h"
#include "gfxlib/shape/TexelType.h"
#include "medialib/MoviePlayer.h"
#include "platform/RenderTypes.h"
#include "render/packs/PlatformTexture.h"
#include "render/packs/TextureInfo.h"

#include <cstring>

static ZJGL::Shape *sShape;
static ePlatformTexture *sPlatform;

ZJGL::Shape *eGetMovieShape() { return sShape; }

// The image shape of the movie's size with a name block, made through the shape allocator (the
// pools' when the game has installed none).
static ZJGL::Shape *MakeShape(int width, int height)
{
    ZJGL::ShapeDesc desc;
    ZJGL::ShapeDesc::Init(&desc);
    desc.BlockFlags = ZJGL::SHAPE_DESC_IMAGE | ZJGL::SHAPE_DESC_NAME;
    desc.TexelType = TexelType::DepthToTextureType(32);
    desc.Width = width;
    desc.Height = height;
    desc.NameSize = 64;
    if (ZJGL::ShapeAllocator == nullptr) ZJGL::SetShapeAllocator(&TheMemoryAllocator);
    return ZJGL::Shape::Create(&desc, 0);
}

bool eCreateMovieTexture(TextureInfo *texture, Movie *movie)
{
    if (texture == nullptr || movie == nullptr) return false;
    if (sShape == nullptr)
    {
        sShape = MakeShape(movie->Width, movie->Height);
        if (sShape == nullptr)
        {
            SysPrintAlert("movie texture: no shape of %d x %d can be made\n", movie->Width, movie->Height);
            return false;
        }
        MoviePlayerColourSetup();
    }
    if ((int)sShape->Width != movie->Width || (int)sShape->Height != movie->Height)
    {
        SysPrintAlert("movie texture: the movie is %d x %d, its shape %u x %u\n", movie->Width, movie->Height,
                      sShape->Width, sShape->Height);
        return false;
    }
    if (sPlatform == nullptr)
    {
        sPlatform = (ePlatformTexture *)bMalloc((int)sizeof(ePlatformTexture), 0);
        if (sPlatform == nullptr) return false;
    }
    std::memset(sPlatform, 0, sizeof(*sPlatform));
    sPlatform->Format = RENDER_FMT_A8R8G8B8;
    texture->Init("MovieTexture", sShape->Data(), movie->Width, movie->Height, TEXTURE_FORMAT_32BIT, nullptr, 0, 0,
                  0);
    eSetPlatformRecord(texture, sPlatform);
    eCreatePlatformTexture(texture);
    return true;
}

bool eUpdateMovieTexture(TextureInfo *texture, Movie *movie)
{
    if (sShape == nullptr || texture == nullptr || movie == nullptr) return false;
    const int pitch = movie->Width * 4;
    if (!MovieDecodeFrame(movie, sShape->Data(), pitch, (int)sShape->DataSize)) return false;
    int32_t devicePitch = 0;
    uint8_t *bits = (uint8_t *)eLockTexture(sPlatform, &devicePitch);
    if (bits == nullptr) return true;
    for (int y = 0; y < movie->Height; y++)
        std::memcpy(bits + (size_t)y * (size_t)devicePitch, sShape->Data() + (size_t)y * (size_t)pitch, (size_t)pitch);
    eUnlockTexture(sPlatform);
    return true;
}
