#pragma once
#include <memory>
#include <string>

namespace pickers {

// Folds a name for comparison in one language: case folded and diacritics removed, so that
// "Gruyères", "GRUYERES" and "gruyeres" fold alike. The result is UTF-8; a folded text contains
// another folded text exactly when the names match ignoring case and accents.
class NameFolder {
 public:
  // `language`: "fr", "de", "en", … (the case rules of that language; "" for the root rules).
  explicit NameFolder(const std::string& language = "");
  ~NameFolder();
  NameFolder(NameFolder&&) noexcept;
  NameFolder& operator=(NameFolder&&) noexcept;

  std::string fold(const std::string& utf8) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pickers
