#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "stats/stats_options.h"

// The pieces every JSON document of vintrel-stats is written with.

namespace vintrel {

// "key":
void JsonKey(std::string& out, const char* key);
// "key":123
void JsonNumber(std::string& out, const char* key, std::uint64_t value);
// "key":1234567, a sum of sizes or speeds, or null when `known` is false
void JsonVolume(std::string& out, const char* key, double value, bool known);
// "key":"the glyphs of the bytes", or null for an empty text
void JsonText(std::string& out, const char* key, const std::string& value);
// A name filter given blank is "", one not given null.
void JsonText(std::string& out, const char* key, const std::optional<std::string>& value);
// "filters":{...}, the filters as the command line gave them
void JsonFilters(std::string& out, const FilterText& filters);

}  // namespace vintrel
