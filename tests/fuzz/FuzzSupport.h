#pragma once

// What the libFuzzer targets share: a temporary folder for the files a target
// writes and a check that aborts so the fuzzer keeps the input. Standard
// library only, so that the report targets, which link only the analysers,
// use it too.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>

namespace vantrel::fuzz {

// A folder under the system's temporary folder for the life of the process.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) abort();
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

  // Writes bytes to File(name), creating its folders; returns the path.
  std::string Write(const std::string& name, std::span<const uint8_t> bytes) const {
    const std::string path = File(name);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) abort();
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) abort();
    if (std::fclose(f) != 0) abort();
    return path;
  }

 private:
  std::string path_;
};

// The process's folder: one per target process, removed when it ends.
inline ScratchDir& Scratch() {
  static ScratchDir dir;
  return dir;
}

// Aborts (so libFuzzer reports the input) when a property does not hold.
#define VANTREL_FUZZ_CHECK(condition)                                                    \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      abort();                                                                           \
    }                                                                                    \
  } while (0)

// Nobody holds a lock on path any more (the operation released it).
inline bool Unlocked(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

// The size of a read, taken from one input byte: 0 leaves reads whole, any
// other value makes every read return at most a few hundred bytes, so that
// packets and headers fall across many block ends in a small input.
inline std::size_t ShortReadSize(uint8_t b) {
  return b == 0 ? 0 : static_cast<std::size_t>(b) * 7 + 1;
}

}  // namespace vantrel::fuzz
