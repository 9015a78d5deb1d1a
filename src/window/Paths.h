// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Paths travel to and from the operations in the file system's own encoding.

#include <QFile>
#include <QString>
#include <string>

namespace vantrel::window {

inline std::string FromPath(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

inline QString ToPath(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

}  // namespace vantrel::window
