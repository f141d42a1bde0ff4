// Name tests. Names are never compared for equality: only containment, in one direction or the
// other.
#pragma once

#include <string_view>

inline bool name_contains(std::string_view name, std::string_view text) {
    return name.find(text) != std::string_view::npos;
}
