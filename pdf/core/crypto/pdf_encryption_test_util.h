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

// Sets Handler up from the scanned /Encrypt values and first /ID item, as
// the document does from its trailer.
inline void SetUpHandler(const ScannedEncryption& Scanned, TPDFSecurityHandler& Handler) {
  TPDFEncryption record;
  record.DictionaryPresent = true;
  record.Extracted = true;
  record.DictionaryObjNum = Scanned.ObjNum;
  TakeEncryptValues(Scanned.Values, record);
  Handler.SetEncryption(record);
  if (Scanned.ID) Handler.SetFileID(*Scanned.ID);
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

}  // namespace pdf::testing
