#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "entry.hpp"

int main(int argc, char** argv) {
  // Closed standard descriptors would let a socket or file take their numbers.
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) < 0) ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
  }
  // Lines as they come for a person; a pipe or file gets the output in few large writes.
  if (::isatty(STDOUT_FILENO)) ::setvbuf(stdout, nullptr, _IOLBF, 0);
  korvo::cli::run_cli(argc, argv);
}
