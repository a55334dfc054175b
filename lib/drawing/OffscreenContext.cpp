/*
 * Pairs an OSMesa context with the memory it draws into. Create settles the thread count, makes
 * the context, checks the size against Mesa's limits and allocates the pixels; MakeCurrent then
 * binds both to the calling thread, and only after that can GL calls draw. The object owns context
 * and pixels together, so the early returns of Create free whatever was already made.
 */
#include <mora/OffscreenContext.h>

#include <cstdlib>
#include <mutex>
#include <new>
#include <string>

#include <GL/osmesa.h>

#include <mora/Parallel.h>

namespace mora {

void OffscreenContext::ChooseRendererThreads()
{
  static std::once_flag once;
  // With 0 Mesa starts no worker threads and rasterises on the calling thread. The once_flag keeps
  // two threads in their first Create from both changing the environment.
  std::call_once(once, [] {
    // Mesa's software renderer rasterises on a pool of its own threads.
    if (!std::getenv("LP_NUM_THREADS") && ThreadCount() == 1) setenv("LP_NUM_THREADS", "0", 0);
  });
}

std::unique_ptr<OffscreenContext> OffscreenContext::Create(int width, int height, std::string &error)
{
  ChooseRendererThreads();
  GLint maxWidth = 0, maxHeight = 0;
  std::unique_ptr<OffscreenContext> made(new OffscreenContext());
  const int attributes[] = {OSMESA_FORMAT, OSMESA_RGBA, OSMESA_DEPTH_BITS, 24, OSMESA_STENCIL_BITS, 0,
                            OSMESA_PROFILE, OSMESA_COMPAT_PROFILE, 0};
  made->context = OSMesaCreateContextAttribs(attributes, nullptr);
  if (!made->context) {
    error = "Mesa's offscreen renderer cannot make a GL context";
    return nullptr;
  }
  // A limit that stays 0 counts as unknown and is not enforced.
  OSMesaGetIntegerv(OSMESA_MAX_WIDTH, &maxWidth);
  OSMesaGetIntegerv(OSMESA_MAX_HEIGHT, &maxHeight);
  if (width < 1 || height < 1 || (maxWidth > 0 && width > maxWidth) || (maxHeight > 0 && height > maxHeight)) {
    error = "Mesa's offscreen renderer draws at most " + std::to_string(maxWidth) + " x " + std::to_string(maxHeight) +
            " pixels, not " + std::to_string(width) + " x " + std::to_string(height);
    return nullptr;
  }
  made->width = width;
  made->height = height;
  // The cast makes the product a size_t: 32768 x 32768 x 4 is 2^32, too large for an int. The
  // bytes start uninitialised, so a picture needs a glClear first.
  made->pixels.reset(new (std::nothrow) unsigned char[static_cast<size_t>(width) * height * 4]);
  if (!made->pixels) {
    error = "There is no memory for a picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
    return nullptr;
  }
  return made;
}

OffscreenContext::~OffscreenContext()
{
  if (!context) return;
  // A context still current on this thread is unbound before it is destroyed. The pixels, being a
  // member, are freed only after this body, so they outlive the context that draws into them.
  if (OSMesaGetCurrentContext() == static_cast<OSMesaContext>(context)) Release();
  OSMesaDestroyContext(static_cast<OSMesaContext>(context));
}

bool OffscreenContext::MakeCurrent(std::string &error)
{
  if (!OSMesaMakeCurrent(static_cast<OSMesaContext>(context), pixels.get(), GL_UNSIGNED_BYTE, width, height)) {
    error = "Mesa's offscreen renderer cannot draw into a picture of " + std::to_string(width) + " x " +
            std::to_string(height) + " pixels";
    return false;
  }
  // GL calls that went to the window system's GL instead (a program linked
  // with it ahead of OSMesa) would draw nothing, and quietly.
  if (!glGetString(GL_RENDERER)) {
    error = "GL calls do not reach Mesa's offscreen renderer (the program links another GL first)";
    return false;
  }
  return true;
}

void OffscreenContext::Release() { OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0); }

}  // namespace mora
