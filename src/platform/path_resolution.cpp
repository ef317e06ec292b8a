#include "platform/path_resolution.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>

#include "platform/ascii_text.h"
#include "platform/errno_mapping.h"
#include "platform/file_internal.h"
#include "platform/locale_text.h"

// DOS names on a case-sensitive file system: each component of a path is looked up in its
// directory, an exact match first, then one that differs only in the case of letters a to z.
// Every path reaches the system through here, so this is where it leaves code page 437 for the
// locale's character set.

namespace vintrel {

int ReadDirectoryEntries(const std::string& path, std::vector<std::string>& names) {
  long result = CountedCall([&]() -> long {
    names.clear();
    DIR* directory = opendir(path.c_str());
    if (directory == nullptr) return -1;
    for (;;) {
      errno = 0;
      dirent* entry = readdir(directory);
      if (entry == nullptr) break;
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(std::move(name));
    }
    int readError = errno;
    closedir(directory);
    if (readError == 0) return 0;
    names.clear();
    errno = readError;
    return -1;
  });
  if (result == -1) return errno;
  // Sorted, so that a name matched without regard to case is chosen the same way every time.
  std::sort(names.begin(), names.end());
  return 0;
}

namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// The entry of `directory` that `component` names, or the component itself when none does.
// Sets `found` to whether the entry exists.
std::string MatchComponent(const std::string& directory, const std::string& component,
                           bool& found) {
  std::vector<std::string> names;
  int error = ReadDirectoryEntries(directory, names);
  if (error != 0) {
    // A directory that is missing, is no directory or may not be listed cannot be searched: the
    // name stays as given, and the operation on the path reports what is wrong with it.
    if (error == ENOENT || error == ENOTDIR || error == EACCES) {
      found = false;
      return component;
    }
    RaiseFileFailure(FileOp::kList, error, directory, directory);
  }
  const std::string* caseless = nullptr;
  for (const std::string& name : names) {
    if (name == component) {
      found = true;
      return name;
    }
    if (caseless == nullptr && SameIgnoringCase(name, component)) caseless = &name;
  }
  found = caseless != nullptr;
  return found ? *caseless : component;
}

// Each component of `path` (already in the locale's set) looked up below `resolved`.
std::string ResolveBelow(std::string resolved, std::string_view path) {
  bool trailing = !path.empty() && IsSeparator(path.back());
  bool searching = true;  // false once a component is missing: nothing below it exists
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    std::string component(path.substr(start, end - start));
    start = end + 1;
    if (component.empty()) continue;
    if (searching && component != "." && component != "..") {
      std::string directory = resolved.empty() ? "." : resolved;
      component = MatchComponent(directory, component, searching);
    }
    if (!resolved.empty() && resolved.back() != '/') resolved += '/';
    resolved += component;
  }
  if (trailing && !resolved.empty() && resolved.back() != '/') resolved += '/';
  return resolved;
}

}  // namespace

NativePath ResolvePath(std::string_view typedPath) {
  const std::string converted = TextForLocale(typedPath);
  const bool absolute = !converted.empty() && IsSeparator(converted.front());
  return {ResolveBelow(absolute ? "/" : "", converted), std::string(typedPath)};
}

NativePath ResolveIn(const NativePath& directory, std::string_view name) {
  std::string given = GivenName(directory);
  if (!given.empty() && !IsSeparator(given.back())) given += '\\';
  return {ResolveBelow(directory.text.empty() ? "." : directory.text, TextForLocale(name)),
          given + std::string(name)};
}

std::string SystemName(PathName path) {
  return path.native != nullptr ? path.native->text : ResolvePath(path.typed).text;
}

std::string GivenName(PathName path) {
  if (path.native == nullptr) return std::string(path.typed);
  // A name kept resolved is shown as the operator would type it.
  return path.native->given.empty() ? TextFromLocale(path.native->text) : path.native->given;
}

PathParts SplitPath(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {".", path};
  return {slash == 0 ? path.substr(0, 1) : path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace vintrel
