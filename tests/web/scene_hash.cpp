// scene_hash: scene-file definitions evaluated over a grid through the cage,
// and an FNV-1a hash of every sample (value, gradient, colour), one line per
// scene: the ten built-in scenes as definitions, then formula scenes that
// exercise muParser (arithmetic, powers, the exact functions, conditionals,
// NaN and infinity). Built natively and with Emscripten for node; the web
// scene test compares the two outputs line for line, which holds only if the
// WebAssembly build of muParser and of the rows computes every number bit
// for bit as the native one does.
//
// The formulas keep to what common/formula.h names exact everywhere: sin,
// exp, ln, atan, a power of 0.37 and the like are the C library's, glibc's
// natively and musl's in the page, and the two round the last bit of some
// results differently.
//
// Usage: scene_hash [STEPS]   (grid points along each axis, default 24)
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "painter/scenes/builtin_scene_file.h"
#include "painter/scenes/scene_field.h"
#include "painter/scenes/scene_file.h"
#include "painter/scenes/scenes.h"

static const int defaultSteps = 24;
static const float cageHalf = 1.5f;
static const unsigned long long fnvOffset = 14695981039346656037ULL;
static const unsigned long long fnvPrime = 1099511628211ULL;

struct FormulaScene {
    const char* name;
    const char* text;
};

static const FormulaScene formulaScenes[] = {
    {"formula-sphere", "painter-scene 1\nexpression \"100*(x^2+y^2+z^2-0.36)\"\n"},
    {"quartic-cut",
     "painter-scene 1\n"
     "expression \"(x^2 + y^2 + z^2 + 0.6)*(x^2 + y^2 + z^2 + 0.6) - 2.56*(x^2 + y^2) - 0.01\"\n"
     "subtract expression \"sqrt(abs(x*y)) + abs(z) - 0.3\"\n"},
    {"exact-functions",
     "painter-scene 1\n"
     "expression \"x > 0 ? min(y, z) - 0.2 : max(y, z, x^4) - 0.5\"\n"
     "union expression \"rint(4*x)/4 + sign(y)*y^3 + sum(x, y, z)/avg(1, 2) - z/3\"\n"},
    {"not-finite", "painter-scene 1\nexpression \"sqrt(x) + 1/y + z^2 - 0.5\"\n"},
};

static void hash_bytes(unsigned long long& hash, const void* data, size_t size)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; i++) {
        hash = (hash ^ bytes[i]) * fnvPrime;
    }
}

static unsigned long long hash_scene(const SceneDefinition& scene, int steps)
{
    unsigned long long hash = fnvOffset;
    const float step = 2.0f * cageHalf / static_cast<float>(steps - 1);
    for (int i = 0; i < steps; i++) {
        for (int j = 0; j < steps; j++) {
            for (int k = 0; k < steps; k++) {
                const Vec3 p = {-cageHalf + step * i, -cageHalf + step * j,
                                -cageHalf + step * k};
                Vec3 g;
                Rgba c;
                const float v = scene_definition_field(scene, 0, p, g, c);
                hash_bytes(hash, &v, sizeof v);
                hash_bytes(hash, &g, sizeof g);
                hash_bytes(hash, &c, sizeof c);
            }
        }
    }
    return hash;
}

int main(int argc, char** argv)
{
    const int steps = argc > 1 ? atoi(argv[1]) : defaultSteps;
    if (steps < 2) {
        fprintf(stderr, "scene_hash: STEPS must be at least 2\n");
        return 2;
    }
    static SceneDefinition scene;
    int cases = 0;
    for (int i = 0; i < sceneCount; i++) {
        if (!builtin_scene_definition(scene_entry(i).id, scene)) {
            fprintf(stderr, "scene_hash: no definition of scene %d\n", scene_entry(i).id);
            return 1;
        }
        printf("%s %016llx\n", scene_entry(i).label, hash_scene(scene, steps));
        cases++;
    }
    for (const FormulaScene& f : formulaScenes) {
        char message[maxSceneMessage];
        if (!parse_scene_file(f.text, strlen(f.text), f.name, scene, message, sizeof message)) {
            fprintf(stderr, "scene_hash: %s\n", message);
            return 1;
        }
        printf("%s %016llx\n", f.name, hash_scene(scene, steps));
        cases++;
    }
    printf("cases %d\n", cases);
    return 0;
}
