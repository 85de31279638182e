#pragma once
// The movie texture: the front end draws a playing movie through one texture,
// "MovieTexture", whose pixels are the image of a graphics-library shape of
// 32-bit texels at the movie's size. The shape is made once and kept; each
// frame the movie is decoded into it and sent to the device texture.
struct Movie;
struct TextureInfo;

namespace ZJGL
{
struct Shape;
}

// Points the texture at the movie's shape (made, with the player's colour
// set-up, the first time) and makes its device texture; false when the shape
// cannot be made or is of another size than the movie.
bool eCreateMovieTexture(TextureInfo *texture, Movie *movie);
// Decodes the movie's next frame into the shape and sends it to the texture's device texture.
bool eUpdateMovieTexture(TextureInfo *texture, Movie *movie);
// The kept shape (null before the first movie texture).
ZJGL::Shape *eGetMovieShape();
