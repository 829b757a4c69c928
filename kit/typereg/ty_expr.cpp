/*
 * Implements the constructors, structural equality, printer, JSON codec and braxel codec for type
 * expressions. Every builder allocates a fresh immutable shared node. Each recursive walk holds a
 * common::Depth_guard for as long as it runs. The braxel writer and reader of t are reached only
 * through the to_braxel_ref and of_braxel_ref cells, and that includes their own recursive calls
 * on children. So once init has handed the cells to the encode and decode caches, nested
 * sub-expressions are cached as well. Before init, the cells hold the raw codecs and nothing is
 * shared.
 */
#include "kit/typereg/ty_expr.hpp"

#include <string_view>

#include "kit/braxel/sharing.hpp"
#include "kit/common/match.hpp"
#include "kit/common/stack.hpp"

namespace orvanekit::typereg::Ty_expr {

namespace {

// Each call makes a new node, so two separately built equal expressions are never same(); only
// copies of one handle are.
t make(Node n) { return t(std::make_shared<const Node>(std::move(n))); }

}  // namespace

t var(std::string name) { return make(Node{Var{std::move(name)}}); }
t cstor(std::string name, std::vector<t> args) { return make(Node{Cstor{std::move(name), std::move(args)}}); }
t arrow(label lab, t arg, t ret) { return make(Node{Arrow{std::move(lab), std::move(arg), std::move(ret)}}); }
t tuple(std::vector<t> items) { return make(Node{Tuple{std::move(items)}}); }
t attrs_(attrs at, t e) {
  // With no attributes the input handle itself comes back, so attrs_({}, e).same(e) holds. Compare
  // of_yojson and of_braxel_raw, which keep an empty Attrs node.
  if (at.empty()) return e;
  return make(Node{Attrs{std::move(e), std::move(at)}});
}

// ---- Equality ----

namespace {

bool equal_list(const std::vector<t>& a, const std::vector<t>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!equal(a[i], b[i])) return false;
  }
  return true;
}

bool equal_label(const label& a, const label& b) {
  // Two absent labels are equal, and an absent label never equals a present one. Present labels
  // must match in both kind and name.
  if (!a || !b) return !a && !b;
  return a->first == b->first && a->second == b->second;
}

}  // namespace

bool equal_label_kind(label_kind a, label_kind b) { return a == b; }
bool equal_attrs(const attrs& a, const attrs& b) { return a == b; }

bool equal(const t& a, const t& b) {
  // This shortcut makes comparing a handle with itself or a copy O(1), with no walk of the tree.
  if (a.same(b)) return true;
  common::Depth_guard guard;
  const auto& x = a.node().v;
  const auto& y = b.node().v;
  // This check guarantees y holds the same alternative as x, so the std::get<...>(y) in each
  // branch below cannot fail.
  if (x.index() != y.index()) return false;
  return common::match(
      x, [&](const Var& p) { return p.name == std::get<Var>(y).name; },
      [&](const Cstor& p) {
        const auto& q = std::get<Cstor>(y);
        return p.name == q.name && equal_list(p.args, q.args);
      },
      [&](const Arrow& p) {
        const auto& q = std::get<Arrow>(y);
        // The && short-circuits: the label is checked first, then the argument, then the result,
        // and the walk stops at the first difference.
        return equal_label(p.lab, q.lab) && equal(p.arg, q.arg) && equal(p.ret, q.ret);
      },
      [&](const Tuple& p) { return equal_list(p.items, std::get<Tuple>(y).items); },
      [&](const Attrs& p) {
        const auto& q = std::get<Attrs>(y);
        return equal(p.expr, q.expr) && equal_attrs(p.at, q.at);
      });
}

// ---- Printers ----

