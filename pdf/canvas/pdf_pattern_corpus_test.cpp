// Functions, colour spaces and shadings of real files: every object of the
// uncompressed part of the corpus files that is a function, a shading, a
// pattern or a special colour space is read and used, under the sanitizers.
// The files are walked object by object ("n g obj"), without a document.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "pdf/canvas/pdf_color_spaces.h"
#include "pdf/canvas/pdf_pattern.h"

namespace pdf {
namespace {

namespace fs = std::filesystem;

bool IsWhite(char c) { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

struct FileObjects {
  TPDFStructure store;
  std::map<int, TPDFObject*> byNumber;
  std::vector<TPDFObject*> all;
};

// Parses every "n g obj" of the text; a dictionary followed by "stream"
// becomes a stream with the data up to "endstream".
void Walk(const std::string& text, FileObjects& out) {
  out.store.SetOnIndObjLookup([&out](TPDFObject*, int num, int, TPDFObject*& obj) {
    auto it = out.byNumber.find(num);
    obj = it == out.byNumber.end() ? nullptr : it->second;
  });
  size_t at = 0;
  while ((at = text.find("obj", at)) != std::string::npos) {
    const size_t after = at + 3;
    size_t i = at;
    at = after;
    // Back over "num gen ".
    while (i > 0 && IsWhite(text[i - 1])) --i;
    size_t genEnd = i;
    while (i > 0 && IsDigit(text[i - 1])) --i;
    if (i == genEnd) continue;
    while (i > 0 && IsWhite(text[i - 1])) --i;
    size_t numEnd = i;
    while (i > 0 && IsDigit(text[i - 1])) --i;
    if (i == numEnd || numEnd - i > 9) continue;
    const int num = std::atoi(text.substr(i, numEnd - i).c_str());
    int length = 0;
    TPDFObject* obj = out.store.DecodeWithLength(text, length, static_cast<int>(after) + 1);
    if (length == 0) continue;
    size_t pos = after + static_cast<size_t>(length);
    if (auto* dict = PDFObjAs<TPDFDictionary>(obj)) {
      while (pos < text.size() && IsWhite(text[pos])) ++pos;
      if (text.compare(pos, 6, "stream") == 0) {
        pos += 6;
        if (pos < text.size() && text[pos] == '\r') ++pos;
        if (pos < text.size() && text[pos] == '\n') ++pos;
        size_t end = text.find("endstream", pos);
        if (end == std::string::npos) end = text.size();
        TPDFStream* stream = out.store.NewStream("");
        stream->SetDict(dict);
        stream->SetStream(text.substr(pos, end - pos));
        obj = stream;
        at = end;
      }
    }
    out.byNumber[num] = obj;
    out.all.push_back(obj);
  }
}

struct Counts {
  int functions = 0, shadings = 0, prepared = 0, spaces = 0;
};

void UseObject(TPDFObject* obj, TPDFSimpleColorManager& cm, Counts& counts) {
  TPDFDictionary* dict = PDFObjAs<TPDFDictionary>(obj);
  auto* stream = PDFObjAs<TPDFStream>(obj);
  if (stream) dict = stream->Dictionary();
  if (dict) {
    if (dict->FindValueByKeyName("FunctionType")) {
      ++counts.functions;
      if (auto f = TPDFFunction::FunctionFactory(obj, nullptr)) {
        std::vector<double> x(static_cast<size_t>(f->InputValueCount()));
        TPDFDoubleArray y;
        for (double v : {0.0, 0.5, 1.0}) {
          std::fill(x.begin(), x.end(), v);
          try {
            f->RunFunction(x, y);
          } catch (const EPDFArithmeticError&) {
          }
        }
      }
    }
    if (dict->FindValueByKeyName("ShadingType") || dict->FindValueByKeyName("PatternType")) {
      ++counts.shadings;
      TZJQPattern p(&cm);
      p.Populate(dict, stream, nullptr);
      counts.prepared += p.PatternType() != TZJQPatternType::ptUnknown;
    }
    return;
  }
  auto* array = PDFObjAs<TPDFArray>(obj);
  if (!array || array->Count() < 2) return;
  auto* name = PDFObjAs<TPDFName>(array->GetItem(0));
  if (!name) return;
  const std::string& n = name->Name();
  if (n == "Separation") {
    TPDFSeparationColorSpace s(&cm);
    s.LoadFromArray(array, "");
    for (double t : {0.0, 0.5, 1.0}) s.GetColor(t, false);
    ++counts.spaces;
  } else if (n == "DeviceN") {
    TPDFDeviceNColorSpace s(&cm);
    s.LoadFromArray(array, "");
    s.GetColor(TPDFDeviceNColor(static_cast<size_t>(std::clamp(s.ComponentCount(), 0, 32)), 0.5), false);
    ++counts.spaces;
  } else if (n == "Indexed") {
    TPDFIndexedColorSpace s;
    s.LoadFromArray(array);
    for (int i : {0, 1, 255}) s.GetColor(static_cast<uint8_t>(i), cm);
    ++counts.spaces;
  } else if (n == "Lab") {
    TPDFLabColorSpace s;
    s.LoadFromArray(array);
    s.GetColor({50, 10, -10}, cm);
    ++counts.spaces;
  }
}

TEST(PatternCorpus, FunctionsShadingsAndSpacesOfRealFiles) {
  const char* env = std::getenv("QUENDRAL_CORPUS_DIR");
  const std::string root = env && *env ? env : QUENDRAL_CORPUS_DIR;
  std::vector<fs::path> files;
  for (const char* folder : {"real", "pdfjs"}) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(root) / folder, ec))
      if (entry.path().extension() == ".pdf" && entry.file_size(ec) < (8u << 20)) files.push_back(entry.path());
  }
  if (files.empty()) GTEST_SKIP() << "no corpus at " << root;
  std::sort(files.begin(), files.end());
  // A bounded share of the run: the files are taken in order until the time is up.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(25);
  Counts counts;
  size_t walked = 0;
  for (const fs::path& file : files) {
    if (std::chrono::steady_clock::now() > deadline) break;
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FileObjects objects;
    Walk(text, objects);
    TPDFSimpleColorManager cm;
    for (TPDFObject* obj : objects.all) UseObject(obj, cm, counts);
    ++walked;
  }
  RecordProperty("files", static_cast<int>(walked));
  RecordProperty("shadings", counts.shadings);
  std::printf("files %zu, functions %d, shadings and patterns %d (%d prepared), colour spaces %d\n", walked,
              counts.functions, counts.shadings, counts.prepared, counts.spaces);
  if (counts.shadings > 10) {
    EXPECT_GT(counts.prepared, 0);
  }
}

}  // namespace
}  // namespace pdf
