// Drawing of flowsketch's picture, shared by the window and the headless
// renderer; nothing here knows where it draws.
//
// set_sketch_gl_state and set_sketch_view set up what both front ends draw
// with: the background as clear colour, no depth test, no lighting, and the
// view that maps -0.5 .. 0.5 on both axes onto the whole width x height
// drawable (stretched when it is not square). draw_sketch clears and draws
// the sketch's whole store. draw_circle emits one GL_LINE_LOOP of
// markerVertexCount vertices in the current colour, counter-clockwise from
// angle 0, each turned from the last by markerCos and markerSin (the cosine
// and sine of markerStepAngle: constants of the process, worked out once
// before main runs and never changed). draw_trajectory_store draws every
// stored trajectory of a sketch in store order, its start marker, then its
// polyline, from client vertex arrays; draw_trajectory_store_immediate sends
// the same vertices one call at a time, with the same pixels. These two draw
// in whatever projection and model-view matrices are current and change
// neither. Nothing here changes a sketch, and nothing here keeps data of its
// own between calls.
#ifndef FLOWSKETCH_FLOW_DRAW_H
#define FLOWSKETCH_FLOW_DRAW_H

#include "common/vec3.h"
#include "flowsketch/flow_field.h"

const int markerVertexCount = 32;     // vertices of a start marker
const double markerStepAngle = 0.19635;  // radians between marker vertices
const float markerRadius = 0.003f;    // start marker radius in view units

const Rgba backgroundColour = {0.7f, 0.8f, 0.8f, 0.0f};  // clear colour
const Rgba markerColour = {0.7f, 0.1f, 0.1f, 1.0f};
const Rgba trajectoryColour = {0.4f, 0.6f, 0.6f, 1.0f};

extern const float markerCos;
extern const float markerSin;

// Turns (u, v) in place by the angle whose cosine is c and sine is s,
// counter-clockwise; both new values come from the old ones.
void rotate_vector_2d(float& u, float& v, float c, float s);

// The marker's vertices, as draw_circle sends them.
void marker_vertices(float cx, float cy, float r, float vertices[markerVertexCount][2]);

void draw_circle(float cx, float cy, float r);

// Every stored trajectory from client vertex arrays: per trajectory, one
// glDrawArrays of its marker and one of its polyline. The client vertex
// array state is put back after.
void draw_trajectory_store(const Sketch& sketch);
// The same for the stored trajectories first .. trajectoryCount - 1 only:
// drawn over a picture of the ones before, with nothing blended, they give
// the pixels of a whole redraw (the web page's way of adding one).
void draw_trajectories_from(const Sketch& sketch, int first);
// The same primitives one glVertex2f at a time: the reference the arrays
// draw the same pixels as.
void draw_trajectory_store_immediate(const Sketch& sketch);

// Clear colour backgroundColour; depth test and lighting off.
void set_sketch_gl_state();

// Viewport over the whole width x height drawable; projection the view
// square -0.5 .. 0.5 (gluOrtho2D); model-view the identity.
void set_sketch_view(int width, int height);

// One redraw: clear the colour, depth and stencil buffers, then every
// trajectory stored in sketch.
void draw_sketch(const Sketch& sketch);

#endif
