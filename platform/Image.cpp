#include "platform/Image.h"

#include <png.h>
#include <tiffio.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>

#include "platform/Paths.h"

namespace platform {

namespace {

bool isPng(const std::string& b) {
  return b.size() >= 8 && png_sig_cmp(reinterpret_cast<png_const_bytep>(b.data()), 0, 8) == 0;
}
bool isJpeg(const std::string& b) { return b.size() >= 3 && uint8_t(b[0]) == 0xFF && uint8_t(b[1]) == 0xD8; }
bool isTiff(const std::string& b) {
  return b.size() >= 4 && ((b[0] == 'I' && b[1] == 'I' && b[2] == 42 && b[3] == 0) ||
                           (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && b[3] == 42));
}

// `side` 0: full size; else the smallest reduction keeping the longer side at `side` or more.
std::optional<Image> decodeJpeg(const std::string& bytes, PixelFormat format, int side = 0) {
  tjhandle handle = tjInitDecompress();
  if (!handle) return std::nullopt;
  std::unique_ptr<void, int (*)(tjhandle)> guard(handle, tjDestroy);
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  auto* src = reinterpret_cast<const unsigned char*>(bytes.data());
  if (tjDecompressHeader3(handle, src, bytes.size(), &width, &height, &subsampling, &colorspace) != 0)
    return std::nullopt;
  if (side > 0) {
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    int bestWidth = width, bestHeight = height;
    for (int i = 0; factors && i < count; ++i) {
      const int w = TJSCALED(width, factors[i]), h = TJSCALED(height, factors[i]);
      if (std::max(w, h) >= side && std::max(w, h) < std::max(bestWidth, bestHeight)) {
        bestWidth = w;
        bestHeight = h;
      }
    }
    width = bestWidth;
    height = bestHeight;
  }
  Image image;
  image.width = width;
  image.height = height;
  image.bytesPerPixel = format == PixelFormat::RGBA ? 4 : 1;
  image.pixels.resize(static_cast<size_t>(width) * height * image.bytesPerPixel);
  int pixelFormat = format == PixelFormat::RGBA ? TJPF_RGBA : TJPF_GRAY;
  if (tjDecompress2(handle, src, bytes.size(), image.pixels.data(), width, 0, height, pixelFormat,
                    TJFLAG_ACCURATEDCT) != 0)
    return std::nullopt;
  return image;
}

struct PngReadState {
  const std::string* bytes;
  size_t offset;
};

void pngRead(png_structp png, png_bytep out, png_size_t length) {
  auto* state = static_cast<PngReadState*>(png_get_io_ptr(png));
  if (state->offset + length > state->bytes->size()) png_error(png, "truncated");
  std::memcpy(out, state->bytes->data() + state->offset, length);
  state->offset += length;
}

std::optional<Image> decodePng(const std::string& bytes, PixelFormat format) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return std::nullopt;
  png_infop info = png_create_info_struct(png);
  Image image;
  std::vector<png_bytep> rows;
  PngReadState state{&bytes, 0};
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return std::nullopt;
  }
  png_set_read_fn(png, &state, pngRead);
  png_read_info(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  int colorType = png_get_color_type(png, info);
  if (format == PixelFormat::RGBA) {
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  } else {
    if (colorType == PNG_COLOR_TYPE_RGB || colorType == PNG_COLOR_TYPE_RGB_ALPHA || colorType == PNG_COLOR_TYPE_PALETTE)
      png_set_rgb_to_gray_fixed(png, 1, -1, -1);
    png_set_strip_alpha(png);
  }
  png_read_update_info(png, info);
  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  image.bytesPerPixel = format == PixelFormat::RGBA ? 4 : 1;
  if (png_get_rowbytes(png, info) != image.bytesPerRow()) png_error(png, "unexpected layout");
  image.pixels.resize(image.bytesPerRow() * image.height);
  rows.resize(image.height);
  for (int y = 0; y < image.height; ++y) rows[y] = image.pixels.data() + y * image.bytesPerRow();
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return image;
}

// libtiff reads from a memory buffer through client procedures.
struct TiffMemory {
  const std::string* bytes;
  toff_t offset;
};
tsize_t tiffRead(thandle_t h, tdata_t buf, tsize_t size) {
  auto* m = static_cast<TiffMemory*>(h);
  if (m->offset >= m->bytes->size()) return 0;
  tsize_t n = std::min<tsize_t>(size, static_cast<tsize_t>(m->bytes->size() - m->offset));
  std::memcpy(buf, m->bytes->data() + m->offset, n);
  m->offset += n;
  return n;
}
tsize_t tiffWrite(thandle_t, tdata_t, tsize_t) { return 0; }
toff_t tiffSeek(thandle_t h, toff_t off, int whence) {
  auto* m = static_cast<TiffMemory*>(h);
  if (whence == SEEK_SET)
    m->offset = off;
  else if (whence == SEEK_CUR)
    m->offset += off;
  else
    m->offset = m->bytes->size() + off;
  return m->offset;
}
int tiffClose(thandle_t) { return 0; }
toff_t tiffSize(thandle_t h) { return static_cast<TiffMemory*>(h)->bytes->size(); }
int tiffMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void tiffUnmap(thandle_t, tdata_t, toff_t) {}

std::optional<Image> decodeTiff(const std::string& bytes, PixelFormat format) {
  TIFFSetWarningHandler(nullptr);
  TIFFSetErrorHandler(nullptr);
  TiffMemory memory{&bytes, 0};
  TIFF* tiff =
      TIFFClientOpen("memory", "rm", &memory, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize, tiffMap, tiffUnmap);
  if (!tiff) return std::nullopt;
  uint32_t width = 0, height = 0;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  if (width == 0 || height == 0 || uint64_t(width) * height > (1u << 28)) {
    TIFFClose(tiff);
    return std::nullopt;
  }
  std::vector<uint32_t> raster(static_cast<size_t>(width) * height);
  bool ok = TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 0) != 0;
  TIFFClose(tiff);
  if (!ok) return std::nullopt;
  Image image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.bytesPerPixel = format == PixelFormat::RGBA ? 4 : 1;
  image.pixels.resize(image.bytesPerRow() * height);
  for (size_t i = 0; i < raster.size(); ++i) {
    uint32_t p = raster[i];
    uint8_t r = TIFFGetR(p), g = TIFFGetG(p), b = TIFFGetB(p), a = TIFFGetA(p);
    if (format == PixelFormat::RGBA) {
      uint8_t* out = &image.pixels[i * 4];
      out[0] = r;
      out[1] = g;
      out[2] = b;
      out[3] = a;
    } else {
      image.pixels[i] = static_cast<uint8_t>((r * 299 + g * 587 + b * 114 + 500) / 1000);
    }
  }
  return image;
}

