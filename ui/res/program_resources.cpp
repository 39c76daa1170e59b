#include "ui/res/program_resources.h"

namespace ui {

const platform::ResourceStore& programResources() {
  static const platform::ResourceStore store(QStringLiteral(":/quendral"));
  return store;
}

}  // namespace ui
