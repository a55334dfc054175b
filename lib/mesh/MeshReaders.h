// The mesh file readers behind R3Mesh::LoadFile, one per format, and the
// rules they share. Each returns the mesh's face count, 0 on failure, and
// says why in the reports.
#pragma once

#include <cstdio>

#include <mora/R3Mesh.h>
#include <mora/Report.h>

namespace mora {

int ReadOffFile(R3Mesh &mesh, const char *path, ReportSink &reports);
int ReadObjFile(R3Mesh &mesh, const char *path, ReportSink &reports);
int ReadRayFile(R3Mesh &mesh, const char *path, ReportSink &reports);
int ReadPlyFile(R3Mesh &mesh, const char *path, ReportSink &reports);
int ReadCatFile(R3Mesh &mesh, const char *path, ReportSink &reports);
int ReadIfsFile(R3Mesh &mesh, const char *path, ReportSink &reports);
int ReadStlFile(R3Mesh &mesh, const char *path, ReportSink &reports);
int ReadWrlFile(R3Mesh &mesh, const char *path, ReportSink &reports);

// Makes the triangle (a, b, c). A triangle whose corners are not three
// different vertices is skipped (null); a triangle the mesh refuses is
// re-created on three new vertices at the same positions.
R3MeshFace *AddTriangle(R3Mesh &mesh, R3MeshVertex *a, R3MeshVertex *b, R3MeshVertex *c);

// The binary form of STL, for ReadStlFile. A file is binary when its size
// is exactly what the facet count in its header gives; its facets are read
// like those of the ASCII form, on three vertices each.
bool IsBinaryStl(FILE *file);
int ReadBinaryStl(R3Mesh &mesh, FILE *file, const char *path, ReportSink &reports);
// For a file that read as text gives no facets: when it holds binary data,
// reports that it is neither form and why, and says so (true).
bool ReportUnreadableBinaryStl(FILE *file, const char *path, ReportSink &reports);

}  // namespace mora
