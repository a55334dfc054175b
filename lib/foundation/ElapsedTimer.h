// A stopwatch on the high-resolution steady clock.
#pragma once

#include <chrono>

namespace mora {

class ElapsedTimer {
public:
  ElapsedTimer() { Start(); }
  void Start() { start = std::chrono::steady_clock::now(); }
  double Elapsed() const
  {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

private:
  std::chrono::steady_clock::time_point start;
};

}  // namespace mora
