/*
 * The PDF null object: it holds no value and always writes the keyword "null", at any depth.
 */
#pragma once
// The null object.

#include <string>

#include "pdf/core/objects/pdf_object.h"

namespace pdf {

class TPDFNull : public TPDFObject {
 public:
  static constexpr char kSpyType = kSpyNull;
  explicit TPDFNull(TPDFObjectOwner* AOwner) : TPDFObject(AOwner, kSpyType) {}
  void OutputTo(std::string& Text, int Depth) const override { Text += "null"; }
};

}  // namespace pdf
