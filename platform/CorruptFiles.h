#pragma once
// A file that exists but cannot be read is kept beside its path rather than overwritten later:
// "<name>.corrupt-1", then "<name>.corrupt-2" and so on. A kept copy is never replaced.
#include <filesystem>
#include <optional>

namespace platform {

// Moves the file to the first free "<path>.corrupt-N" (N from 1); the new path, or nothing when
// the file could not be moved (it then stays where it is).
std::optional<std::filesystem::path> keepCorruptFileAside(const std::filesystem::path& path);

}  // namespace platform
