// Model files through assimp; see mesh_file.h.
#include "painter/model/mesh_file.h"

#include <sys/stat.h>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <new>
#include <string>
#include <unordered_map>

// Node transforms baked in and every mesh gathered (PreTransformVertices),
// polygons cut into triangles, points and lines sorted into meshes of their
// own, so that they can be dropped. The indices are checked here, not by
// assimp's validation, which refuses a file of points as broken.
static const unsigned importSteps =
    aiProcess_Triangulate | aiProcess_PreTransformVertices | aiProcess_SortByPType;

// Only the head of the file is looked at. The two counts stand in the first words after any
// comment lines.
static const size_t offHeaderBytes = 4096;  // what the OFF header check reads
// The two minimums turn a file's size into the largest counts it could hold: 600 bytes have room
// for at most 100 vertices or 75 faces.
static const long minOffVertexBytes = 6;    // "0 0 0\n": the shortest vertex line
static const long minOffFaceBytes = 8;      // "3 0 1 2\n"

// The map key for welding. Two positions are the same only when all 12 bytes agree, with no
// tolerance, so near misses stay separate points. The hash below works on the same bytes, as equal
// keys must hash alike.
struct PositionKey {
    float x, y, z;
    bool operator==(const PositionKey& o) const
    {
        return memcmp(this, &o, sizeof o) == 0;
    }
};

struct PositionHash {
    size_t operator()(const PositionKey& k) const
    {
        uint32_t bits[3];
        memcpy(bits, &k, sizeof bits);
        // Mixes the bits of x, y and z in turn. The multiplication after each one makes the order
        // count, so swapped coordinates generally land in different buckets.
        uint64_t h = 1469598103934665603ull;
        for (uint32_t b : bits) {
            h = (h ^ b) * 1099511628211ull;
        }
        return static_cast<size_t>(h);
    }
};

static bool refuse(char* reason, size_t size, const char* text)
{
    // Cuts the text to size if it is too long. The constant false lets a caller fill the reason
    // and leave in one return statement.
    snprintf(reason, size, "%s", text);
    return false;
}

// assimp's message made one line: control characters become blanks.
static void one_line(const char* text, char* out, size_t size)
{
    // The copy comes first, so the loops below work on at most size - 1 characters and the
    // caller's text stays as it was.
    snprintf(out, size, "%s", text);
    for (char* p = out; *p != '\0'; p++) {
        if (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7f) {
            *p = ' ';
        }
    }
    // Trailing blanks go last, since a line break at the end has only now become one: "bad
    // token\n" ends as "bad token".
    size_t n = strlen(out);
    while (n > 0 && out[n - 1] == ' ') {
        out[--n] = '\0';
    }
}

// The open edges: edges (welded corners, lower first) that one triangle has.
static long count_open_edges(const std::vector<uint32_t>& corners)
{
    std::unordered_map<uint64_t, int> uses;
    uses.reserve(corners.size());
    for (size_t t = 0; t + 2 < corners.size(); t += 3) {
        for (int e = 0; e < 3; e++) {
            uint64_t a = corners[t + e];
            uint64_t b = corners[t + (e + 1) % 3];
            // Welding can give a triangle two equal corners. For 5, 5, 9 the edge 5-5 is skipped,
            // while 5-9 and 9-5 count as two uses of one edge, so such a triangle opens no edge by
            // itself.
            if (a == b) {
                continue;
            }
            if (a > b) {
                std::swap(a, b);
            }
            // The lower index fills the high 32 bits, so both directions of an edge meet in one
            // key: 7 to 2 and 2 to 7 both count under (2 << 32) | 7.
            uses[(a << 32) | b]++;
        }
    }
    long open = 0;
    for (const auto& u : uses) {
        // Exactly one use makes an edge open. An edge shared by three or more triangles is not
        // counted.
        open += u.second == 1 ? 1 : 0;
    }
    return open;
}

