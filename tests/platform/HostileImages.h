#pragma once
// Image files whose headers lie about their size: a PNG, a JPEG and a TIFF of a few dozen or
// hundred bytes that declare far more pixels than they hold, built byte by byte here (the PNG and
// TIFF from their format descriptions, the JPEG by patching the frame header of a small one).
#include <cstdint>
#include <string>

namespace hostile {

inline std::string bigEndian32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}
inline std::string littleEndian16(uint16_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
inline std::string littleEndian32(uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

// CRC-32 of ISO 3309 (reflected polynomial 0xEDB88320), bit by bit, as PNG chunks carry it.
inline uint32_t crc32(const std::string& bytes) {
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
  }
  return ~c;
}

inline std::string pngChunk(const std::string& type, const std::string& data) {
  return bigEndian32(static_cast<uint32_t>(data.size())) + type + data + bigEndian32(crc32(type + data));
}

// An 8-bit RGB PNG declaring width × height whose pixel data is an empty zlib stream (65 bytes).
inline std::string pngDeclaring(uint32_t width, uint32_t height) {
  const std::string signature("\x89PNG\r\n\x1a\n", 8);
  const std::string ihdr = bigEndian32(width) + bigEndian32(height) + std::string("\x08\x02\x00\x00\x00", 5);
  const std::string emptyZlib("\x78\x9c\x03\x00\x00\x00\x00\x01", 8);
  return signature + pngChunk("IHDR", ihdr) + pngChunk("IDAT", emptyZlib) + pngChunk("IEND", "");
}

// The JPEG with the size in its frame header (SOF0 … SOF2: FF C0 … FF C2, then length, precision,
// height, width) replaced; unchanged when it has no such header.
inline std::string withJpegFrameSize(std::string jpeg, uint16_t width, uint16_t height) {
  for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
    const auto marker = static_cast<uint8_t>(jpeg[i + 1]);
    if (static_cast<uint8_t>(jpeg[i]) != 0xFF || marker < 0xC0 || marker > 0xC2) continue;
    jpeg[i + 5] = static_cast<char>(height >> 8);
    jpeg[i + 6] = static_cast<char>(height);
    jpeg[i + 7] = static_cast<char>(width >> 8);
    jpeg[i + 8] = static_cast<char>(width);
    break;
  }
  return jpeg;
}

// A little-endian grey TIFF declaring width × height in one uncompressed strip of 4 bytes.
inline std::string tiffDeclaring(uint32_t width, uint32_t height) {
  struct Entry {
    uint16_t tag, type;  // type 3: SHORT, 4: LONG
    uint32_t value;
  };
  const uint32_t entries = 9, dataOffset = 8 + 2 + entries * 12 + 4;
  const Entry directory[entries] = {
      {256, 4, width},      {257, 4, height}, {258, 3, 8},      {259, 3, 1}, {262, 3, 1},
      {273, 4, dataOffset}, {277, 3, 1},      {278, 4, height}, {279, 4, 4},
  };
  std::string tiff = "II" + littleEndian16(42) + littleEndian32(8) + littleEndian16(entries);
  for (const auto& e : directory) {
    tiff += littleEndian16(e.tag) + littleEndian16(e.type) + littleEndian32(1);
    tiff += e.type == 3 ? littleEndian16(static_cast<uint16_t>(e.value)) + littleEndian16(0) : littleEndian32(e.value);
  }
  return tiff + littleEndian32(0) + std::string(4, '\x80');
}

}  // namespace hostile
