// Conversions through OpenVDB; see volume_convert.h.
#include "painter/model/volume_convert.h"

#include <openvdb/openvdb.h>
#include <openvdb/io/Stream.h>
#include <openvdb/tools/ChangeBackground.h>
#include <openvdb/tools/FastSweeping.h>
#include <openvdb/tools/MeshToVolume.h>
#include <openvdb/tools/ValueTransformer.h>
#include <openvdb/tools/VolumeToMesh.h>

#include <nanovdb/util/NanoToOpenVDB.h>
#include <nanovdb/util/OpenToNanoVDB.h>

#include <cmath>
#include <cstdio>
#include <mutex>
#include <new>
#include <sstream>
#include <vector>

#include "common/atomic_file.h"
#include "painter/model/model_grids.h"
#include "painter/model/nanovdb_file.h"

// Turns triangles or a volume file's level set into the painter's grids, packed as NanoVDB bytes,
// and turns such bytes back into an OpenVDB file. A mesh goes straight to mesh_grids. A volume
// file is decoded to OpenVDB grids first, and volume_grids then repacks them or extracts their
// zero surface and sends that through mesh_grids as well. The inner functions let exceptions pass,
// and the external entry points turn those of the conversion into a reason and false. Calls share
// no state but the flag that lets OpenVDB be initialised once.
typedef openvdb::tools::QuadAndTriangleDataAdapter<openvdb::Vec3s, openvdb::Vec3I> MeshAdapter;

static const float farBand = 3.0f;  // the far grid's band before it is swept out, voxels

// openvdb::initialize() once for the process, before the first conversion.
static void initialise_openvdb()
{
    // A thread that arrives while another is initialising waits here until that is done, so no
    // conversion starts with OpenVDB half set up.
    static std::once_flag openvdbInitialised;
    std::call_once(openvdbInitialised, [] { openvdb::initialize(); });
}

// The format takes at most one %s; a message without one leaves what unused. The result is false
// in every case, so that a caller can fill in the reason and return in one statement.
static bool fail(char* reason, size_t size, const char* format, const char* what = "")
{
    snprintf(reason, size, format, what);
    return false;
}

// The points in the index space of a transform of voxel h.
static std::vector<openvdb::Vec3s> index_points(const std::vector<Vec3>& points, double h)
{
    // MeshAdapter hands its points on in index space, so each is divided by the voxel here: with h
    // = 0.5, a point at x = 3 becomes 6. The transforms used with it only scale, so there is no
    // offset to take away.
    std::vector<openvdb::Vec3s> out(points.size());
    for (size_t i = 0; i < points.size(); i++) {
        out[i] = openvdb::Vec3s(static_cast<float>(points[i].x / h),
                                static_cast<float>(points[i].y / h),
                                static_cast<float>(points[i].z / h));
    }
    return out;
}

// Triangle t keeps its place in mesh.corners (3t to 3t + 2), so the numbers that meshToVolume
// writes into the closest grid also index the caller's triangles.
static std::vector<openvdb::Vec3I> triangles_of(const MeshTriangles& mesh)
{
    std::vector<openvdb::Vec3I> out(mesh.corners.size() / 3);
    for (size_t t = 0; t < out.size(); t++) {
        out[t] = openvdb::Vec3I(mesh.corners[3 * t], mesh.corners[3 * t + 1],
                                mesh.corners[3 * t + 2]);
    }
    return out;
}

// Shifts a whole distance grid by a constant. The iterator visits active values only, so the
// background needs its own shift; without it, values outside the band would no longer continue
// those at its edge.
static void add_to_values(openvdb::FloatGrid& grid, float add)
{
    openvdb::tools::foreach(grid.beginValueOn(),
                            [add](const openvdb::FloatGrid::ValueOnIter& it) {
                                it.setValue(*it + add);
                            });
    openvdb::tools::changeBackground(grid.tree(), grid.background() + add);
}

