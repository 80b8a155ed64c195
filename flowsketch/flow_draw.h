// Drawing of flowsketch's picture in OpenGL immediate mode.
//
// draw_circle emits one GL_LINE_LOOP of markerVertexCount vertices in the
// current colour, counter-clockwise from angle 0, each turned from the last by
// markerCos and markerSin (the cosine and sine of markerStepAngle, worked out
// once before main runs). draw_trajectory_store draws every stored trajectory
// in store order: its start marker, then its polyline. Both draw in whatever
// projection and model-view matrices are current and change neither.
#ifndef FLOWSKETCH_FLOW_DRAW_H
#define FLOWSKETCH_FLOW_DRAW_H

#include "common/vec3.h"

const int markerVertexCount = 32;     // vertices of a start marker
const double markerStepAngle = 0.19635;  // radians between marker vertices
const float markerRadius = 0.003f;    // start marker radius in view units

const Rgba markerColour = {0.7f, 0.1f, 0.1f, 1.0f};
const Rgba trajectoryColour = {0.4f, 0.6f, 0.6f, 1.0f};

extern const float markerCos;
extern const float markerSin;

// Turns (u, v) in place by the angle whose cosine is c and sine is s,
// counter-clockwise; both new values come from the old ones.
void rotate_vector_2d(float& u, float& v, float c, float s);

void draw_circle(float cx, float cy, float r);

void draw_trajectory_store();

#endif
