// Running an interactive program in the background on the tests' private X
// server and driving it as a person does: the pointer moved to screen
// positions and keys and buttons pressed through XTEST (xdotool).
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

#include "TestSupport.h"

class InteractiveProgram {
public:
  // Starts the program with its output going to files; stdin is /dev/null.
  InteractiveProgram(const std::string &program, const std::vector<std::string> &args, const std::string &cwd);
  // Kills the program if it still runs.
  ~InteractiveProgram();
  InteractiveProgram(const InteractiveProgram &) = delete;
  InteractiveProgram &operator=(const InteractiveProgram &) = delete;

  // True once the file exists and is complete (its size stops changing),
  // false when the program ended first or the time ran out.
  bool WaitForFile(const std::string &path, double seconds = 30);
  // Waits for the program to end and gives what it printed and its status
  // (-1 when it had to be killed after the time ran out).
  ProgramResult Wait(double seconds = 30);
  bool Running();

private:
  pid_t pid = -1;
  int status = -1;
  ScratchDir capture;
};

// Runs xdotool with the arguments (for example {"mousemove", "300",
// "200", "key", "a"}); true when it succeeded.
bool Xdotool(const std::vector<std::string> &args);
