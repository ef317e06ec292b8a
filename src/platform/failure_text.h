#pragma once

#include <string_view>

// What a FailureCode means, in a few words, for the companion programs' one-line messages.

namespace vintrel {

std::string_view FailureCodeText(int code);

}  // namespace vintrel
