#include "image_io.h"

#include <png.h>
#include <tiffio.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>

namespace pd {

namespace {
bool sizeAllowed(std::int64_t width, std::int64_t height) {
  return width > 0 && height > 0 && width * height <= kMaxPicturePixels;
}
struct PngBuffer {
  std::vector<std::uint8_t>* out;
};
void pngWrite(png_structp png, png_bytep data, png_size_t len) {
  auto* b = static_cast<PngBuffer*>(png_get_io_ptr(png));
  b->out->insert(b->out->end(), data, data + len);
}
void pngFlush(png_structp) {}
}  // namespace

bool readFile(const std::string& path, std::vector<std::uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  auto n = in.tellg();
  in.seekg(0);
  out.resize(static_cast<size_t>(n));
  in.read(reinterpret_cast<char*>(out.data()), n);
  return static_cast<bool>(in) || n == 0;
}

bool writePng(const std::string& path, const Image& img, int compression, std::string* error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (error) *error = "cannot encode the picture";
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  std::vector<std::uint8_t> out;
  PngBuffer buf{&out};
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &buf, pngWrite, pngFlush);
  int type = img.channels == 1   ? PNG_COLOR_TYPE_GRAY
             : img.channels == 3 ? PNG_COLOR_TYPE_RGB
                                 : PNG_COLOR_TYPE_RGB_ALPHA;
  png_set_IHDR(png, info, img.width, img.height, 8, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, compression);
  png_write_info(png, info);
  for (int y = 0; y < img.height; ++y) png_write_row(png, const_cast<png_bytep>(img.at(0, y)));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return writeFileAtomic(path, out.data(), out.size(), error);
}

bool readPng(const std::string& path, Image& img) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  png_set_strip_16(png);
  png_set_packing(png);
  int type = png_get_color_type(png, info);
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  png_read_update_info(png, info);
  if (!sizeAllowed(png_get_image_width(png, info), png_get_image_height(png, info))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return false;
  }
  img.width = static_cast<int>(png_get_image_width(png, info));
  img.height = static_cast<int>(png_get_image_height(png, info));
  img.channels = png_get_channels(png, info);
  if (img.channels == 2) {  // grey + alpha: keep grey only
    img.channels = 1;
    png_set_strip_alpha(png);
    png_read_update_info(png, info);
  }
  img.pixels.assign(static_cast<size_t>(img.width) * img.height * img.channels, 0);
  std::vector<png_bytep> rows(img.height);
  for (int y = 0; y < img.height; ++y) rows[y] = img.at(0, y);
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return true;
}

std::vector<std::uint8_t> encodeJpeg(const Image& img, int quality, bool fullChroma) {
  tjhandle h = tjInitCompress();
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  int fmt = img.channels == 1 ? TJPF_GRAY : img.channels == 3 ? TJPF_RGB : TJPF_RGBX;
  int samp = img.channels == 1 ? TJSAMP_GRAY : fullChroma ? TJSAMP_444 : TJSAMP_420;
  std::vector<std::uint8_t> out;
  if (tjCompress2(h, img.pixels.data(), img.width, 0, img.height, fmt, &buf, &size, samp, quality,
                  TJFLAG_ACCURATEDCT) == 0)
    out.assign(buf, buf + size);
  if (buf) tjFree(buf);
  tjDestroy(h);
  return out;
}

bool writeJpeg(const std::string& path, const Image& img, int quality, bool fullChroma, std::string* error) {
  auto data = encodeJpeg(img, quality, fullChroma);
  if (data.empty()) {
    if (error) *error = "cannot encode the picture";
    return false;
  }
  return writeFileAtomic(path, data.data(), data.size(), error);
}

bool readJpegMemory(const std::vector<std::uint8_t>& data, Image& img, int channels) {
  tjhandle h = tjInitDecompress();
  int w = 0, hgt = 0, sub = 0, cs = 0;
  if (tjDecompressHeader3(h, data.data(), data.size(), &w, &hgt, &sub, &cs) != 0 || !sizeAllowed(w, hgt)) {
    tjDestroy(h);
    return false;
  }
  img = Image(w, hgt, channels);
  int rc = tjDecompress2(h, data.data(), data.size(), img.pixels.data(), w, 0, hgt,
                         channels == 1 ? TJPF_GRAY : TJPF_RGB, TJFLAG_ACCURATEDCT);
  tjDestroy(h);
  return rc == 0;
}

bool readJpeg(const std::string& path, Image& img, int channels) {
  std::vector<std::uint8_t> data;
  if (!readFile(path, data)) return false;
  return readJpegMemory(data, img, channels);
}

bool writeTiffRgba(const std::string& path, const Image& img, std::string* error) {
  OutputFile file(path);
  // libtiff closes the descriptor it is given; the output file keeps its own.
  int fd = file.ok() ? ::dup(file.fd()) : -1;
  TIFF* t = fd >= 0 ? TIFFFdOpen(fd, path.c_str(), "w") : nullptr;
  if (!t) {
    if (fd >= 0) ::close(fd);
    if (error) *error = file.ok() ? "cannot start the TIFF file" : file.error();
    return false;
  }
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, img.width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, img.height);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 4);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  std::uint16_t extra = EXTRASAMPLE_UNASSALPHA;
  TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, img.height);
  bool ok = true;
  for (int y = 0; y < img.height && ok; ++y)
    ok = TIFFWriteScanline(t, const_cast<std::uint8_t*>(img.at(0, y)), y, 0) >= 0;
  ok = TIFFFlush(t) == 1 && ok;
  TIFFClose(t);
  if (ok && file.commit()) return true;
  if (error) *error = file.error().empty() ? "cannot write the TIFF file" : file.error();
  return false;
}

}  // namespace pd
