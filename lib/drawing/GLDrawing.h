// The OpenGL bodies of the shapes' and the mesh's drawing operations and of
// the transformations' GL matrix operations.
#pragma once

namespace mora {

// Installs GL drawing for the shapes, the transformations and the mesh, for
// the rest of the run. Needs a current GL context when something draws.
void InstallGLDrawing();

// Keeps every library loaded now (the GL driver among them) loaded until the
// process ends. GL drivers are otherwise unloaded during exit, before a leak
// checker reports, and their allocations would show as unknown code; pinned,
// they are named and can be told apart from the program's own.
void PinLoadedLibraries();

}  // namespace mora
