// The transparent picture of painter-render: the painting made twice, on
// black and on white, and the RGBA picture of the two.
//
// Where a stroke covers a pixel with alpha a, the picture on black is
// k = a c and on white w = a c + (1 - a) 255. So a is 255 minus their
// difference (the channels' mean), and the colour k / a. Laid over any
// background the RGBA picture is what painting over that background gives,
// but for the rounding of the blending. A pixel no stroke reached has
// alpha 0 and colour 0.
#ifndef PAINTER_RENDERER_COMPOSE_H
#define PAINTER_RENDERER_COMPOSE_H

#include <cstddef>

// pixels RGB pixels of each into pixels RGBA ones.
void compose_transparent(const unsigned char* onBlack, const unsigned char* onWhite,
                         unsigned char* rgba, size_t pixels);

#endif
