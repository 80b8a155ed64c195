// A model's grids, as every row of a mesh or a volume samples them: NanoVDB
// grids (Debian's libnanovdb-dev, header-only, so the page has them too),
// read from the bytes of a NanoVDB file. Nothing of NanoVDB's reaches past
// this file; the grids are made by volume_convert.h, or come in a file.
//
// A model's file holds three grids, found by the name N of its surface:
//   N          float, a level set of the surface: the signed distance to it
//              (negative inside) in a band of some voxels to either side;
//   N.far      float, the unsigned distance to the surface over a box some
//              way around it, at a coarser voxel;
//   N.closest  int32, beside N's band: the index of the closest triangle of
//              the model it was made from (mesh_file.h), -1 where none is.
//              Only a mesh's conversion has it.
// The sample is the surface grid's where it is sound, that is where every
// voxel its trilinear samples and their central differences read lies
// inside the band (its value below the band's half width less 2.75 voxels);
// elsewhere it is the far grid's distance with the surface grid's sign
// (the band's outside holds + or - its half width), and beyond the far
// grid's box the box's distance is added. So the value is a distance,
// near-exact near the surface, first-order away from it, positive outside,
// and its gradient leads to the surface from anywhere: no brush stalls.
//
// Gradients are central differences of trilinear samples one voxel apart,
// in the grid's own coordinates (unit length where the distance is exact).
//
// A file is checked before anything of it is read: every grid's nodes lie
// inside the bytes read, the checksum (when the file has one) matches, the
// surface is a float level set with cubic voxels. A ModelGrids is immutable
// and may be sampled from any number of threads at once: each sample makes
// its own accessors.
#ifndef PAINTER_MODEL_MODEL_GRIDS_H
#define PAINTER_MODEL_MODEL_GRIDS_H

#include <cstddef>
#include <memory>
#include <string>

#include "common/vec3.h"
#include "painter/model/mesh_file.h"

struct ModelGrids;

const char farGridSuffix[] = ".far";
const char closestGridSuffix[] = ".closest";
const char surfaceGridName[] = "surface";  // the surface grid of what a conversion writes

enum GridsRead {
    gridsRead,    // the surface and its far grid
    gridsNoFar,   // a sound level set without a far grid: the caller makes one
    gridsRefused  // reason says why
};

// Reads the grids of a NanoVDB file's bytes: the surface named gridName
// (null or "": the file's first float grid), its far and closest grids.
// Reasons: "not a NanoVDB file", "NanoVDB file is damaged: WHAT", "it has
// no float grid", "it has no grid \"NAME\"", "grid \"NAME\" is a fog volume,
// not a level set" (the class named: fog volume, staggered, point data,
// ...), "grid \"NAME\" does not have cubic voxels", "grid \"NAME\" is
// empty". On gridsNoFar, grids is null and name holds the surface's name.
GridsRead read_model_grids(const void* bytes, size_t size, const char* gridName,
                           std::shared_ptr<const ModelGrids>& grids, std::string& name,
                           char* reason, size_t reasonSize);

// The value at position p (the grids' coordinates), its gradient written.
float model_grids_sample(const ModelGrids& grids, const Vec3& p, Vec3& gradient);

// The box of the surface: the surface grid's active voxels less its band.
ModelBox model_grids_box(const ModelGrids& grids);

// The surface grid's voxel size.
float model_grids_voxel(const ModelGrids& grids);

// The closest triangle's index at p, the nearest voxel's; -1 where the
// grids have no closest grid or p is outside its band.
long model_grids_closest(const ModelGrids& grids, const Vec3& p);

// The grids as the bytes of a NanoVDB file, which read_model_grids reads
// back to the same grids; the closest grid only when withClosest (a volume
// file has no triangles for it to name).
std::string model_grids_file_bytes(const ModelGrids& grids, bool withClosest);

// The bytes the grids take in memory.
size_t model_grids_bytes(const ModelGrids& grids);

#endif
