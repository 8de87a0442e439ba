// The program where any account can run it. The build's own binary may sit under a folder only
// its owner can enter (a clone under /root, or in a mktemp -d folder): a test that runs the
// program as another account runs this copy, made once in each test process in a folder of its
// own and removed when that process ends.
#pragma once

#include <string>

namespace qz::test {

const std::string& anyAccountBinary();

}  // namespace qz::test
