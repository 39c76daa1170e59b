// The program's own numbered texts and pictures, compiled into the program
// from ui/res (strings.tsv, pictures/).
#pragma once

#include "ui/platform/resource_store.h"

namespace ui {

const platform::ResourceStore& programResources();

// A text of the string table with its first "%s" replaced by `arg`; a text
// without placeholder is returned as it is (the argument is ignored).
QString formatResource(const QString& pattern, const QString& arg);

}  // namespace ui
