#include "platform/Image.h"

#include <png.h>
#include <tiffio.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <sstream>
#include <tuple>

#include "platform/Paths.h"

namespace platform {

ImageSizeLimit ImageSizeLimit::atMost(int64_t pixels) {
  ImageSizeLimit limit;
  limit.maxPixels_ = std::max<int64_t>(pixels, 1);
  return limit;
}

ImageSizeLimit ImageSizeLimit::exactly(int width, int height) {
  ImageSizeLimit limit;
  limit.exactWidth_ = std::max(width, 1);
  limit.exactHeight_ = std::max(height, 1);
  limit.maxPixels_ = static_cast<int64_t>(limit.exactWidth_) * limit.exactHeight_;
  return limit;
}

int64_t ImageSizeLimit::maxPixels() const { return maxPixels_; }

std::optional<std::string> ImageSizeLimit::refusal(int64_t width, int64_t height) const {
  const std::string size = std::to_string(width) + " x " + std::to_string(height) + " pixels";
  if (exactWidth_ > 0 && (width != exactWidth_ || height != exactHeight_))
    return "declares " + size + ", not " + std::to_string(exactWidth_) + " x " + std::to_string(exactHeight_);
  if (width < 1 || height < 1) return "declares an empty image of " + size;
  // width × height > maxPixels_, without forming the product.
  if (width > maxPixels_ / height)
    return "declares " + size + ", more than the " + std::to_string(maxPixels_) + " an image may have";
  return std::nullopt;
}

namespace {

bool isPng(const std::string& b) {
  return b.size() >= 8 && png_sig_cmp(reinterpret_cast<png_const_bytep>(b.data()), 0, 8) == 0;
}
bool isJpeg(const std::string& b) { return b.size() >= 3 && uint8_t(b[0]) == 0xFF && uint8_t(b[1]) == 0xD8; }
bool isTiff(const std::string& b) {
  return b.size() >= 4 && ((b[0] == 'I' && b[1] == 'I' && b[2] == 42 && b[3] == 0) ||
                           (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && b[3] == 42));
}

std::nullopt_t fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return std::nullopt;
}

// A zeroed image of a size the limit accepted. The byte count is computed with overflow checks;
// one that does not fit counts as memory that cannot be had.
Image allocateImage(int width, int height, PixelFormat format) {
  Image image;
  image.width = width;
  image.height = height;
  image.bytesPerPixel = format == PixelFormat::RGBA ? 4 : 1;
  size_t pixels = 0, bytes = 0;
  if (width < 0 || height < 0 ||
      __builtin_mul_overflow(static_cast<size_t>(width), static_cast<size_t>(height), &pixels) ||
      __builtin_mul_overflow(pixels, static_cast<size_t>(image.bytesPerPixel), &bytes))
    throw std::bad_alloc();
  image.pixels.resize(bytes);
  return image;
}

// ---- JPEG ---------------------------------------------------------------------------------------

// The smallest of the decoder's reductions keeping the longer side at `side` or more.
std::pair<int, int> reducedJpegSize(int width, int height, int side) {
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
  return {bestWidth, bestHeight};
}

// `side` 0: full size; else the reduction of reducedJpegSize. The limit applies to the full size,
// which is what a progressive JPEG's decoding holds in memory whatever the reduction.
std::optional<Image> decodeJpeg(const std::string& bytes, PixelFormat format, int side, const ImageSizeLimit& limit,
                                std::string* error) {
  tjhandle handle = tjInitDecompress();
  if (!handle) return fail(error, "the JPEG decoder cannot start");
  std::unique_ptr<void, int (*)(tjhandle)> guard(handle, tjDestroy);
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  auto* src = reinterpret_cast<const unsigned char*>(bytes.data());
  if (tjDecompressHeader3(handle, src, bytes.size(), &width, &height, &subsampling, &colorspace) != 0)
    return fail(error, std::string("damaged JPEG: ") + tjGetErrorStr2(handle));
  if (auto why = limit.refusal(width, height)) return fail(error, *why);
  if (side > 0) std::tie(width, height) = reducedJpegSize(width, height, side);
  Image image = allocateImage(width, height, format);
  int pixelFormat = format == PixelFormat::RGBA ? TJPF_RGBA : TJPF_GRAY;
  if (tjDecompress2(handle, src, bytes.size(), image.pixels.data(), width, 0, height, pixelFormat,
                    TJFLAG_ACCURATEDCT) != 0)
    return fail(error, std::string("damaged JPEG: ") + tjGetErrorStr2(handle));
  return image;
}

// ---- PNG ----------------------------------------------------------------------------------------

// One decoding through libpng. A libpng error ends the step under way (which then returns false)
// and its message is kept.
class PngDecoding {
 public:
  explicit PngDecoding(const std::string& bytes) : bytes_(bytes) {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, onError, onWarning);
    if (png_) info_ = png_create_info_struct(png_);
  }
  ~PngDecoding() {
    if (png_) png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr);
  }
  PngDecoding(const PngDecoding&) = delete;
  PngDecoding& operator=(const PngDecoding&) = delete;

  // Reads the header and sets the conversions to `format`; the size of the image.
  bool readHeader(PixelFormat format, int& width, int& height);
  // Decodes the pixels into an image of that size.
  bool readPixels(Image& image);
  std::string error() const { return std::string("damaged PNG: ") + message_; }

 private:
  static void onError(png_structp png, png_const_charp message) {
    auto* self = static_cast<PngDecoding*>(png_get_error_ptr(png));
    std::snprintf(self->message_, sizeof self->message_, "%s", message);
    png_longjmp(png, 1);
  }
  static void onWarning(png_structp, png_const_charp) {}
  static void read(png_structp png, png_bytep out, png_size_t length) {
    auto* self = static_cast<PngDecoding*>(png_get_io_ptr(png));
    if (length > self->bytes_.size() - self->offset_) png_error(png, "truncated");
    std::memcpy(out, self->bytes_.data() + self->offset_, length);
    self->offset_ += length;
  }

  const std::string& bytes_;
  size_t offset_ = 0;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  char message_[160] = "the PNG decoder cannot start";
};

