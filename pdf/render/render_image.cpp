#include "pdf/render/render_image.h"

#include <cstring>

#include "pdf/core/base/pdf_number_text.h"
#include "pdf/render/image_decoder_factory.h"
#include "pdf/render/content_tokenizer.h"

namespace pdf {
namespace {

std::shared_ptr<TPDFRenderImageFactory>& Registered() {
  static std::shared_ptr<TPDFRenderImageFactory> factory;
  return factory;
}

bool White(char c) { return TPDFContentTokenizer::IsWhite(static_cast<unsigned char>(c)); }

// Whether an "EI" standing alone begins at At.
bool EndMarkerAt(std::string_view Content, size_t At) {
  if (At + 2 > Content.size() || Content[At] != 'E' || Content[At + 1] != 'I') return false;
  if (At > 0 && !White(Content[At - 1])) return false;
  return At + 2 == Content.size() || White(Content[At + 2]);
}

}  // namespace

void SetRenderImageFactory(std::shared_ptr<TPDFRenderImageFactory> Factory) { Registered() = std::move(Factory); }

std::shared_ptr<TPDFRenderImageFactory> GetRenderImageFactory() {
  if (!Registered()) Registered() = std::make_shared<TPDFImageDecoderFactory>();
  return Registered();
}

void SkipInlineImage(std::string_view Content, size_t& Position) {
  TPDFContentTokenizer tokens(Content);
  tokens.SetPosition(Position);
  // The dictionary: key and value tokens up to "ID"; a length is noted.
  int64_t length = -1;
  std::string_view previous;
  for (;;) {
    const std::string_view token = tokens.Next();
    if (token.empty()) {
      Position = Content.size();
      return;
    }
    if (token == "ID") break;
    if (token == "EI") {  // no data at all
      Position = tokens.Position();
      return;
    }
    if (previous == "/L" || previous == "/Length") length = StrToInt64DefA(token, -1);
    previous = token;
  }
  size_t data = tokens.Position();
  if (data < Content.size() && White(Content[data])) ++data;
  if (length >= 0 && uint64_t(length) <= Content.size() - data) {
    size_t at = data + size_t(length);
    while (at < Content.size() && White(Content[at])) ++at;
    if (EndMarkerAt(Content, at)) {
      Position = at + 2;
      return;
    }
  }
  for (size_t at = data; at + 1 < Content.size();) {
    const void* e = std::memchr(Content.data() + at, 'E', Content.size() - at - 1);
    if (!e) break;
    at = size_t(static_cast<const char*>(e) - Content.data());
    if (EndMarkerAt(Content, at)) {
      Position = at + 2;
      return;
    }
    ++at;
  }
  Position = Content.size();
}

}  // namespace pdf
