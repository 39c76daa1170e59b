// The corpus's JBIG2 images decode bit-exactly like jbig2dec. The streams of
// one test suite (files "bitmap-*.pdf") all code the same picture with
// different coding tools; they must all decode to that picture, also where
// jbig2dec (0.19) fails: it ignores the refinement size field of
// Huffman-coded refinements, which the standard prescribes, and mis-decodes
// refinements of a page rectangle and of halftone regions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "pdf/images/jbig2/jbig2_test_util.h"

namespace pdf::testing {
namespace {

// With QUENDRAL_JBIG2_SEEDS set, each stream is also written there in the
// fuzz target's input format (for fuzzing runs; never committed).
void WriteSeed(const TJbig2Stream& S) {
  const char* dir = std::getenv("QUENDRAL_JBIG2_SEEDS");
  if (!dir) return;
  std::string name = S.Name;
  std::replace(name.begin(), name.end(), ' ', '-');
  std::ofstream out(std::string(dir) + "/" + name + ".bin", std::ios::binary);
  if (S.Globals.empty() || S.Globals.size() > 0xFFFF) {
    out << '\0' << S.Data;
  } else {
    out << '\x80' << char(S.Globals.size() >> 8) << char(S.Globals.size() & 0xFF) << S.Globals << S.Data;
  }
}

void Dump(const std::string& Name, const TPackedImage& Img) {
  const char* dir = std::getenv("QUENDRAL_JBIG2_DUMP");
  if (!dir) return;
  std::ofstream out(std::string(dir) + "/" + Name + ".pbm", std::ios::binary);
  out << "P4\n" << Img.Width << " " << Img.Height << "\n";
  out.write(reinterpret_cast<const char*>(Img.Bits.data()), std::streamsize(Img.Bits.size()));
}

TEST(Jbig2Corpus, ImagesMatchJbig2decOrTheSuitePicture) {
  ScratchFolder dir("jbig2dec", "quendral-jbig2");
  if (!dir.available()) GTEST_SKIP() << "jbig2dec not installed";
  const auto files = CorpusJbig2Files();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  std::optional<TPackedImage> suitePicture;
  for (const auto& f : files)
    if (f.filename() == "bitmap-template1.pdf")
      for (const TJbig2Stream& s : Jbig2StreamsOf(f)) suitePicture = Jbig2decDecode(dir, s.Data, s.Globals);
  int compared = 0;
  for (const auto& f : files) {
    const bool suite = f.filename().string().rfind("bitmap-", 0) == 0;
    for (const TJbig2Stream& s : Jbig2StreamsOf(f)) {
      WriteSeed(s);
      std::string error;
      const auto ours = OurDecode(s.Data, s.Globals, &error);
      const auto expected = suite && suitePicture ? suitePicture : Jbig2decDecode(dir, s.Data, s.Globals);
      if (!expected) continue;
      ++compared;
      ASSERT_TRUE(ours.has_value()) << s.Name << ": " << error;
      EXPECT_EQ(ours->Width, expected->Width) << s.Name;
      EXPECT_EQ(ours->Height, expected->Height) << s.Name;
      EXPECT_TRUE(ours->Bits == expected->Bits) << s.Name << " " << error;
      if (ours->Bits != expected->Bits) {
        Dump(s.Name + ".ours", *ours);
        Dump(s.Name + ".expected", *expected);
      }
    }
  }
  EXPECT_GT(compared, 40);
}

}  // namespace
}  // namespace pdf::testing
