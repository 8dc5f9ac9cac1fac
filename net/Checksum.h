#pragma once
#include <string>

namespace net {

// MD5 digest of the text's bytes as 32 lowercase hexadecimal digits.
std::string MD5Hash(const std::string& text);  // NOLINT(readability-identifier-naming): the requests' own name

// Integrity checksum of a request: the input padded with (and cut to) the 5-character filler,
// the 4-character mixing text and the first 5 characters of the user id, hashed with MD5.
// The filler and the mixing text are settings shared by the client and the service.
std::string buildChecksum(const std::string& input, const std::string& userID, const std::string& filler,
                          const std::string& mix);

// Constant-time comparison of two checksum texts.
bool checksumEquals(const std::string& a, const std::string& b);

}  // namespace net
