// painter-render --print-scene: a built-in scene written as a scene file.
#ifndef PAINTER_RENDERER_PRINT_SCENE_H
#define PAINTER_RENDERER_PRINT_SCENE_H

#include <cstdio>

// Writes the scene file of catalogue scene sceneId to out; returns the exit
// status: 0 written, 1 when it could not be (after a line on standard error
// naming program).
int print_builtin_scene(int sceneId, FILE* out, const char* program);

#endif
