// Decoded stream data of real PDF files compared byte for byte with qpdf's
// filtered stream data. Stream objects are found by scanning the file for
// "N G obj" headers and parsing the object there; indirect /Length values
// resolve through the same headers. Skipped when qpdf or the corpus is
// missing.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "pdf/core/objects/pdf_objects.h"

namespace pdf {
namespace {

namespace fs = std::filesystem;

// Once this many streams of a file have been compared, the remaining headers of that file are
// skipped.
constexpr int kMaxStreamsPerFile = 4;

std::string CorpusDir() {
  // The environment variable wins over the build-time definition, and an empty one counts as
  // unset. With neither set, the path is empty and the test skips.
  if (const char* Env = std::getenv("QUENDRAL_CORPUS_DIR"); Env != nullptr && *Env != 0) return Env;
#ifdef QUENDRAL_CORPUS_DIR
  return QUENDRAL_CORPUS_DIR;
#else
  return std::string();
#endif
}

// Any nonzero shell status counts as absent, a missing qpdf included.
bool HaveQpdf() { return std::system("qpdf --version > /dev/null 2>&1") == 0; }

std::string ReadFile(const fs::path& Path) {
  std::ifstream In(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

// qpdf's filtered data of object Num; false when qpdf fails on it.
bool QpdfStreamData(const fs::path& File, int Num, std::string& Data) {
  // The path is single-quoted for the shell. The specialized level has qpdf decode RunLengthDecode
  // too.
  const std::string Command = "qpdf --decode-level=specialized --show-object=" + std::to_string(Num) +
                              " --filtered-stream-data '" + File.string() + "' 2>/dev/null";
  FILE* Pipe = popen(Command.c_str(), "r");
  if (Pipe == nullptr) return false;
  Data.clear();
  char Buffer[65536];
  size_t Got;
  while ((Got = fread(Buffer, 1, sizeof Buffer, Pipe)) > 0) Data.append(Buffer, Got);
  const int Status = pclose(Pipe);
  // Status 3, qpdf's success with warnings, is accepted like 0; an abnormal exit or any other code
  // means no data.
  return WIFEXITED(Status) && (WEXITSTATUS(Status) == 0 || WEXITSTATUS(Status) == 3);
}

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// Offsets just after "obj" of every "N G obj" header, by object number (the
// last header of a number wins, as in an incrementally updated file).
std::map<int, size_t> FindObjectHeaders(const std::string& Text, std::set<int>& Repeated) {
  std::map<int, size_t> Found;
  for (size_t Pos = Text.find(" obj"); Pos != std::string::npos; Pos = Text.find(" obj", Pos + 1)) {
    size_t I = Pos;
    size_t GenEnd = I;
    while (I > 0 && IsDigit(Text[I - 1])) --I;
    if (I == GenEnd || I == 0 || Text[I - 1] != ' ') continue;
    size_t NumEnd = --I;
    while (I > 0 && IsDigit(Text[I - 1])) --I;
    // More than nine digits are refused, which keeps std::stoi within int range.
    if (I == NumEnd || NumEnd - I > 9) continue;
    const int Num = std::stoi(Text.substr(I, NumEnd - I));
    if (Found.count(Num) != 0) Repeated.insert(Num);
    Found[Num] = Pos + 4;
  }
  return Found;
}

bool OnlyGeneralFilters(TPDFDictionary* Dict) {
  TPDFObject* Filter = Dict->FindValueByKeyName("Filter", true);
  std::vector<std::string> Names;
  if (auto* Name = PDFObjAs<TPDFName>(Filter)) Names.push_back(Name->Name());
  if (auto* Arr = PDFObjAs<TPDFArray>(Filter))
    for (int I = 0; I < Arr->Count(); ++I)
      if (auto* Name = PDFObjAs<TPDFName>(Arr->GetItem(I))) Names.push_back(Name->Name());
  if (Names.empty()) return false;  // plain data proves nothing
  static const std::set<std::string> Known = {"FlateDecode", "LZWDecode", "ASCII85Decode", "ASCIIHexDecode",
                                              "RunLengthDecode"};
  // Only streams whose every filter is one of these full names are compared; an abbreviation such
  // as /Fl excludes a stream.
  return std::all_of(Names.begin(), Names.end(), [](const std::string& N) { return Known.count(N) != 0; });
}

TEST(StreamQpdfTest, DecodedStreamsEqualQpdf) {
  const std::string Corpus = CorpusDir();
  std::error_code Ec;
  if (Corpus.empty() || !fs::is_directory(fs::path(Corpus) / "real", Ec)) GTEST_SKIP() << "no corpus";
  if (!HaveQpdf()) GTEST_SKIP() << "qpdf not installed";

  std::vector<fs::path> Files;
  for (const auto& Entry : fs::directory_iterator(fs::path(Corpus) / "real", Ec))
    if (Entry.path().extension() == ".pdf") Files.push_back(Entry.path());
  std::sort(Files.begin(), Files.end());

  int Compared = 0;
  for (const fs::path& File : Files) {
    const std::string Text = ReadFile(File);
    // A file mentioning /Encrypt anywhere is skipped, since the decoder does no decryption.
    if (Text.find("/Encrypt") != std::string::npos) continue;
    std::set<int> Repeated;
    const std::map<int, size_t> Headers = FindObjectHeaders(Text, Repeated);
    TPDFStructure Store;
    std::map<int, TPDFObject*> Parsed;
    // The lookup parses an object from its header the first time its number is asked for and keeps
    // it in Parsed, so references such as an indirect /Length resolve. Unknown numbers give null.
    Store.SetOnIndObjLookup([&](TPDFObject*, int Num, int, TPDFObject*& Obj) {
      Obj = nullptr;
      auto It = Headers.find(Num);
      if (It == Headers.end()) return;
      auto Done = Parsed.find(Num);
      if (Done != Parsed.end()) {
        Obj = Done->second;
        return;
      }
      int Length = 0;
      // Decode starts at 1 for the first character, so the 0-based offset is passed plus one.
      Obj = Store.DecodeWithLength(Text, Length, static_cast<int>(It->second) + 1);
      Parsed[Num] = Obj;
    });

    int InFile = 0;
    for (const auto& [Num, Offset] : Headers) {
      if (InFile >= kMaxStreamsPerFile) break;
      if (Repeated.count(Num) != 0) continue;
      int Length = 0;
      auto* Dict = PDFObjAs<TPDFDictionary>(Store.DecodeWithLength(Text, Length, static_cast<int>(Offset) + 1));
      if (Dict == nullptr || !OnlyGeneralFilters(Dict)) continue;
      // The parser's Length is how much text the dictionary took, so Data lands just past it.
      // Whitespace, "stream" and an optional CR then LF come before the data.
      size_t Data = Offset + static_cast<size_t>(Length);
      while (Data < Text.size() && (Text[Data] == ' ' || Text[Data] == '\r' || Text[Data] == '\n')) ++Data;
      if (Text.compare(Data, 6, "stream") != 0) continue;
      Data += 6;
      if (Data < Text.size() && Text[Data] == '\r') ++Data;
      if (Data < Text.size() && Text[Data] == '\n') ++Data;
      const int DeclaredLength = Dict->IntValue("Length", -1);
      // A /Length that is missing (the -1 default) or that runs past the end of the file skips the
      // object.
      if (DeclaredLength < 0 || Data + static_cast<size_t>(DeclaredLength) > Text.size()) continue;

      TPDFStream* Stream = Store.NewStream("");
      Stream->SetDict(Dict);
      // SetStream rewrites /Length in the parsed dictionary, where it already matches the data
      // taken.
      Stream->SetStream(Text.substr(Data, static_cast<size_t>(DeclaredLength)));
      std::string Expected;
      if (!QpdfStreamData(File, Num, Expected)) continue;
      const std::string Decoded = Stream->GetDecodedStream();
      // The bytes are compared with EXPECT_TRUE, so a failure prints the sizes, the file and the
      // object, not the buffers.
      EXPECT_EQ(Decoded.size(), Expected.size()) << File.filename() << " object " << Num;
      EXPECT_TRUE(Decoded == Expected) << File.filename() << " object " << Num;
      ++InFile;
      ++Compared;
    }
  }
  // Fewer than 21 compared streams over the whole corpus fail the test.
  EXPECT_GT(Compared, 20);
  std::printf("compared %d streams\n", Compared);
}

}  // namespace
}  // namespace pdf
