// A model's NanoVDB grids: reading them safely, sampling them; see
// model_grids.h.
#include "painter/model/model_grids.h"

#include <nanovdb/NanoVDB.h>
#include <nanovdb/util/GridChecksum.h>
#include <nanovdb/util/GridHandle.h>
#include <nanovdb/util/HostBuffer.h>
#include <nanovdb/util/SampleFromVoxels.h>

#include <cmath>
#include <cstdio>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "painter/model/nanovdb_file.h"

// Turns the bytes of a NanoVDB file into a checked set of grids and answers distance, gradient and
// closest-triangle queries from it. Reading cuts the file into one buffer per grid, checks each
// grid it uses before following its nodes, picks the surface grid and finds its companions by name
// suffix. Sampling trusts those checks and tests no node again, so a ModelGrids must come out of
// read_model_grids. A query uses the narrow surface grid near the surface and the far grid
// elsewhere, with the surface grid giving the sign.
typedef nanovdb::GridHandle<nanovdb::HostBuffer> Handle;
typedef nanovdb::FloatGrid FloatGrid;
typedef nanovdb::NanoGrid<int32_t> IndexGrid;

// Trilinear samples are read this far (in voxels) from the point at most,
// and their central differences one voxel farther: a sample is sound where
// its value is below the band's half width less this.
static const float soundMargin = 2.75f;
static const float cubicTolerance = 1e-5f;  // voxel sides that differ by less are one
// With maxGridName this bounds what a segment's header can make the reader allocate before the
// grids themselves are reached.
static const uint16_t maxFileGrids = 64;    // grids of one segment a file may have
static const uint32_t maxGridName = 4096;   // bytes of a grid's name

// Owns the grids' buffers together with the numbers worked out from them once at reading. It is
// handed out as a pointer to const, and the sampling functions only read it.
struct ModelGrids {
    Handle surface;
    Handle far;
    Handle closest;  // empty when there is none
    float voxel;     // the surface's voxel size
    float soundLimit;  // |value| below which the surface grid is sound
    // One voxel in, because the central differences at a point of this box read one voxel to
    // either side and must still find stored values.
    nanovdb::Vec3f farLow;   // the far grid's box, index coordinates, one voxel in
    nanovdb::Vec3f farHigh;
    ModelBox box;
};

// format takes at most one %s, filled by name; a format without one ignores name. Returns
// gridsRefused, so that a caller can refuse in one return statement.
static GridsRead refuse(char* reason, size_t size, const char* format, const char* name = "")
{
    snprintf(reason, size, format, name);
    return gridsRefused;
}

// The reason a file's bytes are refused for; false.
static bool damaged(char* reason, size_t size, const char* text)
{
    snprintf(reason, size, "%s", text);
    return false;
}

// ---------------------------------------------------------------------------
// Reading. The file is a run of segments: a header, the metadata of its
// grids, then each grid's bytes. Only uncompressed files are read, and
// nothing is trusted before it is checked against the bytes there are.

struct FileGrid {
    std::string name;
    Handle handle;
};

