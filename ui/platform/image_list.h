// A list of equally sized pictures addressed by index, as tool bars and
// trees use them. A picture may name a colour that counts as transparent.
// Indices out of range give a null picture.
#pragma once

#include <vector>

#include <QColor>
#include <QPixmap>
#include <QSize>

namespace ui::platform {

class ImageList {
 public:
  explicit ImageList(QSize size = QSize(16, 16)) : size_(size) {}

  QSize size() const { return size_; }
  int count() const { return int(pictures_.size()); }

  // Adds a picture (scaled to the list's size when it differs); returns its
  // index. A valid `transparent` colour becomes fully transparent.
  int add(const QPixmap& picture, const QColor& transparent = {});
  void clear() { pictures_.clear(); }

  QPixmap pixmap(int index) const;
  // The picture as shown for a disabled command: grey and faded.
  QPixmap disabledPixmap(int index) const;

 private:
  QSize size_;
  std::vector<QPixmap> pictures_;
};

}  // namespace ui::platform
