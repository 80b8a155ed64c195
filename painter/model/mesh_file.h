// Model files read through assimp (Debian's libassimp-dev): OBJ, STL, PLY,
// glTF and GLB, 3DS, Collada, OFF and every other format it reads. The
// model is what other viewers show: the node transforms applied to every
// mesh of the file and all of them together, polygons cut into triangles;
// points and lines are dropped. Nothing of assimp's reaches past this file.
//
// Vertices are welded by exact position (a format that repeats a corner per
// face, as STL does, still gives shared edges), so an edge that only one
// triangle has is an open edge: a model with any is not closed, and its
// inside is not defined. Triangles keep their order in the file (meshes in
// order, faces in order); a triangle's index is its place in that order,
// which the closest-triangle grid of a conversion names (volume_convert.h).
//
// A model is refused with one reason, and nothing is kept of it:
//   "No such file or directory" (the system's message), "not a regular file",
//   "assimp cannot read it: MESSAGE" (its own words, one line),
//   "it has no triangles (only points or lines)", "it has no triangles",
//   "vertex N is not a finite number",
//   "it has more than 4000000 triangles" (the limit given),
//   "it has no extent: all its vertices are in one place".
#ifndef PAINTER_MODEL_MESH_FILE_H
#define PAINTER_MODEL_MESH_FILE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/vec3.h"

const long maxModelTriangles = 4000000;  // triangles of a model a scene takes

// A box by its corners, low and high on each axis.
struct ModelBox {
    Vec3 low;
    Vec3 high;
};

// A model's triangles: points (welded), three point indices a triangle.
struct MeshTriangles {
    std::vector<Vec3> points;
    std::vector<uint32_t> corners;  // 3 a triangle
    ModelBox box;                   // of the points the triangles use
    long openEdges;                 // edges of one triangle only
    bool hadPointsOrLines;          // the file also had points or lines, dropped
};

inline long triangle_count(const MeshTriangles& mesh)
{
    return static_cast<long>(mesh.corners.size() / 3);
}

// Reads the model at path; false with the reason (no newline) when it is
// refused. maxTriangles is the limit (maxModelTriangles for a scene).
bool read_mesh_file(const char* path, long maxTriangles, MeshTriangles& mesh, char* reason,
                    size_t reasonSize);

#endif