namespace {

template <class T, class P>
void pp_list(pp::Formatter& f, const std::vector<T>& xs, const P& item) {
  // Prints "[a;@ b]" in a box indented by 2, with a break hint after each separator. An empty
  // vector prints only the brackets.
  f.printf("@[<2>[");
  bool first = true;
  for (const auto& x : xs) {
    if (!first) f.printf(";@ ");
    first = false;
    item(f, x);
  }
  f.printf("@,]@]");
}

void pp_attr(pp::Formatter& f, const std::pair<std::string, std::string>& kv) {
  f.printf("(@[%S,@ %S@])", kv.first, kv.second);
}

void pp_label(pp::Formatter& f, const label& lab) {
  if (!lab) {
    f.printf("None");
    return;
  }
  f.printf("(Some ");
  // The kind goes through pp_label_kind and the name is quoted, giving for example (Some (Label,
  // "x")).
  f.printf("(@[%a,@ %S@])", pp_label_kind, lab->first, lab->second);
  f.printf(")");
}

// Gives the expression printer a plain function name that can be passed as a %a argument and as
// pp_list's item printer.
void pp_expr(pp::Formatter& f, const t& e) { pp(f, e); }

}  // namespace

void pp_label_kind(pp::Formatter& f, const label_kind& k) {
  f.printf("%s", k == label_kind::Label ? "Label" : "Optional");
}

std::string show_label_kind(label_kind k) { return pp::show(pp_label_kind, k); }

void pp_attrs(pp::Formatter& f, const attrs& at) { pp_list(f, at, pp_attr); }

std::string show_attrs(const attrs& at) { return pp::show(pp_attrs, at); }

void pp(pp::Formatter& f, const t& e) {
  common::Depth_guard guard;
  common::match(
      e.node().v, [&f](const Var& n) { f.printf("(@[<2>Var@ %S@])", n.name); },
      [&f](const Cstor& n) {
        // For example, Cstor "list" with one Var "a" argument prints as (Cstor ("list", [(Var
        // "a")])).
        f.printf("(@[<2>Cstor (@,%S,@ ", n.name);
        pp_list(f, n.args, pp_expr);
        f.printf("@,))@]");
      },
      [&f](const Arrow& n) {
        f.printf("(@[<2>Arrow (@,");
        pp_label(f, n.lab);
        f.printf(",@ %a,@ %a@,))@]", pp_expr, n.arg, pp_expr, n.ret);
      },
      [&f](const Tuple& n) {
        f.printf("(@[<2>Tuple@ ");
        pp_list(f, n.items, pp_expr);
        f.printf("@])");
      },
      [&f](const Attrs& n) { f.printf("(@[<2>Attrs (@,%a,@ %a@,))@]", pp_expr, n.expr, pp_attrs, n.at); });
}

std::string show(const t& e) { return pp::show(pp_expr, e); }

// ---- JSON ----

namespace {

// These are the names returned as the error alternative of the JSON readers, one per type being
// read.
constexpr const char* k_t = "Ty_expr.t";
constexpr const char* k_label_kind = "Ty_expr.label_kind";
constexpr const char* k_attrs = "Ty_expr.attrs";

json::t list_to_yojson(const std::vector<t>& l) {
  json::array a;
  a.reserve(l.size());
  for (const auto& e : l) a.push_back(to_yojson(e));
  return json::list(std::move(a));
}

// Reads a JSON array of expressions; the first error is returned unchanged.
json_result<std::vector<t>> list_of_yojson(const json::t& j) {
  // A non-array element list fails with the expression type's name, not a list-specific one.
  if (!j.is_list()) return std::string(k_t);
  std::vector<t> out;
  out.reserve(j.get_list().size());
  for (const auto& item : j.get_list()) {
    auto r = of_yojson(item);
    if (auto* err = std::get_if<std::string>(&r)) return std::move(*err);
    out.push_back(std::get<t>(std::move(r)));
  }
  return out;
}

bool is_tagged(const json::array& a, const char* name, std::size_t n) {
  // The length must be exactly n. Because that is checked first, a[0] is only read when the array
  // is non-empty, as every caller passes n of at least 1.
  return a.size() == n && a[0].is_string() && a[0].get_string() == name;
}

}  // namespace

json::t label_kind_to_yojson(label_kind k) {
  // A kind is written as a one-element array, ["Label"] or ["Optional"]. That is the only form
  // label_kind_of_yojson accepts.
  return json::list_of(json::string(k == label_kind::Label ? "Label" : "Optional"));
}

