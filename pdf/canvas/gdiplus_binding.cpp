/*
 * Keeps a process-wide table of named drawing libraries and binds a TVZJQGDIPlus's function fields
 * from one entry. Each entry counts how many bindings have loaded it. GDIPlusLoad finds the entry,
 * or takes an already-loaded one without counting it when piggy-backing, then looks up each
 * function of the flat interface by name. GDIPlusFree uncounts unless it piggy-backed and clears
 * every field. The table is a singleton made on first use and guarded by one mutex. Bindings hold
 * entries by shared pointer, so an unregistered or replaced entry lives on while a binding holds
 * it.
 */
#include "pdf/canvas/gdiplus_binding.h"

#include <map>
#include <mutex>
#include <vector>

namespace pdf {

// One table entry: the name-to-function map, and how many counted loads of it are still
// outstanding.
struct TGdiplusModule {
  gfx::TGdiplusLibrary Library;
  int Loads = 0;
};

namespace {

// Builds the lookup key: the part after the last '/' or '\', with ASCII capitals lowered, so
// "/opt/program/GDIPLUS.DLL" and "gdiplus.dll" give the same key. Other characters are kept as
// they are.
std::u16string ModuleKey(std::u16string_view name) {
  const size_t slash = name.find_last_of(u"/\\");
  if (slash != std::u16string_view::npos) name = name.substr(slash + 1);
  std::u16string key(name);
  for (char16_t& c : key)
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
  return key;
}

// The process's libraries, as the system's module table would hold them.
class ModuleTable {
 public:
  static ModuleTable& Instance() {
    static ModuleTable table;
    return table;
  }

  // Registering a name that exists replaces its entry with a new one whose count is 0. Bindings
  // still holding the old entry keep it.
  void Register(std::u16string_view name, gfx::TGdiplusLibrary library) {
    std::lock_guard lock(fMutex);
    auto module = std::make_shared<TGdiplusModule>();
    module->Library = std::move(library);
    fModules[ModuleKey(name)] = std::move(module);
  }

  void Unregister(std::u16string_view name) {
    std::lock_guard lock(fMutex);
    fModules.erase(ModuleKey(name));
  }

  std::shared_ptr<TGdiplusModule> Load(std::u16string_view name) {
    std::lock_guard lock(fMutex);
    auto it = fModules.find(ModuleKey(name));
    if (it == fModules.end()) return nullptr;
    // The count is raised under the lock, so concurrent loads each count once.
    ++it->second->Loads;
    return it->second;
  }

  std::shared_ptr<TGdiplusModule> FindLoaded(std::u16string_view name) {
    std::lock_guard lock(fMutex);
    auto it = fModules.find(ModuleKey(name));
    // An entry that is registered but has no outstanding load counts as not loaded. This is what
    // lets piggy-back fall back to a real load.
    if (it == fModules.end() || it->second->Loads <= 0) return nullptr;
    return it->second;
  }

  void Free(TGdiplusModule& module) {
    std::lock_guard lock(fMutex);
    // Extra Free calls leave the count at 0 rather than going negative.
    if (module.Loads > 0) --module.Loads;
  }

  bool IsLoaded(std::u16string_view name) { return FindLoaded(name) != nullptr; }

 private:
  // The built-in library is present from the start under "gdiplus.dll", the name GDIPlusLoad uses
  // when FileName is null.
  ModuleTable() { fModules[u"gdiplus.dll"] = std::make_shared<TGdiplusModule>(TGdiplusModule{gfx::BuiltinGdiplusLibrary(), 0}); }

