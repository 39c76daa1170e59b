/*
 * Keeps pictures converted to 32-bit ARGB and scaled to the list's size, optionally with one
 * colour keyed out to zero alpha, and derives a faded grey copy on request. Both add and
 * disabledPixmap edit raw scanlines, which is why each first converts to Format_ARGB32, where
 * every pixel is one QRgb.
 */
#include "ui/platform/image_list.h"

#include <QImage>

namespace ui::platform {

int ImageList::add(const QPixmap& picture, const QColor& transparent) {
  QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
  if (!image.isNull() && image.size() != size_) {
    image = image.scaled(size_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  if (transparent.isValid() && !image.isNull()) {
    // Masking off alpha compares only red, green and blue; each match becomes 0, which is fully
    // transparent.
    const QRgb key = transparent.rgb() & 0xFFFFFF;
    for (int y = 0; y < image.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x) {
        if ((line[x] & 0xFFFFFF) == key) line[x] = 0;
      }
    }
  }
  pictures_.push_back(QPixmap::fromImage(image));
  // The new picture is always appended, so its index is the last one.
  return count() - 1;
}

QPixmap ImageList::pixmap(int index) const {
  if (index < 0 || index >= count()) return {};
  return pictures_[size_t(index)];
}

QPixmap ImageList::disabledPixmap(int index) const {
  const QPixmap source = pixmap(index);
  if (source.isNull()) return source;
  QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      // Grey is lifted into 128..255: black gives 128, white gives 128 + 127 = 255. Alpha is
      // halved, so an opaque 255 becomes 127.
      const int grey = 128 + qGray(line[x]) / 2;
      line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) / 2);
    }
  }
  return QPixmap::fromImage(image);
}

}  // namespace ui::platform
