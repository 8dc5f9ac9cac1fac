// One member of a zip archive, read whole and checked against what the archive says of it: the
// archive must be whole (its central directory and end record inside the file), the member must
// be there, stored or deflated, not encrypted, and its bytes must have the size and the CRC-32 the
// archive records. Anything else throws a FileError naming the archive.
#pragma once
#include <cstdint>
#include <string>

namespace pd {

std::string readZipMember(const std::string& archive, const std::string& member, std::uint64_t maxBytes);

}  // namespace pd
