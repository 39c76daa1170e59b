/*
 * Tests the object parser through TPDFStructure's Decode and DecodeWithLength, and the standalone
 * string decoders. Most tests are tables compared on the kind tag, the Output text and the
 * consumed length. Parse gives each call a fresh store, so no case sees objects or shared names of
 * another. The later tests keep one store across several parses, so they can compare object counts
 * and pointer identity; this is how they check that parsed objects stay in the store and that
 * names inside containers are shared per store.
 */
#include "pdf/core/objects/pdf_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "pdf/core/objects/pdf_objects.h"

namespace pdf {
namespace {

// What one parse gives, written compactly: the kind tag and the Output text.
struct Parsed {
  char Kind;
  std::string Text;
  // The ObjectLength that DecodeWithLength wrote back.
  int Length;
};

// Length starts at -1, so a call that never writes it shows as -1 rather than passing a case that
// expects 0.
Parsed Parse(std::string_view Source, int StartPos = 1) {
  TPDFStructure Store;
  int Length = -1;
  TPDFObject* Obj = Store.DecodeWithLength(Source, Length, StartPos);
  return Parsed{Obj->SpyType(), Obj->Output(), Length};
}

TEST(ParserTest, ScalarTable) {
  // Length is the expected ObjectLength, including skipped bytes before the object. For example, "
  // 42 " gives 5 (three blanks and two digits; the blank after the number is not consumed), and "
  // " gives null with 2 because the last byte is never skipped. "12 0 obj" gives only the number
  // 12 with length 2, since no R follows the two integers. "1.2.3" stops at the second dot.
  // "trueX" and "nul" read no keyword. "/ x" reads an empty name, while "/" alone ends at the last
  // byte and gives null.
  struct Case {
    const char* Source;
    char Kind;
    const char* Text;
    int Length;
  } Cases[] = {
      {"12 0 R", 'I', "12 0 R", 6},
      {"12 0 obj", 'n', "12", 2},
      {"12 0R", 'I', "12 0 R", 5},
      {"12 0\n%c\nR", 'I', "12 0 R", 9},
      {"1.5 0 R", 'n', "1.5", 3},
      {"12.0 0 R", 'n', "12", 4},
      {"-.5", 'n', "-0.5", 3},
      {".5", 'n', "0.5", 2},
      {"5.", 'n', "5", 2},
      {"123456789", 'n', "123456789", 9},
      {"1E3", 'n', "1000", 3},
      {"-", 'n', "0", 1},
      {"1.2.3", 'n', "1.2", 3},
      {"+5", '0', "null", 0},
      {"true", 'B', "true", 4},
      {"true]", 'B', "true", 4},
      {"trueX", '0', "null", 0},
      {"false ", 'B', "false", 5},
      {"null", '0', "null", 4},
      {"nul", '0', "null", 0},
      {"   42 ", 'n', "42", 5},
      {"% comment\n7", 'n', "7", 11},
      {"/A#42C", 'N', "/ABC", 6},
      {"/A#4", 'N', "/A#234", 4},
      {"/ x", 'N', "/", 1},
      {"/Name/Next", 'N', "/Name", 5},
      {"/", '0', "null", 0},
      {"(", '0', "null", 0},
      {"[", '0', "null", 0},
      {"<", '0', "null", 0},
      {">", '0', "null", 0},
      {"", '0', "null", 0},
      {"   ", '0', "null", 2},
  };
  for (const Case& C : Cases) {
    const Parsed P = Parse(C.Source);
    EXPECT_EQ(P.Kind, C.Kind) << C.Source;
    EXPECT_EQ(P.Text, C.Text) << C.Source;
    EXPECT_EQ(P.Length, C.Length) << C.Source;
  }
}

TEST(ParserTest, StringTable) {
  // The literal cases go through the parser. Some results: "\18" stops the octal escape at the
  // non-octal 8. "\777" is 511 and keeps only its low byte, 0xff. CR and CRLF inside the string
  // come out as LF. For "<41", without ">", only "4" is content, padded to "40".
  struct Case {
    std::string Source;
    std::string Bytes;
    TPDFStringMode Mode;
  } Cases[] = {
      {"(a(b)c)", "a(b)c", smLiteral},
      {"(\\101\\102)", "AB", smLiteral},
      {"(\\18)", std::string("\x01" "8"), smLiteral},
      {"(\\q)", "\\q", smLiteral},
      {"(\\))", ")", smLiteral},
      {"(a\\\nb)", "ab", smLiteral},
      {"(a\\\r\nb)", "ab", smLiteral},
      {"(a\r\nb\rc)", "a\nb\nc", smLiteral},
      {"(\\n\\r\\t\\b\\f)", "\n\r\t\b\f", smLiteral},
      {"(\\777)", std::string("\xff"), smLiteral},
      {"()", "", smLiteral},
      {"<48 65 6c6c 6F>", "Hello", smHex},
      {"<4>", "\x40", smHex},
      {"<>", "", smHex},
      {"<4X1>", "\x41", smHex},
      {"<41", "\x40", smHex},  // no ">": content ends before the last byte
  };
  for (const Case& C : Cases) {
    TPDFStructure Store;
    auto* Str = PDFObjAs<TPDFString>(Store.Decode(C.Source));
    // Stops the case before AsString is called on a null pointer when the parse gave no string.
    ASSERT_NE(Str, nullptr) << C.Source;
    EXPECT_EQ(Str->AsString(), C.Bytes) << C.Source;
    EXPECT_EQ(Str->StringMode, C.Mode) << C.Source;
  }
  // An opening parenthesis without its closing one gives no object.
  EXPECT_EQ(Parse("(abc").Kind, '0');
  EXPECT_EQ(Parse("(abc").Length, 0);
}

// Length must end right after ">>": the trailing word is not consumed. The array's first item is a
// reference, so the look-ahead reserves slots before the items fill.
TEST(ParserTest, DictionaryWithReferenceArray) {
  TPDFStructure Store;
  int Length = 0;
  const std::string Source = "<< /Type /Page /Kids [ 1 0 R 2 0 R ] >> trailing";
  auto* Dict = PDFObjAs<TPDFDictionary>(Store.DecodeWithLength(Source, Length, 1));
  ASSERT_NE(Dict, nullptr);
  EXPECT_EQ(Length, static_cast<int>(Source.find(" trailing")));
  EXPECT_EQ(Dict->Count(), 2);
  EXPECT_EQ(Dict->DictType(), "Page");
  auto* Kids = PDFObjAs<TPDFArray>(Dict->FindValueByKeyName("Kids"));
  ASSERT_NE(Kids, nullptr);
  EXPECT_EQ(Kids->Count(), 2);
  EXPECT_EQ(Kids->Reserved(), 0);  // one slot was reserved for the second R and used
  EXPECT_EQ(PDFObjAs<TPDFIndRef>(Kids->GetItem(1))->ObjNum, 2);
  // Every object the parse creates, the nested array included, is marked unchanged.
  EXPECT_FALSE(Dict->HasChanged());
  EXPECT_FALSE(Kids->HasChanged());
  // Parsed keys are the parsed name objects, not common names.
  EXPECT_FALSE(Dict->GetEntry(0).Key->Common());
}

TEST(ParserTest, ContainerEdgeCases) {
  // Dictionaries print as "<<", one key and value per line, then ">>" and a newline. Arrays print
  // their items between spaced brackets. A dictionary stops at the first non-name key or the first
  // key without a value, dropping everything after it. "{" is no object, so "[{1}]" ends empty.
  struct Case {
    const char* Source;
    const char* Text;
  } Cases[] = {
      {"<< /A 1 /A 2 /B 3 >>", "<<\n/A 2\n/B 3\n>>\n"},  // a repeated key replaces in place
      {"<</A 1", "<<\n/A 1\n>>\n"},                       // missing ">>"
      {"<< /A >>", "<<\n>>\n"},                            // key without value
      {"<< 1 2 /A 3 >>", "<<\n>>\n"},                      // key not a name
      {"[1 [2 [3]] /X]", "[ 1 [ 2 [ 3 ] ] /X ]"},
      {"[1 2", "[ 1 2 ]"},
      {"[]", "[ ]"},
      {"<<>>", "<<\n>>\n"},
      {"[ 5 0 R /R /R ]", "[ 5 0 R /R /R ]"},
      {"<</S(x)/N/V>>", "<<\n/S (x)\n/N /V\n>>\n"},
      {"[{1}]", "[ ]"},
  };
  for (const Case& C : Cases) EXPECT_EQ(Parse(C.Source).Text, C.Text) << C.Source;

  // The look-ahead reserves one slot per R up to the first "]"; unused ones stay spare.
  TPDFStructure Store;
  // Three R bytes lie before "]": one in the reference and one in each name. That gives three
  // slots, and the three items use all of them.
  auto* Arr = PDFObjAs<TPDFArray>(Store.Decode("[ 5 0 R /R /R ]"));
  ASSERT_NE(Arr, nullptr);
  EXPECT_EQ(Arr->Count(), 3);
  EXPECT_EQ(Arr->Reserved(), 0);
  // Four R bytes before "]" (one in the reference, three inside the string) reserve four slots;
  // two items use two, leaving 2 spare.
  Arr = PDFObjAs<TPDFArray>(Store.Decode("[ 5 0 R (RRR) ]"));
  EXPECT_EQ(Arr->Count(), 2);
  EXPECT_EQ(Arr->Reserved(), 2);
}

TEST(ParserTest, StartPositionAndLength) {
  // Start 8 is the newline after "obj". The length runs from that newline through ">>", i.e. the
  // 0-based offset of "\nstream" minus 7.
  const std::string Source = "1 0 obj\n<< /Length 5 >>\nstream";
  const Parsed P = Parse(Source, 8);
  EXPECT_EQ(P.Kind, 'D');
  EXPECT_EQ(P.Length, static_cast<int>(Source.find("\nstream")) - 7);
  // 0 is before the first 1-based position and gives null.
  EXPECT_EQ(Parse(Source, 0).Kind, '0');
  // A start past the end reads nothing and gives length 0.
  EXPECT_EQ(Parse(Source, 1000).Length, 0);
}

TEST(ParserTest, DeepNestingGivesNullWithoutOverflow) {
  // Each pattern opens 100000 containers, far past kPDFMaxNesting. The object-count bound shows
  // that reading stopped near the limit instead of building every level before failing.
  for (const char* Open : {"[", "<<", "<< /K "}) {
    std::string Deep;
    for (int I = 0; I < 100000; ++I) Deep += Open;
    TPDFStructure Store;
    int Length = -1;
    TPDFObject* Obj = Store.DecodeWithLength(Deep, Length, 1);
    EXPECT_EQ(Obj->SpyType(), kSpyNull) << Open;
    EXPECT_EQ(Length, 0) << Open;
    EXPECT_LE(Store.ObjectCount(), 3 * kPDFMaxNesting) << Open;
  }
  // Within the limit nesting works and round-trips through Output.
  std::string Ok;
  for (int I = 0; I < kPDFMaxNesting; ++I) Ok += "[";
  for (int I = 0; I < kPDFMaxNesting; ++I) Ok += "]";
  TPDFStructure Store;
  TPDFObject* Obj = Store.Decode(Ok);
  ASSERT_EQ(Obj->SpyType(), kSpyArray);
  EXPECT_EQ(Store.Decode(Obj->Output())->SpyType(), kSpyArray);
  // One more "[" than the limit makes the whole parse null.
  Ok.insert(0, "[");
  EXPECT_EQ(Store.Decode(Ok)->SpyType(), kSpyNull);
}

// Only the kind is checked for numbers, so an overflowing exponent or a malformed run such as
// "--5" must still yield a numeric. For references, the text shows an object or generation number
// beyond 32 bits read as 0.
TEST(ParserTest, HugeNumbersAndReferencesAreChecked) {
  struct Case {
    const char* Source;
    char Kind;
    const char* Text;
  } Cases[] = {
      {"99999999999999999999 0 R", 'I', "0 0 R"},
      {"5 99999999999 R", 'I', "5 0 R"},
      {"1E400", 'n', "0"},
      {"1E-400", 'n', "0"},
      {"1E2147483648", 'n', ""},
      {"9E99999999999999999999", 'n', ""},
      {"1.5E3.2-E", 'n', ""},
      {"--5", 'n', ""},
      {"123456789012345678901234567890", 'n', "123456789012345678901234567890"},
  };
  for (const Case& C : Cases) {
    const Parsed P = Parse(C.Source);
    EXPECT_EQ(P.Kind, C.Kind) << C.Source;
    if (C.Kind == 'I') {
      EXPECT_EQ(P.Text, C.Text) << C.Source;
    }
  }
  TPDFStructure Store;
  // A plain integer beyond 32 bits keeps its low 32 bits: 99999999999 is 0x174876E7FF, so
  // AsInteger gives 0x4876E7FF, 1215752191.
  EXPECT_EQ(PDFObjAs<TPDFNumeric>(Store.Decode("99999999999"))->AsInteger(),
            static_cast<int32_t>(99999999999LL & 0xffffffff));
}

TEST(ParserTest, DecodeStringTable) {
  // The first and last byte are dropped whatever they are, so "[abc]" gives "abc" and "x" gives
  // "". Octal takes at most three digits: "\0612" is "1" then "2". A backslash before another
  // byte, or standing last as in "(ab\)", is dropped. A bare CR stays.
  struct Case {
    std::string Source;
    std::string Bytes;
  } Cases[] = {
      {"(a\\nb)", "a\nb"},
      {"(x\\zy)", "xzy"},
      {"(\\101\\0612)", "A12"},
      {"(\\18)", std::string("\x01" "8")},
      {"(\\1)", std::string("\x01")},
      {"(a\\\r\nb)", "ab"},
      {"(a\\\nb)", "ab"},
      {"(a\rb)", "a\rb"},
      {"(ab\\)", "ab"},
      {"(\\(\\)\\\\)", "()\\"},
      {"x", ""},
      {"", ""},
      {"[abc]", "abc"},
  };
  for (const Case& C : Cases) EXPECT_EQ(TPDFStructure::DecodeString(C.Source), C.Bytes) << C.Source;
}

TEST(ParserTest, DecodeHexStringTable) {
  // Both decoders must agree on every case. Letters and digits are kept and other bytes dropped:
  // "<4 8\n6-5>" reads "4865", i.e. "He". A pair holding a letter beyond F gives 0, as "4G" and
  // "ZZ" show. Without both brackets the result is empty.
  struct Case {
    std::string Source;
    std::string Bytes;
  } Cases[] = {
      {"<4G>", std::string(1, '\0')},
      {"48", ""},
      {"<48656c6C6f>", "Hello"},
      {"<4>", "\x40"},
      {"<>", ""},
      {"<", ""},
      {"<4 8\n6-5>", "He"},
      {"<ZZ41>", std::string("\0A", 2)},
  };
  for (const Case& C : Cases) {
    EXPECT_EQ(DecodeHexString(C.Source), C.Bytes) << C.Source;
    EXPECT_EQ(TPDFStructure::DecodeHex(C.Source), C.Bytes) << C.Source;
  }
}

TEST(ParserTest, ParsedObjectsAreUnchangedAndStayInTheStore) {
  TPDFStructure Store;
  TPDFObject* Obj = Store.Decode("<< /A [1 2 (x)] /B << /C /D >> >>");
  EXPECT_FALSE(Obj->HasChanged());
  // Checks every object in the store, not only the one returned.
  for (int I = 0; I < Store.ObjectCount(); ++I) EXPECT_FALSE(Store.GetObject(I)->HasChanged());
  // A dictionary broken off by a non-name key keeps the pair in the store.
  const int Before = Store.ObjectCount();
  Store.Decode("<< 1 2 >>");
  // Three objects are added: the dictionary and the two numbers read before the non-name key
  // stopped it.
  EXPECT_EQ(Store.ObjectCount(), Before + 3);
}

TEST(ParserTest, NamesInsideContainersAreSharedPerStore) {
  // One link annotation as a file writes thousands of them.
  const std::string Annot =
      "<< /Type /Annot /Subtype /Link /Rect [42 746 44 750] /A << /Type /Action /S /URI /URI (x) >> "
      "/BS << /W 0 >> /Q [/Link /Annot] >>";
  TPDFStructure Store;
  auto* First = PDFObjAs<TPDFDictionary>(Store.Decode(Annot));
  ASSERT_NE(First, nullptr);
  const int AfterOne = Store.ObjectCount();
  auto* Second = PDFObjAs<TPDFDictionary>(Store.Decode(Annot));
  ASSERT_NE(Second, nullptr);
  // Keys and values, of dictionaries and arrays, are one object per bytes.
  EXPECT_EQ(First->GetEntry(0).Key, Second->GetEntry(0).Key);
  EXPECT_EQ(First->FindValueByKeyName("Subtype"), Second->FindValueByKeyName("Subtype"));
  // An array item and a dictionary value with the same bytes are one object.
  EXPECT_EQ(PDFObjAs<TPDFArray>(Second->FindValueByKeyName("Q"))->GetItem(0), First->FindValueByKeyName("Subtype"));
  EXPECT_FALSE(First->GetEntry(0).Key->Common());
  EXPECT_EQ(First->Output(), Second->Output());
  EXPECT_FALSE(Second->HasChanged());
  // The second copy adds only its containers, numbers and string: 3
  // dictionaries, 2 arrays, 5 numbers and 1 string, none of its 16 names.
  EXPECT_EQ(Store.ObjectCount() - AfterOne, 11);
  for (int I = 0; I < 1000; ++I) Store.Decode(Annot);
  // The second parse and the 1000 after it each add 11 objects, 1001 × 11 in all.
  EXPECT_EQ(Store.ObjectCount() - AfterOne, 1001 * 11);
  // A name parsed on its own (it may become an indirect object) is new.
  TPDFObject* Alone = Store.Decode("/Link");
  EXPECT_NE(Alone, First->FindValueByKeyName("Subtype"));
  EXPECT_EQ(Alone->Output(), "/Link");
}

TEST(ParserTest, SharedNamesThatAreFreedAreNotHandedOutAgain) {
  TPDFStructure Store;
  // A key freed once nothing holds it: the next parse makes a new one.
  auto* Dict = PDFObjAs<TPDFDictionary>(Store.Decode("<< /Solo 1 >>"));
  ASSERT_NE(Dict, nullptr);
  TPDFName* Solo = Dict->GetEntry(0).Key;
  Dict->DeleteEntryByKeyName("Solo");
  const int Count = Store.ObjectCount();
  // Nothing holds the key once its entry is deleted, so removing it drops the count by one.
  Store.RemoveObject(Solo);
  ASSERT_EQ(Store.ObjectCount(), Count - 1);
  // The new parse must not be handed the removed object: the key needs the right bytes and the
  // entry the new value.
  auto* Again = PDFObjAs<TPDFDictionary>(Store.Decode("<< /Solo 2 >>"));
  ASSERT_NE(Again, nullptr);
  EXPECT_EQ(Again->GetEntry(0).Key->Name(), "Solo");
  EXPECT_EQ(Again->IntValue("Solo", 0), 2);
  EXPECT_EQ(Again->Output(), "<<\n/Solo 2\n>>\n");
}

// A name the store hands to many holders keeps its bytes: renaming it for
// one holder would rename it for all. A name of one's own is renamed.
TEST(ParserTest, NamesSharedByManyHoldersCannotBeRenamed) {
  TPDFStructure Store;
  auto* First = PDFObjAs<TPDFDictionary>(Store.Decode("<< /Type /Font /Encoding [/Differences] >>"));
  auto* Second = PDFObjAs<TPDFDictionary>(Store.Decode("<< /Type /Font /Widths [/Differences] >>"));
  ASSERT_NE(First, nullptr);
  ASSERT_NE(Second, nullptr);
  // Add by a key string also gets the shared name, as the next check on entry 2 shows.
  First->Add("Length", Store.NewNumeric(1));
  Second->Add("Length", Store.NewNumeric(2));
  EXPECT_EQ(First->GetEntry(0).Key, Second->GetEntry(0).Key);
  EXPECT_EQ(First->GetEntry(2).Key, Second->GetEntry(2).Key);
  const std::string FirstText = First->Output(), SecondText = Second->Output();
  auto* Items = PDFObjAs<TPDFArray>(First->FindValueByKeyName("Encoding"));
  ASSERT_NE(Items, nullptr);
  const struct {
    const char* What;
    TPDFName* Name;
    const char* Bytes;
  } Cases[] = {
      {"a parsed key", First->GetEntry(0).Key, "Type"},
      {"a parsed value", PDFObjAs<TPDFName>(First->FindValueByKeyName("Type")), "Font"},
      {"a parsed array item", PDFObjAs<TPDFName>(Items->GetItem(0)), "Differences"},
      {"a key added to both", Second->GetEntry(2).Key, "Length"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    ASSERT_NE(C.Name, nullptr);
    // SetTo refuses a shared name and leaves its bytes, so neither dictionary's Output changes.
    EXPECT_FALSE(C.Name->SetTo("Renamed"));
    EXPECT_EQ(C.Name->Name(), C.Bytes);
  }
  EXPECT_EQ(First->Output(), FirstText);
  EXPECT_EQ(Second->Output(), SecondText);
  // The next parse is handed the same names, with their bytes.
  auto* Third = PDFObjAs<TPDFDictionary>(Store.Decode("<< /Type /Font >>"));
  ASSERT_NE(Third, nullptr);
  EXPECT_EQ(Third->GetEntry(0).Key, First->GetEntry(0).Key);
  EXPECT_EQ(Third->Output(), "<<\n/Type /Font\n>>\n");
  // A name parsed on its own and a new name belong to their makers.
  for (TPDFName* Own : {PDFObjAs<TPDFName>(Store.Decode("/Alone")), Store.NewName("Made")}) {
    ASSERT_NE(Own, nullptr);
    EXPECT_FALSE(Own->HasChanged());
    EXPECT_TRUE(Own->SetTo("Other"));
    EXPECT_EQ(Own->Output(), "/Other");
    EXPECT_TRUE(Own->HasChanged());
  }
}

}  // namespace
}  // namespace pdf