// The scene's triangles welded into mesh; false with the reason.
static bool gather(const aiScene* scene, long maxTriangles, MeshTriangles& mesh, char* reason,
                   size_t reasonSize)
{
    // Works in two passes over the meshes. The first checks every triangle's indices and counts
    // them, so that the limit is applied before memory is reserved. The second relies on those
    // checks, welds the corners and fills mesh.
    std::unordered_map<PositionKey, uint32_t, PositionHash> welded;
    long triangles = 0;
    mesh.hadPointsOrLines = false;
    for (unsigned m = 0; m < scene->mNumMeshes; m++) {
        const aiMesh* part = scene->mMeshes[m];
        if ((part->mPrimitiveTypes & (aiPrimitiveType_POINT | aiPrimitiveType_LINE)) != 0) {
            mesh.hadPointsOrLines = true;
        }
        // Vertices without any face are reported as points, whatever primitive type the mesh
        // gives.
        if (part->mNumFaces == 0 && part->mNumVertices > 0) {
            mesh.hadPointsOrLines = true;
        }
        for (unsigned f = 0; f < part->mNumFaces; f++) {
            const aiFace& face = part->mFaces[f];
            // Points and lines have one or two indices and are passed over here. The second pass
            // must skip by the same test, or it would use indices that were not checked.
            if (face.mNumIndices != 3) {
                continue;
            }
            if (face.mIndices == nullptr || part->mVertices == nullptr) {
                return refuse(reason, reasonSize, "a face has no corners");
            }
            for (int c = 0; c < 3; c++) {
                if (face.mIndices[c] >= part->mNumVertices) {
                    return refuse(reason, reasonSize, "a face names a vertex it does not have");
                }
            }
            triangles++;
        }
    }
    if (triangles > maxTriangles) {
        snprintf(reason, reasonSize, "it has more than %ld triangles", maxTriangles);
        return false;
    }
    if (triangles == 0) {
        return refuse(reason, reasonSize,
                      mesh.hadPointsOrLines ? "it has no triangles (only points or lines)"
                                            : "it has no triangles");
    }
    mesh.corners.reserve(static_cast<size_t>(triangles) * 3);
    // The number of vertices in the meshes already done, so that the message counts through the
    // whole scene from 1: after a mesh of 8 vertices, vertex 2 of the next one is reported as 11.
    long vertexNumber = 0;
    for (unsigned m = 0; m < scene->mNumMeshes; m++) {
        const aiMesh* part = scene->mMeshes[m];
        // Maps this mesh's vertices to welded points, with UINT32_MAX for one not met yet. Each
        // used vertex is checked and hashed once, and a vertex that no triangle uses never reaches
        // points or the box.
        std::vector<uint32_t> index(part->mNumVertices, UINT32_MAX);
        for (unsigned f = 0; f < part->mNumFaces; f++) {
            const aiFace& face = part->mFaces[f];
            if (face.mNumIndices != 3) {
                continue;
            }
            for (int c = 0; c < 3; c++) {
                const unsigned v = face.mIndices[c];
                if (index[v] == UINT32_MAX) {
                    const aiVector3D& p = part->mVertices[v];
                    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
                        snprintf(reason, reasonSize, "vertex %ld is not a finite number",
                                 vertexNumber + v + 1);
                        return false;
                    }
                    const PositionKey key = {p.x, p.y, p.z};
                    // The candidate index is the place the point would take at the end of points.
                    // If the position is already known, emplace leaves the map alone and returns
                    // the older index, so points grows only for a new position.
                    const auto found = welded.emplace(key, static_cast<uint32_t>(mesh.points.size()));
                    if (found.second) {
                        mesh.points.push_back(Vec3{p.x, p.y, p.z});
                    }
                    index[v] = found.first->second;
                }
                mesh.corners.push_back(index[v]);
            }
        }
        vertexNumber += part->mNumVertices;
    }
    // There is a first point here, because at least one triangle was counted and each of its
    // corners is in points.
    ModelBox box = {mesh.points[0], mesh.points[0]};
    for (const Vec3& p : mesh.points) {
        box.low = Vec3{std::fmin(box.low.x, p.x), std::fmin(box.low.y, p.y), std::fmin(box.low.z, p.z)};
        box.high = Vec3{std::fmax(box.high.x, p.x), std::fmax(box.high.y, p.y),
                        std::fmax(box.high.z, p.z)};
    }
    mesh.box = box;
    const float side = std::fmax(box.high.x - box.low.x,
                                 std::fmax(box.high.y - box.low.y, box.high.z - box.low.z));
    // A flat model passes, as one side longer than zero is enough. The finite test is needed
    // although each coordinate is finite, since the difference of two huge ones can overflow.
    if (!(side > 0.0f) || !std::isfinite(side)) {
        return refuse(reason, reasonSize, "it has no extent: all its vertices are in one place");
    }
    mesh.openEdges = count_open_edges(mesh.corners);
    return true;
}

