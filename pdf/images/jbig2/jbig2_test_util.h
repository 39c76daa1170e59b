#pragma once
// Test helpers of the JBIG2 decoder: the JBIG2 streams of the corpus PDFs
// (with their globals), jbig2dec as the oracle, and PBM reading.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "pdf/core/crypto/crypto_test_util.h"
#include "pdf/core/objects/pdf_document.h"
#include "pdf/core/objects/pdf_objects.h"
#include "pdf/images/jbig2/jbig2_decoder.h"

#ifndef QUENDRAL_CORPUS_DIR
#define QUENDRAL_CORPUS_DIR ""
#endif

namespace pdf::testing {

struct TJbig2Stream {
  std::string Name;  // file name and object number
  std::string Data;
  std::string Globals;
};

// A bi-level image as rows of ceil(Width / 8) bytes, 1 = black.
struct TPackedImage {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Bits;
  bool operator==(const TPackedImage&) const = default;
};

inline std::string ReadWholeFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The JBIG2Decode streams of one PDF file.
inline std::vector<TJbig2Stream> Jbig2StreamsOf(const std::filesystem::path& File) {
  std::vector<TJbig2Stream> out;
  const std::string bytes = ReadWholeFile(File);
  if (bytes.find("JBIG2Decode") == std::string::npos) return out;
  TPDFDocument doc;
  if (doc.LoadFromBytes(bytes, u"") != TZJQLoadResult::lrOkay) return out;
  for (const auto& entry : doc.XRefTable()) {
    if (!entry.InUse) continue;
    TPDFObject* obj = doc.LookupObject(entry.ObjNum, entry.GenNum);
    auto* stream = PDFObjAs<TPDFStream>(obj);
    if (!stream || !stream->Dictionary()) continue;
    TPDFObject* filter = stream->Dictionary()->FindValueByKeyName("Filter", true);
    if (!filter || filter->Output().find("JBIG2Decode") == std::string::npos) continue;
    TJbig2Stream s;
    s.Name = File.filename().string() + " " + std::to_string(entry.ObjNum);
    s.Data = stream->GetDecodedStream();
    TPDFObject* parms = stream->Dictionary()->FindValueByKeyName("DecodeParms", true);
    if (auto* arr = PDFObjAs<TPDFArray>(parms); arr && arr->Count() > 0) parms = arr->GetItem(arr->Count() - 1);
    if (auto* ref = PDFObjAs<TPDFIndRef>(parms)) parms = doc.LookupObject(ref->ObjNum, ref->GenNum);
    if (auto* dict = PDFObjAs<TPDFDictionary>(parms))
      if (auto* g = PDFObjAs<TPDFStream>(dict->FindValueByKeyName("JBIG2Globals", true)))
        s.Globals = g->GetDecodedStream();
    out.push_back(std::move(s));
  }
  return out;
}

inline std::vector<std::filesystem::path> CorpusJbig2Files() {
  std::vector<std::filesystem::path> files;
  const std::string corpus = QUENDRAL_CORPUS_DIR;
  std::error_code ec;
  if (corpus.empty() || !std::filesystem::is_directory(corpus, ec)) return files;
  for (auto it = std::filesystem::recursive_directory_iterator(corpus, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file() || it->path().extension() != ".pdf") continue;
    const std::string bytes = ReadWholeFile(it->path());
    if (bytes.find("JBIG2Decode") != std::string::npos) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Reads a binary PBM (P4).
inline std::optional<TPackedImage> ReadPbm(const std::string& Bytes) {
  size_t pos = 0;
  auto token = [&]() {
    std::string t;
    while (pos < Bytes.size()) {
      const char c = Bytes[pos];
      if (c == '#') {
        while (pos < Bytes.size() && Bytes[pos] != '\n') ++pos;
      } else if (isspace(static_cast<unsigned char>(c))) {
        if (!t.empty()) break;
        ++pos;
      } else {
        t += c;
        ++pos;
      }
    }
    return t;
  };
  if (token() != "P4") return std::nullopt;
  TPackedImage img;
  img.Width = std::atoi(token().c_str());
  img.Height = std::atoi(token().c_str());
  ++pos;
  const size_t n = size_t(img.Width + 7) / 8 * size_t(img.Height);
  if (img.Width <= 0 || img.Height <= 0 || pos + n > Bytes.size()) return std::nullopt;
  img.Bits.assign(Bytes.begin() + std::ptrdiff_t(pos), Bytes.begin() + std::ptrdiff_t(pos + n));
  // Bits past the width in each row's last byte carry no pixels.
  if (img.Width & 7) {
    const size_t rowBytes = size_t(img.Width + 7) / 8;
    for (int y = 0; y < img.Height; ++y) img.Bits[size_t(y + 1) * rowBytes - 1] &= uint8_t(0xFF00 >> (img.Width & 7));
  }
  return img;
}

// jbig2dec's decode of an embedded stream (globals first); nullopt when it
// writes no page.
inline std::optional<TPackedImage> Jbig2decDecode(const ScratchFolder& Dir, const std::string& Data,
                                                  const std::string& Globals) {
  Dir.Write("page.jb2", Data);
  std::string cmd = "jbig2dec -q -e -t pbm -o '" + Dir.path("out.pbm").string() + "' ";
  if (!Globals.empty()) {
    Dir.Write("globals.jb2", Globals);
    cmd += "'" + Dir.path("globals.jb2").string() + "' ";
  }
  cmd += "'" + Dir.path("page.jb2").string() + "' >/dev/null 2>&1";
  std::filesystem::remove(Dir.path("out.pbm"));
  if (std::system(cmd.c_str()) != 0 && !std::filesystem::exists(Dir.path("out.pbm"))) return std::nullopt;
  return ReadPbm(Dir.Read("out.pbm"));
}

inline std::optional<TPackedImage> OurDecode(const std::string& Data, const std::string& Globals,
                                             std::string* Error = nullptr) {
  TZJQJBIG2Decoder d;
  const auto span = [](const std::string& s) {
    return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  };
  const bool ok = d.LoadFromByteArray(span(Data), span(Globals));
  if (Error) *Error = d.LastError();
  if (!ok) return std::nullopt;
  TPackedImage img;
  img.Width = d.Width();
  img.Height = d.Height();
  for (int y = 0; y < d.Height(); ++y)
    img.Bits.insert(img.Bits.end(), d.PackedScanline(y), d.PackedScanline(y) + d.PackedRowBytes());
  return img;
}

}  // namespace pdf::testing
