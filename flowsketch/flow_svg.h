// A sketch's trajectory store as an SVG picture: the window's drawing as vectors,
// so it scales without loss.
//
// One <svg> element of width x height pixels whose viewBox is the view square
// -0.5 .. 0.5 on both axes, stretched over the whole picture as the window
// stretches it (preserveAspectRatio="none"). First, for a sketch of the
// Curve field, a <desc> holding its formula (&, < and > as entities); then a
// <rect> over the whole view in backgroundColour, then a group that flips y,
// so y grows upwards as in the window and the stored coordinates are written
// as they are, holding for each stored trajectory, in store order, its start
// marker, a <circle> of radius markerRadius around point 0 in markerColour,
// and its <polyline> in trajectoryColour. Both are unfilled and stroked one
// pixel of the shorter side wide at the picture's own size, as OpenGL draws
// lines; they scale with the picture. The polyline is the trajectory as a
// reader sees it: its points up to where it comes to rest (settled_length,
// common/polyline_simplify.h), simplified within a tolerance of a
// twentieth of a pixel of the longer side, starting at point 0; every
// point of the trajectory lies within that tolerance of it. Coordinates
// have as many decimals as put them within a hundredth of a pixel (5 at
// 800 x 800), the marker's radius 7 significant digits; colours are the
// 8-bit values the window shows. A write allocates the simplification's
// work arrays once (ENOMEM when it cannot).
//
// Written through write_file_atomically: on failure false, error filled, and
// whatever was at path before is kept. write_sketch_svg writes the same text
// to an open stream (standard output), which stays open.
#ifndef FLOWSKETCH_FLOW_SVG_H
#define FLOWSKETCH_FLOW_SVG_H

#include <cstdio>

#include "common/image_file.h"
#include "flowsketch/flow_field.h"

bool save_sketch_svg(const Sketch& sketch, const char* path, int width, int height, FileError* error);
bool write_sketch_svg(const Sketch& sketch, FILE* file, int width, int height, FileError* error);

#endif
