#include "ui/res/program_resources.h"

namespace ui {

const platform::ResourceStore& programResources() {
  static const platform::ResourceStore store(QStringLiteral(":/quendral"));
  return store;
}

QString formatResource(const QString& pattern, const QString& arg) {
  QString text = pattern;
  const qsizetype at = text.indexOf(QStringLiteral("%s"));
  if (at >= 0) text.replace(at, 2, arg);
  return text;
}

}  // namespace ui
