/*
 * Exercises the string list through its public calls: search on an empty list, duplicates under
 * each comparison, text conversion and streaming, name=value lookup, out-of-range indexes and the
 * capacity growth steps. Two tests check sorting against ReferenceQuickSort. Random word lists
 * must come out in exactly the reference order, including the order of equal entries that carry
 * distinct objects. An input built to make that quicksort quadratic must still come out fully
 * sorted after SetSorted.
 */
#include "pdf/core/base/pdf_string_list.h"

#include <gtest/gtest.h>

#include <random>

#include "pdf/core/base/pdf_byte_stream.h"

namespace pdf {
namespace {

// Only the addresses matter: tests compare GetObject results with &kA, &kB and &kC, and the int
// values are never read.
int kA, kB, kC;  // attached objects by address

TEST(StringListTest, FindOnEmptyList) {
  TZerpaPDFStringList list;
  int index = -1;
  EXPECT_FALSE(list.Find("x", index));
  // On an empty list the insertion point is 0, so Find must overwrite the -1 with 0 and report
  // false.
  EXPECT_EQ(index, 0);
}

TEST(StringListTest, SortedListsAndDuplicates) {
  TZerpaPDFStringList folded;
  folded.SetSorted(true);
  EXPECT_EQ(folded.AddObject("Abc", &kA), 0);
  // Under the default dupIgnore the case-folding comparison finds "ABC" equal to "Abc", so
  // AddObject returns the existing index 0 and &kB is not stored.
  EXPECT_EQ(folded.AddObject("ABC", &kB), 0);  // equal apart from case: dropped
  EXPECT_EQ(folded.Count(), 1);
  EXPECT_EQ(folded.GetObject(0), &kA);
  EXPECT_EQ(folded.IndexOf("aBC"), 0);

  TZerpaPDFCaseSensitiveStringList exact;
  exact.SetSorted(true);
  exact.AddObject("Abc", &kA);
  exact.AddObject("ABC", &kB);
  EXPECT_EQ(exact.Count(), 2);
  EXPECT_EQ(exact.IndexOf("aBC"), -1);

  TZerpaPDFStringList accept;
  accept.SetDuplicates(TDuplicates::dupAccept);
  accept.SetSorted(true);
  for (const char* s : {"b", "a", "B", "c", "b"}) accept.Add(s);
  // Trace: b gives [b]; a gives [a,b]; B is inserted at Find's run start 1, giving [a,B,b]; c is
  // appended; the last b also goes to run start 1, giving a, b, B, b, c.
  EXPECT_EQ(accept.Text(), "a\r\nb\r\nB\r\nb\r\nc\r\n");
  int index = -1;
  EXPECT_TRUE(accept.Find("B", index));
  // Find meets the equal run b, B, b at indexes 1 to 3 and reports its first index, 1.
  EXPECT_EQ(index, 1);  // the first of the run with dupAccept
  // Latin letters of Windows-1252 fold too.
  EXPECT_EQ(PDFCompareText("\xc4pfel", "\xe4PFEL"), 0);
  // The byte-exact comparison treats the two differing first bytes as different.
  EXPECT_NE(PDFCompareStr("\xc4pfel", "\xe4pfel"), 0);
}

TEST(StringListTest, TextRoundTrip) {
  TZerpaPDFStringList list;
  // Empty runs between separators add nothing: "a", CR LF CR LF, "b" and a closing LF give two
  // entries.
  list.SetText("a\r\n\r\nb\n");
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Get(0), "a");
  EXPECT_EQ(list.Get(1), "b");
  // The explicit length of 5 keeps the embedded NUL, which separates like CR or LF; the bare
  // literal would end at it.
  list.SetText(std::string("x\0y\r\r", 5));
  EXPECT_EQ(list.Text(), "x\r\ny\r\n");
  // An empty value is the one input that still leaves an entry, so Text gives a lone CR LF.
  list.SetText("");
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Text(), "\r\n");
  TMemoryStream stream;
  list.SaveToStream(stream);
  // SaveToStream writes the same bytes that Text returns.
  EXPECT_EQ(stream.Bytes(), "\r\n");
}

TEST(StringListTest, NameValueLookup) {
  TZerpaPDFStringList list;
  list.Add("Height=3");
  list.Add("width=7");
  list.Add("noequals");
  EXPECT_EQ(list.IndexOfName("Width"), 1);
  EXPECT_EQ(list.GetValue("Width"), "7");
  EXPECT_EQ(list.GetValue("Depth"), "");
  // An entry without "=" has no name part, so even a match of the whole entry is not found.
  EXPECT_EQ(list.IndexOfName("noequals"), -1);
  TZerpaPDFCaseSensitiveStringList exact;
  exact.Add("width=7");
  // The case-sensitive list compares the name part byte for byte, so "Width" does not match
  // "width".
  EXPECT_EQ(exact.IndexOfName("Width"), -1);
}

TEST(StringListTest, OutOfRangeIndexesChangeNothing) {
  TZerpaPDFStringList list;
  list.AddObject("a", &kA);
  list.AddObject("b", &kB);
  list.Delete(list.Count());
  list.Delete(-1);
  list.Put(-1, "x");
  list.PutObject(2, &kC);
  // Index 3 is past Count 2; only 0 to Count are accepted.
  list.InsertObject(3, "z", &kC);
  EXPECT_EQ(list.Text(), "a\r\nb\r\n");
  EXPECT_EQ(list.GetObject(list.Count()), nullptr);
  EXPECT_EQ(list.Get(5), "");
  list.InsertObject(2, "c", &kC);  // Index == Count appends
  list.Insert(0, "first");
  EXPECT_EQ(list.Text(), "first\r\na\r\nb\r\nc\r\n");
  EXPECT_EQ(list.IndexOfObject(&kC), 3);
  list.Delete(0);
  // The first Add allocated 4 entries; the two inserts filled them, and Delete keeps that storage.
  EXPECT_EQ(list.Capacity(), 4);  // storage does not shrink on Delete
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Capacity(), 0);
}

