#include "tools/demo/demo_catalog.h"

namespace demo {

bool writeRobustCatalog(const std::string& dir, std::string* error) { return true; }

}  // namespace demo
