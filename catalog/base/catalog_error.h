// Exceptions of the catalog for states that its readers do not expect; the
// messages are the German texts the user may see.
#pragma once

#include <stdexcept>
#include <string>

namespace catalog {

class ECatalogError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A text that should be a whole number is not one.
class EConvertError : public ECatalogError {
 public:
  using ECatalogError::ECatalogError;
};

}  // namespace catalog
