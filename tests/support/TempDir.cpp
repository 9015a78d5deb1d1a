// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/TempDir.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vantrel::fixture {

// mkdtemp replaces the six X's in place and creates the folder; on failure the errno text goes
// into the exception, and no folder is left to remove.
TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error(std::string("cannot create a temporary folder: ") +
                             std::strerror(errno));
  }
  path_ = pattern;
}

// The error_code form reports failures instead of throwing, so a folder that cannot be removed
// never makes the destructor throw.
TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// Nothing is normalised: a name with '/' points into subfolders, and an empty name gives the
// folder with a trailing '/'.
std::string TempDir::File(const std::string& name) const {
  return path_ + "/" + name;
}

// An empty span skips fwrite, so a null data pointer is never passed. fclose is checked too,
// because buffered bytes can fail to reach the file only when it is closed.
std::string TempDir::Write(const std::string& name, std::span<const uint8_t> bytes) const {
  const std::string path = File(name);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
    throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
  const bool written =
      bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (std::fclose(file) != 0 || !written) throw std::runtime_error("cannot write " + path);
  return path;
}

// Nothing is checked: a missing or unreadable file gives an empty vector.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// directory_iterator throws when the folder cannot be opened, and its order is unspecified, hence
// the sort.
std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// O_NONBLOCK keeps the open from waiting on a FIFO or device. A missing file counts as unlocked,
// any other open failure as locked. LOCK_NB makes flock fail at once while another open file holds
// the lock, and the probe's own lock goes with the close.
bool IsUnlocked(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT;
  const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

}  // namespace vantrel::fixture
