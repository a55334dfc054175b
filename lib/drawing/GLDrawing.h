// The OpenGL bodies of the shapes' drawing operations and of the
// transformations' GL matrix operations (a mesh is drawn by MeshRendering).
#pragma once

namespace mora {

// Installs GL drawing for the shapes and the transformations, for the rest
// of the run. Needs a current GL context when something draws.
void InstallGLDrawing();

// Keeps every library loaded now (the GL driver among them) loaded until the
// process ends. GL drivers are otherwise unloaded during exit, before a leak
// checker reports, and their allocations would show as unknown code; pinned,
// they are named and can be told apart from the program's own.
void PinLoadedLibraries();

}  // namespace mora
