// The program's texts and pictures by number, as the windows ask for them:
// texts from the string table, pictures from the numbered picture files
// compiled into the program (ui/res/pictures/<number>.png). Numbers that
// depend on the look of the open title are a base number plus the theme's
// offset; each look has its own pictures under its own numbers.
#pragma once

#include <QImage>
#include <QString>

namespace ui {

class TResourceManager {
 public:
  // The text of that number (at most 2049 characters); empty when none.
  static QString GetString(int resNr);
  // The picture of that number; a null image when there is none or it
  // cannot be read. The three differ only in the file kinds they accept.
  static QImage GetResourceAsBMP(int resNr);
  static QImage GetResourceAsJpeg(int resNr);
  static QImage GetResourceAsPNG(int resNr);
};

}  // namespace ui
