#pragma once
// Exceptions of the PDF engine's helper layer. Each carries the text the
// engine reports; callers that load documents catch them and turn them into
// result codes.

#include <stdexcept>
#include <string>

namespace pdf {

// Text that is not a valid number where one is required (StrToIntA).
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Base of the byte-stream errors.
class EStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file stream could not be opened or created; the message is "Error".
class EFCreateError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

// ReadBuffer could not read the full count.
class EReadError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

// WriteBuffer could not write the full count.
class EWriteError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

}  // namespace pdf
