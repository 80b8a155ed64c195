// painter-render --print-scene; see print_scene.h.
#include "painter/renderer/print_scene.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "painter/scenes/builtin_scene_file.h"
#include "painter/scenes/scene_file.h"

// Fetches the scene's text into a buffer of the largest scene file's size, then writes and flushes
// it; a negative length means the scene has no file.
int print_builtin_scene(int sceneId, FILE* out, const char* program)
{
    std::vector<char> text(maxSceneFileBytes);
    const long length = builtin_scene_text(sceneId, text.data(), text.size());
    if (length < 0) {
        fprintf(stderr, "%s: scene %d has no scene file\n", program, sceneId);
        return 1;
    }
    // Cleared so that the message cannot report an error left over from an earlier call.
    errno = 0;
    if (fwrite(text.data(), 1, static_cast<size_t>(length), out) != static_cast<size_t>(length) ||
        fflush(out) != 0) {
        // A short write or flush need not set errno.
        fprintf(stderr, "%s: cannot write the scene: %s\n", program, strerror(errno != 0 ? errno : EIO));
        return 1;
    }
    return 0;
}
