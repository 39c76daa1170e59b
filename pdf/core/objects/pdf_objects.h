#pragma once
// All object kinds and the object store in one include, for code outside the
// objects layer that reads dictionaries, arrays and streams of a document.
#include "pdf/core/objects/pdf_array.h"
#include "pdf/core/objects/pdf_boolean.h"
#include "pdf/core/objects/pdf_dictionary.h"
#include "pdf/core/objects/pdf_name.h"
#include "pdf/core/objects/pdf_null.h"
#include "pdf/core/objects/pdf_numeric.h"
#include "pdf/core/objects/pdf_object.h"
#include "pdf/core/objects/pdf_object_owner.h"
#include "pdf/core/objects/pdf_reference.h"
#include "pdf/core/objects/pdf_stream.h"
#include "pdf/core/objects/pdf_string.h"
#include "pdf/core/objects/pdf_structure.h"