TEST(StringListTest, CapacityGrowsInSteps) {
  TZerpaPDFStringList list;
  std::vector<int> capacities;
  for (int i = 0; i < 120; ++i) {
    list.Add(std::to_string(i));
    if (capacities.empty() || capacities.back() != list.Capacity()) capacities.push_back(list.Capacity());
  }
  // The expected steps grow by 4 up to 12 and by 16 up to 76, then by a quarter: 76 + 19 = 95, 95
  // + 23 = 118, 118 + 29 = 147.
  EXPECT_EQ(capacities, (std::vector<int>{4, 8, 12, 28, 44, 60, 76, 95, 118, 147}));
}

// The quicksort written out recursively, as the list's order of equal
// entries is defined by it. Less(a, b) compares the entries at two indexes.
template <class T, class Compare>
void ReferenceQuickSort(std::vector<T>& v, int L, int R, Compare compare) {
  // After each partition only L..j recurses; the loop goes on with i..R in place of a second call.
  int i = 0;
  do {
    i = L;
    int j = R, p = (L + R) >> 1;
    do {
      while (compare(v[i], v[p]) < 0) ++i;
      while (compare(v[j], v[p]) > 0) --j;
      if (i <= j) {
        if (i != j) std::swap(v[i], v[j]);
        // If the swap moved the pivot element, p follows it, so later comparisons still use the
        // same value and not whatever now sits at the old index.
        if (p == i) {
          p = j;
        } else if (p == j) {
          p = i;
        }
        ++i;
        --j;
      }
    } while (i <= j);
    if (L < j) ReferenceQuickSort(v, L, j, compare);
    L = i;
  } while (i < R);
}

TEST(StringListTest, SortKeepsTheOrderOfTheGivenQuicksort) {
  std::mt19937 rng(1234);
  const char* words[] = {"alpha", "ALPHA", "Alpha", "beta", "Beta", "gamma", "d", "D", "", "zz"};
  // Uses PDFCompareText, the comparison of the case-insensitive list, so the reference and the
  // list order by the same rule.
  auto byText = [](const std::pair<std::string, int>& a, const std::pair<std::string, int>& b) {
    return PDFCompareText(a.first, b.first);
  };
  for (int round = 0; round < 20; ++round) {
    const int n = 1 + static_cast<int>(rng() % 300);
    std::vector<std::pair<std::string, int>> reference;
    TZerpaPDFStringList list;
    // Each attached object points at its own slot of ids, which holds the entry's original
    // position. ids is sized before the loop so those addresses do not move.
    std::vector<int> ids(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      const std::string word = words[rng() % std::size(words)];
      ids[static_cast<size_t>(i)] = i;
      reference.emplace_back(word, i);
      list.AddObject(word, &ids[static_cast<size_t>(i)]);
    }
    ReferenceQuickSort(reference, 0, n - 1, byText);
    list.Sort();
    for (int i = 0; i < n; ++i) {
      ASSERT_EQ(list.Get(i), reference[static_cast<size_t>(i)].first);
      // Checking the ids as well as the text confirms that identical words such as two "alpha"
      // entries end in the reference's relative order.
      ASSERT_EQ(*static_cast<int*>(list.GetObject(i)), reference[static_cast<size_t>(i)].second)
          << "round " << round << " index " << i;
    }
  }
}

// An input crafted against the middle pivot (built with McIlroy's adversary)
// drives the plain quicksort into quadratic time and a recursion as deep as
// the list is long. The list still sorts it.
TEST(StringListTest, SortSurvivesAdversarialInput) {
  const int n = 4000;
  const int gas = n;
  // Values are decided lazily. Every item starts as gas, which is above any value yet assigned,
  // and solid counts up the values handed out.
  std::vector<int> value(n, gas);
  int solid = 0;
  int candidate = 0;
  long comparisons = 0;
  auto adversary = [&](int x, int y) {
    ++comparisons;
    // When two gas items meet, the current candidate is frozen (or else y) to the next solid
    // value, below all remaining gas; an operand that is still gas then becomes the candidate.
    if (value[x] == gas && value[y] == gas) value[x == candidate ? x : y] = solid++;
    if (value[x] == gas) {
      candidate = x;
    } else if (value[y] == gas) {
      candidate = y;
    }
    return value[x] - value[y];
  };
  std::vector<int> positions(n);
  for (int i = 0; i < n; ++i) positions[i] = i;
  ReferenceQuickSort(positions, 0, n - 1, adversary);
  // With n = 4000 the bound is 2,000,000 comparisons.
  ASSERT_GT(comparisons, static_cast<long>(n) * n / 8);  // the input is a quadratic case
  // Items never compared stay gas; giving them the remaining solid values makes value a
  // permutation of 0 to n - 1.
  for (int& v : value) {
    if (v == gas) v = solid++;
  }

  TZerpaPDFStringList list;
  char buffer[16];
  for (int i = 0; i < n; ++i) {
    // Zero-padding to eight digits makes byte order equal numeric order, so the sorted list must
    // read 00000000 to 00003999.
    std::snprintf(buffer, sizeof buffer, "%08d", value[i]);
    list.Add(buffer);
  }
  list.SetSorted(true);
  for (int i = 0; i < n; ++i) {
    std::snprintf(buffer, sizeof buffer, "%08d", i);
    ASSERT_EQ(list.Get(i), buffer);
  }
}

}  // namespace
}  // namespace pdf
