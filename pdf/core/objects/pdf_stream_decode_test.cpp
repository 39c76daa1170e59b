/*
 * The tests build streams in a store whose reference lookup reads a map from object number to
 * object. Decoded output is compared with expected bytes in hex, so mismatches print readably.
 * They cover each filter and its abbreviation, pass-through names, predictor parameters from
 * /DecodeParms, /DP and arrays, references resolved by the store or a caller's lookup, LZW
 * EarlyChange, and partial output from corrupt data.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "pdf/core/filters/pdf_filters.h"
#include "pdf/core/objects/pdf_objects.h"

namespace pdf {
namespace {

// Two uppercase digits per byte, high nibble first; a byte 0x0A gives "0A".
std::string Hex(std::string_view Bytes) {
  static const char Digits[] = "0123456789ABCDEF";
  std::string Out;
  for (char C : Bytes) {
    Out += Digits[static_cast<unsigned char>(C) >> 4];
    Out += Digits[static_cast<unsigned char>(C) & 15];
  }
  return Out;
}

class StreamDecodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Generation numbers are ignored, and an unregistered number resolves to null.
    Store.SetOnIndObjLookup([this](TPDFObject*, int ObjNum, int, TPDFObject*& Obj) {
      auto It = Registry.find(ObjNum);
      Obj = It != Registry.end() ? It->second : nullptr;
    });
  }
  // A stream with the parsed dictionary text and the given stored data.
  TPDFStream* MakeStream(std::string_view DictText, std::string Data) {
    auto* Dict = PDFObjAs<TPDFDictionary>(Store.Decode(DictText));
    EXPECT_NE(Dict, nullptr) << DictText;
    TPDFStream* Stream = Store.NewStream("");
    // SetDict swaps out the empty dictionary that NewStream made. SetStream comes after it, so
    // /Length is written into the parsed dictionary.
    Stream->SetDict(Dict);
    Stream->SetStream(std::move(Data));
    return Stream;
  }
  TPDFStructure Store;
  std::map<int, TPDFObject*> Registry;
};

TEST_F(StreamDecodeTest, FilterTable) {
  const std::string Plain = "Hello, hello, hello, filters!";
  const std::string Deflated = FlateEncode(Plain);
  const std::string Lzw("\x80\x0B\x60\x50\x22\x0C\x0C\x85\x01", 9);
  // Names the decoder does not handle leave the data untouched: image codecs, Crypt, and /AHx,
  // which is not taken as ASCIIHexDecode. A non-name /Filter does the same. A non-name array item
  // is skipped while later names still apply.
  struct Case {
    const char* Dict;
    std::string Data;
    std::string Expected;
  } Cases[] = {
      {"<< /Length 3 >>", "raw", "raw"},
      {"<< /Filter /FlateDecode >>", Deflated, Plain},
      {"<< /Filter /Fl >>", Deflated, Plain},
      {"<< /Filter [/ASCIIHexDecode /FlateDecode] >>", Hex(Deflated) + ">", Plain},
      {"<< /Filter /ASCIIHexDecode >>", "48 65 6C\n6c 6F>", "Hello"},
      {"<< /Filter /ASCII85Decode >>", "87cURD]i,\"Ebo80~>", "Hello World!"},
      {"<< /Filter /A85 >>", "z~>", std::string(4, '\0')},
      {"<< /Filter /RunLengthDecode >>", std::string("\x02" "ABC" "\xFE" "D" "\x80", 7), "ABCDDD"},
      {"<< /Filter /RL >>", std::string("\x05" "AB", 3), "AB"},
      {"<< /Filter /LZWDecode >>", Lzw, std::string("\x2D\x2D\x2D\x2D\x2D\x41\x2D\x2D\x2D\x42")},
      {"<< /Filter /DCTDecode >>", "\xFF\xD8 jpeg", "\xFF\xD8 jpeg"},
      {"<< /Filter [/JBIG2Decode] >>", "jb2", "jb2"},
      {"<< /Filter /AHx >>", "4142>", "4142>"},
      {"<< /Filter /Crypt >>", "secret", "secret"},
      {"<< /Filter [/Unknown /FlateDecode] >>", Deflated, Plain},
      {"<< /Filter [1 /FlateDecode] >>", Deflated, Plain},  // non-names are skipped
      {"<< /Filter 5 >>", "raw", "raw"},
  };
  for (const Case& C : Cases) {
    TPDFStream* Stream = MakeStream(C.Dict, C.Data);
    EXPECT_EQ(Hex(Stream->GetDecodedStream()), Hex(C.Expected)) << C.Dict;
  }
}

TEST_F(StreamDecodeTest, PngPredictorFromDecodeParms) {
  // Two rows of 4 bytes, each with the Up type byte 2.
  const std::string Rows("\x02\x01\x02\x03\x04\x02\x01\x01\x01\x01", 10);
  TPDFStream* Stream =
      MakeStream("<< /Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 4 >> >>", FlateEncode(Rows));
  EXPECT_EQ(Hex(Stream->GetDecodedStream()), "0102030402030405");
  // /DP stands in when there is no /DecodeParms.
  Stream = MakeStream("<< /Filter /FlateDecode /DP << /Predictor 12 /Columns 4 >> >>", FlateEncode(Rows));
  EXPECT_EQ(Hex(Stream->GetDecodedStream()), "0102030402030405");
  // Predictor below 2: no predictor.
  Stream = MakeStream("<< /Filter /FlateDecode /DecodeParms << /Predictor 1 /Columns 4 >> >>", FlateEncode(Rows));
  // Predictor 1 skips row decoding, so the type bytes stay in the output.
  EXPECT_EQ(Stream->GetDecodedStream(), Rows);
  // A parameter array pairs by position; a null entry gives no parameters.
  Stream = MakeStream(
      "<< /Filter [/ASCIIHexDecode /FlateDecode] /DecodeParms [null << /Predictor 12 /Columns 4 >>] >>",
      Hex(FlateEncode(Rows)));
  EXPECT_EQ(Hex(Stream->GetDecodedStream()), "0102030402030405");
}

TEST_F(StreamDecodeTest, ReferencesResolvedThroughLookupOrStore) {
  const std::string Rows("\x02\x01\x02\x03\x04\x02\x01\x01\x01\x01", 10);
  // /Filter, /DecodeParms and the /Columns value inside the parameters all come through
  // references; 9 0 R yields 4 through IntParam.
  Registry[7] = Store.Decode("/FlateDecode");
  Registry[8] = Store.Decode("<< /Predictor 12 /Columns 9 0 R >>");
  Registry[9] = Store.NewNumeric(4);
  TPDFStream* Stream = MakeStream("<< /Filter 7 0 R /DecodeParms 8 0 R >>", FlateEncode(Rows));
  EXPECT_EQ(Hex(Stream->GetDecodedStream()), "0102030402030405");
  Stream = MakeStream("<< /Filter [7 0 R] /DecodeParms [8 0 R] >>", FlateEncode(Rows));
  EXPECT_EQ(Hex(Stream->GetDecodedStream()), "0102030402030405");

  // A caller's lookup replaces the store's.
  int Calls = 0;
  TPDFObject* Name = Store.NewName("ASCIIHexDecode");
  Stream = MakeStream("<< /Filter 99 0 R >>", "414243>");
  // Object 99 is not registered, so the filter list is empty and the data passes unchanged.
  EXPECT_EQ(Stream->GetDecodedStream(), "414243>");  // unresolved: passes unchanged
  EXPECT_EQ(Stream->GetDecodedStreamWithLookup([&](TPDFIndRef* Ref) -> TPDFObject* {
    ++Calls;
    return Ref->ObjNum == 99 ? Name : nullptr;
  }),
            "ABC");
  // One call: /Filter needs the lookup, while the absent /DecodeParms gives null, which needs
  // none.
  EXPECT_EQ(Calls, 1);
}

TEST_F(StreamDecodeTest, LzwEarlyChangeParameter) {
  const std::string Lzw("\x80\x0B\x60\x50\x22\x0C\x0C\x85\x01", 9);
  const std::string Expected("\x2D\x2D\x2D\x2D\x2D\x41\x2D\x2D\x2D\x42");
  EXPECT_EQ(MakeStream("<< /Filter /LZWDecode /DecodeParms << /EarlyChange 1 >> >>", Lzw)->GetDecodedStream(),
            Expected);
  // A parameter dictionary without /EarlyChange takes the default 1, and /Columns 3 with the
  // default Predictor 1 changes nothing.
  EXPECT_EQ(MakeStream("<< /Filter /LZWDecode /DecodeParms << /Columns 3 >> >>", Lzw)->GetDecodedStream(),
            Expected);
}

TEST_F(StreamDecodeTest, CorruptDataKeepsItsDecodableBeginningAndReportsIt) {
  std::string Big;
  for (int I = 0; I < 5000; ++I) Big += "line " + std::to_string(I) + "\n";
  const std::string Deflated = FlateEncode(Big);
  // Half the deflated bytes cut the stream mid-way. The decoder keeps what it inflated, which must
  // be a prefix of Big.
  TPDFStream* Stream = MakeStream("<< /Filter /FlateDecode >>", Deflated.substr(0, Deflated.size() / 2));
  TPDFFilterStatus Status;
  const std::string Partial = Stream->GetDecodedStream(&Status);
  EXPECT_TRUE(Status.Truncated);
  EXPECT_FALSE(Partial.empty());
  EXPECT_EQ(Big.compare(0, Partial.size(), Partial), 0);
  // Data that is not zlib at all gives an empty string, not the stored bytes.
  EXPECT_EQ(MakeStream("<< /Filter /FlateDecode >>", "not zlib")->GetDecodedStream(), "");
  // Decoding does not change the stored data.
  EXPECT_EQ(Stream->Stream(), Deflated.substr(0, Deflated.size() / 2));
}

}  // namespace
}  // namespace pdf
