// The update stage: one brush step at a time; see advance.h.
#include <cmath>

#include "common/vec_ops.h"
#include "painter/brush/advance.h"
#include "painter/brush/brush.h"
#include "painter/scenes/scene_field.h"
#include "painter/scenes/scenes.h"

static const float shortGradientSq = 0.01f;  // below this q is lifted by as much
static const float minDivisor = 0.00001f;    // floor of the side and up divisors
static const float tintShare = 0.3f;         // brush tint in the stroke colour
static const float sampleShare = 0.7f;       // scene colour in the stroke colour
static const float halfWidth = 0.5f;         // ribbon spread to either side

// Scenes whose colour output depends on the position alone, in the
// components they write (the others pass through): every catalogue scene.
static const SceneFunction positionalColourScenes[] = {
    sphere_scene,      cowboy_scene,    house_scene,   torus_scene,
    two_toroids_scene, four_spheres_scene, cylinders_scene, blinn_scene,
    chicken_scene,     head_scene,      face_scene,
};
static const int positionalColourSceneCount =
    sizeof(positionalColourScenes) / sizeof(positionalColourScenes[0]);

// v divided by its length, or by minDivisor when shorter: zero stays zero.
static Vec3 unit_floored(const Vec3& v)
{
    float length = vec_length(v);
    if (length < minDivisor) {
        length = minDivisor;
    }
    return Vec3{v.x / length, v.y / length, v.z / length};
}

static float clamped_width(const PaintParams& params, float w)
{
    const float low = params.baseWidth - params.widthSwing;
    const float high = params.baseWidth + params.widthSwing;
    // The lower bound is applied first: with a negative swing high wins.
    if (w < low) {
        w = low;
    }
    if (w > high) {
        w = high;
    }
    return w;
}

// A hidden step's ribbon has no width: its triangles cover no pixel.
static void store_ribbon(const Brush& b, int mosaic, bool hidden, int cur, int nx,
                         Vec3 corners[4], Vec3 normals[4])
{
    const float spread = hidden ? 0.0f : halfWidth;
    const float w0 = spread * b.width[cur];
    const float w1 = spread * b.width[nx];
    corners[0] = vec_add(b.position[cur], vec_scale(b.side[cur], -w0));
    corners[1] = vec_add(b.position[cur], vec_scale(b.side[cur], w0));
    corners[2] = vec_add(b.position[nx], vec_scale(b.side[nx], -w1));
    corners[3] = vec_add(b.position[nx], vec_scale(b.side[nx], w1));
    const Vec3 zero = {0.0f, 0.0f, 0.0f};
    const Vec3 far = mosaic == 1 ? zero : b.normal[nx];
    normals[0] = b.normal[cur];
    normals[1] = b.normal[cur];
    normals[2] = far;
    normals[3] = far;
}

// One brush's step from its four numbers; c is the sample colour handed on
// between brushes.
static void advance_brush(Painting& painting, int index, int cur, int nx,
                          const SceneSampler& scene, const UpdateDraws& draws, Rgba& c)
{
    const PaintParams& params = painting.params;
    Brush& b = painting.brushes[index];
    const Vec3 p0 = b.position[cur];
    Vec3 g;
    const float f = sample_scene(scene, p0, g, c);

    b.orientation.x += params.orientationJitter * draws.jitter[0];
    b.orientation.y += params.orientationJitter * draws.jitter[1];
    b.orientation.z += params.orientationJitter * draws.jitter[2];
    const float olen = vec_length(b.orientation);
    b.orientation = Vec3{b.orientation.x / olen, b.orientation.y / olen, b.orientation.z / olen};

    float q = g.x * g.x + g.y * g.y + g.z * g.z;
    if (q < shortGradientSq) {
        q = q + shortGradientSq;
    }
    const float len = std::sqrt(q);
    const Vec3 n = {g.x / len, g.y / len, g.z / len};
    b.normal[nx] = n;
    const Vec3 pull = vec_scale(g, -(f / q));

    const Vec3 s = vec_cross(n, b.orientation);
    b.side[nx] = unit_floored(vec_cross(s, n));
    const Vec3 v =
        vec_add(vec_scale(s, params.stepLength), vec_scale(pull, params.attraction));
    b.position[nx] = vec_add(p0, v);
    b.up[nx] = unit_floored(vec_cross(b.side[nx], v));

    b.width[nx] = clamped_width(params, b.width[cur] + params.widthRate * draws.width);

    const bool hidden = params.surfaceOnly != 0 &&
                        !(surface_distance(f, g) <= params.surfaceTolerance);
    painting.hidden[index] = hidden;
    if (params.style == ribbon) {
        store_ribbon(b, params.mosaic, hidden, cur, nx, painting.ribbonCorners.positions[index],
                     painting.ribbonCorners.normals[index]);
    }

    b.colour.r = tintShare * b.tint.r + sampleShare * c.r;
    b.colour.g = tintShare * b.tint.g + sampleShare * c.g;
    b.colour.b = tintShare * b.tint.b + sampleShare * c.b;
    b.colour.a = tintShare * b.tint.a + sampleShare * c.a;
}

static_assert(sizeof(UpdateDraws) == drawsPerBrush * sizeof(float), "a draw a number");

static UpdateDraws draw_one(RandomSource& random)
{
    UpdateDraws d;
    d.jitter[0] = random_signed(random);
    d.jitter[1] = random_signed(random);
    d.jitter[2] = random_signed(random);
    d.width = random_signed(random);
    return d;
}

void update_brushes(Painting& painting, int cur, int nx)
{
    const SceneSampler scene = painting_scene(painting, 0);
    Rgba c = fillColour;
    for (int i = 0; i < painting.params.brushCount; i++) {
        const UpdateDraws draws = draw_one(painting.random);
        advance_brush(painting, i, cur, nx, scene, draws, c);
    }
}

void draw_update_numbers(RandomSource& random, UpdateDraws draws[], int count)
{
    for (int i = 0; i < count; i++) {
        draws[i] = draw_one(random);
    }
}

void update_brush_range(Painting& painting, int first, int last, int cur, int nx,
                        const SceneSampler& scene, const UpdateDraws draws[])
{
    Rgba c = fillColour;
    for (int i = first; i < last; i++) {
        advance_brush(painting, i, cur, nx, scene, draws[i], c);
    }
}

SceneSampler painting_scene(const Painting& painting, int lane)
{
    if (painting.params.sceneId == sceneFileSceneId && painting.sceneFile != nullptr) {
        return SceneSampler{nullptr, &painting.sceneFile->definition, lane};
    }
    return SceneSampler{scene_function(painting.params.sceneId), nullptr, lane};
}

bool scene_colour_from_position(const SceneSampler& scene)
{
    if (scene.definition != nullptr) {
        return true;
    }
    for (int i = 0; i < positionalColourSceneCount; i++) {
        if (positionalColourScenes[i] == scene.function) {
            return true;
        }
    }
    return false;
}
