// A scene's mesh and volume rows given their models; see scene_models.h.
#include "painter/scenes/scene_models.h"

#include <cstdio>
#include <cstring>

#include "common/text_escape.h"
#include "painter/model/model_source.h"

// Gives the mesh and volume rows of a parsed scene their grids and placement. For each such row
// load_scene_models builds a path and a request, loads the file, compares its SHA-256 with the
// recipe's list when files.checked is set, and only then fills in the SceneModel. The first
// failure ends the loop and drops the grids of the whole scene. record_model_digests copies the
// digests left in the models into a recipe's list, so it needs a scene that has been loaded.
// mesh_scene_text writes the scene text for a lone model file.
static const size_t maxShownName = 4096;  // a name in a message, escaped (cut short beyond)

void model_file_path(const SceneModelFiles& files, const char* file, char* path, size_t size)
{
    // An absolute name is used as it stands. Without the test for an empty folder, "teapot.obj"
    // would become "/teapot.obj", a file in the root; with folder "scenes" it becomes
    // "scenes/teapot.obj".
    if (file[0] == '/' || files.folder[0] == '\0') {
        snprintf(path, size, "%s", file);
    } else {
        snprintf(path, size, "%s/%s", files.folder, file);
    }
}

// Names are compared exactly as the rows write them, not as paths; null when the list has no such
// name.
static const ModelDigest* find_digest(const SceneModelFiles& files, const char* file)
{
    for (int i = 0; i < files.digestCount; i++) {
        if (strcmp(files.digests[i].file, file) == 0) {
            return &files.digests[i];
        }
    }
    return nullptr;
}

// The request of row i, whose model is m.
static ModelRequest request_of(const SceneRow& row, const SceneModel& m, const char* path)
{
    ModelRequest request;
    request.kind = row.kind == meshRow ? meshModel : volumeModel;
    request.path = path;
    request.grid = m.grid;
    // A mesh row keeps its voxel count in numbers[1] and its size in numbers[0]; zero means the
    // key was not given, and the default is taken.
    const float voxels = row.component.numbers[1];
    request.voxels = row.kind == meshRow && voxels > 0.0f ? static_cast<int>(voxels)
                                                          : defaultModelVoxels;
    request.shell = m.shell;
    request.thickness = m.thickness;
    const float size = row.component.numbers[0];
    // A mesh is fitted to a size unless it keeps its own coordinates, while a volume is fitted
    // only when its row gives a size. The scale carries this choice on: 0 means fitted, 1 means as
    // the file has it.
    const bool fitted = row.kind == meshRow ? !m.ownCoordinates : size > 0.0f;
    request.size = size > 0.0f ? size : defaultModelSize;
    request.scale = fitted ? 0.0f : 1.0f;
    return request;
}

// Also clears models that loaded before the failing one, so a failed scene holds no grids at all.
static void drop_models(SceneDefinition& scene)
{
    for (int i = 0; i < scene.modelCount; i++) {
        scene.models[i].grids.reset();
    }
}

bool load_scene_models(SceneDefinition& scene, const char* sceneName,
                       const SceneModelFiles& files, FILE* notes, char* message,
                       size_t messageSize)
{
    char shownScene[maxShownName];
    escape_control_chars(sceneName != nullptr ? sceneName : "", shownScene, sizeof shownScene);
    for (int i = 0; i < scene.rowCount; i++) {
        const SceneRow& row = scene.rows[i];
        if (row.kind != meshRow && row.kind != volumeRow) {
            continue;
        }
        SceneModel& m = scene.models[row.model];
        // Room for the folder, the slash, the name and the closing null.
        char path[maxSceneFolder + maxModelName + 2];
        model_file_path(files, m.file, path, sizeof path);
        const ModelRequest request = request_of(row, m, path);
        LoadedModel loaded;
        char reason[maxShownName + 256];
        bool ok = load_model(request, loaded, reason, sizeof reason);
        const ModelDigest* expected = files.checked ? find_digest(files, m.file) : nullptr;
        // Both digest checks ask for ok first, so a file that could not be loaded keeps the
        // loader's own reason.
        if (ok && files.checked && expected == nullptr) {
            snprintf(reason, sizeof reason, "the recipe names no SHA-256 of it");
            ok = false;
        } else if (ok && expected != nullptr && loaded.sha256 != expected->sha256) {
            char shownPath[maxShownName];
            escape_control_chars(path, shownPath, sizeof shownPath);
            snprintf(reason, sizeof reason,
                     "%s is not the file the recipe was painted with (another SHA-256)",
                     shownPath);
            ok = false;
        }
        // "SCENE:LINE: ", or nothing for a one-row scene of --mesh.
        char place[maxShownName + 32] = "";
        if (sceneName != nullptr) {
            snprintf(place, sizeof place, "%s:%d: ", shownScene, m.line);
        }
        if (!ok) {
            snprintf(message, messageSize, "%smodel \"%s\": %s", place, m.file, reason);
            drop_models(scene);
            return false;
        }
        if (loaded.openEdges > 0 && notes != nullptr) {
            fprintf(notes, "%smodel \"%s\": %ld open edges: painted as a shell %g thick\n", place,
                    m.file, loaded.openEdges, static_cast<double>(loaded.thickness));
        }
        // Read back from the request, so that the placement follows the same choice the model was
        // loaded with.
        const bool fitted = request.scale == 0.0f;
        m.grids = loaded.grids;
        m.placement = model_placement(loaded.box, fitted, request.size, row.component.points[0],
                                      row.component.points[1]);
        snprintf(m.sha256, sizeof m.sha256, "%s", loaded.sha256.c_str());
    }
    return true;
}

void record_model_digests(const SceneDefinition& scene, SceneModelFiles& files)
{
    // The list must be emptied first, because find_digest searches the list being built. Rows
    // naming the files a, b and a then give two entries.
    files.digestCount = 0;
    for (int i = 0; i < scene.modelCount; i++) {
        const SceneModel& m = scene.models[i];
        if (find_digest(files, m.file) == nullptr) {
            ModelDigest& d = files.digests[files.digestCount++];
            snprintf(d.file, sizeof d.file, "%s", m.file);
            snprintf(d.sha256, sizeof d.sha256, "%s", m.sha256);
        }
    }
}

bool mesh_scene_text(const char* path, SceneText& scene, char* reason, size_t reasonSize)
{
    const char* slash = strrchr(path, '/');
    const char* name = slash != nullptr ? slash + 1 : path;
    // Done before the checks, so a refused name leaves a scene of length zero with no models
    // listed.
    scene.length = 0;
    scene.models = SceneModelFiles{};
    // A path ending in a slash has no name, and a double quote would end the quoted word of the
    // row early.
    if (name[0] == '\0' || strchr(name, '"') != nullptr ||
        strlen(name) >= static_cast<size_t>(maxSceneName)) {
        snprintf(reason, reasonSize, "the file's name cannot stand in a scene's row");
        return false;
    }
    for (const char* p = name; *p != '\0'; p++) {
        if (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7f) {
            snprintf(reason, reasonSize, "the file's name cannot stand in a scene's row");
            return false;
        }
    }
    snprintf(scene.name, sizeof scene.name, "%s", name);
    const int n = snprintf(scene.text, sizeof scene.text, "painter-scene 1\nmesh \"%s\"\n", name);
    scene.length = static_cast<size_t>(n);
    file_folder(path, scene.models.folder);
    return true;
}
