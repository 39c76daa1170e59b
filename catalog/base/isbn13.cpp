/*
 * These functions check the form of a dashed ISBN-13 text and compute its check digit from the
 * first twelve digits. checkSumOK combines both functions.
 */
#include "catalog/base/isbn13.h"

#include <string>

namespace catalog {

bool TISBN13::isISBN(std::string_view isbn2check) {
  if (isbn2check.size() != 17) return false;
  for (char c : isbn2check) {
    if ((c < '0' || c > '9') && c != '-') return false;
  }
  return isbn2check.starts_with("978") || isbn2check.starts_with("979");
}

int TISBN13::checkSum(std::string_view isbn2check) {
  if (isbn2check.size() < 15 || isbn2check.size() > 17) return -1;
  std::string digits;
  for (char c : isbn2check.substr(0, 15)) {
    if (c == '-') continue;
    if (c < '0' || c > '9') return -1;
    digits.push_back(c);
  }
  if (digits.size() < 12) return -1;
  int sum = 0;
  // Even positions have weight 1 and odd positions weight 3, counted over the digits only, with
  // the dashes already removed.
  for (int i = 0; i < 12; ++i) sum += (digits[static_cast<std::size_t>(i)] - '0') * (i % 2 == 0 ? 1 : 3);
  // A sum of 100 gives 10 - 0 = 10, which maps to the check digit 0.
  const int check = 10 - sum % 10;
  return check == 10 ? 0 : check;
}

bool TISBN13::checkSumOK(std::string_view isbn2check) {
  // isISBN runs first and ensures a length of 17, so index 16 is in range.
  return isISBN(isbn2check) && isbn2check[16] - '0' == checkSum(isbn2check);
}

}  // namespace catalog
