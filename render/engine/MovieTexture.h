#pragma once
// The movie texture: the front end draws a playing movie through one texture,
// "MovieTexture", whose pixels are the image of a graphics-library shape of
// 32-bit texels at the movie's size. The shape is made once and kept; each
// frame the movie player's picture is converted into it and sent to the
// device texture.
struct TextureInfo;

namespace AV
{
struct FRAME;
}

namespace ZJGL
{
struct Shape;
}

// Points the texture at the movie's shape of width x height (made, with the
// player's colour set-up, the first time) and makes its device texture; false
// when the shape cannot be made or is of another size than the movie.
bool eCreateMovieTexture(TextureInfo *texture, int width, int height);
// Converts the frame's picture (planar YUV 4:2:0, bordered for the wrapped
// format) into the shape and sends it to the texture's device texture; false
// without a shape or frame, or for a frame of another size.
bool eUpdateMovieTexture(TextureInfo *texture, const AV::FRAME *frame);
// The kept shape (null before the first movie texture).
ZJGL::Shape *eGetMovieShape();
// The front end's playing movie as a texture (one record, made with the first picture of the
// first movie): each new picture of the player is converted into it once, however often it is
// asked for. Null while the player has no picture, or when the picture cannot be shown (a movie
// of another size than the kept shape).
TextureInfo *eFrontEndMovieTexture();
