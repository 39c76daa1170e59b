// pdfprobe FILE [--password P]      load result, page count and page sizes
// pdfprobe FILE --stream N [--password P]   decoded data of object N
// pdfprobe FILE --image N OUT.png            image XObject N as a PNG file
// pdfprobe FILE --images DIR                 every image of every page into DIR
// pdfprobe FILE --fonts [--password P]      the fonts the pages use (pdfprobe_fonts.h)
//
// Exit status: 0 loaded, 1 the load failed (the error code says why, and a
// line "pdfprobe: FILE: reason" on standard error says it in words, for
// every command), memory ran out or a PNG file could not be written
// (--image, --images), 2 bad usage.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "pdf/core/objects/pdf_document.h"
#include "pdf/core/text/pdf_encoding.h"
#include "pdf/core/pdf_facade.h"
#include "pdf/core/base/pdf_number_text.h"
#include "pdf/core/objects/pdf_objects.h"
#include "tools/load_failure/load_failure.h"
#include "tools/pdfprobe/pdfprobe_fonts.h"
#include "tools/pdfprobe/pdfprobe_images.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: pdfprobe FILE [--password P] [--stream N | --image N OUT.png | --images DIR | --fonts]\n");
  return 2;
}

void ReportLoadFailure(const std::string& file, int32_t error) { tools::ReportLoadFailure("pdfprobe", file, error); }

int Run(int argc, char** argv) {
  std::string file, password;
  bool haveFile = false, wantStream = false, wantImage = false, wantImages = false, wantFonts = false;
  int32_t streamNumber = 0;
  std::string imageTarget;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--password" && i + 1 < argc) {
      password = argv[++i];
    } else if (arg == "--stream" && i + 1 < argc) {
      wantStream = true;
      streamNumber = pdf::StrToIntDefA(argv[++i], -1);
      if (streamNumber < 0) return Usage();
    } else if (arg == "--image" && i + 2 < argc) {
      wantImage = true;
      streamNumber = pdf::StrToIntDefA(argv[++i], -1);
      imageTarget = argv[++i];
      if (streamNumber < 0) return Usage();
    } else if (arg == "--images" && i + 1 < argc) {
      wantImages = true;
      imageTarget = argv[++i];
    } else if (arg == "--fonts") {
      wantFonts = true;
    } else if (!arg.empty() && arg[0] != '-' && !haveFile) {
      file = arg;
      haveFile = true;
    } else {
      return Usage();
    }
  }
  if (!haveFile) return Usage();

  pdf::TVelcaniPDFLibrary1311 engine;
  const int32_t loaded = engine.LoadFromFile(pdf::UTF8ToWide(file), pdf::UTF8ToWide(password));
  pdf::TPDFDocument* doc = loaded ? engine.SelectedDocument() : nullptr;

  if (wantImage || wantImages) {
    if (!doc) {
      std::fprintf(stderr, "load=0 error=%d\n", engine.LastErrorCode());
      ReportLoadFailure(file, engine.LastErrorCode());
      return 1;
    }
    return wantImage ? pdfprobe::WriteImageObject(*doc, streamNumber, imageTarget)
                     : pdfprobe::WriteAllImages(*doc, imageTarget);
  }

  if (wantStream) {
    if (!doc) {
      std::fprintf(stderr, "load=0 error=%d\n", engine.LastErrorCode());
      ReportLoadFailure(file, engine.LastErrorCode());
      return 1;
    }
    auto* stream = PDFObjAs<pdf::TPDFStream>(doc->LookupObject(streamNumber, 0));
    if (!stream) {
      std::fprintf(stderr, "object %d is no stream\n", streamNumber);
      return 1;
    }
    const std::string data = stream->GetDecodedStream();
    std::fwrite(data.data(), 1, data.size(), stdout);
    return 0;
  }

  if (wantFonts) {
    if (!doc) {
      std::fprintf(stderr, "load=0 error=%d\n", engine.LastErrorCode());
      ReportLoadFailure(file, engine.LastErrorCode());
      return 1;
    }
    return PrintDocumentFonts(*doc);
  }

  // Page lines first: measuring parses objects, which may find the file
  // repaired.
  const int32_t pages = doc ? engine.PageCount() : 0;
  std::string lines;
  for (int32_t page = 1; page <= pages; ++page) {
    // A /Count beyond the pages that exist ends the listing at the first
    // page that cannot be found.
    if (!engine.SelectPage(page)) break;
    engine.SetMeasurementUnits(0);
    const double wPt = engine.PageWidth(), hPt = engine.PageHeight();
    engine.SetMeasurementUnits(1);
    const double wMm = engine.PageWidth(), hMm = engine.PageHeight();
    char line[200];
    std::snprintf(line, sizeof line, "page=%d width_pt=%.2f height_pt=%.2f width_mm=%.2f height_mm=%.2f\n", page, wPt, hPt,
                  wMm, hMm);
    lines += line;
  }
  std::printf("load=%d error=%d pages=%d encrypted=%d repaired=%d\n", loaded, engine.LastErrorCode(), pages,
              (doc && doc->FileEncrypted()) || engine.LastErrorCode() == pdf::TZerpaPDF::kErrorPassword ? 1 : 0,
              doc && doc->Repaired() ? 1 : 0);
  std::fputs(lines.c_str(), stdout);
  if (!loaded) ReportLoadFailure(file, engine.LastErrorCode());
  return loaded ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  return tools::RunReportingOutOfMemory("pdfprobe", [&] { return Run(argc, argv); });
}
