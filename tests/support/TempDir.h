#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vantrel::fixture {

// A fresh folder under the system's temporary folder, removed with everything
// in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder, without a trailing '/'.
  const std::string& Path() const { return path_; }
  // Path() + "/" + name.
  std::string File(const std::string& name) const;
  // Writes bytes to File(name), creating the folders in name; returns the path.
  std::string Write(const std::string& name, std::span<const uint8_t> bytes) const;

 private:
  std::string path_;
};

// True when no open file holds the lock on path (or path does not exist): the
// operation that opened it has closed it again.
bool IsUnlocked(const std::string& path);

}  // namespace vantrel::fixture
