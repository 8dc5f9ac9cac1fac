// The binary property-list reader ("bplist00"): the header, the objects, the table of their
// offsets and a 32-byte trailer (offset width, reference width, object count, top object, table
// offset). Containers refer to their items by object number; the reader follows them with the
// containers being read on a stack, refuses a container that holds itself, and reads at most as
// many values as the file has bytes (a file whose containers share items could otherwise expand
// without bound).
#include <cstring>
#include <vector>

#include "platform/PlistReaders.h"

namespace platform::plistformat {

namespace {

// A container being read and the position of its next item's reference.
class OpenContainer {
 public:
  OpenContainer(uint64_t object, bool dictionary, uint64_t count, size_t references)
      : container_(dictionary), object_(object), count_(count), references_(references) {}
  Container& container() { return container_; }
  uint64_t object() const { return object_; }
  uint64_t count() const { return count_; }
  size_t references() const { return references_; }
  bool done() const { return next_ == count_; }
  uint64_t takeNext() { return next_++; }

 private:
  Container container_;
  uint64_t object_, count_;
  size_t references_;  // offset of the first item reference (a dictionary's key references, then its values')
  uint64_t next_ = 0;
};

// An object's marker (type in the high nibble) and count, and where its contents start.
class ObjectHead {
 public:
  ObjectHead(uint8_t marker, uint64_t count, size_t contents) : marker_(marker), count_(count), contents_(contents) {}
  uint8_t marker() const { return marker_; }
  uint8_t type() const { return marker_ >> 4; }
  uint64_t count() const { return count_; }
  size_t contents() const { return contents_; }

 private:
  uint8_t marker_;
  uint64_t count_;
  size_t contents_;
};

class BinaryReader {
 public:
  explicit BinaryReader(std::string_view bytes) : bytes_(bytes) {}
  std::optional<PlistValue> read(std::string& error);

 private:
  bool readTrailer();
  bool walk();
  bool visit(uint64_t object);
  bool add(PlistValue value);
  std::optional<ObjectHead> head(uint64_t object);
  std::optional<PlistValue> scalar(const ObjectHead& head);
  std::optional<std::string> text(const ObjectHead& head);
  bool fits(const ObjectHead& head, uint64_t unit) const { return head.count() <= (table_ - head.contents()) / unit; }
  uint64_t bigEndian(size_t at, size_t width) const {
    uint64_t v = 0;
    for (size_t i = 0; i < width; ++i) v = (v << 8) | static_cast<uint8_t>(bytes_[at + i]);
    return v;
  }
  bool failWith(std::string why) {
    if (error_.empty()) error_ = std::move(why);
    return false;
  }
  std::nullopt_t none(std::string why) {
    failWith(std::move(why));
    return std::nullopt;
  }

