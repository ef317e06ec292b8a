/*
 * Appends single JSON members, key and value, to a string. Apart from the filters object, which
 * brings its own braces and inner commas, no function writes what stands between members, so the
 * caller places the separators.
 */
#include "stats/json_fields.h"

#include "stats/glyph_text.h"
#include "stats/report_texts.h"

namespace vintrel {

// The key is copied without escaping, so it must hold no quote, backslash or control character.
void JsonKey(std::string& out, const char* key) {
  out += '"';
  out += key;
  out += "\":";
}

void JsonNumber(std::string& out, const char* key, std::uint64_t value) {
  JsonKey(out, key);
  out += std::to_string(value);
}

void JsonVolume(std::string& out, const char* key, double value, bool known) {
  JsonKey(out, key);
  out += known ? VolumeDigits(value) : "null";
}

void JsonText(std::string& out, const char* key, const std::string& value) {
  JsonKey(out, key);
  // Empty stands for absent here; callers rely on it to get null for a missing date.
  if (value.empty()) {
    out += "null";
  } else {
    AppendJsonString(out, value);
  }
}

void JsonText(std::string& out, const char* key, const std::optional<std::string>& value) {
  JsonKey(out, key);
  if (value) {
    AppendJsonString(out, *value);
  } else {
    out += "null";
  }
}

void JsonFilters(std::string& out, const FilterText& filters) {
  out += "\"filters\":{";
  JsonText(out, "from", filters.from);
  out += ',';
  JsonText(out, "to", filters.to);
  out += ',';
  JsonText(out, "user", filters.user);
  out += ',';
  JsonText(out, "file", filters.file);
  out += ',';
  JsonText(out, "kind", filters.kind);
  out += '}';
}

}  // namespace vintrel
