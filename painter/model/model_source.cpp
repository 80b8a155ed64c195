// A model row's grids in the native programs; see model_source.h.
#include "painter/model/model_source.h"

#include <strings.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>

#include "common/atomic_file.h"
#include "painter/model/model_cache.h"
#include "painter/model/volume_convert.h"

// Turns a model request into grids ready to paint, and writes grids back out as volume files.
// load_model hashes the file's bytes and the settings into a key, then tries the models alive in
// this process, the cache folder and at last a conversion. Whichever supplies the grids, a
// CacheEntry carries the box and the edge and triangle counts from which the scale and shell are
// then worked out. The table of loaded models is the only state shared between calls, and its lock
// is held just for lookups and updates, not while converting.
static const char keyHeader[] = "painter-model 1";  // the first line of a cache key's text

// The models loaded in this process, by cache key, while any painting
// holds their grids: a scene read again (a check, then the painting; the
// page's scene painted anew) shares them instead of reading the cache.
struct LoadedEntry {
    // Weak, so the table does not keep grids in memory once the last painting drops them.
    std::weak_ptr<const ModelGrids> grids;
    ModelBox box;
    long openEdges;
    long triangles;
};
// Guards loadedModels; find_loaded and keep_loaded each take it for their whole body.
static std::mutex loadedModelsLock;
static std::map<std::string, LoadedEntry> loadedModels;

static bool find_loaded(const std::string& key, LoadedModel& model, CacheEntry& entry)
{
    std::lock_guard<std::mutex> hold(loadedModelsLock);
    const auto found = loadedModels.find(key);
    if (found == loadedModels.end()) {
        return false;
    }
    // lock() takes a share in the same step as it tests for life, so the grids cannot be freed
    // between the test and their use.
    model.grids = found->second.grids.lock();
    if (model.grids == nullptr) {
        loadedModels.erase(found);
        return false;
    }
    // Only the measurements are filled in; entry.nvdb is left alone, as the grids are already in
    // memory.
    entry.box = found->second.box;
    entry.openEdges = found->second.openEdges;
    entry.triangles = found->second.triangles;
    return true;
}

static void keep_loaded(const std::string& key, const LoadedModel& model, const CacheEntry& entry)
{
    std::lock_guard<std::mutex> hold(loadedModelsLock);
    // Dead entries are swept at each insertion, so the table does not grow with every model ever
    // loaded. erase returns the next iterator, which keeps the walk valid.
    for (auto i = loadedModels.begin(); i != loadedModels.end();) {
        i = i->second.grids.expired() ? loadedModels.erase(i) : std::next(i);
    }
    loadedModels[key] = LoadedEntry{model.grids, entry.box, entry.openEdges, entry.triangles};
}

static bool fail(char* reason, size_t size, const char* text)
{
    snprintf(reason, size, "%s", text);
    return false;
}

static bool has_extension(const std::string& path, const char* extension)
{
    const size_t n = strlen(extension);
    // Case is ignored, and a path that is nothing but the extension does not count. The dot is
    // part of the comparison, so "a.nvdb" does not pass for ".vdb".
    return path.size() > n && strcasecmp(path.c_str() + path.size() - n, extension) == 0;
}

static float largest_side(const ModelBox& b)
{
    return std::fmax(b.high.x - b.low.x, std::fmax(b.high.y - b.low.y, b.high.z - b.low.z));
}

// The cache key's text: the file's digest and every setting the
// conversion depends on.
static std::string cache_key(const ModelRequest& request, const std::string& digest)
{
    char text[1024];
    if (request.kind == meshModel) {
        // Floats are written in hexadecimal, which is exact, so two sizes that differ in the last
        // bit get different keys. Scale and size belong here because they convert the shell's
        // thickness into model units.
        snprintf(text, sizeof text, "%s\nmesh %s\nvoxels %d\nshell %d %a\nscale %a size %a\n",
                 keyHeader, digest.c_str(), request.voxels, request.shell ? 1 : 0,
                 static_cast<double>(request.thickness), static_cast<double>(request.scale),
                 static_cast<double>(request.size));
    } else {
        snprintf(text, sizeof text, "%s\nvolume %s\ngrid %zu %s\n", keyHeader, digest.c_str(),
                 request.grid.size(), request.grid.c_str());
    }
    return sha256_hex(text, strlen(text));
}

