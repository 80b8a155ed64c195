// Small model files the model tests write themselves: an icosphere, a cube,
// a flat sheet with open edges, and broken ones, as Wavefront OBJ text; and
// volume files made through OpenVDB (vdb_files.cpp): a level set of a
// sphere with the 3-voxel band other tools give, as .vdb and as .nvdb, and
// a fog volume.
#ifndef TESTS_MODEL_MODEL_FILES_H
#define TESTS_MODEL_MODEL_FILES_H

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/vec3.h"

struct ObjMesh {
    std::vector<Vec3> points;
    std::vector<int> corners;  // three a triangle, from 0
};

inline std::string obj_text(const ObjMesh& mesh)
{
    std::string text = "# written by a test\n";
    char line[128];
    for (const Vec3& p : mesh.points) {
        snprintf(line, sizeof line, "v %.9g %.9g %.9g\n", p.x, p.y, p.z);
        text += line;
    }
    for (size_t t = 0; t + 2 < mesh.corners.size(); t += 3) {
        snprintf(line, sizeof line, "f %d %d %d\n", mesh.corners[t] + 1, mesh.corners[t + 1] + 1,
                 mesh.corners[t + 2] + 1);
        text += line;
    }
    return text;
}

// An icosahedron subdivided levels times, its points on the sphere of
// radius r about centre.
inline ObjMesh icosphere(float r, int levels, Vec3 centre = Vec3{0.0f, 0.0f, 0.0f})
{
    const double t = (1.0 + std::sqrt(5.0)) / 2.0;
    std::vector<double> p = {-1, t, 0, 1, t, 0, -1, -t, 0, 1, -t, 0, 0, -1, t, 0, 1, t,
                             0, -1, -t, 0, 1, -t, t, 0, -1, t, 0, 1, -t, 0, -1, -t, 0, 1};
    std::vector<int> f = {0, 11, 5, 0, 5, 1, 0, 1, 7, 0, 7, 10, 0, 10, 11, 1, 5, 9, 5, 11, 4,
                          11, 10, 2, 10, 7, 6, 7, 1, 8, 3, 9, 4, 3, 4, 2, 3, 2, 6, 3, 6, 8,
                          3, 8, 9, 4, 9, 5, 2, 4, 11, 6, 2, 10, 8, 6, 7, 9, 8, 1};
    for (int l = 0; l < levels; l++) {
        std::map<std::pair<int, int>, int> middle;
        std::vector<int> next;
        auto mid = [&](int a, int b) {
            const std::pair<int, int> key(std::min(a, b), std::max(a, b));
            const auto found = middle.find(key);
            if (found != middle.end()) {
                return found->second;
            }
            const int n = static_cast<int>(p.size() / 3);
            for (int k = 0; k < 3; k++) {
                p.push_back(0.5 * (p[3 * a + k] + p[3 * b + k]));
            }
            middle[key] = n;
            return n;
        };
        for (size_t i = 0; i < f.size(); i += 3) {
            const int a = f[i], b = f[i + 1], c = f[i + 2];
            const int ab = mid(a, b), bc = mid(b, c), ca = mid(c, a);
            next.insert(next.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
        }
        f = next;
    }
    ObjMesh mesh;
    for (size_t i = 0; i < p.size(); i += 3) {
        const double n = std::sqrt(p[i] * p[i] + p[i + 1] * p[i + 1] + p[i + 2] * p[i + 2]);
        mesh.points.push_back(Vec3{static_cast<float>(centre.x + r * p[i] / n),
                                   static_cast<float>(centre.y + r * p[i + 1] / n),
                                   static_cast<float>(centre.z + r * p[i + 2] / n)});
    }
    mesh.corners = f;
    return mesh;
}

// The cube of half-side h about the origin, twelve triangles facing out.
inline ObjMesh cube(float h)
{
    ObjMesh mesh;
    for (int i = 0; i < 8; i++) {
        mesh.points.push_back(Vec3{(i & 1) ? h : -h, (i & 2) ? h : -h, (i & 4) ? h : -h});
    }
    mesh.corners = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                    2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
    return mesh;
}

// A square sheet of side s in the plane y = 0, n x n squares: open all round.
inline ObjMesh sheet(float s, int n)
{
    ObjMesh mesh;
    for (int j = 0; j <= n; j++) {
        for (int i = 0; i <= n; i++) {
            mesh.points.push_back(Vec3{s * (i / float(n) - 0.5f), 0.0f, s * (j / float(n) - 0.5f)});
        }
    }
    for (int j = 0; j < n; j++) {
        for (int i = 0; i < n; i++) {
            const int a = j * (n + 1) + i;
            mesh.corners.insert(mesh.corners.end(), {a, a + 1, a + n + 2, a, a + n + 2, a + n + 1});
        }
    }
    return mesh;
}

// Volume files of a sphere of radius r about the origin at voxel h, made
// through OpenVDB as other tools make them (a band of three voxels).
bool write_sphere_vdb(const std::string& path, float r, float h, const std::string& name);
bool write_sphere_nvdb(const std::string& path, float r, float h, const std::string& name);
// The same sphere as a fog volume (density 1 inside, 0 outside).
bool write_fog_vdb(const std::string& path, float r, float h, const std::string& name);

#endif