json_result<label_kind> label_kind_of_yojson(const json::t& j) {
  if (j.is_list()) {
    const auto& a = j.get_list();
    if (is_tagged(a, "Label", 1)) return label_kind::Label;
    if (is_tagged(a, "Optional", 1)) return label_kind::Optional;
  }
  return std::string(k_label_kind);
}

json::t attrs_to_yojson(const attrs& at) {
  json::array a;
  a.reserve(at.size());
  // Each attribute becomes a two-string array, so [("k","v")] is written as [["k","v"]].
  for (const auto& [k, v] : at) a.push_back(json::list_of(json::string(k), json::string(v)));
  return json::list(std::move(a));
}

json_result<attrs> attrs_of_yojson(const json::t& j) {
  if (!j.is_list()) return std::string(k_attrs);
  attrs out;
  out.reserve(j.get_list().size());
  for (const auto& item : j.get_list()) {
    // Any malformed pair fails the whole read, and nothing read so far is returned.
    if (!item.is_list()) return std::string(k_attrs);
    const auto& p = item.get_list();
    if (p.size() != 2 || !p[0].is_string() || !p[1].is_string()) return std::string(k_attrs);
    out.emplace_back(p[0].get_string(), p[1].get_string());
  }
  return out;
}

json::t to_yojson(const t& e) {
  common::Depth_guard guard;
  // The shapes are ["Var",n], ["Cstor",n,[args]], ["Arrow",lab,arg,ret], ["Tuple",[items]] and
  // ["Attrs",e,[[k,v]...]]. Here lab is null, or [["Label"],"x"] for a labelled argument.
  return common::match(
      e.node().v, [](const Var& n) { return json::list_of(json::string("Var"), json::string(n.name)); },
      [](const Cstor& n) {
        return json::list_of(json::string("Cstor"), json::string(n.name), list_to_yojson(n.args));
      },
      [](const Arrow& n) {
        json::t lab =
            n.lab ? json::list_of(label_kind_to_yojson(n.lab->first), json::string(n.lab->second)) : json::null();
        return json::list_of(json::string("Arrow"), std::move(lab), to_yojson(n.arg), to_yojson(n.ret));
      },
      [](const Tuple& n) { return json::list_of(json::string("Tuple"), list_to_yojson(n.items)); },
      [](const Attrs& n) { return json::list_of(json::string("Attrs"), to_yojson(n.expr), attrs_to_yojson(n.at)); });
}

json_result<t> of_yojson(const json::t& j) {
  common::Depth_guard guard;
  if (!j.is_list()) return std::string(k_t);
  const auto& a = j.get_list();
  // This rejects an empty array and a non-string tag before is_tagged reads a[0].
  if (a.empty() || !a[0].is_string()) return std::string(k_t);
  // A known tag with the wrong number of elements fails every test below and falls through to the
  // generic "Ty_expr.t" error at the end.
  if (is_tagged(a, "Var", 2)) {
    if (!a[1].is_string()) return std::string(k_t);
    return var(a[1].get_string());
  }
  if (is_tagged(a, "Cstor", 3)) {
    if (!a[1].is_string()) return std::string(k_t);
    auto args = list_of_yojson(a[2]);
    if (auto* err = std::get_if<std::string>(&args)) return std::move(*err);
    return cstor(a[1].get_string(), std::get<std::vector<t>>(std::move(args)));
  }
  if (is_tagged(a, "Arrow", 4)) {
    label lab;
    // A non-null label must be a [kind, name] pair. A bad kind returns the "Ty_expr.label_kind"
    // error from label_kind_of_yojson rather than "Ty_expr.t".
    if (!a[1].is_null()) {
      if (!a[1].is_list() || a[1].get_list().size() != 2) return std::string(k_t);
      const auto& p = a[1].get_list();
      auto k = label_kind_of_yojson(p[0]);
      if (auto* err = std::get_if<std::string>(&k)) return std::move(*err);
      if (!p[1].is_string()) return std::string(k_t);
      lab.emplace(std::get<label_kind>(k), p[1].get_string());
    }
    auto arg = of_yojson(a[2]);
    // The failed result already has the right variant type, so it is returned as it is.
    if (std::holds_alternative<std::string>(arg)) return arg;
    auto ret = of_yojson(a[3]);
    if (std::holds_alternative<std::string>(ret)) return ret;
    return arrow(std::move(lab), std::get<t>(std::move(arg)), std::get<t>(std::move(ret)));
  }
  if (is_tagged(a, "Tuple", 2)) {
    auto items = list_of_yojson(a[1]);
    if (auto* err = std::get_if<std::string>(&items)) return std::move(*err);
    return tuple(std::get<std::vector<t>>(std::move(items)));
  }
  if (is_tagged(a, "Attrs", 3)) {
    auto e = of_yojson(a[1]);
    if (std::holds_alternative<std::string>(e)) return e;
    auto at = attrs_of_yojson(a[2]);
    if (auto* err = std::get_if<std::string>(&at)) return std::move(*err);
    // Read back as it was written: an empty list still gives an Attrs node.
    return t(std::make_shared<const Node>(Node{Attrs{std::get<t>(std::move(e)), std::get<attrs>(std::move(at))}}));
  }
  return std::string(k_t);
}