// Scene units a model unit: given, or the fitted size over the largest side.
static float row_scale(const ModelRequest& request, const ModelBox& box)
{
    return request.scale > 0.0f ? request.scale : request.size / largest_side(box);
}

// The shell's thickness in the model's units, for a shell painted; false
// with the reason when the one asked is too thin for the voxels.
static bool shell_thickness(const ModelRequest& request, const ModelBox& box, float voxel,
                            float& thickness, char* reason, size_t reasonSize)
{
    const float scale = row_scale(request, box);
    const float thinnest = minShellVoxels * voxel;
    if (request.thickness > 0.0f) {
        // The request is in scene units: 0.3 at scale 2 is 0.15 in the model. The message below
        // multiplies by the scale again, so that both of its figures are in scene units.
        thickness = request.thickness / scale;
        if (thickness < thinnest) {
            snprintf(reason, reasonSize, "shell %g is thinner than three voxels (%.3g)",
                     static_cast<double>(request.thickness), static_cast<double>(thinnest * scale));
            return false;
        }
        return true;
    }
    // With no thickness asked for, the default share is raised to the thinnest allowed, so this
    // path does not refuse.
    thickness = std::fmax(defaultShellShare * largest_side(box), thinnest);
    return true;
}

static bool grids_of(const std::string& nvdb, const char* grid, LoadedModel& model, char* reason,
                     size_t reasonSize)
{
    std::string name;
    const GridsRead read = read_model_grids(nvdb.data(), nvdb.size(), grid, model.grids, name,
                                            reason, reasonSize);
    // Bytes that reach here come from a conversion or the cache, so a missing far grid is a
    // failure and not a cue to convert. model.grids is null in that case.
    if (read == gridsNoFar) {
        return fail(reason, reasonSize, "its conversion has no far grid");
    }
    return read == gridsRead;
}

static bool convert_mesh_model(const ModelRequest& request, LoadedModel& model,
                               CacheEntry& entry, char* reason, size_t reasonSize)
{
    MeshTriangles mesh;
    if (!read_mesh_file(request.path.c_str(), maxModelTriangles, mesh, reason, reasonSize)) {
        return false;
    }
    // A largest side of 2 at 100 voxels gives a voxel of 0.02. load_model repeats this formula for
    // its shell check, so the two must stay alike.
    const float voxel = largest_side(mesh.box) / static_cast<float>(request.voxels);
    float thickness = 0.0f;
    // A mesh with open edges encloses no definite inside, so it becomes a shell even when none was
    // asked for. A solid passes on a thickness of 0.
    const bool shell = request.shell || mesh.openEdges > 0;
    if (shell && !shell_thickness(request, mesh.box, voxel, thickness, reason, reasonSize)) {
        return false;
    }
    const ConvertSettings settings = {voxel, thickness};
    if (!convert_mesh(mesh, settings, entry.nvdb, reason, reasonSize)) {
        return false;
    }
    entry.box = mesh.box;
    entry.openEdges = mesh.openEdges;
    entry.triangles = triangle_count(mesh);
    return grids_of(entry.nvdb, surfaceGridName, model, reason, reasonSize);
}

static bool convert_volume_model(const ModelRequest& request, const std::string& bytes,
                                 LoadedModel& model, CacheEntry& entry, bool& keep, char* reason,
                                 size_t reasonSize)
{
    const char* grid = request.grid.c_str();
    keep = true;
    if (has_extension(request.path, ".nvdb")) {
        std::string name;
        const GridsRead read = read_model_grids(bytes.data(), bytes.size(), grid, model.grids,
                                                name, reason, reasonSize);
        if (read == gridsRefused) {
            return false;
        }
        if (read == gridsRead) {
            // The file already holds its far grid, so nothing was converted, entry.nvdb is empty
            // and there is nothing to cache.
            keep = false;
            entry.box = model_grids_box(*model.grids);
            return true;
        }
        // Reached for a level set without a far grid, which the conversion supplies.
        if (!convert_nvdb_volume(bytes, grid, entry.nvdb, reason, reasonSize)) {
            return false;
        }
    } else if (has_extension(request.path, ".vdb")) {
        if (!convert_vdb_volume(bytes, grid, entry.nvdb, reason, reasonSize)) {
            return false;
        }
    } else {
        return fail(reason, reasonSize, "a volume is a .vdb or .nvdb file");
    }
    // A null name takes the first float grid of the converted bytes; load_model reads a cached
    // volume the same way.
    if (!grids_of(entry.nvdb, nullptr, model, reason, reasonSize)) {
        return false;
    }
    entry.box = model_grids_box(*model.grids);
    entry.openEdges = 0;
    entry.triangles = 0;
    return true;
}

