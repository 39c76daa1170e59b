// Tests of ISBN-13 texts written with dashes: 17 characters, for example
// 13 digits and 4 dashes.
#pragma once

#include <string_view>

namespace catalog {

class TISBN13 {
 public:
  // Exactly 17 characters, each a digit or "-", beginning with "978" or
  // "979"; where the dashes stand is not tested.
  static bool isISBN(std::string_view isbn2check);
  // The ISBN-13 check digit (0 to 9) of the first twelve digits among the
  // first 15 characters, or -1 when the text is shorter than 15 or longer
  // than 17 characters or those characters hold anything but digits and
  // dashes or fewer than twelve digits.
  static int checkSum(std::string_view isbn2check);
  // isISBN holds and the 17th character is the check digit.
  static bool checkSumOK(std::string_view isbn2check);
};

}  // namespace catalog
