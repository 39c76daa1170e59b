#pragma once
// Test helpers of the security handler: a small plain PDF written in code,
// qpdf as the tool that encrypts it (and as the oracle of file keys and of
// decrypted objects), and a plain text scan of the /Encrypt values that
// qpdf writes.

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pdf/core/crypto/crypto_test_util.h"
#include "pdf/core/crypto/pdf_encryption.h"
#include "pdf/core/objects/pdf_objects.h"

namespace pdf::testing {

// A one-page PDF with a content stream, an info dictionary with strings and
// a second, binary stream; cross-reference offsets are computed.
inline std::string PlainPdf() {
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R"
      " /Resources << /XObject << /Im1 5 0 R >> >> >>",
  };
  const std::string content = "BT /F1 12 Tf 72 712 Td (Hello encrypted world) Tj ET\n";
  objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                    "endstream");
  std::string binary;
  for (int i = 0; i < 300; ++i) binary.push_back(char((i * 37 + 11) & 0xFF));
  objects.push_back("<< /Type /XObject /Subtype /Image /Width 10 /Height 10 /ColorSpace /DeviceRGB"
                    " /BitsPerComponent 8 /Length " +
                    std::to_string(binary.size()) + " >>\nstream\n" + binary + "\nendstream");
  objects.push_back("<< /Title (Gr\xFC\xDF" "e aus dem Lehrwerk) /Author <FEFF00410042> /Keywords [(one) (two)] >>");
  std::string pdf = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t off : offsets) {
    char line[24];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R /Info 6 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

// The qpdf command, run inside its own scratch folder.
class QpdfWorkspace : public ScratchFolder {
 public:
  QpdfWorkspace() : ScratchFolder("qpdf", "quendral-security") {}
  // Runs "qpdf ARGS" in the folder with standard output to OutName (when
  // given); returns the exit status (3 means "succeeded with warnings").
  int Run(const std::string& args, const std::string& OutName = {}) const {
    std::string cmd = "cd '" + dir().string() + "' && qpdf " + args;
    cmd += OutName.empty() ? " >/dev/null" : " >'" + OutName + "'";
    cmd += " 2>/dev/null";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

// The /Encrypt dictionary and first /ID item of a file qpdf wrote, read by
// a plain text scan (qpdf writes them as direct hexadecimal strings).
struct ScannedEncryption {
  TPDFEncryptValues Values;
  std::optional<std::string> ID;
  int ObjNum = 0;
};

// The text after "/Key" (a whole key: "/O" does not match "/OE") with the
// white-space after it skipped; npos when the key does not occur.
inline size_t AfterKey(const std::string& text, const std::string& key) {
  const std::string token = "/" + key;
  for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + 1)) {
    size_t end = at + token.size();
    if (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])))) continue;
    while (end < text.size() && std::isspace(static_cast<unsigned char>(text[end]))) ++end;
    return end;
  }
  return std::string::npos;
}

inline std::optional<double> NumberAfter(const std::string& text, const std::string& key) {
  const size_t at = AfterKey(text, key);
  if (at == std::string::npos) return std::nullopt;
  const size_t end = text.find_first_not_of("-+.0123456789", at);
  if (end == at) return std::nullopt;
  return std::stod(text.substr(at, end - at));
}

inline std::string NameAfter(const std::string& text, const std::string& key) {
  const size_t at = AfterKey(text, key);
  if (at == std::string::npos || text[at] != '/') return {};
  size_t end = at + 1;
  while (end < text.size() && std::isalnum(static_cast<unsigned char>(text[end]))) ++end;
  return text.substr(at + 1, end - at - 1);
}

inline std::string HexAfter(const std::string& text, const std::string& key) {
  const size_t at = AfterKey(text, key);
  if (at == std::string::npos || text[at] != '<') return {};
  const size_t end = text.find('>', at);
  return end == std::string::npos ? std::string() : FromHex(text.substr(at + 1, end - at - 1));
}

