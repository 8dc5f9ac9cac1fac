#include "net/Checksum.h"

#include <openssl/evp.h>

#include <algorithm>

namespace net {

std::string MD5Hash(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1) return {};
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    out.push_back(hex[digest[i] >> 4]);
    out.push_back(hex[digest[i] & 0x0F]);
  }
  return out;
}

std::string buildChecksum(const std::string& input, const std::string& userID, const std::string& filler,
                          const std::string& mix) {
  std::string a = (input + filler).substr(0, std::min<size_t>(5, input.size() + filler.size()));
  std::string b = userID.substr(0, std::min<size_t>(5, userID.size()));
  std::string hash = MD5Hash(a + mix + b);
  hash.erase(std::remove_if(hash.begin(), hash.end(), [](char c) { return c == ' ' || c == '<' || c == '>'; }),
             hash.end());
  return hash;
}

bool checksumEquals(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace net