bool PngDecoding::readHeader(PixelFormat format, int& width, int& height) {
  if (!png_ || !info_) return false;
  if (setjmp(png_jmpbuf(png_))) return false;
  png_set_read_fn(png_, this, read);
  png_read_info(png_, info_);
  png_set_expand(png_);
  png_set_strip_16(png_);
  int colorType = png_get_color_type(png_, info_);
  if (format == PixelFormat::RGBA) {
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png_);
    png_set_add_alpha(png_, 0xFF, PNG_FILLER_AFTER);
  } else {
    if (colorType == PNG_COLOR_TYPE_RGB || colorType == PNG_COLOR_TYPE_RGB_ALPHA || colorType == PNG_COLOR_TYPE_PALETTE)
      png_set_rgb_to_gray_fixed(png_, 1, -1, -1);
    png_set_strip_alpha(png_);
  }
  png_set_interlace_handling(png_);
  png_read_update_info(png_, info_);
  // libpng holds either side to its user limit (a million pixels), far inside an int.
  width = static_cast<int>(png_get_image_width(png_, info_));
  height = static_cast<int>(png_get_image_height(png_, info_));
  const size_t bytesPerPixel = format == PixelFormat::RGBA ? 4 : 1;
  if (png_get_rowbytes(png_, info_) != static_cast<size_t>(width) * bytesPerPixel) png_error(png_, "unexpected layout");
  return true;
}

bool PngDecoding::readPixels(Image& image) {
  std::vector<png_bytep> rows(static_cast<size_t>(image.height));
  for (size_t y = 0; y < rows.size(); ++y) rows[y] = image.pixels.data() + y * image.bytesPerRow();
  if (setjmp(png_jmpbuf(png_))) return false;
  png_read_image(png_, rows.data());
  png_read_end(png_, nullptr);
  return true;
}

