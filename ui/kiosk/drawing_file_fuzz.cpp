// Fuzz target of the drawing-file reader: any input reads without crashing,
// the elements it gives can be drawn and hit, and what is written from them
// reads back to the same text (after the first reading has rounded every
// value to the picture's pixels).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <QImage>

#include "ui/kiosk/kiosk_canvas.h"
#include "ui/kiosk/user_page_attached_elements.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // An A4 page shown 400 pixels wide: about 52 hundredths of a millimetre a pixel.
  ui::TUserPageAttachedElements list(210, 297, 1920, 1080);
  list.setDocumentPixelDimentions(400, 566);
  list.setLwGUID("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}");
  list.importText(input, size % 2 == 0);
  QImage picture(400, 566, QImage::Format_RGB32);
  picture.fill(0xFFFFFFFF);
  {
    ui::KioskCanvas canvas(picture);
    list.drawElements(canvas);
  }
  for (int y = 0; y < 566; y += 61)
    for (int x = 0; x < 400; x += 47)
      if (ui::TUserPageWidget* hit = list.hitTest(x, y)) hit->hitTestAnfasser(x, y);
  const std::string first = list.fileText(false);
  ui::TUserPageAttachedElements again(210, 297, 1920, 1080);
  again.setDocumentPixelDimentions(400, 566);
  if (again.importText(first, true) != ui::irRead) std::abort();
  if (again.fileText(false) != first) std::abort();
  return 0;
}