// Every node of the grid lies inside its buffer, so that nothing read
// through it later reads outside.
template <typename GridT>
static bool nodes_inside(const GridT& grid, size_t size)
{
    const uint8_t* start = reinterpret_cast<const uint8_t*>(&grid);
    const uint8_t* end = start + size;
    // The size the grid claims must fit the buffer, and the grid and tree structures must be
    // inside before the tree is read.
    if (grid.gridSize() > size || sizeof(GridT) + sizeof(typename GridT::TreeType) > size) {
        return false;
    }
    const auto& tree = grid.tree();
    const uint8_t* root = reinterpret_cast<const uint8_t*>(&tree.root());
    // The root is found through an offset stored in the tree, so its place is checked before any
    // of its fields is read.
    if (root < reinterpret_cast<const uint8_t*>(&tree + 1) ||
        root + sizeof(tree.root()) > end) {
        return false;
    }
    const auto& r = tree.root();
    // memUsage depends on the number of tiles, which is read from the root itself. That is why the
    // root's fixed part had to be inside first; now its whole table is.
    if (root + r.memUsage() > end || r.memUsage() < sizeof(r)) {
        return false;
    }
    // Nodes may start only after the root's table, so a child offset cannot lead back into the
    // grid, tree or root.
    const uint8_t* nodes = root + r.memUsage();
    auto inside = [&](const void* p, size_t n) {
        const uint8_t* b = reinterpret_cast<const uint8_t*>(p);
        return b >= nodes && b + n <= end && (reinterpret_cast<uintptr_t>(b) % NANOVDB_DATA_ALIGNMENT) == 0;
    };
    for (auto upper = r.beginChild(); upper; ++upper) {
        // Each node is checked before its children are walked, because its child mask and offsets
        // lie in the node itself.
        if (!inside(&*upper, sizeof(*upper))) {
            return false;
        }
        for (auto lower = upper->beginChild(); lower; ++lower) {
            if (!inside(&*lower, sizeof(*lower))) {
                return false;
            }
            for (auto leaf = lower->beginChild(); leaf; ++leaf) {
                if (!inside(&*leaf, sizeof(*leaf))) {
                    return false;
                }
            }
        }
    }
    return true;
}

// The grids of the file's bytes, each checked; false with the reason.
static bool read_file_grids(const uint8_t* bytes, size_t size, std::vector<FileGrid>& grids,
                            char* reason, size_t reasonSize)
{
    // at never passes size, so size - at cannot wrap. Lengths from the file are compared with that
    // rest and not added to at first, as a huge length could overflow the sum.
    size_t at = 0;
    bool any = false;
    while (at < size) {
        nanovdb::io::Header header;
        if (size - at < sizeof header) {
            return damaged(reason, reasonSize, "NanoVDB file is damaged: it ends early");
        }
        memcpy(&header, bytes + at, sizeof header);
        at += sizeof header;
        // After a sound segment the next bytes must start another one, so a wrong magic number
        // means stray bytes there and a foreign file only at the beginning.
        if (header.magic != NANOVDB_MAGIC_NUMBER) {
            return damaged(reason, reasonSize,
                           any ? "NanoVDB file is damaged: bytes after its grids"
                               : "not a NanoVDB file");
        }
        any = true;
        if (header.version.getMajor() != NANOVDB_MAJOR_VERSION_NUMBER) {
            snprintf(reason, reasonSize, "NanoVDB file of version %u, not %u, which this program reads",
                     header.version.getMajor(), NANOVDB_MAJOR_VERSION_NUMBER);
            return false;
        }
        if (header.codec != nanovdb::io::Codec::NONE) {
            return damaged(reason, reasonSize, "NanoVDB file is compressed: write it uncompressed");
        }
        if (header.gridCount > maxFileGrids) {
            return damaged(reason, reasonSize, "NanoVDB file has too many grids");
        }
        std::vector<nanovdb::io::MetaData> metas(header.gridCount);
        std::vector<std::string> names(header.gridCount);
        for (int g = 0; g < header.gridCount; g++) {
            nanovdb::io::MetaData& m = metas[g];
            if (size - at < sizeof m) {
                return damaged(reason, reasonSize, "NanoVDB file is damaged: it ends early");
            }
            memcpy(&m, bytes + at, sizeof m);
            at += sizeof m;
            // nameSize counts the closing zero, so "torus" has 6. Requiring that zero at the end
            // keeps the assign below, which reads up to a zero, inside the name.
            if (m.nameSize == 0 || m.nameSize > maxGridName || size - at < m.nameSize ||
                bytes[at + m.nameSize - 1] != '\0') {
                return damaged(reason, reasonSize, "NanoVDB file is damaged: a grid's name");
            }
            names[g].assign(reinterpret_cast<const char*>(bytes + at));
            at += m.nameSize;
        }
        // The grids' bytes follow only after the metadata of all grids in the segment, in the same
        // order, hence the second loop.
        for (int g = 0; g < header.gridCount; g++) {
            const uint64_t n = metas[g].gridSize;
            // At least a GridData must be there, since checked_grid reads its magic number and
            // type before anything else.
            if (n < sizeof(nanovdb::GridData) || size - at < n) {
                return damaged(reason, reasonSize, "NanoVDB file is damaged: it ends early");
            }
            Handle handle(nanovdb::HostBuffer::create(n));
            // Each grid gets a buffer of its own, because in the file it can start at any offset
            // while nodes_inside asks for aligned nodes.
            memcpy(handle.data(), bytes + at, n);
            at += n;
            grids.push_back(FileGrid{names[g], std::move(handle)});
        }
    }
    // Reached only for an empty file, where the loop did not run at all.
    if (!any) {
        return damaged(reason, reasonSize, "not a NanoVDB file");
    }
    return true;
}

