// Links the installed drawing library: its hooks install without a window.
#include "GLDrawing.h"

int main()
{
  InstallGLDrawing();
  return 0;
}
