// Small builders of registered type declarations for the task and result
// modules.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/derive/reg.hpp"

namespace orvanex::api::tasks::reg {

namespace Dv = orvanekit::derive;

// Prefixes every variable name, so var("term") yields the variable _tyreg_poly_term that
// both_params lists; the two must agree or declared parameters won't match the variables used in
// field types.
inline Dv::Texpr var(const char* n) { return Dv::tvar(std::string("_tyreg_poly_") + n); }
inline Dv::Texpr c(std::string name, std::vector<Dv::Texpr> args = {}) { return Dv::tcstor(std::move(name), std::move(args)); }
inline Dv::Texpr list(Dv::Texpr x) { return c("list", {std::move(x)}); }
inline Dv::Texpr option(Dv::Texpr x) { return c("option", {std::move(x)}); }
inline Dv::Texpr tm() { return var("term"); }
inline Dv::Texpr ty() { return var("ty"); }
// Keeps the term-then-ty order that both_params and mir_args also use, so the i-th argument fills
// the i-th parameter.
inline std::vector<Dv::Texpr> both() { return {tm(), ty()}; }
inline std::vector<std::string> both_params() { return {"_tyreg_poly_term", "_tyreg_poly_ty"}; }
inline std::vector<Dv::Texpr> mir_args() { return {c("Orvanex_api_mir.Term.t"), c("Orvanex_api_mir.Type.t")}; }

// Builds a record declaration whose definition is the ordered list of name and type pairs; unboxed
// is false unless asked for.
inline Dv::Decl record(std::string unit, std::string name, std::vector<std::string> params,
                       std::vector<std::pair<std::string, Dv::Texpr>> fields, bool unboxed = false) {
  Dv::Decl d;
  d.unit = std::move(unit);
  d.name = std::move(name);
  d.params = std::move(params);
  d.def = std::move(fields);
  d.unboxed = unboxed;
  return d;
}

// Like record, but the definition holds constructors and unboxed keeps the Decl default.
inline Dv::Decl variant(std::string unit, std::string name, std::vector<std::string> params,
                        std::vector<Dv::Cstor_decl> cstors) {
  Dv::Decl d;
  d.unit = std::move(unit);
  d.name = std::move(name);
  d.params = std::move(params);
  d.def = std::move(cstors);
  return d;
}

// Labels default to nullopt, leaving the constructor's arguments unlabelled.
inline Dv::Cstor_decl cstor(std::string name, std::vector<Dv::Texpr> args,
                            std::optional<std::vector<std::string>> labels = std::nullopt) {
  return {std::move(name), std::move(args), std::move(labels)};
}

// One declaration per call.
inline void declare(Dv::Decl d) { Dv::declare({std::move(d)}); }

}  // namespace orvanex::api::tasks::reg