inline std::optional<ScannedEncryption> ScanEncryption(const std::string& file) {
  const size_t filter = file.find("/Filter /Standard");
  if (filter == std::string::npos) return std::nullopt;
  const size_t begin = file.rfind(" 0 obj", filter);
  const size_t end = file.find("endobj", filter);
  if (begin == std::string::npos || end == std::string::npos) return std::nullopt;
  const size_t lineStart = file.rfind('\n', begin);
  ScannedEncryption out;
  out.ObjNum = std::atoi(file.c_str() + (lineStart == std::string::npos ? 0 : lineStart + 1));
  std::string dict = file.substr(begin, end - begin);
  // The crypt filter first, then cut out, so that its /Length is not taken
  // as the dictionary's.
  const size_t cf = AfterKey(dict, "StdCF");
  if (cf != std::string::npos && dict.compare(cf, 2, "<<") == 0) {
    const size_t cfEnd = dict.find(">>", cf);
    const std::string cfDict = dict.substr(cf, cfEnd - cf);
    out.Values.CFM = NameAfter(cfDict, "CFM");
    out.Values.CFLength = NumberAfter(cfDict, "Length");
    dict.erase(cf, cfEnd - cf);
  }
  out.Values.Filter = "Standard";
  out.Values.V = NumberAfter(dict, "V").value_or(0);
  out.Values.R = NumberAfter(dict, "R").value_or(0);
  out.Values.Length = NumberAfter(dict, "Length").value_or(40);
  out.Values.P = NumberAfter(dict, "P");
  out.Values.O = HexAfter(dict, "O");
  out.Values.U = HexAfter(dict, "U");
  out.Values.OE = HexAfter(dict, "OE");
  out.Values.UE = HexAfter(dict, "UE");
  out.Values.Perms = HexAfter(dict, "Perms");
  out.Values.StdCFFilters = NameAfter(dict, "StmF") == "StdCF" && NameAfter(dict, "StrF") == "StdCF";
  const size_t meta = AfterKey(dict, "EncryptMetadata");
  if (meta != std::string::npos) out.Values.EncryptMetadata = dict.compare(meta, 4, "true") == 0;
  const size_t id = AfterKey(file.substr(file.rfind("trailer")), "ID");
  if (id != std::string::npos) {
    const std::string trailer = file.substr(file.rfind("trailer"));
    const size_t open = trailer.find('<', id), close = trailer.find('>', id);
    if (open != std::string::npos && close != std::string::npos)
      out.ID = FromHex(trailer.substr(open + 1, close - open - 1));
  }
  return out;
}

// The file key qpdf reports for a password ("Encryption key = ..."), as bytes.
inline std::optional<std::string> QpdfFileKey(const QpdfWorkspace& ws, const std::string& file,
                                              const std::string& password) {
  if (ws.Run("--show-encryption-key --show-encryption --password='" + password + "' " + file,
             "key.txt") != 0)
    return std::nullopt;
  const std::string text = ws.Read("key.txt");
  const std::string label = "Encryption key = ";
  const size_t at = text.find(label);
  if (at == std::string::npos) return std::nullopt;
  const size_t end = text.find_first_not_of("0123456789abcdef", at + label.size());
  return FromHex(text.substr(at + label.size(), end - at - label.size()));
}

