// Links the installed drawing library: its hooks install without a window.
#include <mora/GLDrawing.h>

int main()
{
  mora::InstallGLDrawing();
  return 0;
}
