// The mesh file readers behind R3Mesh::LoadFile, one per format, and the
// rules they share. Each returns the mesh's face count, 0 on failure.
#pragma once

#include "R3Mesh.h"

int ReadOffFile(R3Mesh &mesh, const char *path);
int ReadObjFile(R3Mesh &mesh, const char *path);
int ReadRayFile(R3Mesh &mesh, const char *path);
int ReadPlyFile(R3Mesh &mesh, const char *path);
int ReadCatFile(R3Mesh &mesh, const char *path);
int ReadIfsFile(R3Mesh &mesh, const char *path);
int ReadStlFile(R3Mesh &mesh, const char *path);
int ReadWrlFile(R3Mesh &mesh, const char *path);

// Makes the triangle (a, b, c). A triangle whose corners are not three
// different vertices is skipped (null); a triangle the mesh refuses is
// re-created on three new vertices at the same positions.
R3MeshFace *AddTriangle(R3Mesh &mesh, R3MeshVertex *a, R3MeshVertex *b, R3MeshVertex *c);
