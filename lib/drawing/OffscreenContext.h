// A GL context that draws into memory through Mesa's offscreen renderer
// (OSMesa): pictures made without a window, a display or an X server.
//
// A program that uses it links the offscreen target (mora_drawing_offscreen),
// which puts OSMesa's GL ahead of the window system's, so that the GL calls
// of the drawing library reach the context made here.
#pragma once

#include <memory>
#include <string>

namespace mora {

class OffscreenContext {
public:
  // Chooses how many threads Mesa's renderer draws on, once, before it
  // starts: unless the environment already chooses (LP_NUM_THREADS), it
  // draws on the calling thread alone when ThreadCount() is 1, as every
  // other part of a run on one thread does. It sets an environment
  // variable, so a program calls it before it starts threads of its own;
  // the first Create calls it otherwise.
  static void ChooseRendererThreads();
  // An RGBA context with a depth buffer of width x height pixels, not yet
  // current; null, with why in error, when it cannot be made.
  static std::unique_ptr<OffscreenContext> Create(int width, int height, std::string &error);
  ~OffscreenContext();
  OffscreenContext(const OffscreenContext &) = delete;
  OffscreenContext &operator=(const OffscreenContext &) = delete;

  // Makes the context current on the calling thread (one thread at a time);
  // false, with why in error, when it cannot be or when GL calls do not
  // reach it.
  bool MakeCurrent(std::string &error);
  // Leaves the calling thread without a current context.
  static void Release();

  int Width() const { return width; }
  int Height() const { return height; }
  // The colour buffer: width x height RGBA pixels, bottom row first, as
  // drawn once glFinish has returned.
  const unsigned char *Pixels() const { return pixels.get(); }

private:
  OffscreenContext() = default;
  void *context = nullptr;
  int width = 0, height = 0;
  std::unique_ptr<unsigned char[]> pixels;
};

}  // namespace mora