// ---- Braxel ----

namespace Enc = braxel::Encode;
namespace Dec = braxel::Decode;
namespace Imm = braxel::Immediate;

// The cells start as the raw codecs, so encoding and decoding work before init but without
// sharing. init replaces what the cells hold.
Enc::writer<t> to_braxel_ref = to_braxel_raw;
Dec::reader<t> of_braxel_ref = of_braxel_raw;

namespace {

Enc::immediate list_to_braxel(Enc::t& e, const std::vector<t>& l) {
  std::vector<Enc::immediate> items;
  items.reserve(l.size());
  // Each element goes through the cell, so with the cache installed each element may be shared on
  // its own.
  for (const auto& x : l) items.push_back(to_braxel(e, x));
  return Enc::array(e, items);
}

[[noreturn]] void expected_value_of_type(const char* type, const char* loc, const Dec::value& v) {
  // Dec::fail does not return; the message names the expected type, its location text and the
  // value that was actually found.
  Dec::fail(std::string("expected value of type ") + type + " (defined in at " + loc + "), got " + Dec::show(v));
}

constexpr const char* loc_t = "File \"src/typereg/ty_expr\", line 10, characters 0-207";
constexpr const char* loc_label_kind = "File \"src/typereg/ty_expr\", line 3, characters 0-99";

// A two-item array (after pointers): the offsets of its items.
std::pair<Dec::offset, Dec::offset> read_pair(Dec::t& d, Dec::offset o) {
  Dec::value v = Dec::read(d, o);
  auto* a = std::get_if<Dec::Array>(&v);
  // Anything other than an array of exactly two items fails.
  if (a == nullptr || a->c.num_items != 2) Dec::fail("expected 2-tuple");
  Dec::cursor c = a->c;
  // The first item's offset is saved before consume moves the cursor on, so c.off then gives the
  // second item's offset.
  Dec::offset first = c.off;
  Dec::consume(c);
  return {first, c.off};
}

label read_label(Dec::t& d, Dec::offset o) {
  Dec::value v = Dec::read(d, o);
  // This mirrors the writer: null for no label, otherwise a one-item array whose item is the
  // (kind, name) pair.
  if (std::holds_alternative<Dec::Null>(v)) return std::nullopt;
  auto* a = std::get_if<Dec::Array>(&v);
  if (a == nullptr || a->c.num_items != 1) Dec::fail("expected an option (null or 1-item list)");
  auto [ko, so] = read_pair(d, a->c.off);
  label_kind k = label_kind_of_braxel(d, ko);
  return std::make_pair(k, Dec::string(d, so));
}

// Elements are read through of_braxel and so through the cell, which means the decode cache
// applies to each element.
std::vector<t> read_list(Dec::t& d, Dec::offset o) { return Dec::list_of(of_braxel, d, o); }

// Reads the current argument with r, then steps past it.
template <class R>
auto take(Dec::t& d, Dec::cursor& c, R&& r) {
  auto x = r(d, c.off);
  Dec::consume(c);
  return x;
}

}  // namespace

