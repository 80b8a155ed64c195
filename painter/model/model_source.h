// A model row's grids from its file: the one call a scene makes for each
// of its mesh and volume rows. Native programs convert a mesh (mesh_file.h,
// volume_convert.h) or a volume file, keeping each conversion in the cache
// (model_cache.h); the page reads only NanoVDB files that carry their far
// grid, as --save-volume writes them (model_source_web.cpp).
//
// Every file is read whole once, at most maxModelFileBytes, and its SHA-256
// taken from those bytes: a recipe names it, so that a replay is refused
// with any other file.
//
// Process-wide: the models loaded so far, by cache key, while any painting
// holds their grids (weak references, under a lock), so that a scene read
// twice (checked, then painted) converts and reads its models once.
#ifndef PAINTER_MODEL_MODEL_SOURCE_H
#define PAINTER_MODEL_MODEL_SOURCE_H

#include <cstddef>
#include <memory>
#include <string>

#include "painter/model/mesh_file.h"
#include "painter/model/model_grids.h"

const long long maxModelFileBytes = 1LL << 30;  // bytes of a model or volume file
const int defaultModelVoxels = 256;   // surface voxels across a mesh's largest side
const int minModelVoxels = 16;
const int maxModelVoxels = 1024;
const float defaultShellShare = 0.0125f;  // a default shell: this x the largest side...
const float minShellVoxels = 3.0f;        // ...and at least this many voxels thick

enum ModelKind {
    meshModel,
    volumeModel
};

// What a row asks for. The thickness and size are the scene's units.
struct ModelRequest {
    ModelKind kind;
    std::string path;  // the file, as it is opened
    std::string grid;  // a volume's grid; "" for its first float grid
    int voxels;        // a mesh's voxels across its largest side
    bool shell;        // a mesh asks to be painted as a shell
    float thickness;   // the shell's thickness; 0 for the default
    float scale;       // scene units a model unit, when known before the
                       // model is read (a fitted row: 0, worked out from
                       // the size and the model's box)
    float size;        // a fitted row's size: its box's largest side becomes it
};

struct LoadedModel {
    std::shared_ptr<const ModelGrids> grids;
    ModelBox box;        // the model's box, its own units
    std::string sha256;  // of the file's bytes
    long openEdges;      // of a mesh
    long triangles;      // of a mesh
    bool shell;          // painted as a shell (asked, or open)
    float thickness;     // the shell's thickness, scene units
    float scale;         // scene units a model unit
};

// Reads and converts (or finds in the cache) the model of request; false
// with the reason (mesh_file.h's, model_grids.h's, volume_convert.h's, or
// "No such file or directory", "not a regular file", "too large for a
// model (over 1 GiB)", "shell 0.001 is thinner than three voxels
// (0.0188)", "a volume is a .vdb or .nvdb file").
bool load_model(const ModelRequest& request, LoadedModel& model, char* reason, size_t reasonSize);

// Writes a model's grids to path, a NanoVDB file (.nvdb) or an OpenVDB
// file (.vdb, native programs only), atomically; false with the reason
// ("a volume is written as .vdb or .nvdb", or the writer's).
bool save_model_volume(const ModelGrids& grids, const char* path, char* reason,
                       size_t reasonSize);

// The file's bytes; false with the reason (the system's, "not a regular
// file", "too large for a model (over 1 GiB)").
bool read_model_file(const char* path, std::string& bytes, char* reason, size_t reasonSize);

#endif
