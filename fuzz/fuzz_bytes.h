// The fuzzer's input as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qz::fuzz {

inline std::string_view bytesOf(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace qz::fuzz
