#include "pdf/core/text/pdf_resources.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>

// The pack is assembled into the read-only data of this object file. The
// build passes its path and a hash of its content, so a changed pack always
// recompiles this file (also through a compiler cache).
#ifndef QUENDRAL_ENGINE_RESOURCES
#error "QUENDRAL_ENGINE_RESOURCES must name the resource pack"
#endif
#ifndef QUENDRAL_ENGINE_RESOURCES_HASH
#define QUENDRAL_ENGINE_RESOURCES_HASH unknown
#endif
#define QUENDRAL_STRINGIFY2(x) #x
#define QUENDRAL_STRINGIFY(x) QUENDRAL_STRINGIFY2(x)

__asm__(
    ".pushsection .rodata\n"
    "# pack " QUENDRAL_STRINGIFY(QUENDRAL_ENGINE_RESOURCES_HASH) "\n"
    ".balign 16\n"
    "quendral_engine_resources_begin:\n"
    ".incbin \"" QUENDRAL_ENGINE_RESOURCES "\"\n"
    "quendral_engine_resources_end:\n"
    ".byte 0\n"
    ".popsection\n");

extern "C" const uint8_t quendral_engine_resources_begin[] __asm__("quendral_engine_resources_begin");
extern "C" const uint8_t quendral_engine_resources_end[] __asm__("quendral_engine_resources_end");

namespace pdf {

namespace {

uint32_t LoadLE32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

struct Entry {
  std::string_view Compressed;
  uint32_t InflatedSize = 0;
};

// Looks the number up in the pack's index; checks every offset against the
// pack's size.
bool FindEntry(int Number, Entry& Out) {
  const uint8_t* base = quendral_engine_resources_begin;
  const size_t size = size_t(quendral_engine_resources_end - quendral_engine_resources_begin);
  if (size < 8 || std::memcmp(base, "QRES", 4) != 0) return false;
  const uint32_t count = LoadLE32(base + 4);
  if (count > (size - 8) / 16) return false;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = base + 8 + 16 * size_t(i);
    if (int64_t(LoadLE32(e)) != int64_t(Number)) continue;
    const uint32_t offset = LoadLE32(e + 4), length = LoadLE32(e + 8);
    if (offset > size || length > size - offset) return false;
    Out.Compressed = std::string_view(reinterpret_cast<const char*>(base + offset), length);
    Out.InflatedSize = LoadLE32(e + 12);
    return true;
  }
  return false;
}

}  // namespace

std::string_view FindEngineResource(int Number) {
  Entry entry;
  return FindEntry(Number, entry) ? entry.Compressed : std::string_view();
}

std::string LoadEngineResource(int Number) {
  Entry entry;
  if (!FindEntry(Number, entry)) {
    throw EResNotFound("Resource " + std::to_string(Number) + " not found");
  }
  std::string out(entry.InflatedSize, '\0');
  uLongf outLen = entry.InflatedSize;
  const int rc = uncompress(reinterpret_cast<Bytef*>(out.data()), &outLen,
                            reinterpret_cast<const Bytef*>(entry.Compressed.data()),
                            uLong(entry.Compressed.size()));
  if (rc != Z_OK || outLen != entry.InflatedSize) {
    throw EResNotFound("Resource " + std::to_string(Number) + " is damaged");
  }
  return out;
}

}  // namespace pdf
