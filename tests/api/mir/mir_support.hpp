// Small helpers shared by the MIR and evaluation-value tests: building bytes
// by hand with the encoder, decoding with fresh MIR states attached, and
// catching a failure's text.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"
#include "kit/common/exn.hpp"
#include "kit/error/error.hpp"

namespace mir_test {

namespace E = orvanekit::braxel::Encode;
namespace D = orvanekit::braxel::Decode;
using Imm = orvanekit::braxel::Immediate::t;

// The bytes (with trailer) of whatever `build` writes; its result is the top value.
inline std::string raw(const std::function<Imm(E::t&)>& build) {
  return E::encode_to_string([&](E::t& e, int) { return build(e); }, 0);
}

// The text of the failure that `f` raises, with its class: "Braxel: <msg>",
// "Failure: <msg>", "Error: <kind>: <msg>", or "" when nothing is raised.
inline std::string failure_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const orvanekit::common::Braxel_error& e) {
    return "Braxel: " + e.message();
  } catch (const orvanekit::common::Failure& e) {
    return "Failure: " + e.message();
  } catch (const orvanekit::common::Assert_failure& e) {
    return "Assert: " + e.to_string();
  } catch (const orvanekit::common::Stack_overflow&) {
    return "Stack_overflow";
  } catch (const orvanekit::error::Error::E& e) {
    return "Error: " + e.err().kind.name + ": " + e.err().msg.msg;
  } catch (const orvanekit::common::Exn& e) {
    return "Exn: " + e.to_string();
  }
  return "";
}

}  // namespace mir_test
