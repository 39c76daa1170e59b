// The catalog keeps its texts and paths as UTF-8 std::string; the widgets
// take QString. These two helpers are the one place that crosses over.
#pragma once

#include <string>

#include <QString>

#include "catalog/sys/paths.h"

namespace ui {

// A UTF-8 text as a QString.
inline QString qs(const std::string& text) { return QString::fromStdString(text); }

// The folder with a trailing "/"; an empty folder stays empty.
inline QString withSlash(const QString& folder) {
  return qs(catalog::sys::IncludeTrailingSlash(folder.toStdString()));
}

}  // namespace ui
