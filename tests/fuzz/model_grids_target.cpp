// The reader of a model's NanoVDB grids (a volume row's .nvdb file, the
// page's opened files, the cache's payloads) as a fuzz target; see
// fuzz_targets.h.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "painter/model/model_grids.h"
#include "tests/fuzz/fuzz_targets.h"
#include "tests/support/fuzz_check.h"

// Points the grids are sampled at: near and far, inside the far grid's box
// and beyond it, and beyond any grid.
static const Vec3 probes[] = {
    {0.0f, 0.0f, 0.0f}, {0.5f, -0.25f, 0.125f}, {-3.0f, 2.0f, 9.0f}, {1e9f, -1e9f, 0.0f},
};

static bool finite(const Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool fuzz_model_grids(const unsigned char* data, size_t size, char* why, size_t whySize)
{
    std::shared_ptr<const ModelGrids> grids;
    std::string name;
    char reason[1024] = "";
    const GridsRead read = read_model_grids(data, size, nullptr, grids, name, reason, sizeof reason);
    if (read == gridsRefused) {
        if (reason[0] == '\0' || strchr(reason, '\n') != nullptr || grids != nullptr) {
            return broken(why, whySize, "a refusal without one line of reason: \"%s\"", reason);
        }
        return true;
    }
    if (read == gridsNoFar) {
        return grids == nullptr || broken(why, whySize, "grids without a far grid");
    }
    if (grids == nullptr) {
        return broken(why, whySize, "read, with no grids");
    }
    const ModelBox box = model_grids_box(*grids);
    if (!finite(box.low) || !finite(box.high) || !(model_grids_voxel(*grids) > 0.0f)) {
        return broken(why, whySize, "a box or voxel that is not finite");
    }
    for (const Vec3& p : probes) {
        Vec3 g;
        const float v = model_grids_sample(*grids, p, g);
        model_grids_closest(*grids, p);
        if (std::isnan(v)) {
            return broken(why, whySize, "a sample that is not a number");
        }
    }
    const std::string again = model_grids_file_bytes(*grids, true);
    std::shared_ptr<const ModelGrids> reread;
    if (read_model_grids(again.data(), again.size(), name.c_str(), reread, name, reason,
                         sizeof reason) != gridsRead) {
        return broken(why, whySize, "the grids written back do not read: %s", reason);
    }
    return true;
}
