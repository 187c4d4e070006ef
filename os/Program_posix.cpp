/*
 * Resolves the running program's path from Linux's /proc link.
 */
#include <unistd.h>

#include "os/Program.h"

namespace os {

Path ExecutablePath() {
  std::string path(4096, '\0');
  ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
  // A full buffer may hide truncation, so it fails too.
  if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return {};
  path.resize(static_cast<std::size_t>(n));
  return path;
}

}  // namespace os
