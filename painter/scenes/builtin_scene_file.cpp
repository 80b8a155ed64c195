// The built-in scenes as scene-file definitions, made from the tables and
// constants the scenes themselves read; see scene_file.h.
//
// Where a scene writes only red, green and blue (cylinders, house, Blinn)
// the caller's alpha shows, which in a frame is the fill colour's: the rows
// take that alpha. Where a scene writes no colour (sphere, torus, two
// toroids, four spheres) the rows keep the default, the fill colour.
#include <cstdio>
#include <memory>

#include "painter/scenes/builtin_scene_file.h"
#include "painter/scenes/scene_constants.h"
#include "painter/scenes/scene_file.h"
#include "painter/scenes/scene_tables.h"
#include "painter/scenes/scenes.h"

// The row kinds of the component kinds; the head has no row of its own (it
// is written as the blend of its table).
struct PrimitiveRow {
    PrimitiveKind primitive;
    SceneRowKind kind;
};

// Looked up by primitive, so the order is free; a new component kind needs an entry here, as
// add_component otherwise stays at sphereRow.
static const PrimitiveRow primitiveRows[] = {
    {sphereKind, sphereRow},         {sphereShellKind, sphereShellRow},
    {boxKind, boxRow},               {pyramidKind, pyramidRow},
    {twoPlaneKind, twoPlaneRow},     {cylinderKind, cylinderRow},
    {coneKind, coneRow},             {tubeKind, tubeRow},
    {ellipsoidKind, ellipsoidRow},   {ellipsoidShellKind, ellipsoidShellRow},
};

// A new row at the end of the scene, its colour the default.
static SceneRow& add_row(SceneDefinition& scene, SceneRowKind kind, JoinKind join)
{
    // Takes the next slot by index, so the caller must know that scene.rows has room for it.
    SceneRow& row = scene.rows[scene.rowCount++];
    row = SceneRow{};
    row.kind = kind;
    row.join = join;
    row.component.kind = sphereKind;
    row.component.colour = defaultRowColour;
    return row;
}

static void close_group(SceneDefinition& scene, int groupRow)
{
    // end is one past the group's last member, so this has to run after the members are added: a
    // group in row 0 with two plain members gets end 3.
    scene.rows[groupRow].end = scene.rowCount;
}

static void add_component(SceneDefinition& scene, const SceneComponent& c, bool keepAlpha)
{
    SceneRowKind kind = sphereRow;
    for (const PrimitiveRow& p : primitiveRows) {
        if (p.primitive == c.kind) {
            kind = p.kind;
        }
    }
    // The join belongs to the row. The component is copied whole, replacing the default kind and
    // colour, and its own join is then reset to startJoin so that the table's join is held in one
    // place.
    SceneRow& row = add_row(scene, kind, c.join);
    row.component = c;
    row.component.join = startJoin;
    if (!keepAlpha) {
        row.component.colour.a = defaultRowColour.a;
    }
}

static void add_blend(SceneDefinition& scene, JoinKind join, const BlobComponent rows[],
                      int count)
{
    // The index is noted before the blend row is added, because rowCount moves past it with each
    // ellipsoid.
    const int group = scene.rowCount;
    add_row(scene, blendRow, join);
    for (int i = 0; i < count; i++) {
        // Members take startJoin: how the blend meets earlier rows is the blend row's join, and
        // the ellipsoids carry weights instead.
        SceneRow& row = add_row(scene, ellipsoidRow, startJoin);
        row.component.kind = ellipsoidKind;
        row.component.points[0] = rows[i].centre;
        row.component.axes[0] = rows[i].axes[0];
        row.component.axes[1] = rows[i].axes[1];
        for (int k = 0; k < 3; k++) {
            row.component.numbers[k] = rows[i].radii[k];
        }
        row.component.colour = rows[i].colour;
        row.weight = rows[i].weight;
    }
    close_group(scene, group);
}

// A table scene; the head's row becomes the head's blend.
static void add_table(SceneDefinition& scene, const SceneComponent table[], int count,
                      bool keepAlpha)
{
    for (int i = 0; i < count; i++) {
        // One head entry grows into headComponentCount + 1 rows, with the entry's join on the
        // blend row.
        if (table[i].kind == headKind) {
            add_blend(scene, table[i].join, headComponents, headComponentCount);
        } else {
            add_component(scene, table[i], keepAlpha);
        }
    }
}

static void add_sphere(SceneDefinition& scene, JoinKind join, const Vec3& centre, float radius)
{
    SceneRow& row = add_row(scene, sphereRow, join);
    row.component.points[0] = centre;
    // A sphereRow takes the plain radius, unlike the sphereSquaredRow in build_four_spheres, which
    // is given radiusSq.
    row.component.numbers[0] = radius;
}