std::optional<Image> decodePng(const std::string& bytes, PixelFormat format, const ImageSizeLimit& limit,
                               std::string* error) {
  PngDecoding png(bytes);
  int width = 0, height = 0;
  if (!png.readHeader(format, width, height)) return fail(error, png.error());
  if (auto why = limit.refusal(width, height)) return fail(error, *why);
  Image image = allocateImage(width, height, format);
  if (!png.readPixels(image)) return fail(error, png.error());
  return image;
}

// The size in a PNG's header chunk (IHDR, always first), without libpng.
std::optional<std::pair<int64_t, int64_t>> pngHeaderSize(const std::string& b) {
  if (!isPng(b) || b.size() < 24 || b.compare(12, 4, "IHDR") != 0) return std::nullopt;
  auto be32 = [&](size_t o) {
    return (int64_t{uint8_t(b[o])} << 24) | (int64_t{uint8_t(b[o + 1])} << 16) | (int64_t{uint8_t(b[o + 2])} << 8) |
           int64_t{uint8_t(b[o + 3])};
  };
  return std::make_pair(be32(16), be32(20));
}

// ---- TIFF ---------------------------------------------------------------------------------------

// libtiff reads from a memory buffer through client procedures; its messages land here.
struct TiffMemory {
  const std::string* bytes;
  toff_t offset;
  char message[160];
};
tsize_t tiffRead(thandle_t h, tdata_t buf, tsize_t size) {
  auto* m = static_cast<TiffMemory*>(h);
  if (size <= 0 || m->offset >= m->bytes->size()) return 0;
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
int tiffError(TIFF*, void* user, const char*, const char* format, va_list arguments) {
  auto* m = static_cast<TiffMemory*>(user);
  std::vsnprintf(m->message, sizeof m->message, format, arguments);
  return 1;
}
int tiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

using TiffHandle = std::unique_ptr<TIFF, void (*)(TIFF*)>;

// libtiff on the bytes with its messages kept in `memory` and any one of its allocations held to
// 8 bytes (16-bit RGBA) per pixel of the largest image accepted, plus room for its tables.
TiffHandle openTiff(TiffMemory& memory, int64_t maxPixels) {
  TiffHandle none(nullptr, TIFFClose);
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return none;
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(maxPixels * 8 + (16 << 20)));
  TIFFOpenOptionsSetErrorHandlerExtR(options, tiffError, &memory);
  TIFFOpenOptionsSetWarningHandlerExtR(options, tiffWarning, nullptr);
  TIFF* tiff = TIFFClientOpenExt("memory", "rm", &memory, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize, tiffMap,
                                 tiffUnmap, options);
  TIFFOpenOptionsFree(options);
  return TiffHandle(tiff, TIFFClose);
}

std::pair<int64_t, int64_t> tiffSize(TIFF* tiff) {
  uint32_t width = 0, height = 0;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  return {width, height};
}