// The far grid: unsigned distance to the surface (the model's surface, or a
// shell's walls thickness / 2 from it) over the padded box.
static openvdb::FloatGrid::Ptr far_grid(const MeshTriangles& mesh,
                                        const std::vector<openvdb::Vec3I>& triangles,
                                        float thickness)
{
    const ModelBox& b = mesh.box;
    const double side = std::fmax(b.high.x - b.low.x, std::fmax(b.high.y - b.low.y, b.high.z - b.low.z));
    // With a largest side of 2, h is 2 / 64 = 0.03125, whatever voxel the surface grid uses.
    const double h = side / farVoxels;
    openvdb::math::Transform::Ptr xf = openvdb::math::Transform::createLinearTransform(h);
    // The adapter refers to these points and triangles without copying them, so both must live
    // until meshToVolume returns.
    const std::vector<openvdb::Vec3s> points = index_points(mesh.points, h);
    const MeshAdapter adapter(points, triangles);
    openvdb::FloatGrid::Ptr band = openvdb::tools::meshToVolume<openvdb::FloatGrid>(
        adapter, *xf, farBand, farBand, openvdb::tools::UNSIGNED_DISTANCE_FIELD);
    // A level set one voxel thick around the surface, which every model
    // has, however thin: its voxels nearest the surface are within one.
    add_to_values(*band, static_cast<float>(-h));
    // With h = 1 the unsigned band runs from 0 to 3, and after the shift from -1 to 2. It now
    // crosses zero one voxel from the surface, which gives the sweep a front to start from.
    band->setGridClass(openvdb::GRID_LEVEL_SET);
    const double half = 0.5 * farPadding * side;
    const openvdb::Vec3d centre(0.5 * (b.low.x + b.high.x), 0.5 * (b.low.y + b.high.y),
                                0.5 * (b.low.z + b.high.z));
    // Rounded outwards, so that the whole padded box is covered. For a side of 2, half is 1.5, and
    // the box is 3 units or about 96 voxels across.
    const openvdb::CoordBBox box(openvdb::Coord::floor(xf->worldToIndex(centre - openvdb::Vec3d(half))),
                                 openvdb::Coord::ceil(xf->worldToIndex(centre + openvdb::Vec3d(half))));
    // The mask's active voxels are those the sweep must fill. It shares the band's transform, so
    // that an index means the same place in both grids.
    openvdb::MaskGrid mask(false);
    mask.setTransform(xf);
    mask.denseFill(box, true, true);
    openvdb::FloatGrid::Ptr far = openvdb::tools::maskSdf(*band, mask);
    // Undoes the shift by one voxel and moves the zero out to a shell's walls. With h = 1 and
    // thickness 4, a voxel 5 from the model's surface was swept to 4 and becomes 4 + 1 - 2 = 3,
    // its distance to the wall.
    add_to_values(*far, static_cast<float>(h) - 0.5f * thickness);
    // With no thickness the values touch zero but do not change sign, so the grid must not go on
    // being called a level set.
    far->setGridClass(openvdb::GRID_UNKNOWN);
    // volume_grids finds the far grid again by this name, the surface's with the suffix.
    far->setName(std::string(surfaceGridName) + farGridSuffix);
    return far;
}

// NanoVDB bytes of the grids, with the checksums of their heads (the
// checksum of their nodes depends on the platform: model_grids.cpp).
static std::string nanovdb_bytes(const std::vector<openvdb::GridBase::Ptr>& grids)
{
    std::vector<nanovdb::GridHandle<nanovdb::HostBuffer>> handles;
    for (const openvdb::GridBase::Ptr& g : grids) {
        handles.push_back(nanovdb::openToNanoVDB(g, nanovdb::StatsMode::Default,
                                                 nanovdb::ChecksumMode::Partial));
    }
    // Pointers are taken only once handles is complete, since push_back may move its elements.
    std::vector<const nanovdb::GridHandle<nanovdb::HostBuffer>*> pointers;
    for (const auto& h : handles) {
        pointers.push_back(&h);
    }
    return nanovdb_file_bytes(pointers);
}