static void build_sphere(SceneDefinition& scene)
{
    add_sphere(scene, startJoin, Vec3{0.0f, 0.0f, 0.0f}, sphereRadius);
}

static void build_torus(SceneDefinition& scene)
{
    SceneRow& row = add_row(scene, torusRow, startJoin);
    row.axis = 2;
    row.component.numbers[0] = torusRadiusSq;
    row.component.numbers[1] = tubeRadiusSq;
}

static void build_two_toroids(SceneDefinition& scene)
{
    const int group = scene.rowCount;
    // The thickness is given once, on the group, and not on the rings inside it.
    add_row(scene, groupRow, startJoin).component.numbers[0] = ringThickness;
    for (int i = 0; i < 2; i++) {
        // The first member has nothing before it to join, so the union starts with the second.
        SceneRow& row = add_row(scene, ringRow, i == 0 ? startJoin : unionJoin);
        row.component.points[0] = rings[i].centre;
        // The cast needs the ring's normal to be numbered as a row's axis is.
        row.axis = static_cast<int>(rings[i].normal);
        row.component.numbers[0] = 4.0f * radiusSq;
    }
    close_group(scene, group);
}

static void build_four_spheres(SceneDefinition& scene)
{
    for (int i = 0; i < 4; i++) {
        SceneRow& row = add_row(scene, sphereSquaredRow, i == 0 ? startJoin : unionJoin);
        row.component.points[0] = ballCentres[i];
        row.component.numbers[0] = radiusSq;
    }
}

static void build_cylinders(SceneDefinition& scene)
{
    // false replaces the table's alpha with the default row colour's; build_cowboy passes true and
    // keeps it.
    add_table(scene, cylinderComponents, cylinderComponentCount, false);
}

static void build_cowboy(SceneDefinition& scene)
{
    add_table(scene, cowboyComponents, cowboyComponentCount, true);
}

static void build_house(SceneDefinition& scene)
{
    add_table(scene, houseComponents, houseComponentCount, false);
}

static void build_blinn(SceneDefinition& scene)
{
    const int group = scene.rowCount;
    // The grey sits on the blend row because blinn_scene sets it after blending, whatever the
    // balls' own colours; their rows keep the default.
    add_row(scene, pairBlendRow, startJoin).component.colour =
        Rgba{blinnGrey, blinnGrey, blinnGrey, defaultRowColour.a};
    for (const BlinnBall& ball : blinnBalls) {
        add_sphere(scene, startJoin, ball.centre, ball.radius);
    }
    close_group(scene, group);
}

static void build_chicken(SceneDefinition& scene)
{
    add_blend(scene, startJoin, chickenComponents, chickenComponentCount);
}

static void build_face(SceneDefinition& scene)
{
    add_table(scene, faceComponents, faceComponentCount, true);
}

struct BuiltinBuilder {
    SceneId id;
    void (*build)(SceneDefinition& scene);
};

// Searched by id, so the order is free, but a scene needs an entry here to have a scene-file form.
static const BuiltinBuilder builders[] = {
    {sphereSceneId, build_sphere},
    {cowboySceneId, build_cowboy},
    {houseSceneId, build_house},
    {torusSceneId, build_torus},
    {twoToroidsSceneId, build_two_toroids},
    {fourSpheresSceneId, build_four_spheres},
    {cylindersSceneId, build_cylinders},
    {blinnSceneId, build_blinn},
    {chickenSceneId, build_chicken},
    {faceSceneId, build_face},
};

bool builtin_scene_definition(int sceneId, SceneDefinition& scene)
{
    // Cleared before the lookup, so an unknown id returns false with a cleared scene, not the
    // caller's old one.
    clear_scene_definition(scene);
    for (const BuiltinBuilder& b : builders) {
        if (b.id == sceneId) {
            b.build(scene);
            // Comes after the builder, when every row is in place.
            prepare_scene_definition(scene);
            return true;
        }
    }
    return false;
}

long builtin_scene_text(int sceneId, char* buffer, size_t size)
{
    // Held on the heap to keep the definition off the stack; unique_ptr frees it on both returns.
    std::unique_ptr<SceneDefinition> scene(new SceneDefinition);
    if (!builtin_scene_definition(sceneId, *scene)) {
        // -1 marks an id without a builder; otherwise the result is format_scene_text's.
        return -1;
    }
    const char* label = "";
    for (int i = 0; i < sceneCount; i++) {
        if (scene_entry(i).id == sceneId) {
            label = scene_entry(i).label;
        }
    }
    char comment[96];
    // snprintf cuts a long label to fit; scene 8 gives: The built-in scene 8, "Blinn".
    snprintf(comment, sizeof comment, "The built-in scene %d, \"%s\"", sceneId, label);
    return format_scene_text(*scene, comment, buffer, size);
}
