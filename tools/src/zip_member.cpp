#include "zip_member.h"

#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "file_error.h"
#include "image_io.h"

namespace pd {

namespace {

constexpr std::uint32_t kEndRecord = 0x06054b50, kEnd64Locator = 0x07064b50, kEnd64Record = 0x06064b50,
                        kCentralEntry = 0x02014b50, kLocalHeader = 0x04034b50;

struct Bytes {
  const std::vector<std::uint8_t>& v;
  bool has(std::uint64_t at, std::uint64_t n) const { return at <= v.size() && n <= v.size() - at; }
  std::uint64_t le(std::uint64_t at, int n) const {
    std::uint64_t x = 0;
    for (int i = n - 1; i >= 0; --i) x = (x << 8) | v[at + static_cast<std::uint64_t>(i)];
    return x;
  }
};

struct Entry {
  std::uint64_t compressed = 0, size = 0, localHeader = 0;
  std::uint32_t crc = 0;
  unsigned method = 0, flags = 0;
};

struct Directory {
  std::uint64_t entries = 0, offset = 0, size = 0;
};

Directory findDirectory(const Bytes& b, const std::string& archive) {
  const std::uint64_t n = b.v.size();
  if (n == 0) throw FileError(archive, "is empty");
  // The end record: 22 bytes and a comment of up to 65535, the last one that fits.
  std::uint64_t lowest = n > 22 + 65535 ? n - 22 - 65535 : 0;
  for (std::uint64_t at = n >= 22 ? n - 22 + 1 : 0; at-- > lowest;) {
    if (b.le(at, 4) != kEndRecord || at + 22 + b.le(at + 20, 2) > n) continue;
    Directory d{b.le(at + 10, 2), b.le(at + 16, 4), b.le(at + 12, 4)};
    if ((d.entries == 0xFFFF || d.offset == 0xFFFFFFFF || d.size == 0xFFFFFFFF) && at >= 20 &&
        b.le(at - 20, 4) == kEnd64Locator) {
      std::uint64_t r = b.le(at - 20 + 8, 8);
      if (!b.has(r, 56) || b.le(r, 4) != kEnd64Record)
        throw FileError(archive, "is damaged or truncated: its zip64 end record is missing");
      d = {b.le(r + 32, 8), b.le(r + 48, 8), b.le(r + 40, 8)};
    }
    if (!b.has(d.offset, d.size))
      throw FileError(archive, "is truncated: its central directory lies beyond the end of the file");
    return d;
  }
  throw FileError(archive, "is not a zip archive, or it is truncated: it has no end-of-archive record");
}

// The zip64 extra field holds, in this order, those of the sizes and the offset that did not fit.
void readZip64Extra(const Bytes& b, std::uint64_t at, std::uint64_t end, Entry& e) {
  while (at + 4 <= end) {
    std::uint64_t id = b.le(at, 2), len = b.le(at + 2, 2), p = at + 4;
    if (p + len > end) return;
    if (id == 1) {
      for (std::uint64_t* field : {&e.size, &e.compressed, &e.localHeader})
        if (*field == 0xFFFFFFFF && p + 8 <= at + 4 + len) {
          *field = b.le(p, 8);
          p += 8;
        }
      return;
    }
    at = p + len;
  }
}

Entry findEntry(const Bytes& b, const Directory& d, const std::string& archive, const std::string& member) {
  std::uint64_t at = d.offset, end = d.offset + d.size;
  std::vector<std::string> names;
  for (std::uint64_t i = 0; i < d.entries; ++i) {
    if (!b.has(at, 46) || at + 46 > end || b.le(at, 4) != kCentralEntry)
      throw FileError(archive, "is damaged: its central directory is broken at entry " + std::to_string(i + 1));
    std::uint64_t nameLen = b.le(at + 28, 2), extraLen = b.le(at + 30, 2), commentLen = b.le(at + 32, 2);
    if (at + 46 + nameLen + extraLen + commentLen > end)
      throw FileError(archive, "is damaged: its central directory is broken at entry " + std::to_string(i + 1));
    std::string name(reinterpret_cast<const char*>(&b.v[at + 46]), nameLen);
    if (name == member) {
      Entry e;
      e.flags = static_cast<unsigned>(b.le(at + 8, 2));
      e.method = static_cast<unsigned>(b.le(at + 10, 2));
      e.crc = static_cast<std::uint32_t>(b.le(at + 16, 4));
      e.compressed = b.le(at + 20, 4);
      e.size = b.le(at + 24, 4);
      e.localHeader = b.le(at + 42, 4);
      readZip64Extra(b, at + 46 + nameLen, at + 46 + nameLen + extraLen, e);
      return e;
    }
    names.push_back(name);
    at += 46 + nameLen + extraLen + commentLen;
  }
  std::string list;
  for (size_t i = 0; i < names.size() && i < 5; ++i) list += (i ? ", " : "") + names[i];
  if (names.size() > 5) list += ", ...";
  throw FileError(archive,
                  "holds no " + member + (names.empty() ? " (it is an empty archive)" : " (it holds " + list + ")"));
}

std::string inflateMember(const std::uint8_t* data, const Entry& e, const std::string& archive,
                          const std::string& member) {
  // One byte more than recorded, so that a member longer than the archive says is seen.
  std::string out(e.size + 1, '\0');
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) throw FileError(archive, "cannot start the decompression of " + member);
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = static_cast<uInt>(e.compressed);
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  int rc = inflate(&z, Z_FINISH);
  std::uint64_t produced = z.total_out;
  std::string message = z.msg ? z.msg : "";
  inflateEnd(&z);
  if (rc == Z_DATA_ERROR)
    throw FileError(archive, "is damaged: the compressed data of " + member + " is corrupt (" + message + ")");
  if (rc != Z_STREAM_END || produced != e.size)
    throw FileError(archive, "is damaged: " + member + " does not decompress to the " + std::to_string(e.size) +
                                 " bytes the archive records");
  out.resize(e.size);
  return out;
}

}  // namespace