// The conversion proper, its exceptions left to the caller.
static std::string mesh_grids(const MeshTriangles& mesh, const ConvertSettings& settings,
                              bool closest)
{
    const double h = settings.voxelSize;
    openvdb::math::Transform::Ptr xf = openvdb::math::Transform::createLinearTransform(h);
    const std::vector<openvdb::Vec3I> triangles = triangles_of(mesh);
    const std::vector<openvdb::Vec3s> points = index_points(mesh.points, h);
    const MeshAdapter adapter(points, triangles);
    // Voxels that get no triangle hold -1, which cannot be mistaken for triangle 0. When closest
    // is false the null pointer tells meshToVolume to give no indices.
    openvdb::Int32Grid::Ptr index = closest ? openvdb::Int32Grid::create(-1) : nullptr;
    openvdb::FloatGrid::Ptr surface;
    if (settings.thickness > 0.0f) {
        // The walls lie thickness / 2 either side of the model's surface,
        // the band reaches the grid's band beyond them, and the sound part
        // (model_grids.h) holds the whole shell's inside.
        const float walls = 0.5f * settings.thickness;
        // For a shell 6 voxels thick, the band is 6 + 5 = 11 voxels from the model's surface. The
        // walls lie at 3, so 8 voxels of band remain outside them.
        const float band = std::ceil(settings.thickness / static_cast<float>(h)) + surfaceBand;
        surface = openvdb::tools::meshToVolume<openvdb::FloatGrid>(
            adapter, *xf, band, band, openvdb::tools::UNSIGNED_DISTANCE_FIELD, index.get());
        // Distance to the model's surface becomes distance to the walls: negative between them,
        // zero on them, positive outside.
        add_to_values(*surface, -walls);
    } else {
        // Flags of 0 ask for signed distances, negative inside, which have a meaning only for a
        // closed mesh.
        surface = openvdb::tools::meshToVolume<openvdb::FloatGrid>(
            adapter, *xf, static_cast<float>(surfaceBand), static_cast<float>(surfaceBand), 0,
            index.get());
    }
    // Needed for a shell too, though it was made from unsigned distances: volume_grids refuses a
    // surface of any other class when the grids are read back.
    surface->setGridClass(openvdb::GRID_LEVEL_SET);
    surface->setName(surfaceGridName);
    // The surface comes first because choose_grid, given no name, takes the first float grid, and
    // the far grid is a float grid as well.
    std::vector<openvdb::GridBase::Ptr> grids = {surface, far_grid(mesh, triangles, settings.thickness)};
    if (index) {
        index->setTransform(xf);
        index->setName(std::string(surfaceGridName) + closestGridSuffix);
        grids.push_back(index);
    }
    return nanovdb_bytes(grids);
}

bool convert_mesh(const MeshTriangles& mesh, const ConvertSettings& settings, std::string& nvdb,
                  char* reason, size_t reasonSize)
{
    initialise_openvdb();
    try {
        // nvdb is assigned only after the whole conversion succeeds, so an exception from
        // mesh_grids leaves it as it was.
        nvdb = mesh_grids(mesh, settings, true);
        return true;
    } catch (const std::bad_alloc&) {
        // bad_alloc is itself a std::exception, so its handler has to stand before the general one
        // to be reached.
        return fail(reason, reasonSize, "out of memory converting it");
    } catch (const std::exception& e) {
        return fail(reason, reasonSize, "OpenVDB cannot convert it: %s", e.what());
    }
}

// ---------------------------------------------------------------------------
// Volumes.

static const char* class_words(openvdb::GridClass c)
{
    switch (c) {
    case openvdb::GRID_FOG_VOLUME:
        return "a fog volume";
    case openvdb::GRID_STAGGERED:
        return "a staggered grid";
    default:
        return "a grid of no class";
    }
}

// The grid named, or the first float grid; null with the reason.
static openvdb::FloatGrid::Ptr choose_grid(const openvdb::GridPtrVec& grids, const char* gridName,
                                           char* reason, size_t reasonSize)
{
    const bool named = gridName != nullptr && gridName[0] != '\0';
    for (const openvdb::GridBase::Ptr& g : grids) {
        if (named && g->getName() != gridName) {
            continue;
        }
        // The cast gives null for a grid of another type. An unnamed search passes over such a
        // grid, while a named one stops there, even if a later grid has the same name.
        openvdb::FloatGrid::Ptr f = openvdb::gridPtrCast<openvdb::FloatGrid>(g);
        if (f) {
            return f;
        }
        if (named) {
            fail(reason, reasonSize, "grid \"%s\" is not a float grid", gridName);
            return nullptr;
        }
    }
    if (named) {
        fail(reason, reasonSize, "it has no grid \"%s\"", gridName);
    } else {
        fail(reason, reasonSize, "it has no float grid");
    }
    return nullptr;
}

