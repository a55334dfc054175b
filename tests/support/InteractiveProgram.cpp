/*
 * Runs a program in the background so that a test can act on it meanwhile, then collects its
 * status and output. Running is where an exit is noticed, and the waiting methods and the
 * destructor rely on it. A pid above 0 means a child not yet reaped; Wait or the destructor kills
 * one that is left over.
 */
#include "InteractiveProgram.h"

#include <chrono>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

}  // namespace

InteractiveProgram::InteractiveProgram(const std::string &program, const std::vector<std::string> &args,
                                       const std::string &cwd)
{
  pid = StartProgram(program, args, cwd, capture / "stdout", capture / "stderr");
}

InteractiveProgram::~InteractiveProgram()
{
  if (Running()) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

bool InteractiveProgram::Running()
{
  // Once the child is reaped pid is -1, which waitpid would take as any child and kill as every
  // process it may signal.
  if (pid <= 0) return false;
  int wstatus;
  if (waitpid(pid, &wstatus, WNOHANG) == pid) {
    status = ExitStatus(wstatus);
    pid = -1;
    return false;
  }
  return true;
}

bool InteractiveProgram::WaitForFile(const std::string &path, double seconds)
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  off_t lastSize = -1;
  while (std::chrono::steady_clock::now() < end) {
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && info.st_size > 0) {
      // Written in full once the size holds still between two looks.
      if (info.st_size == lastSize) return true;
      // The first sight of a size only records it; success needs the same nonzero size at the next
      // look, about 100 ms later.
      lastSize = info.st_size;
    } else if (!Running()) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

ProgramResult InteractiveProgram::Wait(double seconds)
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (Running() && std::chrono::steady_clock::now() < end) Pause();
  if (Running()) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
    // A program killed at the deadline reports -1 instead of a status derived from the signal.
    status = -1;
  }
  ProgramResult result;
  result.out = ReadFile(capture / "stdout");
  result.err = ReadFile(capture / "stderr");
  result.status = status;
  return result;
}

bool Xdotool(const std::vector<std::string> &args)
{
  ScratchDir dir;
  const pid_t pid = StartProgram("xdotool", args, "", dir / "out", dir / "err");
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  return ExitStatus(wstatus) == 0;
}