// The checksum of the grid's head (grid, tree, root and its tiles) as its
// file gives it, when it gives one. Only the head's: NanoVDB's checksum of
// the nodes depends on the width of uint_fast32_t, so a 64-bit program's
// differs from the page's; the cache's entries have a SHA-256 of their own.
template <typename GridT>
static bool head_checksum_matches(const GridT& grid)
{
    const nanovdb::GridChecksum stored(grid.checksum(), nanovdb::ChecksumMode::Full);
    // A grid stored without a checksum is accepted, having nothing to compare with.
    if (stored.isEmpty()) {
        return true;
    }
    nanovdb::GridChecksum head;
    // Partial mode works out the head's sum alone. It is part 0 of both checksums, so it can be
    // compared with a stored full one.
    head(grid, nanovdb::ChecksumMode::Partial);
    return head.crc32(0) == stored.crc32(0);
}

// A map whose numbers are all finite, so that every index worked out
// through it is too.
template <typename GridT>
static bool finite_map(const GridT& grid)
{
    // The origin shows the map's translation, and the point (1, 1, 1) brings in its matrix. The
    // way back, the gradient map and the voxel size are tested as well, since sampling goes
    // through them.
    const nanovdb::Vec3f a = grid.worldToIndexF(nanovdb::Vec3f(0.0f, 0.0f, 0.0f));
    const nanovdb::Vec3f b = grid.worldToIndexF(nanovdb::Vec3f(1.0f, 1.0f, 1.0f));
    const nanovdb::Vec3f c = grid.indexToWorldF(nanovdb::Vec3f(1.0f, 1.0f, 1.0f));
    const nanovdb::Vec3f g = grid.indexToWorldGradF(nanovdb::Vec3f(1.0f, 1.0f, 1.0f));
    for (int i = 0; i < 3; i++) {
        if (!std::isfinite(a[i]) || !std::isfinite(b[i]) || !std::isfinite(c[i]) ||
            !std::isfinite(g[i]) || !std::isfinite(grid.voxelSize()[i])) {
            return false;
        }
    }
    return true;
}

// A float or int32 grid of the file, its nodes and checksum checked; null
// for a grid of another type.
template <typename ValueT>
static const nanovdb::NanoGrid<ValueT>* checked_grid(const FileGrid& file, bool& damaged)
{
    // Null has two meanings that damaged tells apart: false for a sound grid of another type,
    // which a search may pass over, and true for one that failed a check.
    damaged = false;
    const nanovdb::GridData* data = reinterpret_cast<const nanovdb::GridData*>(file.handle.data());
    if (data->mMagic != NANOVDB_MAGIC_NUMBER) {
        damaged = true;
        return nullptr;
    }
    // The type is compared before the cast below, because the node layout depends on the value
    // type.
    if (data->mGridType != nanovdb::mapToGridType<ValueT>()) {
        return nullptr;
    }
    const auto* grid = reinterpret_cast<const nanovdb::NanoGrid<ValueT>*>(data);
    // The order matters: nodes_inside comes first, as the checksum reads the root and its tiles
    // and may do so only once they are known to lie in the buffer.
    if (!nodes_inside(*grid, file.handle.size()) || !head_checksum_matches(*grid) ||
        !finite_map(*grid)) {
        damaged = true;
        return nullptr;
    }
    return grid;
}

