#pragma once
// The hook through which the page tree owns a font collection of the fonts
// layer without the core depending on it: the core knows only this abstract
// base; the fonts library registers a factory that makes its collection.
// Without a registered factory a collection of this base is made, which holds
// nothing but the InstallFonts switch.

#include <functional>
#include <memory>

namespace pdf {

class TPDFFontCollectionBase {
 public:
  TPDFFontCollectionBase() = default;
  virtual ~TPDFFontCollectionBase() = default;
  TPDFFontCollectionBase(const TPDFFontCollectionBase&) = delete;
  TPDFFontCollectionBase& operator=(const TPDFFontCollectionBase&) = delete;

  // The switch the collection reads while it resolves a page's fonts.
  virtual bool InstallFonts() const { return FInstallFonts; }
  virtual void SetInstallFonts(bool Value) { FInstallFonts = Value; }

 private:
  bool FInstallFonts = false;
};

using TPDFFontCollectionFactory = std::function<std::unique_ptr<TPDFFontCollectionBase>()>;

// Registers the factory that CreateFontCollection uses; an empty function
// goes back to the base collection. Called once at start-up by the fonts
// layer, before any document is loaded.
void SetFontCollectionFactory(TPDFFontCollectionFactory NewFactory);

// A new, empty collection owned by the caller.
std::unique_ptr<TPDFFontCollectionBase> CreateFontCollection();

}  // namespace pdf
