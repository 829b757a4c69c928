// Each byte of a fixture flipped in a few ways: a reader either decodes
// something or raises one of the program's own failures; no crash, hang or
// read outside the buffer (the sanitizer build checks that).
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "kit/common/exn.hpp"

namespace flip_sweep {

using Try = std::function<void(const std::string&)>;

struct Case {
  const char* file;
  Try read;
};

// `load` gives the bytes of a fixture by name.
inline void run(const std::vector<Case>& cases, const std::function<std::string(const std::string&)>& load) {
  const unsigned char flips[] = {0x01, 0x02, 0x10, 0x40, 0x80, 0xff};
  std::size_t decoded = 0, refused = 0;
  for (const auto& c : cases) {
    const std::string file = load(c.file);
    ASSERT_FALSE(file.empty()) << c.file;
    c.read(file);  // the fixture itself decodes
    for (std::size_t at = 0; at < file.size(); ++at) {
      for (unsigned char x : flips) {
        std::string s = file;
        s[at] = static_cast<char>(static_cast<unsigned char>(s[at]) ^ x);
        try {
          c.read(s);
          ++decoded;
        } catch (const orvanekit::common::Exn&) {
          ++refused;
        } catch (const std::exception& e) {
          ADD_FAILURE() << c.file << " byte " << at << " ^ " << int(x) << ": " << e.what();
        }
      }
    }
  }
  EXPECT_GT(refused, 0u);
  EXPECT_GT(decoded, 0u);
}

}  // namespace flip_sweep
