#include "catalog/base/isbn13.h"

#include <gtest/gtest.h>

namespace catalog {
namespace {

TEST(ISBN13Test, FormAndCheckDigit) {
  struct Case {
    const char* text;
    bool isISBN;
    int checkSum;
    bool checkSumOK;
  };
  const Case cases[] = {
      {"978-3-12-345670-1", true, 1, true},
      {"978-3-12-345670-4", true, 1, false},
      {"9783123456701----", true, 1, false},  // dashes anywhere; the 17th character is no digit
      {"979-1-23-456789-6", true, 6, true},
      {"9783123456701", false, -1, false},    // without dashes it is too short
      {"977-3-12-345670-1", false, 2, false}, // wrong prefix
      {"978-3-12-34567X-1", false, -1, false},
      {"978-3-12-345670-", false, 1, false},  // 16 characters: the check digit is still computed
      {"978-3-12-3456", false, -1, false},    // shorter than 15
      {"978-3-12-345670-1-", false, -1, false},
      {"978-3-1-2-3-4-5-6", true, -1, false}, // fewer than twelve digits in the first 15 characters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TISBN13::isISBN(c.text), c.isISBN);
    EXPECT_EQ(TISBN13::checkSum(c.text), c.checkSum);
    EXPECT_EQ(TISBN13::checkSumOK(c.text), c.checkSumOK);
  }
}

}  // namespace
}  // namespace catalog
