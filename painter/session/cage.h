// The orientation cage of the rotate view: the cube [-1, 1]^3 split into
// 2 x 2 x 2 cells, 27 segments of length 2 drawn as separate GL_LINES
// primitives in scene coordinates: the 9 z-lines, then the 9 y-lines, then the
// 9 x-lines, each from its -1 end to its +1 end. Expects the rotate view's
// camera; leaves the current colour at the cage colour.
#ifndef PAINTER_SESSION_CAGE_H
#define PAINTER_SESSION_CAGE_H

void draw_orientation_cage();

#endif
