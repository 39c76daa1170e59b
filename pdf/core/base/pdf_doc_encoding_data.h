#pragma once
// The PDFDocEncoding table, generated into pdf_doc_encoding_data.cpp by
// tools/gen-pdf-encodings (Latin-1 with the differences PDF defines).

#include <cstdint>

namespace pdf::encoding_data {

// Unicode value of each PDFDocEncoding code; U+FFFD for undefined codes.
extern const uint16_t kPDFDocEncoding[256];

}  // namespace pdf::encoding_data
