#pragma once

#include <string>
#include <string_view>

namespace vintrel {

// Cuts the first token off `text` and leaves the rest in it. Runs of delimiter characters separate
// tokens; a run counts as one, so empty fields are never returned. Spaces are ordinary characters
// unless they are delimiters.
void NextToken(std::string& text, std::string_view delimiters, std::string& token);

}  // namespace vintrel