// Null means either that no grid has the name or that the first one with it holds no floats;
// volume_grids treats both as having no far grid.
static openvdb::FloatGrid::Ptr named_float(const openvdb::GridPtrVec& grids, const std::string& name)
{
    for (const openvdb::GridBase::Ptr& g : grids) {
        if (g->getName() == name) {
            return openvdb::gridPtrCast<openvdb::FloatGrid>(g);
        }
    }
    return nullptr;
}

// A level set's grids: taken as they are when its far grid is there, else
// made again from its zero surface at its smallest voxel.
static bool volume_grids(const openvdb::GridPtrVec& grids, const char* gridName, std::string& nvdb,
                         char* reason, size_t reasonSize)
{
    openvdb::FloatGrid::Ptr level = choose_grid(grids, gridName, reason, reasonSize);
    if (!level) {
        return false;
    }
    const std::string name = level->getName();
    if (level->getGridClass() != openvdb::GRID_LEVEL_SET) {
        char what[256];
        // Formatted in two steps: %%s survives the first as %s and takes the name in the second.
        // The name is thus only ever an argument, and a percent sign in it is printed as it
        // stands.
        snprintf(what, sizeof what, "grid \"%%s\" is %s, not a level set",
                 class_words(level->getGridClass()));
        return fail(reason, reasonSize, what, name.c_str());
    }
    // A linear transform has the same voxel size everywhere, which the single voxelSize of the
    // settings relies on.
    if (!level->transform().isLinear()) {
        return fail(reason, reasonSize, "grid \"%s\" is not in a linear space", name.c_str());
    }
    openvdb::FloatGrid::Ptr far = named_float(grids, name + farGridSuffix);
    if (far) {
        // Only the level set and its companions are kept, the level set first; other grids in the
        // file are left out.
        std::vector<openvdb::GridBase::Ptr> own = {level, far};
        for (const openvdb::GridBase::Ptr& g : grids) {
            if (g->getName() == name + closestGridSuffix) {
                own.push_back(g);
            }
        }
        nvdb = nanovdb_bytes(own);
        return true;
    }
    std::vector<openvdb::Vec3s> points;
    std::vector<openvdb::Vec3I> triangles;
    std::vector<openvdb::Vec4I> quads;
    // Extracts the surface at value 0 with adaptivity 0, so flat parts are not merged into larger
    // polygons. The points come out in world space, as mesh_grids expects.
    openvdb::tools::volumeToMesh(*level, points, triangles, quads, 0.0, 0.0, true);
    MeshTriangles mesh;
    for (const openvdb::Vec3s& p : points) {
        mesh.points.push_back(Vec3{p.x(), p.y(), p.z()});
    }
    for (const openvdb::Vec3I& t : triangles) {
        mesh.corners.insert(mesh.corners.end(), {t.x(), t.y(), t.z()});
    }
    for (const openvdb::Vec4I& q : quads) {
        // A quad is cut along its x-z diagonal: corners 0, 1, 2, 3 give triangles 0, 1, 2 and 0,
        // 2, 3, both wound as the quad was.
        mesh.corners.insert(mesh.corners.end(), {q.x(), q.y(), q.z(), q.x(), q.z(), q.w()});
    }
    // This must come before the box, which reads points[0]. It is reached when the level set has
    // no zero crossing.
    if (mesh.corners.empty()) {
        return fail(reason, reasonSize, "grid \"%s\" has no surface", name.c_str());
    }
    // The box starts at a real point, not at zero: points from 10 to 12 would otherwise give a box
    // from 0 to 12.
    mesh.box = ModelBox{mesh.points[0], mesh.points[0]};
    for (const Vec3& p : mesh.points) {
        mesh.box.low = Vec3{std::fmin(mesh.box.low.x, p.x), std::fmin(mesh.box.low.y, p.y),
                            std::fmin(mesh.box.low.z, p.z)};
        mesh.box.high = Vec3{std::fmax(mesh.box.high.x, p.x), std::fmax(mesh.box.high.y, p.y),
                             std::fmax(mesh.box.high.z, p.z)};
    }
    const openvdb::Vec3d v = level->voxelSize();
    // Voxels of 0.1 x 0.1 x 0.2 are made again as cubes of 0.1, so no axis loses resolution.
    // Thickness 0 asks for the signed level set.
    ConvertSettings settings = {static_cast<float>(std::fmin(v[0], std::fmin(v[1], v[2]))), 0.0f};
    // No closest grid here: its numbers would refer to triangles that exist only inside this
    // function.
    nvdb = mesh_grids(mesh, settings, false);
    return true;
}

