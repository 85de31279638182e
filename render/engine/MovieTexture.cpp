/*
 * Turns decoded movie pictures into one 32-bit device texture. The picture's three planes are
 * converted into a kept shape in memory, and the shape's rows are then copied into the locked
 * device texture. The shape and the platform record are file statics shared by all callers, so one
 * movie size is served for the whole run. eCreateMovieTexture must succeed before
 * eUpdateMovieTexture can do its work; eFrontEndMovieTexture calls them in that order and uses the
 * player's frame serial to avoid repeating a conversion.
 */
#include "render/engine/MovieTexture.h"

#include "base/Allocator.h"
#include "base/MemoryPool.h"
#include "base/core/PrintChannels.h"
#include "gfxlib/shape/Shape.h"
#include "gfxlib/shape/TexelType.h"
#include "medialib/MoviePlayer.h"
#include "medialib/movie/Codec.h"
#include "medialib/movie/ColourConvert.h"
#include "medialib/movie/FrontEndPlayer.h"
#include "platform/RenderTypes.h"
#include "render/packs/PlatformTexture.h"
#include "render/packs/TextureInfo.h"

#include <cstring>

// Never released or replaced once made; later movies and frames are measured against its size.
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

bool eCreateMovieTexture(TextureInfo *texture, int width, int height)
{
    // At the upper limit the 32-bit image takes 4096 x 4096 x 4 = 67,108,864 bytes, so the int
    // sizes and pitches cannot overflow.
    if (texture == nullptr || width < 1 || height < 1 || width > 4096 || height > 4096) return false;
    if (sShape == nullptr)
    {
        sShape = MakeShape(width, height);
        if (sShape == nullptr)
        {
            SysPrintAlert("movie texture: no shape of %d x %d can be made\n", width, height);
            return false;
        }
        AV::InitYUVTables();
        MoviePlayerColourSetup();
    }
    // Tested for a fresh shape as well as a kept one, so the pixels handed to the texture below
    // cover exactly width x height.
    if ((int)sShape->Width != width || (int)sShape->Height != height)
    {
        SysPrintAlert("movie texture: the movie is %d x %d, its shape %u x %u\n", width, height, sShape->Width,
                      sShape->Height);
        return false;
    }
    if (sPlatform == nullptr)
    {
        sPlatform = (ePlatformTexture *)bMalloc((int)sizeof(ePlatformTexture), 0);
        if (sPlatform == nullptr) return false;
    }
    std::memset(sPlatform, 0, sizeof(*sPlatform));
    sPlatform->Format = RENDER_FMT_A8R8G8B8;
    texture->Init("MovieTexture", sShape->Data(), width, height, TEXTURE_FORMAT_32BIT, nullptr, 0, 0, 0);
    // Attached before the device texture is made, because eCreatePlatformTexture is given the
    // texture alone.
    eSetPlatformRecord(texture, sPlatform);
    eCreatePlatformTexture(texture);
    return true;
}

bool eUpdateMovieTexture(TextureInfo *texture, const AV::FRAME *frame)
{
    if (sShape == nullptr || texture == nullptr || frame == nullptr || frame->Shape == nullptr) return false;
    const int width = (int)sShape->Width, height = (int)sShape->Height;
    if ((int)frame->Shape->Width != width || (int)frame->Shape->Height != height) return false;
    // Planes of the picture: those of the wrapped format carry a border of 48 pixels (24 in chroma).
    const bool bordered = frame->CodecKind == AV::FRAME_KIND_VP6;
    const int border = bordered ? 48 : 0;
    // A bordered 640 x 480 picture has a luma pitch of 736 and a luma plane of 736 x 576 = 423,936
    // bytes; each chroma plane is a quarter of that, 105,984.
    const int lumaPitch = width + 2 * border;
    const size_t lumaSize = (size_t)lumaPitch * (size_t)(height + 2 * border);
    const size_t chromaSize = lumaSize / 4;
    const uint8_t *y = frame->Shape->Data();
    if (y == nullptr) return false;
    const uint8_t *u = y + lumaSize, *v = u + chromaSize;
    // Steps over the chroma border: 24 x 368 + 24 = 8,856 bytes for that picture, 0 without a
    // border.
    const size_t chromaStart = (size_t)(border / 2) * (size_t)(lumaPitch / 2) + (size_t)(border / 2);
    const int pitch = width * 4;
    if (AV::ConvertYUV(y + (size_t)border * (size_t)lumaPitch + (size_t)border, u + chromaStart, v + chromaStart,
                       lumaPitch, width, height, sShape->Data(), pitch, 1) != 0)
        return false;
    int32_t devicePitch = 0;
    uint8_t *bits = (uint8_t *)eLockTexture(sPlatform, &devicePitch);
    // Without a lock the shape still holds the new picture, so this counts as success.
    if (bits == nullptr) return true;
    // Copied by rows because the device's pitch can differ from width * 4.
    for (int row = 0; row < height; row++)
        std::memcpy(bits + (size_t)row * (size_t)devicePitch, sShape->Data() + (size_t)row * (size_t)pitch,
                    (size_t)pitch);
    eUnlockTexture(sPlatform);
    return true;
}

TextureInfo *eFrontEndMovieTexture()
{
    static TextureInfo *sTexture;
    static bool sTried, sMade, sShown;
    static uint32_t sShownSerial;
    const AV::FRAME *frame = AV::FrontEndMovieFrame();
    if (frame == nullptr || frame->Shape == nullptr) return nullptr;
    const uint32_t serial = AV::FrontEndMovieFrameSerial();
    // The same picture repeats the last answer, a failed one included. sTried is tested too, since
    // the serial starts at 0 and could equal the first picture's.
    if (sTried && serial == sShownSerial) return sShown ? sTexture : nullptr;
    sShownSerial = serial;
    sShown = false;
    // The texture is made once, at the size of the first movie's pictures (the shape is kept).
    if (!sTried)
    {
        // Set before the attempt, so a failed creation is not tried again and later pictures give
        // null.
        sTried = true;
        // In pool memory: the record's references are 32-bit.
        sTexture = (TextureInfo *)bMalloc((int)sizeof(TextureInfo), 0);
        if (sTexture != nullptr)
        {
            std::memset(sTexture, 0, sizeof(*sTexture));
            sMade = eCreateMovieTexture(sTexture, (int)frame->Shape->Width, (int)frame->Shape->Height);
        }
    }
    sShown = sMade && eUpdateMovieTexture(sTexture, frame);
    return sShown ? sTexture : nullptr;
}