void pngWrite(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
void pngFlush(png_structp) {}

}  // namespace

std::optional<Image> decodeImage(const std::string& bytes, PixelFormat format) {
  if (isJpeg(bytes)) return decodeJpeg(bytes, format);
  if (isPng(bytes)) return decodePng(bytes, format);
  if (isTiff(bytes)) return decodeTiff(bytes, format);
  return std::nullopt;
}

std::optional<Image> decodeImageFile(const std::filesystem::path& path, PixelFormat format) {
  auto bytes = readFile(path);
  if (!bytes) return std::nullopt;
  return decodeImage(*bytes, format);
}

std::optional<Image> decodeImageFileForSide(const std::filesystem::path& path, int side) {
  auto bytes = readFile(path);
  if (!bytes) return std::nullopt;
  if (isJpeg(*bytes)) return decodeJpeg(*bytes, PixelFormat::RGBA, side);
  return decodeImage(*bytes, PixelFormat::RGBA);
}

std::optional<std::pair<int, int>> imageFileSize(const std::filesystem::path& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  std::string head(65536, '\0');
  head.resize(std::fread(head.data(), 1, head.size(), f));
  std::fclose(f);
  if (isPng(head) && head.size() >= 24) {
    auto be32 = [&](size_t o) {
      return int((uint8_t(head[o]) << 24) | (uint8_t(head[o + 1]) << 16) | (uint8_t(head[o + 2]) << 8) |
                 uint8_t(head[o + 3]));
    };
    return std::make_pair(be32(16), be32(20));
  }
  if (isJpeg(head)) {
    tjhandle handle = tjInitDecompress();
    int w = 0, h = 0, ss = 0, cs = 0;
    auto bytes = readFile(path);
    bool ok = bytes && tjDecompressHeader3(handle, reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size(),
                                           &w, &h, &ss, &cs) == 0;
    tjDestroy(handle);
    if (ok) return std::make_pair(w, h);
    return std::nullopt;
  }
  auto image = decodeImageFile(path, PixelFormat::Grey);
  if (!image) return std::nullopt;
  return std::make_pair(image->width, image->height);
}

bool writePng(const std::filesystem::path& path, const uint8_t* pixels, int width, int height, int channels) {
  int colorType = channels == 1   ? PNG_COLOR_TYPE_GRAY
                  : channels == 3 ? PNG_COLOR_TYPE_RGB
                  : channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA
                                  : -1;
  if (colorType < 0 || width <= 0 || height <= 0) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  std::string out;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, pngWrite, pngFlush);
  png_set_IHDR(png, info, width, height, 8, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(pixels + size_t(y) * width * channels));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return writeFileAtomically(path, out);
}

bool writeJpeg(const std::filesystem::path& path, const uint8_t* pixels, int width, int height, int channels,
               int quality) {
  if (channels != 3 && channels != 4 && channels != 1) return false;
  tjhandle handle = tjInitCompress();
  if (!handle) return false;
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  int pf = channels == 4 ? TJPF_RGBA : channels == 3 ? TJPF_RGB : TJPF_GRAY;
  int ss = channels == 1 ? TJSAMP_GRAY : TJSAMP_444;
  bool ok = tjCompress2(handle, pixels, width, 0, height, pf, &jpeg, &size, ss, quality, TJFLAG_ACCURATEDCT) == 0;
  std::string bytes;
  if (ok) bytes.assign(reinterpret_cast<const char*>(jpeg), size);
  tjFree(jpeg);
  tjDestroy(handle);
  return ok && writeFileAtomically(path, bytes);
}

}  // namespace platform
