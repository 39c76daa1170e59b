#pragma once
// The DICT structures of the Compact Font Format rewritten as dictionary
// text in PDF object syntax ("<< /FontBBox [0 -200 1000 800] /CharStrings
// 1234 /Private [5678 40] >>"), for the PDF object parser to read.
//
// Operands are collected as text; each operator known for the DICT's kind
// takes what its entry needs (number and string keys the last operand,
// array keys every operand, Private the last two as [offset size]). An
// operator the table does not know leaves its operands for the next one.

#include <functional>
#include <string>
#include <string_view>

namespace pdf {

enum class TCFFDictKind { dkTop, dkPrivate };

// Resolves a string ID to its string (standard strings and the String INDEX).
using TCFFStringLookup = std::function<std::string_view(int SID)>;

std::string CFFDictToText(std::string_view Dict, TCFFDictKind Kind, const TCFFStringLookup& Strings);

}  // namespace pdf