std::optional<Image> decodeTiff(const std::string& bytes, PixelFormat format, const ImageSizeLimit& limit,
                                std::string* error) {
  TiffMemory memory{&bytes, 0, "not a TIFF image"};
  // libtiff's allocations held to the largest image any reader accepts: a cap tied to this call's
  // limit would make libtiff refuse, for a small limit, the same file it reads under a larger one.
  TiffHandle tiff = openTiff(memory, kMaxImagePixels);
  if (!tiff) return fail(error, std::string("damaged TIFF: ") + memory.message);
  const auto [width, height] = tiffSize(tiff.get());
  if (auto why = limit.refusal(width, height)) return fail(error, *why);
  std::vector<uint32_t> raster(static_cast<size_t>(width) * static_cast<size_t>(height));
  if (!TIFFReadRGBAImageOriented(tiff.get(), static_cast<uint32_t>(width), static_cast<uint32_t>(height), raster.data(),
                                 ORIENTATION_TOPLEFT, 0))
    return fail(error, std::string("damaged TIFF: ") + memory.message);
  Image image = allocateImage(static_cast<int>(width), static_cast<int>(height), format);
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

// ---- any of the three ---------------------------------------------------------------------------

// The size an image's header declares, without decoding its pixels.
std::optional<std::pair<int64_t, int64_t>> declaredSize(const std::string& bytes, std::string* error) {
  if (isPng(bytes)) {
    if (auto size = pngHeaderSize(bytes)) return size;
    return fail(error, "damaged PNG: no header");
  }
  if (isJpeg(bytes)) {
    tjhandle handle = tjInitDecompress();
    if (!handle) return fail(error, "the JPEG decoder cannot start");
    std::unique_ptr<void, int (*)(tjhandle)> guard(handle, tjDestroy);
    int w = 0, h = 0, ss = 0, cs = 0;
    if (tjDecompressHeader3(handle, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &w, &h, &ss,
                            &cs) != 0)
      return fail(error, std::string("damaged JPEG: ") + tjGetErrorStr2(handle));
    return std::make_pair(int64_t{w}, int64_t{h});
  }
  if (isTiff(bytes)) {
    TiffMemory memory{&bytes, 0, "not a TIFF image"};
    TiffHandle tiff = openTiff(memory, kMaxImagePixels);
    if (!tiff) return fail(error, std::string("damaged TIFF: ") + memory.message);
    return tiffSize(tiff.get());
  }
  return fail(error, "not a JPEG, PNG or TIFF image");
}

// `side` as for decodeJpeg (other formats ignore it).
std::optional<Image> decodeAny(const std::string& bytes, PixelFormat format, int side, const ImageSizeLimit& limit,
                               std::string* error) {
  if (isJpeg(bytes)) return decodeJpeg(bytes, format, side, limit, error);
  if (isPng(bytes)) return decodePng(bytes, format, limit, error);
  if (isTiff(bytes)) return decodeTiff(bytes, format, limit, error);
  return fail(error, "not a JPEG, PNG or TIFF image");
}

// The reading, with a failed allocation anywhere in it (a size accepted by the limit that the
// machine cannot hold) turned into the reader's error.
template <typename Read>
auto withoutAllocationFailure(std::string* error, Read read) -> decltype(read()) {
  try {
    return read();
  } catch (const std::bad_alloc&) {
    return fail(error, "not enough memory to decode it");
  }
}

void pngWrite(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
void pngFlush(png_structp) {}

}  // namespace

std::optional<Image> decodeImage(const std::string& bytes, PixelFormat format, const ImageSizeLimit& limit,
                                 std::string* error) {
  return withoutAllocationFailure(error, [&] { return decodeAny(bytes, format, 0, limit, error); });
}

std::optional<Image> decodeImageFile(const std::filesystem::path& path, PixelFormat format, const ImageSizeLimit& limit,
                                     std::string* error) {
  return withoutAllocationFailure(error, [&]() -> std::optional<Image> {
    auto bytes = readFile(path);
    if (!bytes) return fail(error, "cannot be read");
    return decodeAny(*bytes, format, 0, limit, error);
  });
}

std::optional<Image> decodeImageForSide(const std::string& bytes, int side, const ImageSizeLimit& limit,
                                        std::string* error) {
  return withoutAllocationFailure(error, [&] { return decodeAny(bytes, PixelFormat::RGBA, side, limit, error); });
}

std::optional<Image> decodeImageFileForSide(const std::filesystem::path& path, int side, std::string* error) {
  return withoutAllocationFailure(error, [&]() -> std::optional<Image> {
    auto bytes = readFile(path);
    if (!bytes) return fail(error, "cannot be read");
    return decodeAny(*bytes, PixelFormat::RGBA, side, {}, error);
  });
}

std::optional<std::pair<int, int>> imageFileSize(const std::filesystem::path& path, std::string* error) {
  return withoutAllocationFailure(error, [&]() -> std::optional<std::pair<int, int>> {
    auto bytes = readFile(path);
    if (!bytes) return fail(error, "cannot be read");
    auto size = declaredSize(*bytes, error);
    if (!size) return std::nullopt;
    if (auto why = ImageSizeLimit().refusal(size->first, size->second)) return fail(error, *why);
    return std::make_pair(static_cast<int>(size->first), static_cast<int>(size->second));
  });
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
