#pragma once

#include <string>
#include <string_view>

// Paths given in the DOS manner (path_resolution.cpp).

namespace vintrel {

// A path given in the DOS manner: "\" and "/" separate components, and each component is matched
// without regard to letter case against what exists (an exact match first). Components that match
// nothing are kept as given, so a file to be created is created under its given name.
std::string ResolvePath(std::string_view path);
// A resolved path split at its last "/": the directory ("." when the path has none, "/" for a
// name in the root) and the last name. Slashes at the end are dropped first.
struct PathParts {
  std::string_view directory;
  std::string_view name;
};
PathParts SplitPath(std::string_view path);

}  // namespace vintrel