// An OFF file's header counts its vertices and faces, and assimp reserves
// room for them before it reads any: a count beyond what the file can hold
// would have it take all the memory there is. False with the reason for
// such a header; true for a sound one and for any other file.
static bool check_off_header(const char* path, long fileBytes, char* reason, size_t reasonSize)
{
    const char* dot = strrchr(path, '.');
    if (dot == nullptr || strcasecmp(dot, ".off") != 0) {
        return true;
    }
    FILE* f = fopen(path, "rb");
    if (f == nullptr) {
        // A file that cannot be opened here is left to assimp, whose error message then becomes
        // the reason.
        return true;
    }
    char head[offHeaderBytes + 1];
    const size_t n = fread(head, 1, offHeaderBytes, f);
    fclose(f);
    head[n] = '\0';
    char* p = head;
    long counts[2] = {0, 0};
    // Goes from -1 (first word) to 0 and 1 (the vertex and face counts). The loop ends at 2, so
    // later words are not looked at.
    int found = -1;  // the OFF word not yet passed
    while (*p != '\0' && found < 2) {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') {
            p++;
        }
        // A comment runs to the end of its line and may stand before or between the words.
        if (*p == '#') {
            p += strcspn(p, "\n");
            continue;
        }
        char* end = p + strcspn(p, " \t\r\n");
        if (end == p) {
            break;
        }
        if (found < 0) {
            found = 0;
        } else {
            char* stop = nullptr;
            counts[found++] = strtol(p, &stop, 10);
            // The word is not a whole number, so there is no count to judge and assimp decides
            // about the file.
            if (stop != end) {
                return true;
            }
        }
        p = end;
    }
    // strtol stops at the largest long when a number overflows, so an absurdly long count is still
    // refused here.
    if (counts[0] > fileBytes / minOffVertexBytes || counts[1] > fileBytes / minOffFaceBytes ||
        counts[0] < 0 || counts[1] < 0) {
        return refuse(reason, reasonSize, "its header counts more vertices or faces than it holds");
    }
    return true;
}

bool read_mesh_file(const char* path, long maxTriangles, MeshTriangles& mesh, char* reason,
                    size_t reasonSize)
{
    // Clears what an earlier read left, so that every refusal below hands back an empty mesh.
    mesh = MeshTriangles{};
    struct stat info;
    if (stat(path, &info) != 0) {
        return refuse(reason, reasonSize, strerror(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        return refuse(reason, reasonSize, "not a regular file");
    }
    // Must come before ReadFile, which would already have reserved the memory.
    if (!check_off_header(path, static_cast<long>(info.st_size), reason, reasonSize)) {
        return false;
    }
    try {
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFile(path, importSteps);
        if (scene == nullptr) {
            char said[512];
            one_line(importer.GetErrorString(), said, sizeof said);
            snprintf(reason, reasonSize, "assimp cannot read it: %s",
                     said[0] != '\0' ? said : "no reason given");
            return false;
        }
        // The importer owns the scene and frees it at the end of this block, so gather copies all
        // it needs into mesh.
        const bool ok = gather(scene, maxTriangles, mesh, reason, reasonSize);
        if (!ok) {
            mesh = MeshTriangles{};
        }
        return ok;
    } catch (const std::bad_alloc&) {
        // This handler stands before the general one because bad_alloc is itself a std::exception.
        // A partly filled mesh is dropped here too.
        mesh = MeshTriangles{};
        return refuse(reason, reasonSize, "out of memory reading it");
    } catch (const std::exception& e) {
        mesh = MeshTriangles{};
        char said[512];
        one_line(e.what(), said, sizeof said);
        snprintf(reason, reasonSize, "assimp cannot read it: %s", said);
        return false;
    }
}
