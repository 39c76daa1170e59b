// Throughput of the catalog's XML scanner beside expat on the same generated
// catalog-like document (about 50 MB of materials entries with attributes,
// indentation, entities, umlauts and CDATA), printed with their ratio.
//
//   xml_scan [megabytes]
#include <expat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "catalog/sys/xml_stream_parser.h"

namespace {

std::string makeDocument(std::size_t targetBytes) {
  std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<arbeitsblaetter>\n"
                    "  <guid value=\"{3F2504E0-4F89-11D3-9A0C-0305E82C3301}\"/>\n"
                    "  <tabcaption value=\"Arbeitsbl\xC3\xA4tter\"/>\n"
                    "  <thumbpath value=\"978-3-12-345670-3/thumbs/ab/\"/>\n";
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  static const char* const kWords[] = {"Zelle", "Mikroskop", "Lupe", "Bl\xC3\xBCte", "Wurzel", "Fotosynthese",
                                       "\xC3\x96kosystem", "Nahrungskette", "Energie", "Wasser", "Boden", "Tiere"};
  char buf[512];
  for (int i = 0; doc.size() < targetBytes; ++i) {
    const int chap = static_cast<int>(next() % 12) + 1;
    std::snprintf(buf, sizeof buf,
                  "  <ab ichap=\"%d.%d,%d.%d\" page=\"%d..%d,%d\" type=\"%d\" flags=\"0\">\n"
                  "    <title>%s &amp; %s: Aufgabe %d</title>\n"
                  "    <file>ab_%06d.pdf</file>\n    <thumb>ab_%06d.jpg</thumb>\n"
                  "    <text>%s, %s,%s</text>\n    <source value=\"Archiv %d\"/>\n",
                  chap, static_cast<int>(next() % 9) + 1, chap, static_cast<int>(next() % 9) + 1,
                  static_cast<int>(next() % 200), static_cast<int>(next() % 200) + 200, static_cast<int>(next() % 300),
                  static_cast<int>(next() % 8), kWords[next() % 12], kWords[next() % 12], i, i, i,
                  kWords[next() % 12], kWords[next() % 12], kWords[next() % 12], static_cast<int>(next() % 50));
    doc += buf;
    if (i % 16 == 0) doc += "    <!-- Hinweis -->\n    <note><![CDATA[Freitext <b>mit</b> Markup]]></note>\n";
    doc += "  </ab>\n";
  }
  doc += "</arbeitsblaetter>\n";
  return doc;
}

using Clock = std::chrono::steady_clock;

double scannerSeconds(const std::string& doc, std::size_t& checksum) {
  const auto t0 = Clock::now();
  catalog::TXmlStreamParser parser;
  parser.loadFromMemory(doc);
  std::size_t sum = 0;
  while (parser.Scan()) {
    sum += parser.CurName().size() + parser.CurContent().size() + parser.CurAttr().size();
  }
  checksum = sum;
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

double expatSeconds(const std::string& doc, std::size_t& checksum) {
  const auto t0 = Clock::now();
  std::size_t sum = 0;
  XML_Parser parser = XML_ParserCreate(nullptr);
  XML_SetUserData(parser, &sum);
  XML_SetElementHandler(
      parser,
      [](void* ud, const XML_Char* name, const XML_Char** atts) {
        std::size_t n = 0;
        while (atts[n]) n += 2;
        *static_cast<std::size_t*>(ud) += std::char_traits<char>::length(name) + n / 2;
      },
      [](void* ud, const XML_Char* name) { *static_cast<std::size_t*>(ud) += std::char_traits<char>::length(name); });
  XML_SetCharacterDataHandler(parser, [](void* ud, const XML_Char*, int len) {
    *static_cast<std::size_t*>(ud) += static_cast<std::size_t>(len);
  });
  if (XML_Parse(parser, doc.data(), static_cast<int>(doc.size()), 1) != XML_STATUS_OK) {
    std::fprintf(stderr, "expat: %s\n", XML_ErrorString(XML_GetErrorCode(parser)));
  }
  XML_ParserFree(parser);
  checksum = sum;
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 50;
  const std::string doc = makeDocument(megabytes * 1000 * 1000);
  const double mb = static_cast<double>(doc.size()) / 1e6;
  double ours = 1e9, theirs = 1e9;
  std::size_t c1 = 0, c2 = 0;
  for (int round = 0; round < 3; ++round) {
    ours = std::min(ours, scannerSeconds(doc, c1));
    theirs = std::min(theirs, expatSeconds(doc, c2));
  }
  std::printf("document      %.1f MB\n", mb);
  std::printf("scanner       %8.1f MB/s  (checksum %zu)\n", mb / ours, c1);
  std::printf("expat         %8.1f MB/s  (checksum %zu)\n", mb / theirs, c2);
  std::printf("ratio         %8.2f  (scanner / expat; goal >= 1)\n", theirs / ours);
  return 0;
}
