#pragma once

#include <string>
#include <string_view>

namespace vintrel {

// Cuts the first token off `text` and leaves the rest in it. Runs of delimiter characters separate
// tokens; a run counts as one, so empty fields are never returned. Spaces are ordinary characters
// unless they are delimiters.
void NextToken(std::string& text, std::string_view delimiters, std::string& token);
// The same cut without copying: returns the token as a view into the text and moves `text` past
// it. The string form above is this one.
std::string_view NextToken(std::string_view& text, std::string_view delimiters);

}  // namespace vintrel
