/*
 * Tests of the object model: a TPDFStructure store creates objects of every kind, counts them
 * (ObjectCount), resolves indirect references through a lookup callback, and frees an object on
 * RemoveObject only when no container holds it and it belongs to that store. The fixture's lookup
 * maps object numbers to objects placed in Registry, so a test can decide which references
 * resolve. The tests go through casts, dictionary and array editing, shared common names, numeric
 * rounding, text output, changed flags, every way of detaching a child before freeing it, stream
 * setters, objects without a store, and reference shifting.
 */
#include "pdf/core/objects/pdf_objects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>

#include "pdf/core/filters/pdf_filters.h"

namespace pdf {
namespace {

// A store whose references resolve to objects registered by number.
class ObjectModelTest : public ::testing::Test {
 protected:
  // SetUp runs before every TEST_F, so each test's store gets a lookup bound to that test's own
  // Registry; the lambda reads Registry each time a reference is resolved.
  void SetUp() override {
    Store.SetOnIndObjLookup([this](TPDFObject*, int ObjNum, int GenNum, TPDFObject*& Obj) {
      auto It = Registry.find(ObjNum);
      // An unregistered number or any generation other than 0 resolves to null, which the tests
      // use as the unresolvable case (6 0 R in FindValueFollowsReferenceOnlyWhenAsked).
      Obj = (It != Registry.end() && GenNum == 0) ? It->second : nullptr;
    });
  }
  TPDFStructure Store;
  // Only maps numbers to objects; the objects themselves are created by, and counted in, Store.
  std::map<int, TPDFObject*> Registry;
};

TEST_F(ObjectModelTest, KindTagsAndCasts) {
  TPDFObject* Objects[] = {Store.NewName("A"), Store.NewDictionary(), Store.NewNull(), Store.NewBoolean(true),
                           Store.NewNumeric(1), Store.NewString("s"), Store.NewArray(), Store.NewStream("x"),
                           Store.NewIndirectRef(1, 0)};
  // Same order as Objects: name 'N' and numeric 'n' differ only in case, as do string 's' and
  // stream 'S', while null is the digit '0'.
  const char Tags[] = {'N', 'D', '0', 'B', 'n', 's', 'A', 'S', 'I'};
  for (size_t I = 0; I < std::size(Objects); ++I) {
    EXPECT_EQ(Objects[I]->SpyType(), Tags[I]);
    EXPECT_EQ(Objects[I]->Owner(), &Store);
  }
  EXPECT_NE(PDFObjAs<TPDFName>(Objects[0]), nullptr);
  EXPECT_EQ(PDFObjAs<TPDFName>(Objects[1]), nullptr);
  EXPECT_EQ(PDFObjAs<TPDFName>(static_cast<TPDFObject*>(nullptr)), nullptr);
  // The stream's dictionary is an object of the store, created before it.
  auto* Stream = PDFObjAs<TPDFStream>(Objects[7]);
  ASSERT_NE(Stream->Dictionary(), nullptr);
  EXPECT_EQ(Stream->Dictionary()->Owner(), &Store);
}

// The second argument of FindValueByKeyName decides whether a reference is followed; IntValue
// follows it, giving 1234 rather than the reference.
TEST_F(ObjectModelTest, FindValueFollowsReferenceOnlyWhenAsked) {
  TPDFNumeric* Five = Store.NewNumeric(1234);
  Registry[5] = Five;
  TPDFDictionary* Dict = Store.NewDictionary();
  TPDFIndRef* Ref = Store.NewIndirectRef(5, 0);
  Dict->Add("Length", Ref);
  EXPECT_EQ(Dict->FindValueByKeyName("Length", true), Five);
  EXPECT_EQ(Dict->FindValueByKeyName("Length", false), Ref);
  EXPECT_EQ(Dict->FindValueByKeyName("Missing", true), nullptr);
  EXPECT_EQ(Dict->IntValue("Length", -1), 1234);
  EXPECT_EQ(Dict->IntValue("Missing", -1), -1);
  // An unresolvable reference and a store without lookup give null.
  Dict->Add("Other", Store.NewIndirectRef(6, 0));
  EXPECT_EQ(Dict->FindValueByKeyName("Other", true), nullptr);
  TPDFStructure Plain;
  // Plain has no lookup callback, so resolving any reference through it gives null.
  EXPECT_EQ(Plain.NewIndirectRef(5, 0)->Obj(), nullptr);
}

TEST_F(ObjectModelTest, DictionaryAddReplacesInPlaceAndRefusesItself) {
  TPDFDictionary* Dict = Store.NewDictionary();
  Dict->Add("A", Store.NewNumeric(1));
  Dict->Add("B", Store.NewNumeric(2));
  TPDFNumeric* Three = Store.NewNumeric(3);
  // Adding an existing key replaces the value in its slot: "A" stays at index 0 and the count
  // stays 2.
  Dict->Add("A", Three);
  EXPECT_EQ(Dict->Count(), 2);
  EXPECT_EQ(Dict->GetEntry(0).Value, Three);
  EXPECT_EQ(Dict->GetEntry(0).Key->Name(), "A");
  // A dictionary added to itself is refused, so the count is still 2 afterwards.
  Dict->Add("C", Dict);
  EXPECT_EQ(Dict->Count(), 2);
  // Out-of-range indexes on either side give an entry whose key and value are null instead of
  // failing.
  EXPECT_EQ(Dict->GetEntry(5).Key, nullptr);
  EXPECT_EQ(Dict->GetEntry(-1).Value, nullptr);
  EXPECT_EQ(Dict->FindIndexByKeyName("B"), 1);
  EXPECT_EQ(Dict->FindIndexByKeyName("b"), -1);
}

TEST_F(ObjectModelTest, CommonNamesAreSharedAndNeverFreed) {
  TPDFDictionary* D1 = Store.NewDictionary();
  TPDFDictionary* D2 = Store.NewDictionary();
  D1->Add("Type", Store.NewName("Page"));
  D2->Add("Type", Store.NewName("Pages"));
  // Listed names such as Type share one name object across dictionaries of the store.
  EXPECT_EQ(D1->GetEntry(0).Key, D2->GetEntry(0).Key);
  EXPECT_TRUE(D1->GetEntry(0).Key->Common());
  // A name outside the list is made anew each time, yet marked common.
  D1->Add("Foo", Store.NewNull());
  D2->Add("Foo", Store.NewNull());
  EXPECT_NE(D1->GetEntry(1).Key, D2->GetEntry(1).Key);
  EXPECT_TRUE(D1->GetEntry(1).Key->Common());
  // An existing parsed (uncommon) name with listed bytes is reused.
  TPDFStructure Other;
  TPDFName* Parsed = Other.NewName("Length");
  EXPECT_FALSE(Parsed->Common());
  // NewCommonName reuses an existing parsed name with the same bytes and marks it common.
  EXPECT_EQ(Other.NewCommonName("Length"), Parsed);
  EXPECT_TRUE(Parsed->Common());
  const int Before = Other.ObjectCount();
  // Removing a common name leaves the object count unchanged, so such names stay for the store's
  // lifetime.
  Other.RemoveObject(Parsed);
  EXPECT_EQ(Other.ObjectCount(), Before);
  EXPECT_TRUE(IsCommonPDFName("MediaBox"));
  EXPECT_FALSE(IsCommonPDFName("Media"));
  EXPECT_FALSE(IsCommonPDFName(""));
}

TEST_F(ObjectModelTest, ArrayReserveAddDeleteReplace) {
  TPDFArray* Arr = Store.NewArray();
  // Worked numbers: ReserveItems(10) and then three adds leave 7 spare slots.
  Arr->ReserveItems(10);
  for (int I = 0; I < 3; ++I) Arr->Add(Store.NewNumeric(I));
  EXPECT_EQ(Arr->Count(), 3);
  EXPECT_EQ(Arr->Reserved(), 7);
  Arr->ReserveItems(5);  // enough spare slots already
  EXPECT_EQ(Arr->Reserved(), 7);

  TPDFObject* First = Arr->GetItem(0);
  const int Objects = Store.ObjectCount();
  // Valid indexes run from 0 to Count-1, so index 3 of three items is ignored.
  Arr->Delete(3);  // == Count: nothing
  EXPECT_EQ(Arr->Count(), 3);
  Arr->Delete(0);
  EXPECT_EQ(Arr->Count(), 2);
  // The deleted item's slot returns to the spare slots: 7 becomes 8.
  EXPECT_EQ(Arr->Reserved(), 8);
  EXPECT_EQ(Arr->GetItem(2), nullptr);
  EXPECT_EQ(PDFObjAs<TPDFNumeric>(Arr->GetItem(0))->AsDouble(), 1);
  // The deleted item was still held when offered, so it stays in the store.
  EXPECT_EQ(Store.ObjectCount(), Objects);
  Store.RemoveObject(First);  // now nobody holds it
  EXPECT_EQ(Store.ObjectCount(), Objects - 1);

  TPDFName* X = Store.NewName("X");
  Arr->Replace(1, X);
  EXPECT_EQ(Arr->GetItem(1), X);
  // Replace at index Count is out of range and is ignored, leaving X only at index 1.
  Arr->Replace(2, X);  // out of range
  EXPECT_EQ(Arr->Count(), 2);
  EXPECT_FALSE(Arr->AllItemsNumeric());
  EXPECT_TRUE(Store.NewArray()->AllItemsNumeric());
  EXPECT_TRUE(Store.NewIntArray({1, 2, 3})->AllItemsNumeric());
  EXPECT_EQ(Store.NewDoubleArray({0.5, 1.5})->Output(), "[ 0.5 1.5 ]");
}

// Worked cases: ties go to the even neighbour (2.5 to 2, 3.5 to 4), 2^32+1 keeps its low 32 bits
// as 1, 2^31 becomes INT32_MIN, and 1e30, infinity and NaN all give 0.
TEST(NumericTest, AsIntegerRoundsTiesToEvenAndKeepsLow32Bits) {
  struct Case {
    double Value;
    int32_t Expected;
  } Cases[] = {
      {2.5, 2},
      {3.5, 4},
      {-2.5, -2},
      {-3.5, -4},
      {0.49999, 0},
      {4294967297.0, 1},
      {2147483648.0, INT32_MIN},
      {-4294967296.0, 0},
      {1e30, 0},
      {std::numeric_limits<double>::infinity(), 0},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  TPDFStructure Store;
  for (const Case& C : Cases) EXPECT_EQ(Store.NewNumeric(C.Value)->AsInteger(), C.Expected) << C.Value;
}

TEST_F(ObjectModelTest, StringValueAndDictType) {
  TPDFDictionary* Dict = Store.NewDictionary();
  Dict->Add("Arr", Store.NewIntArray({1, 2}));
  Dict->Add("Name", Store.NewName("Helv"));
  Dict->Add("Str", Store.NewString("abc"));
  Dict->Add("Num", Store.NewNumeric(7));
  Dict->Add("Type", Store.NewIndirectRef(9, 0));
  Registry[9] = Store.NewName("Page");
  // StringValue gives an array's output text, a name's bytes without the slash and a string's
  // bytes, but an empty string for a number or a missing key.
  EXPECT_EQ(Dict->StringValue("Arr"), "[ 1 2 ]");
  EXPECT_EQ(Dict->StringValue("Name"), "Helv");
  EXPECT_EQ(Dict->StringValue("Str"), "abc");
  EXPECT_EQ(Dict->StringValue("Num"), "");
  EXPECT_EQ(Dict->StringValue("None"), "");
  EXPECT_EQ(Dict->DictType(), "");  // a reference under /Type is not followed
  Dict->Add("Type", Store.NewName("Page"));
  EXPECT_EQ(Dict->DictType(), "Page");
}

// Each item's Output text is compared with the given text, so the reference 3 0 R in Mixed does
// not match "7 0 R" while the name X matches "/X".
TEST_F(ObjectModelTest, HasMatchingChildComparesOutputText) {
  TPDFArray* Refs = Store.NewArray({Store.NewIndirectRef(3, 0), Store.NewIndirectRef(7, 0)});
  TPDFArray* Mixed = Store.NewArray({Store.NewIndirectRef(3, 0), Store.NewName("X")});
  EXPECT_TRUE(Refs->HasMatchingChild("7 0 R"));
  EXPECT_FALSE(Mixed->HasMatchingChild("7 0 R"));
  EXPECT_TRUE(Mixed->HasMatchingChild("/X"));
}

// Numbers are written with four decimals (1/3 as 0.3333); names escape space, '#', parentheses and
// bytes outside the printable range as #XX in upper-case hexadecimal; strings backslash-escape
// parentheses, the backslash and control characters.
TEST(OutputTest, TextForms) {
  TPDFStructure Store;
  struct Case {
    TPDFObject* Obj;
    std::string Expected;
  } Cases[] = {
      {Store.NewNull(), "null"},
      {Store.NewBoolean(true), "true"},
      {Store.NewBoolean(false), "false"},
      {Store.NewNumeric(12), "12"},
      {Store.NewNumeric(-0.125), "-0.125"},
      {Store.NewNumeric(1.0 / 3), "0.3333"},
      {Store.NewIndirectRef(12, 0), "12 0 R"},
      {Store.NewName("A B#(x)"), "/A#20B#23#28x#29"},
      {Store.NewName(std::string("\x7f\xff\x01", 3)), "/#7F#FF#01"},
      {Store.NewString("a(b)\\\n\r\t\b\f"), "(a\\(b\\)\\\\\\n\\r\\t\\b\\f)"},
      {Store.NewString(std::string("\x00\xab", 2), smHex), "<00AB>"},
      {Store.NewIntArray({1, 2}), "[ 1 2 ]"},
      {Store.NewArray(), "[ ]"},
  };
  for (const Case& C : Cases) EXPECT_EQ(C.Obj->Output(), C.Expected);

  TPDFDictionary* Dict = Store.NewDictionary();
  Dict->Add("A", Store.NewNumeric(1));
  Dict->Add("B", Store.NewNumeric(2));
  // With OldFormat set (its value after Clear in PurgeKeyAndClear), every entry gets its own line;
  // with it cleared a one-entry dictionary fits on one line.
  EXPECT_EQ(Dict->Output(), "<<\n/A 1\n/B 2\n>>\n");
  TPDFDictionary* One = Store.NewDictionary();
  One->Add("K", Store.NewName("V"));
  EXPECT_EQ(One->Output(), "<<\n/K /V\n>>\n");
  Store.OldFormat = false;
  EXPECT_EQ(One->Output(), "<< /K /V >>\n");
  EXPECT_EQ(Store.NewDictionary()->Output(), "<< >>\n");
  // A nested dictionary ends with its own line feed; no second one follows.
  Store.OldFormat = true;
  TPDFDictionary* Outer = Store.NewDictionary();
  Outer->Add("D", One);
  Outer->Add("E", Store.NewNull());
  EXPECT_EQ(Outer->Output(), "<<\n/D <<\n/K /V\n>>\n/E null\n>>\n");

  TPDFStream* Stream = Store.NewStream("DATA");
  // NewStream sets /Length to the data size, 4 here, and Output puts the data between stream and
  // endstream lines.
  EXPECT_EQ(Stream->Output(), "<<\n/Length 4\n>>\nstream\nDATA\nendstream");
}

// Forty six-digit numbers would make a line of about 280 characters; the output breaks them so
// that no line is longer than 90 characters and the text still ends with ']'.
TEST(OutputTest, LongArraysBreakLines) {
  TPDFStructure Store;
  TPDFArray* Arr = Store.NewArray();
  for (int I = 0; I < 40; ++I) Arr->Add(Store.NewNumeric(100000 + I));
  const std::string Text = Arr->Output();
  size_t Longest = 0, Start = 0;
  for (size_t I = 0; I <= Text.size(); ++I)
    if (I == Text.size() || Text[I] == '\n') {
      Longest = std::max(Longest, I - Start);
      Start = I + 1;
    }
  EXPECT_NE(Text.find('\n'), std::string::npos);
  EXPECT_LE(Longest, 90u);
  EXPECT_EQ(Text.back(), ']');
}

// Arr holds itself and Dict reaches itself through Holder; the test only requires that output,
// flag, shift and purge calls on such cycles return.
TEST(OutputTest, SelfContainingStructuresStopAtTheNestingLimit) {
  TPDFStructure Store;
  TPDFArray* Arr = Store.NewArray();
  Arr->Add(Arr);
  TPDFDictionary* Dict = Store.NewDictionary();
  TPDFArray* Holder = Store.NewArray({Dict});
  Dict->Add("Self", Holder);
  EXPECT_FALSE(Arr->Output().empty());
  EXPECT_FALSE(Dict->Output().empty());
  Dict->SetChanged(false);
  Holder->SetChanged(false);
  Arr->SetChanged(false);
  EXPECT_FALSE(Dict->HasChanged());
  EXPECT_FALSE(Arr->HasChanged());
  Dict->ShiftIndRef(1);
  Arr->Purge();
  Dict->Purge();
}

TEST_F(ObjectModelTest, ChangedFlags) {
  TPDFDictionary* Dict = Store.NewDictionary();
  TPDFArray* Arr = Store.NewArray();
  TPDFNumeric* Num = Store.NewNumeric(1);
  Arr->Add(Num);
  Dict->Add("Arr", Arr);
  Dict->SetChanged(false);
  Arr->SetChanged(false);
  EXPECT_FALSE(Dict->HasChanged());
  // Changing a number inside the array makes both the array and the dictionary that holds it
  // report a change.
  Num->SetTo(2);
  EXPECT_TRUE(Arr->HasChanged());
  EXPECT_TRUE(Dict->HasChanged());
  TPDFBoolean* B = Store.NewBoolean(false);
  B->SetTo(true);
  EXPECT_FALSE(B->HasChanged());
  Dict->DeleteEntryByKeyName("Missing");
  Num->SetChanged(false);
  // Once Num's flag is cleared, Dict no longer reports a change, so a container's changed status
  // comes from its children as well as itself.
  EXPECT_FALSE(Dict->HasChanged());
  Dict->PurgeKey("Missing");
  EXPECT_FALSE(Dict->HasChanged());
}

// Dict holds Held, so RemoveObject leaves the count unchanged.
TEST_F(ObjectModelTest, RemoveObjectFreesOnlyUnheldObjects) {
  TPDFDictionary* Dict = Store.NewDictionary();
  TPDFNumeric* Held = Store.NewNumeric(1);
  Dict->Add("Key", Held);
  const int Count = Store.ObjectCount();
  Store.RemoveObject(Held);
  EXPECT_EQ(Store.ObjectCount(), Count);
  // Held by a stream's dictionary counts too.
  TPDFStream* Stream = Store.NewStream("abc");
  TPDFName* InStream = Store.NewName("Foo");
  Stream->Dictionary()->Add("Foo", InStream);
  const int WithStream = Store.ObjectCount();
  Store.RemoveObject(InStream);
  EXPECT_EQ(Store.ObjectCount(), WithStream);
  // A stream's own dictionary stays as long as the stream uses it.
  Store.RemoveObject(Stream->Dictionary());
  EXPECT_EQ(Store.ObjectCount(), WithStream);
  EXPECT_EQ(Stream->Dictionary()->FindValueByKeyName("Foo"), InStream);
  // A free object of another store is not touched.
  TPDFStructure Other;
  TPDFNull* Foreign = Other.NewNull();
  // Foreign belongs to Other; removing it through Store does nothing to either store.
  Store.RemoveObject(Foreign);
  EXPECT_EQ(Other.ObjectCount(), 1);
  // An unheld object goes.
  Store.RemoveObject(Store.NewNull());
  EXPECT_EQ(Store.ObjectCount(), WithStream);
}

// Each step first shows that an attached Victim survives RemoveObject and then that after the
// detach the same call frees exactly one object.
TEST_F(ObjectModelTest, DetachedObjectsCanBeFreedAfterEveryKindOfDetach) {
  // Each case detaches Victim from its container; afterwards the store frees it.
  TPDFDictionary* Dict = Store.NewDictionary();
  TPDFArray* Arr = Store.NewArray();
  struct Step {
    const char* What;
    std::function<void(TPDFObject*)> Attach, Detach;
  } Steps[] = {
      {"dictionary replace", [&](TPDFObject* V) { Dict->Add("K", V); },
       [&](TPDFObject*) { Dict->Add("K", Store.NewNull()); }},
      {"dictionary delete", [&](TPDFObject* V) { Dict->Add("D", V); },
       [&](TPDFObject*) { Dict->DeleteEntryByKeyName("D"); }},
      {"dictionary clear", [&](TPDFObject* V) { Dict->Add("C", V); }, [&](TPDFObject*) { Dict->Clear(); }},
      {"dictionary assign", [&](TPDFObject* V) { Dict->Add("A", V); },
       [&](TPDFObject*) { Dict->Assign(Store.NewDictionary()); }},
      {"array delete", [&](TPDFObject* V) { Arr->Add(V); }, [&](TPDFObject*) { Arr->Delete(Arr->Count() - 1); }},
      {"array replace", [&](TPDFObject* V) { Arr->Add(V); },
       [&](TPDFObject*) { Arr->Replace(Arr->Count() - 1, Store.NewNull()); }},
  };
  for (const Step& S : Steps) {
    TPDFObject* Victim = Store.NewDictionary();
    S.Attach(Victim);
    const int Count = Store.ObjectCount();
    Store.RemoveObject(Victim);
    ASSERT_EQ(Store.ObjectCount(), Count) << S.What;
    S.Detach(Victim);
    const int Detached = Store.ObjectCount();
    Store.RemoveObject(Victim);
    EXPECT_EQ(Store.ObjectCount(), Detached - 1) << S.What;
  }
  // Freeing a container gives up its holds on its children.
  TPDFArray* Outer = Store.NewArray();
  TPDFNull* Child = Store.NewNull();
  Outer->Add(Child);
  // Freeing Outer gives up its hold, so removing Child afterwards frees it.
  Store.RemoveObject(Outer);
  const int Count = Store.ObjectCount();
  Store.RemoveObject(Child);
  EXPECT_EQ(Store.ObjectCount(), Count - 1);
}

TEST_F(ObjectModelTest, PurgeKeyAndClear) {
  TPDFDictionary* Dict = Store.NewDictionary();
  TPDFArray* Arr = Store.NewIntArray({1, 2});
  Dict->Add("Kids", Arr);
  Dict->Add("Keep", Store.NewNumeric(5));
  Dict->SetChanged(false);
  const int Before = Store.ObjectCount();
  // PurgeKey removes the entry and marks the dictionary changed, yet the purged array still held
  // elsewhere at that moment is not freed.
  Dict->PurgeKey("Kids");
  EXPECT_EQ(Dict->Count(), 1);
  EXPECT_TRUE(Dict->HasChanged());
  // The array was held while purged: it and its items stay until Clear.
  EXPECT_EQ(Store.ObjectCount(), Before);
  Dict->Clear();
  EXPECT_EQ(Dict->Count(), 0);
  // Store.Clear frees every object; PDFPrecNum is 4 and OldFormat is set afterwards.
  Store.Clear();
  EXPECT_EQ(Store.ObjectCount(), 0);
  EXPECT_EQ(Store.PDFPrecNum, 4);
  EXPECT_TRUE(Store.OldFormat);
}

TEST_F(ObjectModelTest, PurgeOfAStreamKeepsItsDictionaryWhileTheStreamLives) {
  TPDFStream* Stream = Store.NewStream("abc");
  TPDFArray* Holder = Store.NewArray({Stream});
  // Purge of a stream that the array still holds frees nothing, and /Length still reads 3.
  Stream->Purge();  // held by the array: both stay, the dictionary too
  ASSERT_NE(Stream->Dictionary(), nullptr);
  EXPECT_EQ(Stream->Dictionary()->IntValue("Length", 0), 3);
  Holder->Delete(0);
  TPDFDictionary* Dict = Stream->Dictionary();
  const int Count = Store.ObjectCount();
  // Once unheld, Purge frees the stream but not its dictionary, which then needs its own
  // RemoveObject.
  Stream->Purge();  // now freed; its dictionary stays in the store
  EXPECT_EQ(Store.ObjectCount(), Count - 1);
  Store.RemoveObject(Dict);  // unused now
  EXPECT_EQ(Store.ObjectCount(), Count - 2);
}

TEST_F(ObjectModelTest, AssignSharesWithinAStoreAndReparsesAcrossStores) {
  TPDFDictionary* Src = Store.NewDictionary();
  TPDFNumeric* Num = Store.NewNumeric(3);
  Src->Add("N", Num);
  Src->Add("S", Store.NewString("x y"));
  TPDFDictionary* Same = Store.NewDictionary();
  // Within one store Assign shares the value objects, so Same holds the very same Num.
  Same->Assign(Src);
  EXPECT_EQ(Same->FindValueByKeyName("N"), Num);

  TPDFStructure Other;
  TPDFDictionary* Copy = Other.NewDictionary();
  // Across stores Assign builds new objects owned by Other with equal values.
  Copy->Assign(Src);
  ASSERT_EQ(Copy->Count(), 2);
  EXPECT_EQ(Copy->GetEntry(0).Value->Owner(), &Other);
  EXPECT_EQ(Copy->IntValue("N", 0), 3);
  EXPECT_EQ(Copy->StringValue("S"), "x y");
}

TEST_F(ObjectModelTest, StreamSetters) {
  TPDFStream* Stream = Store.NewStream("hello");
  EXPECT_EQ(Stream->Dictionary()->IntValue("Length", 0), 5);
  // SetTo with compression adds /Filter /FlateDecode and sets /Length to the compressed size,
  // while GetDecodedStream gives back the 1000 original bytes.
  Stream->SetTo(std::string(1000, 'a'), true);
  EXPECT_EQ(Stream->Dictionary()->StringValue("Filter"), "FlateDecode");
  EXPECT_EQ(Stream->Dictionary()->IntValue("Length", 0), static_cast<int>(Stream->Stream().size()));
  EXPECT_EQ(Stream->GetDecodedStream(), std::string(1000, 'a'));
  // SetTo without compression removes /Filter.
  Stream->SetTo("plain", false);
  EXPECT_EQ(Stream->Dictionary()->FindValueByKeyName("Filter"), nullptr);
  EXPECT_EQ(Stream->GetDecodedStream(), "plain");
  // /Length as a reference is replaced by a number.
  Stream->Dictionary()->Add("Length", Store.NewIndirectRef(4, 0));
  Stream->SetStream("12");
  EXPECT_EQ(Stream->Dictionary()->IntValue("Length", 0), 2);

  TPDFDictionary* NewDict = Store.NewDictionary();
  TPDFDictionary* Old = Stream->Dictionary();
  const int Count = Store.ObjectCount();
  // SetDict frees the old dictionary when nothing else holds it, so the count drops by one.
  Stream->SetDict(NewDict);
  EXPECT_EQ(Stream->Dictionary(), NewDict);
  EXPECT_EQ(Store.ObjectCount(), Count - 1);  // the old one was unheld
  (void)Old;
}

TEST(FreeStandingTest, ObjectsWithoutAStore) {
  TPDFString Str(nullptr);
  Str.SetTo("abc");
  EXPECT_EQ(Str.Output(), "(abc)");
  EXPECT_EQ(Str.AsTextString(), u"abc");
  TPDFDictionary Dict(nullptr);
  // Dict has no store, so Add is ignored and the count stays 0.
  Dict.Add("A", &Str);  // needs a store: ignored
  EXPECT_EQ(Dict.Count(), 0);
  TPDFStream Stream(nullptr);
  EXPECT_EQ(Stream.Dictionary(), nullptr);
  EXPECT_EQ(Stream.GetDecodedStream(), "");
  TPDFNumeric Num(nullptr);
  Num.SetTo(0.123456);
  // 0.123456 is written rounded to four decimals, as 0.1235.
  EXPECT_EQ(Num.Output(), "0.1235");
}

TEST(StoreTest, IndirectOwnershipAndGrowth) {
  TPDFStructure Store;
  TPDFDictionary* Dict = Store.NewDictionary();
  EXPECT_FALSE(Dict->IsIndirect());
  Dict->Own(12, 3);
  EXPECT_TRUE(Dict->IsIndirect());
  EXPECT_EQ(Dict->IndObjNum(), 12);
  EXPECT_EQ(Dict->IndGenNum(), 3);
  // 5000 nulls plus Dict make 5001 objects; GetObject takes indexes 0 to 5000, so 5001 gives null.
  for (int I = 0; I < 5000; ++I) Store.NewNull();
  EXPECT_EQ(Store.ObjectCount(), 5001);
  EXPECT_EQ(Store.GetObject(0), Dict);
  EXPECT_EQ(Store.GetObject(5001), nullptr);
  EXPECT_EQ(Store.FindName("Nope"), nullptr);
  TPDFName* A = Store.NewName("Nope");
  Store.NewName("Nope");
  // The second NewName("Nope") makes another object, but FindName returns the first one made.
  EXPECT_EQ(Store.FindName("Nope"), A);
}

TEST(IndRefTest, ShiftIndRef) {
  TPDFStructure Store;
  TPDFDictionary* Dict = Store.NewDictionary();
  TPDFIndRef* Ref = Store.NewIndirectRef(4, 0);
  Dict->Add("Kids", Store.NewArray({Ref}));
  // Shifting a dictionary reaches references nested in its arrays: 4 plus 10 gives 14.
  Dict->ShiftIndRef(10);
  EXPECT_EQ(Ref->ObjNum, 14);
  Ref->ObjNum = INT32_MAX;
  // INT32_MAX plus 1 wraps to INT32_MIN.
  Ref->ShiftIndRef(1);  // wraps, no overflow trap
  EXPECT_EQ(Ref->ObjNum, INT32_MIN);
}

}  // namespace
}  // namespace pdf
