// Volume files for the model tests, made through OpenVDB and NanoVDB as
// other tools would make them; see model_files.h.
#include <openvdb/openvdb.h>
#include <openvdb/tools/LevelSetSphere.h>
#include <openvdb/tools/LevelSetUtil.h>

#include <nanovdb/util/IO.h>
#include <nanovdb/util/OpenToNanoVDB.h>

#include "tests/model/model_files.h"

// Builds a level-set sphere centred at the origin, which each writer below stores as it is,
// converts to NanoVDB or turns into fog. The writers call it inside their try blocks, so a
// library's exception while building also ends as false.
static openvdb::FloatGrid::Ptr sphere(float r, float h, const std::string& name)
{
    openvdb::initialize();
    // The band's half width is in voxels: with h 0.01, distances stop at 0.03 either side of the
    // surface.
    openvdb::FloatGrid::Ptr grid =
        openvdb::tools::createLevelSetSphere<openvdb::FloatGrid>(r, openvdb::Vec3f(0.0f), h, 3.0f);
    grid->setName(name);
    return grid;
}

bool write_sphere_vdb(const std::string& path, float r, float h, const std::string& name)
{
    try {
        openvdb::io::File file(path);
        file.write({sphere(r, h, name)});
        file.close();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool write_sphere_nvdb(const std::string& path, float r, float h, const std::string& name)
{
    try {
        nanovdb::io::writeGrid(path, nanovdb::openToNanoVDB(*sphere(r, h, name)));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool write_fog_vdb(const std::string& path, float r, float h, const std::string& name)
{
    try {
        openvdb::FloatGrid::Ptr grid = sphere(r, h, name);
        // Works in place and also marks the grid's class as fog volume, which a reader can tell
        // from a level set.
        openvdb::tools::sdfToFogVolume(*grid);
        openvdb::io::File file(path);
        file.write({grid});
        file.close();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