// Words for the refusal message of a float grid that is not a level set.
static const char* class_name(nanovdb::GridClass c)
{
    switch (c) {
    case nanovdb::GridClass::FogVolume:
        return "a fog volume";
    case nanovdb::GridClass::Staggered:
        return "a staggered grid";
    case nanovdb::GridClass::PointIndex:
        return "a point index grid";
    case nanovdb::GridClass::PointData:
        return "a point data grid";
    case nanovdb::GridClass::Topology:
        return "a topology grid";
    case nanovdb::GridClass::VoxelVolume:
        return "a voxel volume";
    case nanovdb::GridClass::IndexGrid:
        return "an index grid";
    default:
        return "an unknown kind of grid";
    }
}

static bool cubic(const nanovdb::Vec3R& v)
{
    // The tolerance is relative to the x side: with 0.1 a difference up to 0.000001 passes. A
    // zero, negative or NaN size fails, as the comparisons are then false.
    return std::fabs(v[0] - v[1]) <= cubicTolerance * v[0] &&
           std::fabs(v[0] - v[2]) <= cubicTolerance * v[0] && v[0] > 0.0;
}

// The surface's box, in the grid's coordinates: the box of the voxels
// within half a voxel of it (the nearest to it on either side), so within
// half a voxel of the surface's own box.
static ModelBox surface_box(const FloatGrid& grid)
{
    const float near = 0.5f * static_cast<float>(grid.voxelSize()[0]);
    // Starts as an inside-out box, so the first voxel found sets both corners, and low above high
    // afterwards means none was found.
    nanovdb::Coord low(INT32_MAX, INT32_MAX, INT32_MAX);
    nanovdb::Coord high(INT32_MIN, INT32_MIN, INT32_MIN);
    const auto& root = grid.tree().root();
    for (auto upper = root.beginChild(); upper; ++upper) {
        for (auto lower = upper->beginChild(); lower; ++lower) {
            for (auto leaf = lower->beginChild(); leaf; ++leaf) {
                // A leaf holds 8 x 8 x 8 = 512 voxels.
                for (uint32_t n = 0; n < 512; n++) {
                    // Written as a negated <= so that a NaN value is skipped too. With voxels of
                    // 0.1 only values from -0.05 to 0.05 count.
                    if (!leaf->isActive(n) || !(std::fabs(leaf->getValue(n)) <= near)) {
                        continue;
                    }
                    const nanovdb::Coord c = leaf->offsetToGlobalCoord(n);
                    low = low.minComponent(c);
                    high = high.maxComponent(c);
                }
            }
        }
    }
    // No voxel lies that near the surface, so the box of the grid's active voxels is used instead.
    if (low[0] > high[0]) {
        low = grid.indexBBox().min();
        high = grid.indexBBox().max();
    }
    const nanovdb::Vec3f l = grid.indexToWorldF(nanovdb::Vec3f(low[0], low[1], low[2]));
    const nanovdb::Vec3f h = grid.indexToWorldF(nanovdb::Vec3f(high[0], high[1], high[2]));
    ModelBox box;
    // Sorted again on each axis, because a map that mirrors an axis swaps low and high.
    box.low = Vec3{std::fmin(l[0], h[0]), std::fmin(l[1], h[1]), std::fmin(l[2], h[2])};
    box.high = Vec3{std::fmax(l[0], h[0]), std::fmax(l[1], h[1]), std::fmax(l[2], h[2])};
    return box;
}