// The constant-constructor index is the enum value, so Label is 0 and Optional is 1, matching the
// reader's checks.
Enc::immediate label_kind_to_braxel(Enc::t&, const label_kind& k) { return Imm::cstor0(static_cast<int>(k)); }

label_kind label_kind_of_braxel(Dec::t& d, Dec::offset o) {
  Dec::value v = Dec::read(d, o);
  if (auto* c = std::get_if<Dec::Cstor0>(&v)) {
    if (c->idx == 0) return label_kind::Label;
    if (c->idx == 1) return label_kind::Optional;
  }
  // For any other value this fails and does not return, so no return statement is needed after it.
  expected_value_of_type("label_kind", loc_label_kind, v);
}

Enc::immediate attrs_to_braxel(Enc::t& e, const attrs& at) {
  std::vector<Enc::immediate> pairs;
  pairs.reserve(at.size());
  // Each attribute is written as a two-item array of strings, inside one array in attribute order.
  for (const auto& [k, v] : at) pairs.push_back(Enc::array(e, {Imm::string(k), Imm::string(v)}));
  return Enc::array(e, pairs);
}

attrs attrs_of_braxel(Dec::t& d, Dec::offset o) {
  return Dec::list_of(
      [](Dec::t& dd, Dec::offset io) {
        auto [ko, vo] = read_pair(dd, io);
        // The key is read into its own variable, so it is decoded before the value whatever order
        // make_pair's arguments are evaluated in.
        std::string k = Dec::string(dd, ko);
        return std::make_pair(std::move(k), Dec::string(dd, vo));
      },
      d, o);
}

Enc::immediate to_braxel_raw(Enc::t& e, const t& x) {
  common::Depth_guard guard;
  // The constructor indexes 0 to 4 follow the variant order Var, Cstor, Arrow, Tuple, Attrs, which
  // is also what of_braxel_raw expects.
  return common::match(
      x.node().v, [&e](const Var& n) { return Enc::cstor(e, 0, {Imm::string(n.name)}); },
      [&e](const Cstor& n) {
        Enc::immediate args = list_to_braxel(e, n.args);
        return Enc::cstor(e, 1, {Imm::string(n.name), std::move(args)});
      },
      [&e](const Arrow& n) {
        // The result is encoded before the argument, and further down the attributes are encoded
        // before the expression. The argument lists still place the fields in constructor order.
        Enc::immediate r = to_braxel(e, n.ret);
        Enc::immediate a = to_braxel(e, n.arg);
        Enc::immediate lab = Imm::null;
        if (n.lab) {
          Enc::immediate pair = Enc::array(e, {label_kind_to_braxel(e, n.lab->first), Imm::string(n.lab->second)});
          // A present label is wrapped in a one-item array, which is the option form that
          // read_label expects.
          lab = Enc::array(e, {std::move(pair)});
        }
        return Enc::cstor(e, 2, {std::move(lab), std::move(a), std::move(r)});
      },
      [&e](const Tuple& n) {
        Enc::immediate items = list_to_braxel(e, n.items);
        return Enc::cstor(e, 3, {std::move(items)});
      },
      [&e](const Attrs& n) {
        Enc::immediate at = attrs_to_braxel(e, n.at);
        Enc::immediate ex = to_braxel(e, n.expr);
        return Enc::cstor(e, 4, {std::move(ex), std::move(at)});
      });
}

