/*
 * Trailing blanks go before upper-casing, so a name of blanks becomes empty.
 */
#include "reports/user_name_match.h"

namespace vintrel {

std::string NormalisedName(std::string_view name) {
  return UpperCased(WithoutTrailingBlanks(name));
}

}  // namespace vintrel
