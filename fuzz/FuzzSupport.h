// Helpers of the fuzz targets: a property check that aborts (so libFuzzer keeps the input), one
// scratch file per process, and the line splitting the file layer promises.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#define FUZZ_CHECK(cond)                                                                 \
  do {                                                                                   \
    if (!(cond)) {                                                                       \
      std::fprintf(stderr, "property failed: %s at %s:%d\n", #cond, __FILE__, __LINE__); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)

namespace fuzz {

// A file of this process in $TMPDIR (the script points it at a tmpfs: the writers fsync),
// removed at exit with the temporary file a writer may leave beside it.
inline std::string ScratchPath(const char* name) {
  static std::vector<std::string> paths;
  if (paths.empty()) {
    std::atexit([] {
      for (const std::string& p : paths) {
        ::unlink(p.c_str());
        ::unlink((p + ".tmp").c_str());
      }
    });
  }
  const char* dir = std::getenv("TMPDIR");
  paths.push_back(std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/k318fuzz-" +
                  std::to_string(getpid()) + "-" + name);
  return paths.back();
}

inline void WriteScratch(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  // A scratch file that cannot be written is a broken setup, not a finding: stop loudly.
  if (f == nullptr || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) {
    std::perror(path.c_str());
    std::exit(2);
  }
}

inline std::string ReadScratch(const std::string& path) {
  std::string bytes;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return bytes;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
  std::fclose(f);
  return bytes;
}

// The lines of a file as a reader must see them: split at LF, one CR before it dropped (also on
// a last line without LF); every line past the end is empty.
class Lines {
 public:
  explicit Lines(std::string_view bytes) {
    while (!bytes.empty()) {
      const std::size_t lf = bytes.find('\n');
      std::string_view line = bytes.substr(0, lf);
      bytes = lf == std::string_view::npos ? std::string_view{} : bytes.substr(lf + 1);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      lines_.push_back(line);
    }
  }
  std::string_view operator[](std::size_t i) const {
    return i < lines_.size() ? lines_[i] : std::string_view{};
  }
  std::size_t size() const { return lines_.size(); }

 private:
  std::vector<std::string_view> lines_;
};

}  // namespace fuzz