static int find_grid(const std::vector<FileGrid>& grids, const std::string& name)
{
    // The first grid of a name wins when a file repeats it.
    for (size_t i = 0; i < grids.size(); i++) {
        if (grids[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

GridsRead read_model_grids(const void* bytes, size_t size, const char* gridName,
                           std::shared_ptr<const ModelGrids>& out, std::string& name,
                           char* reason, size_t reasonSize)
{
    // Both outputs are emptied first. out is set only on full success, while name is set as soon
    // as the surface grid is chosen and so is also known when gridsNoFar is returned.
    out.reset();
    name.clear();
    try {
        std::vector<FileGrid> grids;
        if (!read_file_grids(static_cast<const uint8_t*>(bytes), size, grids, reason,
                             reasonSize)) {
            return gridsRefused;
        }
        int surface = -1;
        bool damaged = false;
        // A name given must match exactly and be a float grid. Without one, the first float grid
        // in file order is taken.
        if (gridName != nullptr && gridName[0] != '\0') {
            surface = find_grid(grids, gridName);
            if (surface < 0) {
                return refuse(reason, reasonSize, "it has no grid \"%s\"", gridName);
            }
            if (checked_grid<float>(grids[surface], damaged) == nullptr) {
                return damaged ? refuse(reason, reasonSize, "NanoVDB file is damaged: grid \"%s\"",
                                        gridName)
                               : refuse(reason, reasonSize, "grid \"%s\" is not a float grid",
                                        gridName);
            }
        } else {
            for (size_t i = 0; i < grids.size() && surface < 0; i++) {
                // Sound grids of other types are passed over, but a damaged float grid met before
                // the first good one refuses the file. Grids after the chosen one are not looked
                // at by this loop.
                if (checked_grid<float>(grids[i], damaged) != nullptr) {
                    surface = static_cast<int>(i);
                } else if (damaged) {
                    return refuse(reason, reasonSize, "NanoVDB file is damaged: grid \"%s\"",
                                  grids[i].name.c_str());
                }
            }
            if (surface < 0) {
                return refuse(reason, reasonSize, "it has no float grid");
            }
        }
        name = grids[surface].name;
        // Not null, as this same grid has just passed the same check in either branch above.
        const FloatGrid* s = checked_grid<float>(grids[surface], damaged);
        if (!s->isLevelSet()) {
            char what[256];
            // Formatted in two steps: the class goes in now, and %%s leaves a %s that refuse fills
            // with the grid's name.
            snprintf(what, sizeof what, "grid \"%%s\" is %s, not a level set",
                     class_name(s->gridClass()));
            return refuse(reason, reasonSize, what, name.c_str());
        }
        if (!cubic(s->voxelSize())) {
            return refuse(reason, reasonSize, "grid \"%s\" does not have cubic voxels", name.c_str());
        }
        // The background of a level set is its band's half width. The negated test refuses zero,
        // negative and NaN.
        if (s->activeVoxelCount() == 0 || !(s->tree().background() > 0.0f)) {
            return refuse(reason, reasonSize, "grid \"%s\" is empty", name.c_str());
        }
        const int far = find_grid(grids, name + farGridSuffix);
        const FloatGrid* f = far >= 0 ? checked_grid<float>(grids[far], damaged) : nullptr;
        if (far >= 0 && f == nullptr) {
            return refuse(reason, reasonSize, "grid \"%s\" is damaged or not a float grid",
                          grids[far].name.c_str());
        }
        // No far grid is not a refusal: the caller gets a result of its own and the surface grid's
        // name, but no grids.
        if (f == nullptr) {
            return gridsNoFar;
        }
        const nanovdb::CoordBBox fb = f->indexBBox();
        // Each axis needs at least 4 voxels, so that taking one off both ends leaves a box. With
        // indices 0 to 3 the box is 1 to 2, and differences at its edge read 0 to 3.
        if (f->activeVoxelCount() == 0 || !cubic(f->voxelSize()) ||
            fb.max()[0] - fb.min()[0] < 3 || fb.max()[1] - fb.min()[1] < 3 ||
            fb.max()[2] - fb.min()[2] < 3) {
            return refuse(reason, reasonSize, "grid \"%s\" is not a far field",
                          grids[far].name.c_str());
        }
        std::shared_ptr<ModelGrids> m = std::make_shared<ModelGrids>();
        m->voxel = static_cast<float>(s->voxelSize()[0]);
        // With voxels of 0.1 and a half width of 0.3 the limit is 0.3 - 0.275 = 0.025; nearer the
        // band's edge, samples would mix in background values.
        m->soundLimit = s->tree().background() - soundMargin * m->voxel;
        m->farLow = nanovdb::Vec3f(fb.min()[0] + 1.0f, fb.min()[1] + 1.0f, fb.min()[2] + 1.0f);
        m->farHigh = nanovdb::Vec3f(fb.max()[0] - 1.0f, fb.max()[1] - 1.0f, fb.max()[2] - 1.0f);
        m->box = surface_box(*s);
        const int closest = find_grid(grids, name + closestGridSuffix);
        if (closest >= 0) {
            // The closest-triangle grid may be missing, but one that is there must be sound, or
            // the whole file is refused.
            if (checked_grid<int32_t>(grids[closest], damaged) == nullptr) {
                return refuse(reason, reasonSize, "grid \"%s\" is damaged or not an int32 grid",
                              grids[closest].name.c_str());
            }
            m->closest = std::move(grids[closest].handle);
        }
        // The surface and far handles move last, after everything read through s and f, which
        // point into their buffers.
        m->surface = std::move(grids[surface].handle);
        m->far = std::move(grids[far].handle);
        out = m;
        return gridsRead;
    } catch (const std::bad_alloc&) {
        return refuse(reason, reasonSize, "out of memory reading it");
    } catch (const std::exception& e) {
        return refuse(reason, reasonSize, "NanoVDB file is damaged: %s", e.what());
    }
}

// ---------------------------------------------------------------------------
// Sampling.

typedef nanovdb::DefaultReadAccessor<float> FloatAccessor;

// The trilinear sample at index point i.
static float trilinear(const FloatAccessor& acc, const nanovdb::Vec3f& i)
{
    // Order 1 is trilinear. The false turns off the sampler's own cache of corner values, since a
    // new sampler is made for each point.
    return nanovdb::createSampler<1, FloatAccessor, false>(acc)(i);
}

// Central differences one voxel apart at index point i, in index units.
static nanovdb::Vec3f differences(const FloatAccessor& acc, const nanovdb::Vec3f& i)
{
    nanovdb::Vec3f g;
    for (int a = 0; a < 3; a++) {
        nanovdb::Vec3f up = i;
        nanovdb::Vec3f down = i;
        up[a] += 1.0f;
        down[a] -= 1.0f;
        // The two samples lie 2 voxels apart, hence the half: 0.3 above and 0.1 below give 0.1 a
        // voxel. A gradient costs six trilinear samples.
        g[a] = 0.5f * (trilinear(acc, up) - trilinear(acc, down));
    }
    return g;
}

static Vec3 world_gradient(const FloatGrid& grid, const nanovdb::Vec3f& g)
{
    // Turns a slope per voxel into one per world unit: with voxels of 0.1, a rise of 0.1 a voxel
    // becomes 1.
    const nanovdb::Vec3f w = grid.indexToWorldGradF(g);
    return Vec3{w[0], w[1], w[2]};
}

// v within low .. high; NaN gives high.
static float clampf(float v, float low, float high)
{
    return std::fmax(low, std::fmin(v, high));
}

// Index coordinates beyond this are outside every grid: a point there is
// sampled through the far grid's box alone, and its floor is never taken.
static const float farIndex = 1.0e6f;

static bool within_index_range(const nanovdb::Vec3f& i)
{
    // NaN fails these comparisons and so counts as out of range. Callers test this before an index
    // is rounded down, as a float too large for an int32 has no defined conversion.
    return std::fabs(i[0]) < farIndex && std::fabs(i[1]) < farIndex && std::fabs(i[2]) < farIndex;
}

float model_grids_sample(const ModelGrids& grids, const Vec3& p, Vec3& gradient)
{
    const FloatGrid& surface = *grids.surface.grid<float>();
    const nanovdb::Vec3f world(p.x, p.y, p.z);
    const FloatAccessor sa = surface.getAccessor();
    const nanovdb::Vec3f si = surface.worldToIndexF(world);
    // A point out of range gets the limit itself, which fails the test below and sends the query
    // on to the far grid.
    const float v = within_index_range(si) ? trilinear(sa, si) : grids.soundLimit;
    // Near the surface both value and gradient come from the fine grid, already signed.
    if (std::fabs(v) < grids.soundLimit) {
        gradient = world_gradient(surface, differences(sa, si));
        return v;
    }
    // Beyond the sound part the surface grid still tells the side by its sign. The far grid gives
    // the size, and the sign is put on its value and gradient alike.
    const float sign = v < 0.0f ? -1.0f : 1.0f;
    const FloatGrid& far = *grids.far.grid<float>();
    const FloatAccessor fa = far.getAccessor();
    const nanovdb::Vec3f fi = far.worldToIndexF(world);
    // The nearest point of the far grid's inner box, taken axis by axis. For a point inside the
    // box it equals fi exactly, which the test below uses.
    const nanovdb::Vec3f q(clampf(fi[0], grids.farLow[0], grids.farHigh[0]),
                           clampf(fi[1], grids.farLow[1], grids.farHigh[1]),
                           clampf(fi[2], grids.farLow[2], grids.farHigh[2]));
    const float inside = trilinear(fa, q);
    if (q == fi) {
        const Vec3 g = world_gradient(far, differences(fa, q));
        gradient = Vec3{sign * g.x, sign * g.y, sign * g.z};
        return sign * inside;
    }
    const nanovdb::Vec3f qw = far.indexToWorldF(q);
    const Vec3 away = {p.x - qw[0], p.y - qw[1], p.z - qw[2]};
    const float d = std::sqrt(away.x * away.x + away.y * away.y + away.z * away.z);
    gradient = Vec3{away.x / d, away.y / d, away.z / d};
    // Outside the box the distance to it is added to the value at its nearest point: 2 there and
    // an offset of (3, 0, 4) give 2 + 5 = 7. The gradient is the unit vector away from the box,
    // and sign is not used here.
    return inside + d;
}

ModelBox model_grids_box(const ModelGrids& grids)
{
    return grids.box;
}

float model_grids_voxel(const ModelGrids& grids)
{
    return grids.voxel;
}

long model_grids_closest(const ModelGrids& grids, const Vec3& p)
{
    const IndexGrid* index = grids.closest.grid<int32_t>();
    // A model without this grid answers -1 for every point, the same as a point for which nothing
    // is stored.
    if (index == nullptr) {
        return -1;
    }
    const nanovdb::Vec3f i = index->worldToIndexF(nanovdb::Vec3f(p.x, p.y, p.z));
    if (!within_index_range(i)) {
        return -1;
    }
    // Rounds to the nearest voxel, also below zero: 2.4 gives 2 and -2.7 gives -3. Triangle
    // indices are names, so they are looked up and never interpolated.
    const nanovdb::Coord c(static_cast<int32_t>(std::floor(i[0] + 0.5f)),
                           static_cast<int32_t>(std::floor(i[1] + 0.5f)),
                           static_cast<int32_t>(std::floor(i[2] + 0.5f)));
    const auto acc = index->getAccessor();
    int32_t value = -1;
    // probeValue returns whether the voxel is active and writes value even when it is not, so an
    // inactive voxel must be turned into -1 here.
    return acc.probeValue(c, value) ? value : -1;
}

size_t model_grids_bytes(const ModelGrids& grids)
{
    // The size of the grid buffers alone; an empty closest handle adds 0.
    return grids.surface.size() + grids.far.size() + grids.closest.size();
}

std::string model_grids_file_bytes(const ModelGrids& grids, bool withClosest)
{
    // The handles are only pointed to, so grids must live until the bytes are made. The surface
    // grid goes first and is therefore the one read_model_grids finds when no name is given.
    std::vector<const Handle*> handles = {&grids.surface, &grids.far};
    // Asking for the closest grid of a model that has none is allowed and simply leaves it out.
    if (withClosest && grids.closest.size() > 0) {
        handles.push_back(&grids.closest);
    }
    return nanovdb_file_bytes(handles);
}
