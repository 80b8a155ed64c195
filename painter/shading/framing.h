// Framing: where the part of a scene's surface inside a box (the cube from
// -reach to reach) lies in the picture under a view, and the zoom and shift
// of the view that frame it.
//
// The brushes start in the cage (reach 1) and are pulled onto the surface
// nearest them, which may lie beyond it (the cowboy's neck and nose do):
// the whole surface they paint lies within paintedReach. A landscape whose
// ground and sky close around the view is framed by what the cage holds.
//
// The surface is found on a grid of framingCells cells a side through the
// box: every grid edge whose ends lie on either side of zero (value <= 0
// at one, > 0 at the other) gives a point by linear interpolation. Points
// are projected as the view's camera projects them at zoom 1 and no shift,
// to normalised picture coordinates: -1 to 1 across the frame, y up.
#ifndef PAINTER_SHADING_FRAMING_H
#define PAINTER_SHADING_FRAMING_H

#include "painter/field/field.h"
#include "painter/scenes/scene_field.h"
#include "painter/shading/view.h"

const int framingCells = 64;
const float cageReach = 1.0f;
const float paintedReach = 2.0f;

struct PictureExtent {
    bool found;  // any surface inside the cage
    float left;
    float right;
    float bottom;
    float top;
};

// The extent of the surface of scene inside the box of reach under view's
// camera.
PictureExtent surface_extent(const SceneSampler& scene, float reach, const ViewParams& view);

// Sets view's zoom and shift so that extent is centred in the frame and its
// larger side covers fill of the frame's side (1: edge to edge). An extent
// of nothing leaves the view as it is.
void frame_extent(const PictureExtent& extent, float fill, ViewParams& view);

// Brings a framed view's zoom and shift into the ranges a view takes
// (minZoom to maxZoom, -maxShift to maxShift): a shift or zoom beyond them
// scales the two down together, which keeps the framed point at the
// picture's centre and shows more around it; a zoom below minZoom is raised
// to it. A view inside the ranges is left as it is.
void limit_framing(ViewParams& view);

#endif