std::string readZipMember(const std::string& archive, const std::string& member, std::uint64_t maxBytes) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(archive, ec)) throw FileError(archive, "is not a regular file");
  std::uint64_t fileSize = std::filesystem::file_size(archive, ec);
  if (ec) throw FileError(archive, "cannot be read: " + ec.message());
  if (fileSize > maxBytes) throw FileError(archive, "is " + std::to_string(fileSize) + " bytes, more than expected");
  std::vector<std::uint8_t> raw;
  if (!readFile(archive, raw)) throw FileError(archive, "cannot be read");
  Bytes b{raw};
  Entry e = findEntry(b, findDirectory(b, archive), archive, member);
  if (e.flags & 1) throw FileError(archive, member + " is encrypted");
  if (e.method != 0 && e.method != 8)
    throw FileError(archive, member + " uses compression method " + std::to_string(e.method) +
                                 "; only stored and deflated members are read");
  if (e.size > maxBytes)
    throw FileError(archive, member + " is " + std::to_string(e.size) + " bytes, more than expected");
  if (!b.has(e.localHeader, 30) || b.le(e.localHeader, 4) != kLocalHeader)
    throw FileError(archive, "is damaged: the local header of " + member + " is missing");
  std::uint64_t data = e.localHeader + 30 + b.le(e.localHeader + 26, 2) + b.le(e.localHeader + 28, 2);
  if (!b.has(data, e.compressed)) throw FileError(archive, "is truncated: the data of " + member + " is cut off");
  std::string text;
  if (e.method == 0) {
    if (e.compressed != e.size) throw FileError(archive, "is damaged: the stored size of " + member + " is wrong");
    text.assign(reinterpret_cast<const char*>(&raw[data]), e.size);
  } else {
    text = inflateMember(&raw[data], e, archive, member);
  }
  if (crc32(0L, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())) != e.crc)
    throw FileError(archive, "is damaged: the CRC-32 of " + member + " does not match the archive's");
  return text;
}

}  // namespace pd
