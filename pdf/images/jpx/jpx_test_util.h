#pragma once
// Test helpers for the JPEG 2000 bitmap: lossless JPEG 2000 test files made
// with OpenJPEG's encoder from known samples, opj_decompress as the oracle
// (its PNM output read back), and JP2 box surgery.

#include <openjpeg.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/core/crypto/crypto_test_util.h"

namespace pdf::testing {

struct TJpxComponent {
  int Prec = 8;
  bool Signed = false;
  int Dx = 1, Dy = 1;
  bool Alpha = false;
};

struct TJpxSpec {
  int Width = 0, Height = 0;
  std::vector<TJpxComponent> Comps;
  OPJ_COLOR_SPACE Space = OPJ_CLRSPC_SRGB;
  bool JP2 = true;
};

// Component sizes for the image at origin 0.
inline int CompWidth(const TJpxSpec& s, size_t c) { return (s.Width + s.Comps[c].Dx - 1) / s.Comps[c].Dx; }
inline int CompHeight(const TJpxSpec& s, size_t c) { return (s.Height + s.Comps[c].Dy - 1) / s.Comps[c].Dy; }

// Samples over each component's whole range (a gradient with noise).
inline std::vector<std::vector<int32_t>> TestSamples(const TJpxSpec& s, unsigned seed = 1) {
  std::vector<std::vector<int32_t>> out;
  uint32_t state = seed * 2654435761u + 1;
  for (size_t c = 0; c < s.Comps.size(); ++c) {
    const int prec = s.Comps[c].Prec;
    const int64_t lo = s.Comps[c].Signed ? -(int64_t{1} << (prec - 1)) : 0;
    const int64_t span = int64_t{1} << prec;
    const int w = CompWidth(s, c), h = CompHeight(s, c);
    std::vector<int32_t> v(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        state = state * 1664525u + 1013904223u;
        const int64_t g = (int64_t(x + y * 3 + int(c) * 17) * span / std::max(1, w + 3 * h)) + (state >> 28);
        v[size_t(y) * size_t(w) + size_t(x)] = int32_t(lo + (g % span));
      }
    // The extremes of the range appear at least once.
    v[0] = int32_t(lo);
    if (v.size() > 1) v[1] = int32_t(lo + span - 1);
    out.push_back(std::move(v));
  }
  return out;
}

inline OPJ_SIZE_T JpxWrite(void* buf, OPJ_SIZE_T n, void* user) {
  auto* s = static_cast<std::pair<std::string, uint64_t>*>(user);
  if (s->first.size() < s->second + n) s->first.resize(s->second + n);
  std::memcpy(s->first.data() + s->second, buf, n);
  s->second += n;
  return n;
}
inline OPJ_OFF_T JpxSkip(OPJ_OFF_T n, void* user) {
  static_cast<std::pair<std::string, uint64_t>*>(user)->second += uint64_t(n);
  return n;
}
inline OPJ_BOOL JpxSeek(OPJ_OFF_T n, void* user) {
  static_cast<std::pair<std::string, uint64_t>*>(user)->second = uint64_t(n);
  return OPJ_TRUE;
}

// A lossless JP2 file or codestream of the samples; empty on failure.
inline std::string EncodeJpx(const TJpxSpec& s, const std::vector<std::vector<int32_t>>& samples) {
  std::vector<opj_image_cmptparm_t> parms(s.Comps.size());
  for (size_t c = 0; c < s.Comps.size(); ++c) {
    std::memset(&parms[c], 0, sizeof(parms[c]));
    parms[c].dx = OPJ_UINT32(s.Comps[c].Dx);
    parms[c].dy = OPJ_UINT32(s.Comps[c].Dy);
    parms[c].w = OPJ_UINT32(CompWidth(s, c));
    parms[c].h = OPJ_UINT32(CompHeight(s, c));
    parms[c].prec = OPJ_UINT32(s.Comps[c].Prec);
    parms[c].sgnd = s.Comps[c].Signed;
  }
  opj_image_t* image = opj_image_create(OPJ_UINT32(parms.size()), parms.data(), s.Space);
  if (!image) return {};
  image->x1 = OPJ_UINT32(s.Width);
  image->y1 = OPJ_UINT32(s.Height);
  for (size_t c = 0; c < s.Comps.size(); ++c) {
    image->comps[c].alpha = s.Comps[c].Alpha;
    std::memcpy(image->comps[c].data, samples[c].data(), samples[c].size() * sizeof(int32_t));
  }
  opj_cparameters_t p;
  opj_set_default_encoder_parameters(&p);
  p.numresolution = 3;
  while (p.numresolution > 1 && (std::min(s.Width, s.Height) >> (p.numresolution - 1)) < 1) --p.numresolution;
  p.tcp_numlayers = 1;
  p.tcp_rates[0] = 0;
  p.cp_disto_alloc = 1;
  opj_codec_t* codec = opj_create_compress(s.JP2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
  std::pair<std::string, uint64_t> out;
  opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
  opj_stream_set_write_function(stream, JpxWrite);
  opj_stream_set_skip_function(stream, JpxSkip);
  opj_stream_set_seek_function(stream, JpxSeek);
  opj_stream_set_user_data(stream, &out, nullptr);
  const bool ok = opj_setup_encoder(codec, &p, image) && opj_start_compress(codec, image, stream) &&
                  opj_encode(codec, stream) && opj_end_compress(codec, stream);
  opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  opj_image_destroy(image);
  return ok ? out.first : std::string();
}

// A PNM or PAM file (P5, P6 or P7, 8 or 16 bits) as samples,
// channel-interleaved.
struct TPnm {
  int Width = 0, Height = 0, Channels = 0, MaxValue = 0;
  std::vector<int> Samples;
};

inline TPnm ReadPnm(const std::string& bytes) {
  TPnm pnm;
  size_t at = 0;
  // The next header word, skipping white space and comments.
  auto word = [&]() {
    for (;;) {
      while (at < bytes.size() && std::isspace(uint8_t(bytes[at]))) ++at;
      if (at < bytes.size() && bytes[at] == '#') {
        while (at < bytes.size() && bytes[at] != '\n') ++at;
        continue;
      }
      break;
    }
    const size_t begin = at;
    while (at < bytes.size() && !std::isspace(uint8_t(bytes[at]))) ++at;
    return bytes.substr(begin, at - begin);
  };
  const std::string magic = word();
  if (magic == "P7") {
    for (std::string key = word(); !key.empty() && key != "ENDHDR"; key = word()) {
      if (key == "WIDTH") pnm.Width = std::stoi(word());
      else if (key == "HEIGHT") pnm.Height = std::stoi(word());
      else if (key == "DEPTH") pnm.Channels = std::stoi(word());
      else if (key == "MAXVAL") pnm.MaxValue = std::stoi(word());
      else if (key == "TUPLTYPE") word();
    }
  } else if (magic == "P5" || magic == "P6") {
    pnm.Width = std::stoi(word());
    pnm.Height = std::stoi(word());
    pnm.MaxValue = std::stoi(word());
    pnm.Channels = magic == "P6" ? 3 : 1;
  } else {
    return {};
  }
  ++at;  // the one white-space byte before the samples
  const size_t n = size_t(pnm.Width) * size_t(pnm.Height) * size_t(pnm.Channels);
  const size_t bytesPer = pnm.MaxValue > 255 ? 2 : 1;
  if (pnm.Channels == 0 || bytes.size() < at + n * bytesPer) return {};
  pnm.Samples.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data()) + at + i * bytesPer;
    pnm.Samples[i] = bytesPer == 1 ? p[0] : p[0] << 8 | p[1];
  }
  return pnm;
}

// opj_decompress's PNM output of a JPEG 2000 file; Channels 0 when the tool
// is missing or fails.
inline TPnm OpjDecompress(const std::string& file, bool jp2, const std::string& ext = "pnm") {
  ScratchFolder dir("opj_decompress", "quendral-jpx");
  if (!dir.available()) return {};
  const std::string in = jp2 ? "in.jp2" : "in.j2k";
  dir.Write(in, file);
  const std::string cmd = "cd '" + dir.dir().string() + "' && opj_decompress -i " + in + " -o out." + ext +
                          " >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return {};
  return ReadPnm(dir.Read("out." + ext));
}

}  // namespace pdf::testing