bool convert_vdb_volume(const std::string& bytes, const char* gridName, std::string& nvdb,
                        char* reason, size_t reasonSize)
{
    initialise_openvdb();
    try {
        std::istringstream in(bytes);
        // false turns delayed loading off, so the voxel values are read now, while the bytes are
        // at hand.
        openvdb::io::Stream stream(in, false);
        openvdb::GridPtrVecPtr grids = stream.getGrids();
        if (!grids) {
            return fail(reason, reasonSize, "OpenVDB cannot read it: no grids");
        }
        return volume_grids(*grids, gridName, nvdb, reason, reasonSize);
    } catch (const std::bad_alloc&) {
        return fail(reason, reasonSize, "out of memory reading it");
    } catch (const std::exception& e) {
        return fail(reason, reasonSize, "OpenVDB cannot read it: %s", e.what());
    }
}

bool convert_nvdb_volume(const std::string& bytes, const char* gridName, std::string& nvdb,
                         char* reason, size_t reasonSize)
{
    initialise_openvdb();
    try {
        std::istringstream in(bytes);
        std::vector<nanovdb::GridHandle<nanovdb::HostBuffer>> handles =
            nanovdb::io::readGrids(in);
        // Converted to OpenVDB grids so that both kinds of file go through the same choice and
        // checks in volume_grids.
        openvdb::GridPtrVec grids;
        for (const auto& h : handles) {
            openvdb::GridBase::Ptr g = nanovdb::nanoToOpenVDB(h);
            grids.push_back(g);
        }
        return volume_grids(grids, gridName, nvdb, reason, reasonSize);
    } catch (const std::bad_alloc&) {
        return fail(reason, reasonSize, "out of memory reading it");
    } catch (const std::exception& e) {
        return fail(reason, reasonSize, "NanoVDB file is damaged: %s", e.what());
    }
}

// Carries the bytes through the void pointer of write_file_atomically. It only borrows them, so
// the string must outlive that call.
struct VdbBytes {
    const std::string* bytes;
};

static bool write_bytes(FILE* file, void* context, FileError* error)
{
    const std::string& bytes = *static_cast<VdbBytes*>(context)->bytes;
    (void)error;
    // A short write counts as failure.
    return fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

bool write_vdb_file(const std::string& nvdb, const char* path, char* reason, size_t reasonSize)
{
    initialise_openvdb();
    // The whole file is built in memory first, so a failed conversion returns before path is
    // touched.
    std::string bytes;
    try {
        std::istringstream in(nvdb);
        std::vector<nanovdb::GridHandle<nanovdb::HostBuffer>> handles = nanovdb::io::readGrids(in);
        openvdb::GridPtrVec grids;
        for (const auto& h : handles) {
            grids.push_back(nanovdb::nanoToOpenVDB(h));
        }
        std::ostringstream out;
        openvdb::io::Stream(out).write(grids);
        bytes = out.str();
    } catch (const std::bad_alloc&) {
        return fail(reason, reasonSize, "out of memory writing it");
    } catch (const std::exception& e) {
        return fail(reason, reasonSize, "OpenVDB cannot write it: %s", e.what());
    }
    VdbBytes context = {&bytes};
    FileError error;
    if (!write_file_atomically(path, write_bytes, &context, &error)) {
        return fail(reason, reasonSize, "%s", error.reason);
    }
    return true;
}
