/*
 * Holds the out-of-line failure helpers used by the Ty_view decoders, and the one-time
 * registration of the Ty_view types. init registers the dependencies first, then adt_row and
 * rec_row, then decl, then view and def_poly. Because decl contains itself, decl and def_poly are
 * declared by hand as constructor and field lists rather than from a description.
 */
#include "api/src/core/ty_view.hpp"

#include <mutex>

namespace orvanex::api::Ty_view {

namespace detail {

// Builds the error for a Braxel value that matches none of decl's encodings, naming the
// declaration's location and showing the value received, then hands it to Decode::fail.
void fail_decl(const orvanekit::braxel::Decode::value& got) {
  std::string m = "expected value of type decl (defined in at ";
  m += orvanekit::derive::location_text({"src/core/ty_view", 21, 0, 391});
  m += "), got ";
  m += orvanekit::braxel::Decode::show(got);
  orvanekit::braxel::Decode::fail(std::move(m));
}
// Raised when a value is neither null nor an array of exactly one item, the only two shapes an
// option may take.
void fail_option() { orvanekit::braxel::Decode::fail("expected an option (null or 1-item list)"); }
void no_more_elements() { orvanekit::braxel::Decode::fail("Braxel: cursor: no more elements"); }

}  // namespace detail

// call_once makes repeated calls harmless: the dependencies and declarations are registered only
// on the first call.
void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    namespace D = orvanekit::derive;
    using D::P;
    using D::tcstor;
    using D::tvar;
    // The declarations below name Uid.t, Clique.t and Builtin.Ty.t, so the libraries behind these
    // are initialised first.
    Uid::init();
    Uid_set::init();
    Clique::init();
    ::orvanex::api::Builtin::init();
    const std::string unit = "Orvanex_api__Ty_view";
    // The row types are declared before decl, whose Algebraic and Record constructors refer to
    // adt_row and rec_row by name.
    D::declare_types<adt_row<P<0>, P<1>>>();
    D::declare_types<rec_row<P<0>, P<1>>>();
    {
      D::Texpr id = tvar("_tyreg_poly_id"), t = tvar("_tyreg_poly_t"), alias = tvar("_tyreg_poly_alias");
      D::Decl d;
      d.unit = unit;
      d.name = "decl";
      d.params = {"_tyreg_poly_id", "_tyreg_poly_t", "_tyreg_poly_alias"};
      std::vector<D::Cstor_decl> cs;
      // The constructors are pushed in encoding order, Algebraic, Record, Alias, Skolem, Builtin,
      // Other, giving indices 0 to 5. decl_to_braxel and decl_of_braxel use these same indices.
      cs.push_back({"Algebraic", {tcstor("list", {tcstor("adt_row", {id, t})})}, std::nullopt});
      cs.push_back({"Record", {tcstor("list", {tcstor("rec_row", {id, t})})}, std::nullopt});
      // Alias is the only constructor with named arguments. Its second argument is an option of
      // decl itself, which is why decl cannot be declared from a description.
      cs.push_back({"Alias", {alias, tcstor("option", {tcstor("decl", {id, t, alias})})},
                    std::vector<std::string>{"target", "reexport_def"}});
      cs.push_back({"Skolem", {}, std::nullopt});
      cs.push_back({"Builtin", {tcstor("Builtin.Ty.t")}, std::nullopt});
      cs.push_back({"Other", {}, std::nullopt});
      d.def = std::move(cs);
      D::declare({std::move(d)});
    }
    D::declare_types<view<P<0>, P<1>, P<2>>>();
    {
      // The five fields are listed in the order of the array written by def_poly_to_braxel and
      // read by def_poly_of_braxel. The decl field fixes the identifier as Uid.t and the alias
      // target as Void.t.
      D::Decl d;
      d.unit = unit;
      d.name = "def_poly";
      d.params = {"_tyreg_poly_ty"};
      std::vector<std::pair<std::string, D::Texpr>> fs;
      fs.emplace_back("name", tcstor("Uid.t"));
      fs.emplace_back("params", tcstor("list", {tcstor("Uid.t")}));
      fs.emplace_back("decl", tcstor("decl", {tcstor("Uid.t"), tvar("_tyreg_poly_ty"), tcstor("Void.t")}));
      fs.emplace_back("clique", tcstor("option", {tcstor("Clique.t")}));
      fs.emplace_back("timeout", tcstor("option", {tcstor("int")}));
      d.def = std::move(fs);
      D::declare({std::move(d)});
    }
  });
}

}  // namespace orvanex::api::Ty_view
