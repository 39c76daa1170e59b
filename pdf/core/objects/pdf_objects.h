#pragma once
// All object kinds and the object store in one include, for code outside the
// objects layer that reads dictionaries, arrays and streams of a document.
#include "pdf/core/objects/pdf_object.h"
