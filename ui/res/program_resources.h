// The program's own numbered texts and pictures, compiled into the program
// from ui/res (strings.tsv, pictures/).
#pragma once

#include "ui/platform/resource_store.h"

namespace ui {

const platform::ResourceStore& programResources();

}  // namespace ui
