// Conversions through OpenVDB (Debian's libopenvdb-dev): a model's
// triangles, or a volume file's grid, into a model's grids (model_grids.h),
// handed on as the bytes of an uncompressed NanoVDB file; and those grids
// written as an OpenVDB file. Nothing of OpenVDB's reaches past this file,
// and its exceptions are caught here: each call returns false with one
// line. openvdb::initialize() runs once, on the first call.
//
// The grids of a conversion, in the model's own coordinates:
//   surface          the level set (tools::meshToVolume) at voxelSize, with
//                    a band of surfaceBand voxels to either side (for a
//                    shell, from the model's unsigned distance, its walls
//                    thickness / 2 from the model's surface: a band of
//                    thickness + surfaceBand voxels outside them, so that
//                    the band's sound part holds the shell's inside);
//   surface.far      the unsigned distance to the same surface over the box
//                    of farPadding x the model's largest side around its
//                    box's centre, at farVoxels across that side: the
//                    unsigned distance at that voxel in a thin band
//                    (meshToVolume), made into a level set one voxel thick
//                    and swept out over the box (tools::maskSdf, fast
//                    sweeping), one voxel added back;
//   surface.closest  for a mesh, each surface voxel's closest triangle.
// A conversion of the same input with the same settings gives the same
// bytes.
#ifndef PAINTER_MODEL_VOLUME_CONVERT_H
#define PAINTER_MODEL_VOLUME_CONVERT_H

#include <cstddef>
#include <string>

#include "painter/model/mesh_file.h"

const int surfaceBand = 5;       // voxels of the surface grid's band to either side
const int farVoxels = 64;        // far grid voxels across the model's largest side
const float farPadding = 1.5f;   // the far grid's box: this x the largest side

struct ConvertSettings {
    float voxelSize;   // the surface grid's voxel, model units
    float thickness;   // a shell's thickness, model units; 0: the signed level set
};

// The model's grids from its triangles, as NanoVDB bytes.
bool convert_mesh(const MeshTriangles& mesh, const ConvertSettings& settings, std::string& nvdb,
                  char* reason, size_t reasonSize);

// The model's grids from a volume file's level set: the bytes of an
// OpenVDB file (.vdb) or of a NanoVDB file (.nvdb) whose level set has no
// far grid. The grid is named gridName, or is the first float grid. A
// level set whose far grid is there (as a conversion writes it) is taken
// as it is; any other is made again at its own (smallest) voxel: its zero
// surface (tools::volumeToMesh) converted as a model's triangles are.
// Reasons: "OpenVDB cannot read it: MESSAGE", "it has no float grid", "it
// has no grid \"NAME\"", "grid \"NAME\" is a fog volume, not a level set"
// (its class named), "grid \"NAME\" has no surface", "grid \"NAME\" is
// not in a linear space".
bool convert_vdb_volume(const std::string& bytes, const char* gridName, std::string& nvdb,
                        char* reason, size_t reasonSize);
bool convert_nvdb_volume(const std::string& bytes, const char* gridName, std::string& nvdb,
                         char* reason, size_t reasonSize);

// Writes a model's grids (NanoVDB bytes) to path as an OpenVDB file,
// atomically; false with the reason.
bool write_vdb_file(const std::string& nvdb, const char* path, char* reason, size_t reasonSize);

#endif
