// Throughput of the object parser and the stream filter chain on real PDF
// files.
//
//   pdf_parse [--seconds S] [FILE_OR_FOLDER...]
//
// Without arguments it reads the "real" folder of the PDF corpus
// (QUENDRAL_CORPUS_DIR in the environment, else the folder configured at
// build time). Each file is walked object by object from its start, as the
// rebuild of a broken file does: every position where an object starts is
// parsed with DecodeWithLength, stream data is stepped over. It prints MB/s
// (10^6 bytes of file per second) for the walk, and for decoding the
// streams met on the way through their filter chains (MB of stored data).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pdf/core/objects/pdf_objects.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

bool IsWhite(char C) { return C == 0 || C == 9 || C == 10 || C == 12 || C == 13 || C == 32; }

struct Walk {
  size_t Objects = 0;
  std::vector<pdf::TPDFStream*> Streams;
};

// Parses Text object by object into Store; streams are collected.
Walk WalkFile(const std::string& Text, pdf::TPDFStructure& Store) {
  Walk Result;
  const int Size = static_cast<int>(Text.size());
  int Pos = 1;
  while (Pos <= Size) {
    int Length = 0;
    pdf::TPDFObject* Obj = Store.DecodeWithLength(Text, Length, Pos);
    if (Length == 0) {
      ++Pos;
      continue;
    }
    Pos += Length;
    ++Result.Objects;
    auto* Dict = pdf::PDFObjAs<pdf::TPDFDictionary>(Obj);
    if (Dict == nullptr) continue;
    size_t I = static_cast<size_t>(Pos - 1);
    while (I < Text.size() && IsWhite(Text[I])) ++I;
    if (Text.compare(I, 6, "stream") != 0) continue;
    I += 6;
    if (I < Text.size() && Text[I] == '\r') ++I;
    if (I < Text.size() && Text[I] == '\n') ++I;
    size_t End = Text.find("endstream", I);
    if (End == std::string::npos) End = Text.size();
    pdf::TPDFStream* Stream = Store.NewStream("");
    Stream->SetDict(Dict);
    Stream->SetStream(Text.substr(I, End - I));
    Result.Streams.push_back(Stream);
    Pos = static_cast<int>(End) + 1;
  }
  return Result;
}

std::vector<fs::path> Collect(const std::vector<std::string>& Roots) {
  std::vector<fs::path> Files;
  for (const std::string& Root : Roots) {
    std::error_code Ec;
    if (fs::is_regular_file(Root, Ec)) {
      Files.emplace_back(Root);
    } else if (fs::is_directory(Root, Ec)) {
      for (const auto& Entry : fs::directory_iterator(Root, Ec))
        if (Entry.path().extension() == ".pdf") Files.push_back(Entry.path());
    }
  }
  return Files;
}

}  // namespace

int main(int argc, char** argv) {
  double Seconds = 2;
  std::vector<std::string> Roots;
  for (int I = 1; I < argc; ++I) {
    if (std::strcmp(argv[I], "--seconds") == 0 && I + 1 < argc) {
      Seconds = std::atof(argv[++I]);
    } else {
      Roots.emplace_back(argv[I]);
    }
  }
  if (Roots.empty()) {
    const char* Env = std::getenv("QUENDRAL_CORPUS_DIR");
    Roots.push_back(std::string(Env != nullptr && *Env != 0 ? Env : QUENDRAL_CORPUS_DIR) + "/real");
  }
  std::vector<std::string> Texts;
  size_t TotalBytes = 0;
  for (const fs::path& File : Collect(Roots)) {
    std::ifstream In(File, std::ios::binary);
    Texts.emplace_back(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
    TotalBytes += Texts.back().size();
  }
  if (Texts.empty()) {
    std::fprintf(stderr, "no PDF files found\n");
    return 1;
  }

  size_t Rounds = 0, Objects = 0, StreamBytes = 0, DecodedBytes = 0;
  double ParseTime = 0, DecodeTime = 0;
  do {
    for (const std::string& Text : Texts) {
      pdf::TPDFStructure Store;
      const auto T0 = Clock::now();
      const Walk W = WalkFile(Text, Store);
      const auto T1 = Clock::now();
      for (pdf::TPDFStream* Stream : W.Streams) {
        StreamBytes += Stream->Stream().size();
        DecodedBytes += Stream->GetDecodedStream().size();
      }
      const auto T2 = Clock::now();
      ParseTime += std::chrono::duration<double>(T1 - T0).count();
      DecodeTime += std::chrono::duration<double>(T2 - T1).count();
      Objects += W.Objects;
    }
    ++Rounds;
  } while (ParseTime + DecodeTime < Seconds);

  std::printf("files: %zu, %.2f MB, %zu rounds\n", Texts.size(), double(TotalBytes) / 1e6, Rounds);
  std::printf("parse walk:   %8.1f MB/s  (%.0f objects/s)\n", double(TotalBytes * Rounds) / 1e6 / ParseTime,
              double(Objects) / ParseTime);
  std::printf("stream decode: %7.1f MB/s stored, %.1f MB/s decoded\n", double(StreamBytes) / 1e6 / DecodeTime,
              double(DecodedBytes) / 1e6 / DecodeTime);
  return 0;
}
