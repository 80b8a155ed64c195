// A model row's grids in the page: NanoVDB files only, as --save-volume
// writes them; see model_source.h. The page has no assimp or OpenVDB to
// convert with, so a mesh, an OpenVDB file and a level set without its far
// grid are refused with the way to make what it reads. The page writes
// each file it is given into modelFolder with its SHA-256 (the browser's,
// crypto.subtle) in FILE.sha256; a row's file, wherever its scene says it
// is, is found there by its name.
#include <strings.h>

#include <cstdio>
#include <cmath>
#include <cstring>

#include "painter/model/model_source.h"

static const char digestSuffix[] = ".sha256";
static const char modelFolder[] = "/models/";  // in the program's file system
static const char convertFirst[] =
    "convert it first with painter-render --save-volume FILE.nvdb, and open that";

static bool fail(char* reason, size_t size, const char* text)
{
    snprintf(reason, size, "%s", text);
    return false;
}

static bool has_extension(const std::string& path, const char* extension)
{
    const size_t n = strlen(extension);
    return path.size() > n && strcasecmp(path.c_str() + path.size() - n, extension) == 0;
}

bool load_model(const ModelRequest& request, LoadedModel& model, char* reason, size_t reasonSize)
{
    model = LoadedModel{};
    char said[512];
    if (request.kind == meshModel || !has_extension(request.path, ".nvdb")) {
        snprintf(said, sizeof said, "the page paints only NanoVDB volumes: %s", convertFirst);
        return fail(reason, reasonSize, said);
    }
    const size_t slash = request.path.rfind('/');
    const std::string path =
        modelFolder + (slash == std::string::npos ? request.path : request.path.substr(slash + 1));
    std::string bytes;
    std::string digest;
    if (!read_model_file(path.c_str(), bytes, reason, reasonSize)) {
        if (strcmp(reason, "No such file or directory") == 0) {
            return fail(reason, reasonSize, "the page has no such file: open it beside the scene");
        }
        return false;
    }
    if (!read_model_file((path + digestSuffix).c_str(), digest, reason, reasonSize) ||
        digest.size() != static_cast<size_t>(64)) {
        return fail(reason, reasonSize, "the page has no SHA-256 of it");
    }
    std::string name;
    const GridsRead read = read_model_grids(bytes.data(), bytes.size(), request.grid.c_str(),
                                            model.grids, name, reason, reasonSize);
    if (read == gridsNoFar) {
        snprintf(said, sizeof said, "grid \"%s\" has no far grid: %s", name.c_str(), convertFirst);
        return fail(reason, reasonSize, said);
    }
    if (read != gridsRead) {
        return false;
    }
    model.sha256 = digest;
    model.box = model_grids_box(*model.grids);
    const float side = std::fmax(model.box.high.x - model.box.low.x,
                                 std::fmax(model.box.high.y - model.box.low.y,
                                           model.box.high.z - model.box.low.z));
    model.scale = request.scale > 0.0f ? request.scale : request.size / side;
    return true;
}