// The objects of a file in which every object lies plainly ("N G obj" at the
// start of a line, no object streams, as qpdf --qdf writes), parsed into one
// store: enough to exercise decryption before the document loader exists.
class PlainObjectFile {
 public:
  explicit PlainObjectFile(std::string file) : file_(std::move(file)) {
    store_.SetOnIndObjLookup([this](TPDFObject*, int num, int, TPDFObject*& obj) {
      auto it = objects_.find(num);
      obj = it == objects_.end() ? nullptr : it->second;
    });
    struct Pending {
      TPDFDictionary* dict;
      size_t dataStart;
    };
    std::map<int, Pending> streams;
    for (size_t line = 0, eol = 0; line < file_.size(); line = eol + 1) {
      eol = file_.find('\n', line);
      if (eol == std::string::npos) eol = file_.size();
      const std::string head = file_.substr(line, eol - line);
      if (head.empty() || !std::isdigit(static_cast<unsigned char>(head[0])) || head.size() < 7 ||
          head.compare(head.size() - 4, 4, " obj") != 0 || eol + 1 >= file_.size())
        continue;
      const int num = std::atoi(head.c_str());
      int length = 0;
      TPDFObject* obj = store_.DecodeWithLength(file_, length, int(eol + 2));
      objects_[num] = obj;
      size_t after = eol + 1 + size_t(std::max(length, 0));
      while (after < file_.size() && std::isspace(static_cast<unsigned char>(file_[after]))) ++after;
      if (auto* dict = PDFObjAs<TPDFDictionary>(obj); dict && file_.compare(after, 6, "stream") == 0) {
        size_t data = after + 6;
        if (data < file_.size() && file_[data] == '\r') ++data;
        if (data < file_.size() && file_[data] == '\n') ++data;
        streams[num] = {dict, data};
      }
    }
    // Streams once every object (and so every indirect /Length) is known.
    for (auto& [num, pending] : streams) {
      TPDFStream* stream = store_.NewStream("");
      for (const TPDFEntry& e : pending.dict->Entries()) stream->Dictionary()->SetEntry(e);
      const int length = pending.dict->IntValue("Length", 0);
      stream->SetStream(file_.substr(pending.dataStart, size_t(std::max(length, 0))));
      stream->SetChanged(false);
      stream->Dictionary()->SetChanged(false);
      objects_[num] = stream;
    }
    for (auto& [num, obj] : objects_) obj->Own(num, 0);
    const size_t trailer = file_.rfind("trailer");
    if (trailer != std::string::npos) {
      int length = 0;
      trailer_ = PDFObjAs<TPDFDictionary>(store_.DecodeWithLength(file_, length, int(trailer + 8)));
    }
  }

  TPDFStructure& store() { return store_; }
  TPDFDictionary* trailer() const { return trailer_; }
  std::map<int, TPDFObject*>& objects() { return objects_; }
  TPDFObject* object(int num) const {
    auto it = objects_.find(num);
    return it == objects_.end() ? nullptr : it->second;
  }

 private:
  std::string file_;
  TPDFStructure store_;
  std::map<int, TPDFObject*> objects_;
  TPDFDictionary* trailer_ = nullptr;
};

// A text form of an object for comparisons: strings as hexadecimal bytes
// whatever their written form, streams with their data, and /Length left
// out (its value differs between encrypted and plain files).
inline std::string Canonical(TPDFObject* obj, int depth = 0) {
  if (obj == nullptr) return "~";
  if (depth > 50) return "...";
  if (auto* s = PDFObjAs<TPDFString>(obj)) return "<" + ToHex(s->AsString()) + ">";
  if (auto* d = PDFObjAs<TPDFDictionary>(obj)) {
    std::string out = "<<";
    for (const TPDFEntry& e : d->Entries()) {
      if (e.Key && e.Key->Name() == "Length") continue;
      out += "/" + (e.Key ? e.Key->Name() : std::string("?")) + " " + Canonical(e.Value, depth + 1) + " ";
    }
    return out + ">>";
  }
  if (auto* a = PDFObjAs<TPDFArray>(obj)) {
    std::string out = "[";
    for (int i = 0; i < a->Count(); ++i) out += Canonical(a->GetItem(i), depth + 1) + " ";
    return out + "]";
  }
  if (auto* st = PDFObjAs<TPDFStream>(obj))
    return Canonical(st->Dictionary(), depth + 1) + "stream:" + ToHex(st->Stream());
  return obj->Output();
}

}  // namespace pdf::testing