bool load_model(const ModelRequest& request, LoadedModel& model, char* reason, size_t reasonSize)
{
    model = LoadedModel{};
    std::string bytes;
    if (!read_model_file(request.path.c_str(), bytes, reason, reasonSize)) {
        return false;
    }
    model.sha256 = sha256_hex(bytes.data(), bytes.size());
    const std::string folder = model_cache_folder();
    const std::string key = cache_key(request, model.sha256);
    CacheEntry entry;
    // The order runs from cheapest to dearest. A cache entry counts only if its grids can also be
    // read; otherwise the model is converted afresh.
    const bool cached = find_loaded(key, model, entry) ||
                        (read_cache_entry(folder, key, entry) &&
                        grids_of(entry.nvdb, request.kind == meshModel ? surfaceGridName : nullptr,
                                 model, reason, reasonSize));
    if (!cached) {
        // Clears what a failed cache read may have left in the entry.
        entry = CacheEntry{};
        bool keep = true;
        const bool ok = request.kind == meshModel
                            ? convert_mesh_model(request, model, entry, reason, reasonSize)
                            : convert_volume_model(request, bytes, model, entry, keep, reason,
                                                   reasonSize);
        if (!ok) {
            // A failed load hands back an empty model, not one half filled.
            model = LoadedModel{};
            return false;
        }
        if (keep) {
            // No result is looked at: without the entry, a later process merely converts again.
            write_cache_entry(folder, key, entry);
        }
    }
    keep_loaded(key, model, entry);
    model.sha256 = sha256_hex(bytes.data(), bytes.size());
    model.box = entry.box;
    model.openEdges = entry.openEdges;
    model.triangles = entry.triangles;
    model.scale = row_scale(request, entry.box);
    // Worked out from the entry and not from the conversion, so a cached model gets the same
    // answer as a fresh one.
    model.shell = request.kind == meshModel && (request.shell || entry.openEdges > 0);
    if (model.shell) {
        float thickness = 0.0f;
        const float voxel = largest_side(entry.box) / static_cast<float>(request.voxels);
        if (!shell_thickness(request, entry.box, voxel, thickness, reason, reasonSize)) {
            model = LoadedModel{};
            return false;
        }
        // Back to scene units: the 0.15 from above at scale 2 is 0.3 again.
        model.thickness = thickness * model.scale;
    }
    return true;
}

// Carries the bytes through the writer's untyped context. It only points at them, so they must
// outlive the write; save_model_volume keeps both on its stack.
struct VolumeBytes {
    const std::string* bytes;
};

static bool write_volume_bytes(FILE* file, void* context, FileError*)
{
    const std::string& bytes = *static_cast<VolumeBytes*>(context)->bytes;
    // A short write returns false, which reports the failure to write_file_atomically.
    return fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

bool save_model_volume(const ModelGrids& grids, const char* path, char* reason,
                       size_t reasonSize)
{
    const std::string name(path);
    // The closest grid is left out, since its triangle indices mean nothing without the mesh. Both
    // formats start from these NanoVDB bytes, and the path's extension picks between them.
    const std::string bytes = model_grids_file_bytes(grids, false);
    if (has_extension(name, ".vdb")) {
        return write_vdb_file(bytes, path, reason, reasonSize);
    }
    if (!has_extension(name, ".nvdb")) {
        return fail(reason, reasonSize, "a volume is written as .vdb or .nvdb");
    }
    VolumeBytes context = {&bytes};
    FileError error;
    if (!write_file_atomically(path, write_volume_bytes, &context, &error)) {
        return fail(reason, reasonSize, error.reason);
    }
    return true;
}