t of_braxel_raw(Dec::t& d, Dec::offset o) {
  common::Depth_guard guard;
  Dec::value v = Dec::read(d, o);
  auto* c = std::get_if<Dec::CstorN>(&v);
  // These are the items each constructor needs: Var 1, Cstor 2, Arrow 3, Tuple 1, Attrs 2. Extra
  // items are tolerated because the check uses <.
  static constexpr std::int64_t arity[] = {1, 2, 3, 1, 2};
  // The null test comes first and the index bounds come before the table lookup, so arity is never
  // indexed out of range.
  if (c == nullptr || c->idx < 0 || c->idx > 4 || c->c.num_items < arity[c->idx]) {
    expected_value_of_type("t", loc_t, v);
  }
  Dec::cursor cur = c->c;
  switch (c->idx) {
    case 0:
      return var(take(d, cur, Dec::string));
    case 1: {
      // Each take moves the shared cursor. Reading into named variables fixes the order as name,
      // then arguments, which function-argument evaluation order would not guarantee.
      std::string name = take(d, cur, Dec::string);
      return cstor(std::move(name), take(d, cur, read_list));
    }
    case 2: {
      label lab = take(d, cur, read_label);
      // The argument is taken before the result, in the order they were written; taking both
      // inside one call expression would leave the order unspecified.
      t a = take(d, cur, of_braxel);
      return arrow(std::move(lab), std::move(a), take(d, cur, of_braxel));
    }
    case 3:
      return tuple(take(d, cur, read_list));
    default: {
      t ex = take(d, cur, of_braxel);
      attrs at = take(d, cur, attrs_of_braxel);
      // The node is built directly rather than through attrs_, so an empty attribute list still
      // gives an Attrs node.
      return t(std::make_shared<const Node>(Node{Attrs{std::move(ex), std::move(at)}}));
    }
  }
}

bool cache_equal(const t& a, const t& b) {
  // Unlike equal, there is no same() shortcut, so an Arrow or Attrs node is unequal even to
  // itself.
  const auto& x = a.node().v;
  const auto& y = b.node().v;
  if (x.index() != y.index()) return false;
  auto list_equal = [](const std::vector<t>& p, const std::vector<t>& q) {
    if (p.size() != q.size()) return false;
    for (std::size_t i = 0; i < p.size(); ++i) {
      // Children are compared with cache_equal. A Cstor or Tuple that contains an Arrow or Attrs
      // anywhere therefore never equals anything, itself included.
      if (!cache_equal(p[i], q[i])) return false;
    }
    return true;
  };
  common::Depth_guard guard;
  return common::match(
      x, [&](const Var& p) { return p.name == std::get<Var>(y).name; },
      [&](const Cstor& p) {
        const auto& q = std::get<Cstor>(y);
        return p.name == q.name && list_equal(p.args, q.args);
      },
      [&](const Tuple& p) { return list_equal(p.items, std::get<Tuple>(y).items); },
      // Arrow and Attrs are never cached (see `init`).
      [](const auto&) { return false; });
}

std::size_t cache_hash(const t& x) {
  common::Depth_guard guard;
  // Each value is xored in and then multiplied, so the order of names and children changes the
  // hash.
  auto mix = [](std::size_t h, std::size_t v) { return (h ^ v) * 0x100000001b3ULL; };
  // The constructor index is part of the hash.
  std::size_t h = 0xcbf29ce484222325ULL ^ x.index();
  return common::match(
      x.node().v, [&](const Var& n) -> std::size_t { return mix(h, std::hash<std::string_view>()(n.name)); },
      [&](const Cstor& c) -> std::size_t {
        h = mix(h, std::hash<std::string_view>()(c.name));
        for (const auto& a : c.args) h = mix(h, cache_hash(a));
        return h;
      },
      [&](const Tuple& n) -> std::size_t {
        for (const auto& i : n.items) h = mix(h, cache_hash(i));
        return h;
      },
      [&](const auto&) -> std::size_t { return h; });
}

void init() {
  // The static flag makes repeated calls do nothing, so the caches are installed once.
  static bool done = false;
  if (done) return;
  done = true;
  Enc::Cache_options<t> opts;
  // Arrow and Attrs never hit: keep them out of the table.  The output is the
  // same, without filling the table with entries nothing can match.
  opts.skip = [](const t& x) {
    const auto& n = x.node().v;
    return std::holds_alternative<Arrow>(n) || std::holds_alternative<Attrs>(n);
  };
  // The writer cell is given to the encode cache together with the equality, the hash and the skip
  // rule.
  Enc::add_cache_with<t>(cache_equal, cache_hash, to_braxel_ref, std::move(opts));
  // The reader cell is given to the decode cache in the same way.
  Dec::add_cache(of_braxel_ref);
}

}  // namespace orvanekit::typereg::Ty_expr
