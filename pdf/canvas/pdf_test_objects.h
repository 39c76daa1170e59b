// Test helper: PDF objects built from object text, with indirect objects
// registered by number so that references resolve through the store.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "pdf/core/objects/pdf_objects.h"

namespace pdf::testing_objects {

class ObjectBook {
 public:
  ObjectBook() {
    store.SetOnIndObjLookup([this](TPDFObject*, int num, int, TPDFObject*& obj) {
      auto it = objects.find(num);
      obj = it == objects.end() ? nullptr : it->second;
    });
  }
  TPDFObject* Parse(std::string_view text) { return store.Decode(text); }
  TPDFDictionary* Dict(std::string_view text) { return PDFObjAs<TPDFDictionary>(store.Decode(text)); }
  TPDFArray* Array(std::string_view text) { return PDFObjAs<TPDFArray>(store.Decode(text)); }
  // A stream with the dictionary text and the (unencoded) data.
  TPDFStream* Stream(std::string_view dict, std::string_view data) {
    TPDFStream* s = store.NewStream(data);
    TPDFDictionary* d = Dict(dict);
    for (const TPDFEntry& e : d->Entries())
      if (e.Key->Name() != "Length") s->Dictionary()->Add(e.Key->Name(), e.Value);
    return s;
  }
  // Registers obj as indirect object num.
  TPDFObject* Define(int num, TPDFObject* obj) {
    objects[num] = obj;
    return obj;
  }

  TPDFStructure store;
  std::map<int, TPDFObject*> objects;
};

}  // namespace pdf::testing_objects
