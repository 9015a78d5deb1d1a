// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Files for tests and fuzz targets: a temporary folder, reading a file back,
// and the lock probe. The standard library and POSIX only, so that every test
// program and every fuzz target (the report targets link nothing but the
// analysers) can use it.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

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
  // Writes bytes to File(name), creating the folders in name; returns the
  // path. Throws std::runtime_error when the file cannot be written.
  std::string Write(const std::string& name, std::span<const uint8_t> bytes) const;

 private:
  std::string path_;
};

// The whole file; empty when it cannot be read.
std::vector<uint8_t> ReadBytes(const std::string& path);
std::string ReadText(const std::string& path);
// The names of the entries of a folder, sorted.
std::vector<std::string> FolderNames(const std::string& folder);

// True when no open file holds the lock on path (or path does not exist): the
// operation that opened it has closed it again.
bool IsUnlocked(const std::string& path);

}  // namespace vantrel::fixture
