#pragma once

#include <string>
#include <string_view>

// Paths given in the DOS manner (path_resolution.cpp).

namespace vintrel {

// A path given in the DOS manner: "\" and "/" separate components, and each component is matched
// without regard to letter case against what exists (an exact match first). Components that match
// nothing are kept as given, so a file to be created is created under its given name.
//
// A path as the system knows it: what ResolvePath made of a typed one, or a name the program kept
// in that form (the journal's). The file layer takes it as it stands, so that a name leaves code
// page 437 for the locale's set exactly once, however often it is used afterwards.
struct NativePath {
  std::string text;   // the bytes the system gets
  std::string given;  // what it was resolved from, for a diagnostic; empty: a name kept resolved
};
NativePath ResolvePath(std::string_view path);
// A name typed (code page 437) looked up in a directory that is already resolved, as ResolvePath
// looks up each component.
NativePath ResolveIn(const NativePath& directory, std::string_view name);
// What the file layer's calls take for a name: a path as given, resolved on the way in, or a
// NativePath, taken as it stands. Only a parameter: it points at what it was made from.
struct PathName {
  PathName(std::string_view typed) : typed(typed) {}
  PathName(const std::string& typed) : typed(typed) {}
  PathName(const char* typed) : typed(typed) {}
  PathName(const NativePath& resolved) : native(&resolved) {}
  std::string_view typed;
  const NativePath* native = nullptr;
};
// A resolved path split at its last "/": the directory ("." when the path has none, "/" for a
// name in the root) and the last name. Slashes at the end are dropped first.
struct PathParts {
  std::string_view directory;
  std::string_view name;
};
PathParts SplitPath(std::string_view path);

}  // namespace vintrel
