// The binding through which a canvas reaches its drawing library: the
// library is looked up by file name in the process's table of libraries, and
// each function of the flat interface is looked up by name into a field of
// the same name. The status tells whether the library is usable.
//
// The table holds this system's own drawing layer as "gdiplus.dll"; further
// entries can be registered (tests register incomplete libraries to reach
// the canvas's fall-back). Library names are compared by their file part
// (after the last '/' or '\') without regard to ASCII letter case.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "pdf/canvas/gfx/flat_api.h"
#include "pdf/canvas/gfx/types.h"

namespace pdf {

enum class TGDIPlusStatus {
  gpUndefined,     // nothing loaded
  gpMissing,       // the library was not found
  gpIncompatible,  // found, but at least one function is missing
  gpReady,         // found with every function
};

void RegisterGDIPlusLibrary(std::u16string_view FileName, gfx::TGdiplusLibrary Library);
void UnregisterGDIPlusLibrary(std::u16string_view FileName);
// Whether the library is loaded by at least one binding (not counting piggy-backs).
bool IsGDIPlusLibraryLoaded(std::u16string_view FileName);

struct TGdiplusModule;

class TVZJQGDIPlus : public gfx::TGdiplusFunctions {
 public:
  TVZJQGDIPlus() = default;
  ~TVZJQGDIPlus();
  TVZJQGDIPlus(const TVZJQGDIPlus&) = delete;
  TVZJQGDIPlus& operator=(const TVZJQGDIPlus&) = delete;

  // Lets any earlier library go, then loads FileName (nullptr: "gdiplus.dll")
  // or, with AllowPiggyBack, uses it without loading when it is already
  // loaded in the process. Returns the new status.
  TGDIPlusStatus GDIPlusLoad(const char16_t* FileName, bool AllowPiggyBack);
  // Lets the library go (unloads it unless taken piggy-back); status gpUndefined.
  void GDIPlusFree();

  // The class id of the image encoder whose MIME type is exactly Format;
  // false (Clsid unchanged) when there is none or no encoder list.
  bool GetEncoderClsid(std::u16string_view Format, TGUID& Clsid);
  // Makes page Page (from 1) the active frame of a loaded image;
  // gsGenericError when Page is 0, beyond the page count, or unknown.
  TGPStatus SelectImagePage(gfx::GpImage* Image, unsigned Page);

  bool PiggyBack() const { return FPiggyBack; }
  bool HasHandle() const { return GDIPlusHandle != nullptr; }

  TGDIPlusStatus GDIPlusStatus = TGDIPlusStatus::gpUndefined;

 private:
  bool FPiggyBack = false;
  std::shared_ptr<TGdiplusModule> GDIPlusHandle;
};

}  // namespace pdf