  std::mutex fMutex;
  std::map<std::u16string, std::shared_ptr<TGdiplusModule>> fModules;
};

}  // namespace

void RegisterGDIPlusLibrary(std::u16string_view FileName, gfx::TGdiplusLibrary Library) {
  ModuleTable::Instance().Register(FileName, std::move(Library));
}

void UnregisterGDIPlusLibrary(std::u16string_view FileName) { ModuleTable::Instance().Unregister(FileName); }

bool IsGDIPlusLibraryLoaded(std::u16string_view FileName) { return ModuleTable::Instance().IsLoaded(FileName); }

TVZJQGDIPlus::~TVZJQGDIPlus() { GDIPlusFree(); }

TGDIPlusStatus TVZJQGDIPlus::GDIPlusLoad(const char16_t* FileName, bool AllowPiggyBack) {
  // Releases any earlier library first, so one binding never holds more than one count.
  GDIPlusFree();
  const std::u16string_view name = FileName ? std::u16string_view(FileName) : std::u16string_view(u"gdiplus.dll");
  if (AllowPiggyBack) {
    GDIPlusHandle = ModuleTable::Instance().FindLoaded(name);
    // FPiggyBack is true only when a loaded entry was found; otherwise the counted Load below
    // runs.
    FPiggyBack = GDIPlusHandle != nullptr;
  }
  if (!GDIPlusHandle) GDIPlusHandle = ModuleTable::Instance().Load(name);
  if (!GDIPlusHandle) {
    GDIPlusStatus = TGDIPlusStatus::gpMissing;
    return GDIPlusStatus;
  }
  GDIPlusStatus = TGDIPlusStatus::gpReady;
  const gfx::TGdiplusLibrary& exports = GDIPlusHandle->Library;
  auto lookup = [&](const char* n) -> gfx::TGdiplusProc {
    auto it = exports.find(n);
    // A name that is absent or maps to a null function sets gpIncompatible and leaves that field
    // null, but the remaining functions are still bound.
    if (it == exports.end() || !it->second) {
      GDIPlusStatus = TGDIPlusStatus::gpIncompatible;
      return nullptr;
    }
    return it->second;
  };
// For each function in the list, casts the looked-up procedure to the type of the field with the
// same name and stores it there.
#define QUENDRAL_GDIPLUS_BIND(fname, result, params) \
  fname = reinterpret_cast<decltype(fname)>(lookup(#fname));
  QUENDRAL_GDIPLUS_FUNCTIONS(QUENDRAL_GDIPLUS_BIND)
#undef QUENDRAL_GDIPLUS_BIND
  return GDIPlusStatus;
}

void TVZJQGDIPlus::GDIPlusFree() {
  // A piggy-back load was never counted, so freeing it must not uncount.
  if (GDIPlusHandle && !FPiggyBack) ModuleTable::Instance().Free(*GDIPlusHandle);
  GDIPlusHandle.reset();
  // Assigning a default-made base object resets every function field at once.
  static_cast<gfx::TGdiplusFunctions&>(*this) = gfx::TGdiplusFunctions{};
  GDIPlusStatus = TGDIPlusStatus::gpUndefined;
  FPiggyBack = false;
}

bool TVZJQGDIPlus::GetEncoderClsid(std::u16string_view Format, TGUID& Clsid) {
  if (!GdipGetImageEncodersSize || !GdipGetImageEncoders) return false;
  unsigned count = 0, size = 0;
  GdipGetImageEncodersSize(&count, &size);
  // A zero count or size gives false; the tests see this before GdiplusStartup.
  if (size == 0 || count == 0) return false;
  std::vector<gfx::ImageCodecInfo> encoders(count);
  // The reported size must equal exactly count entries. Any other size is refused before encoders
  // is filled.
  if (size != count * sizeof(gfx::ImageCodecInfo)) return false;
  GdipGetImageEncoders(count, size, encoders.data());
  for (const gfx::ImageCodecInfo& e : encoders)
    if (e.MimeType == Format) {
      Clsid = e.Clsid;
      return true;
    }
  return false;
}

TGPStatus TVZJQGDIPlus::SelectImagePage(gfx::GpImage* Image, unsigned Page) {
  if (!GdipImageGetFrameCount || !GdipImageSelectActiveFrame) return TGPStatus::gsGenericError;
  unsigned count = 0;
  // Pages count from 1 and frames from 0, so page 2 selects frame 1. Page 0, pages beyond the
  // count and a failed count query are all refused.
  if (GdipImageGetFrameCount(Image, &gfx::FrameDimensionPage, &count) != TGPStatus::gsOk || Page == 0 ||
      Page > count)
    return TGPStatus::gsGenericError;
  return GdipImageSelectActiveFrame(Image, &gfx::FrameDimensionPage, Page - 1);
}

}  // namespace pdf
