// Whether a program's output holds a report of AddressSanitizer, LeakSanitizer or
// UndefinedBehaviorSanitizer: in the sanitizer build, a test that reads a program's standard
// error (a file, a pipe or a terminal) fails on one even when what it checks came out right.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

namespace qz::test {

inline ::testing::AssertionResult noSanitizerReport(std::string_view output) {
  for (std::string_view mark : {"runtime error:", "ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                                "SUMMARY: UndefinedBehaviorSanitizer"}) {
    if (const std::size_t at = output.find(mark); at != std::string_view::npos) {
      return ::testing::AssertionFailure() << "a sanitizer reported:\n"
                                           << output.substr(at > 200 ? at - 200 : 0, 2000);
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace qz::test