  std::string_view bytes_;
  size_t offsetWidth_ = 0, referenceWidth_ = 0;
  uint64_t objects_ = 0, top_ = 0, table_ = 0;
  std::vector<OpenContainer> open_;
  std::vector<bool> onPath_;  // objects of the open containers
  uint64_t values_ = 0;
  std::optional<PlistValue> root_;
  std::string error_;
};

std::optional<PlistValue> BinaryReader::read(std::string& error) {
  if (!readTrailer() || !walk()) {
    error = error_;
    return std::nullopt;
  }
  return std::move(root_);
}

bool BinaryReader::readTrailer() {
  if (bytes_.size() < 8 + 1 + 32 || bytes_.substr(0, 8) != "bplist00") return failWith("not a binary property list");
  const size_t trailer = bytes_.size() - 32;
  offsetWidth_ = static_cast<uint8_t>(bytes_[trailer + 6]);
  referenceWidth_ = static_cast<uint8_t>(bytes_[trailer + 7]);
  objects_ = bigEndian(trailer + 8, 8);
  top_ = bigEndian(trailer + 16, 8);
  table_ = bigEndian(trailer + 24, 8);
  if (offsetWidth_ < 1 || offsetWidth_ > 8 || referenceWidth_ < 1 || referenceWidth_ > 8)
    return failWith("a broken trailer");
  if (objects_ == 0 || top_ >= objects_ || table_ < 9 || table_ > trailer ||
      objects_ > (trailer - table_) / offsetWidth_)
    return failWith("a trailer that does not fit the file");
  return true;
}

bool BinaryReader::walk() {
  onPath_.assign(objects_, false);
  if (!visit(top_)) return false;
  while (!open_.empty()) {
    OpenContainer& top = open_.back();
    if (top.done()) {
      onPath_[top.object()] = false;
      PlistValue value = top.container().take();
      open_.pop_back();
      if (!add(std::move(value))) return false;
      continue;
    }
    const uint64_t i = top.takeNext();
    const uint64_t reference = bigEndian(top.references() + i * referenceWidth_, referenceWidth_);
    if (top.container().isDictionary()) {
      auto keyHead = head(reference);
      auto key = keyHead ? text(*keyHead) : std::nullopt;
      if (!key) return failWith(error_.empty() ? "a dictionary key that is no text" : error_);
      top.container().setKey(std::move(*key));
      const size_t valueAt = top.references() + (top.count() + i) * referenceWidth_;
      if (!visit(bigEndian(valueAt, referenceWidth_))) return false;  // may add to open_: `top` is gone
    } else if (!visit(reference)) {
      return false;
    }
  }
  return true;
}

// A scalar object is added to the open container; a container is opened.
bool BinaryReader::visit(uint64_t object) {
  if (++values_ > bytes_.size()) return failWith("more values than the file can hold");
  auto h = head(object);
  if (!h) return false;
  if (h->type() != 0xA && h->type() != 0xC && h->type() != 0xD) {
    auto value = scalar(*h);
    return value && add(std::move(*value));
  }
  const bool dictionary = h->type() == 0xD;
  if (!fits(*h, (dictionary ? 2 : 1) * referenceWidth_)) return failWith("a container larger than the file");
  if (open_.size() >= static_cast<size_t>(kMaxPlistDepth)) return failWith(tooDeep());
  if (onPath_[object]) return failWith("a container that holds itself");
  onPath_[object] = true;
  open_.emplace_back(object, dictionary, h->count(), h->contents());
  return true;
}

bool BinaryReader::add(PlistValue value) {
  if (open_.empty()) {
    root_ = std::move(value);
    return true;
  }
  return open_.back().container().add(std::move(value)) || failWith("a dictionary value without a key");
}

std::optional<ObjectHead> BinaryReader::head(uint64_t object) {
  if (object >= objects_) return none("a reference to no object");
  const uint64_t offset = bigEndian(table_ + object * offsetWidth_, offsetWidth_);
  if (offset < 8 || offset >= table_) return none("an object outside the file");
  size_t at = offset;
  const auto marker = static_cast<uint8_t>(bytes_[at++]);
  uint64_t count = marker & 0x0F;
  const uint8_t type = marker >> 4;
  const bool counted = type == 0x4 || type == 0x5 || type == 0x6 || type == 0xA || type == 0xC || type == 0xD;
  if (counted && count == 0x0F) {  // the count follows as an integer object of 1, 2, 4 or 8 bytes
    const auto countMarker = at < table_ ? static_cast<uint8_t>(bytes_[at++]) : 0;
    const size_t width = size_t{1} << (countMarker & 0x0F);
    if ((countMarker >> 4) != 0x1 || (countMarker & 0x0F) > 3 || width > table_ - at) return none("a broken count");
    count = bigEndian(at, width);
    at += width;
  }
  return ObjectHead(marker, count, at);
}

std::optional<PlistValue> BinaryReader::scalar(const ObjectHead& h) {
  const size_t at = h.contents();
  const unsigned low = h.marker() & 0x0F;
  switch (h.type()) {
    case 0x0:
      if (h.marker() == 0x08 || h.marker() == 0x09) return PlistValue(h.marker() == 0x09);
      if (h.marker() == 0x00) return PlistValue();
      break;
    case 0x1: {  // 1, 2 or 4 bytes unsigned, 8 signed, 16 of which the low 8 are kept
      const size_t width = size_t{1} << low;
      if (low > 4 || width > table_ - at) break;
      const size_t kept = std::min<size_t>(width, 8);
      return PlistValue(static_cast<int64_t>(bigEndian(at + width - kept, kept)));
    }
    case 0x2:
    case 0x3: {  // a float or a double; a date is a double of seconds since 2001
      const size_t width = size_t{1} << low;
      if ((h.type() == 0x3 && h.marker() != 0x33) || (low != 2 && low != 3) || width > table_ - at) break;
      double v = 0;
      if (width == 4) {
        const auto bits = static_cast<uint32_t>(bigEndian(at, 4));
        float f = 0;
        std::memcpy(&f, &bits, 4);
        v = f;
      } else {
        const uint64_t bits = bigEndian(at, 8);
        std::memcpy(&v, &bits, 8);
      }
      return h.type() == 0x3 ? PlistValue(PlistValue::Date{v + kEpoch}) : PlistValue(v);
    }
    case 0x4:
      if (!fits(h, 1)) return none("data larger than the file");
      return PlistValue(PlistValue::Data{std::string(bytes_.substr(at, h.count()))});
    case 0x5:
    case 0x6:
      if (auto t = text(h)) return PlistValue(std::move(*t));
      return std::nullopt;
    case 0x8:  // a keyed-archive reference, which this program has no use for
      if (low + size_t{1} <= table_ - at) return PlistValue();
      break;
    default:
      break;
  }
  return none("an unknown or broken object");
}

// An ASCII text, or UTF-16 (big-endian) converted to UTF-8 with lone surrogates replaced.
std::optional<std::string> BinaryReader::text(const ObjectHead& h) {
  if (h.type() == 0x5) {
    if (!fits(h, 1)) return none("a text larger than the file");
    return std::string(bytes_.substr(h.contents(), h.count()));
  }
  if (h.type() != 0x6) return none("a dictionary key that is no text");
  if (!fits(h, 2)) return none("a text larger than the file");
  std::string out;
  for (uint64_t i = 0; i < h.count(); ++i) {
    uint32_t c = static_cast<uint32_t>(bigEndian(h.contents() + 2 * i, 2));
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < h.count()) {
      const auto low = static_cast<uint32_t>(bigEndian(h.contents() + 2 * (i + 1), 2));
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    appendUtf8(out, c >= 0xD800 && c <= 0xDFFF ? 0xFFFD : c);
  }
  return out;
}

}  // namespace

std::optional<PlistValue> parseBinary(std::string_view bytes, std::string& error) {
  return BinaryReader(bytes).read(error);
}

}  // namespace platform::plistformat
