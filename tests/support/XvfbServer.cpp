#include "XvfbServer.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

XvfbServer::XvfbServer()
{
  int fds[2];
  if (pipe(fds) != 0) {
    ADD_FAILURE() << "pipe: " << strerror(errno);
    return;
  }
  pid = fork();
  if (pid == 0) {
    close(fds[0]);
    // The server ends with the test program at the latest.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // Xvfb writes the display number it chose to this descriptor once it
    // accepts connections.
    const std::string fd = std::to_string(fds[1]);
    int devnull = open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      dup2(devnull, 0);
      dup2(devnull, 1);
      dup2(devnull, 2);
    }
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1280x1024x24",
           static_cast<char *>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    ADD_FAILURE() << "fork: " << strerror(errno);
    return;
  }
  std::string number;
  pollfd wait{fds[0], POLLIN, 0};
  char c;
  while (poll(&wait, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) {
    ADD_FAILURE() << "Xvfb did not start (is the xvfb package installed?)";
    return;
  }
  name = ":" + number;
  setenv("DISPLAY", name.c_str(), 1);
  // Mesa keeps no shader cache for the tests: nothing is written into the
  // home directory, and no cache thread is still at work when a program ends
  // (the leak checker's stop of all threads at exit can trip over one).
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
}

XvfbServer::~XvfbServer()
{
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status;
  waitpid(pid, &status, 0);
}

XvfbServer *XvfbEnvironment::server = nullptr;

void XvfbEnvironment::SetUp()
{
  if (!server) server = new XvfbServer;
}
