/*
 * Turns a function decomposition into Python test code. Each region's metadata is read into named
 * argument terms, an expected term, an invariant and constraints; the terms go through the term
 * converter, and either one test function per region or a single test-data dict is produced. The
 * invariant and constraints can also be formatted as YAML, through a libyaml emitter whose output
 * callback appends to a string, or as a markdown list. The overloads taking the decomposition by
 * rvalue let the conversion free its parts as it goes.
 */
#include "codegen/lib/parse_fun_decomp.hpp"

#include <yaml.h>

#include <cstdio>
#include <limits>
#include <string_view>
#include <variant>

#include "codegen/lib/yaml_reader.hpp"
#include "kit/common/exn.hpp"

namespace orvanex::codegen::Parse_fun_decomp {

namespace {

using orvanekit::common::fail;

using meta = Region::meta<Mir_term::t>;
using meta_entries = std::vector<std::pair<std::string, meta>>;

// The first entry under `key`; none raises Not_found.
const meta& assoc(const meta_entries& entries, std::string_view key) {
  // Linear search; with duplicate keys the first entry wins.
  for (const auto& [k, v] : entries)
    if (k == key) return v;
  orvanekit::common::not_found();
}

const std::string& meta_string(const meta& m, const char* what) {
  const auto* s = std::get_if<Region::String>(&m);
  if (s == nullptr) {
    // Longer descriptions are cut by snprintf to fit the buffer.
    char msg[96];
    std::snprintf(msg, sizeof msg, "Never: %s should be a meta string", what);
    fail(msg);
  }
  return s->s;
}

// An emitter writing into a string; frees itself on every path.
class Yaml_writer {
 public:
  Yaml_writer() {
    // The emitter keeps `this` as its output target, which is why copying is deleted.
    if (!yaml_emitter_initialize(&emitter_)) throw orvanekit::common::Out_of_memory();
    yaml_emitter_set_output(&emitter_, &Yaml_writer::write, this);
  }
  ~Yaml_writer() { yaml_emitter_delete(&emitter_); }
  Yaml_writer(const Yaml_writer&) = delete;
  Yaml_writer& operator=(const Yaml_writer&) = delete;

  void stream_start() {
    yaml_event_t e;
    yaml_stream_start_event_initialize(&e, YAML_UTF8_ENCODING);
    emit(e);
  }
  void stream_end() {
    yaml_event_t e;
    yaml_stream_end_event_initialize(&e);
    emit(e);
  }
  void document_start() {
    yaml_event_t e;
    // Implicit document start and end, so no explicit document markers are written.
    yaml_document_start_event_initialize(&e, nullptr, nullptr, nullptr, 1);
    emit(e);
  }
  void document_end() {
    yaml_event_t e;
    yaml_document_end_event_initialize(&e, 1);
    emit(e);
  }
  void mapping_start() {
    yaml_event_t e;
    yaml_mapping_start_event_initialize(&e, nullptr, nullptr, 1, YAML_ANY_MAPPING_STYLE);
    emit(e);
  }
  void mapping_end() {
    yaml_event_t e;
    yaml_mapping_end_event_initialize(&e);
    emit(e);
  }
  void sequence_start() {
    yaml_event_t e;
    yaml_sequence_start_event_initialize(&e, nullptr, nullptr, 1, YAML_ANY_SEQUENCE_STYLE);
    emit(e);
  }
  void sequence_end() {
    yaml_event_t e;
    yaml_sequence_end_event_initialize(&e);
    emit(e);
  }
  // A string scalar: quoted when a reader would take its plain text for
  // something else (null, a boolean, a number).
  void scalar(const std::string& s) {
    yaml_event_t e;
    // A string whose plain form would resolve to another type, such as true or 42, is written
    // single-quoted so it reads back as a string.
    const bool plain_is_string = Yaml_reader::resolve_scalar(s).is_string();
    // libyaml takes the length as an int, so longer strings are refused before the event is made.
    if (s.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
        !yaml_scalar_event_initialize(&e, nullptr, nullptr, reinterpret_cast<yaml_char_t*>(const_cast<char*>(s.data())),
                                      static_cast<int>(s.size()), 1, 1,
                                      plain_is_string ? YAML_ANY_SCALAR_STYLE : YAML_SINGLE_QUOTED_SCALAR_STYLE))
      orvanekit::common::invalid_arg("yaml: scalar too long");
    emit(e);
  }

  std::string take() { return std::move(out_); }

 private:
  static int write(void* self, unsigned char* buffer, size_t size) {
    static_cast<Yaml_writer*>(self)->out_.append(reinterpret_cast<const char*>(buffer), size);
    // Returning 1 tells libyaml the write succeeded; appending reports no failure through this
    // callback.
    return 1;
  }
  void emit(yaml_event_t& e) {
    if (!yaml_emitter_emit(&emitter_, &e)) {
      // The emitter's own description of the problem, when it has one.
      std::string problem = emitter_.problem != nullptr ? emitter_.problem : "emitter error";
      orvanekit::common::invalid_arg("yaml: " + problem);
    }
  }

  yaml_emitter_t emitter_;
  std::string out_;
};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

region_data parse_region(const Region::t_poly<Mir_term::t, Mir_type::t>& r) {
  // Each lookup raises Not_found when its key is missing; the model must be an Assoc whose values
  // are all terms.
  const auto* model = std::get_if<Region::Assoc<Mir_term::t>>(&assoc(r.meta, "model"));
  if (model == nullptr) fail("Never: model should be an Assoc");
  std::vector<std::pair<std::string, Mir_term::t>> args;
  args.reserve(model->entries.size());
  for (const auto& [k, v] : model->entries) {
    const auto* t = std::get_if<Region::Term<Mir_term::t>>(&v);
    if (t == nullptr) fail("Never: values of model assoc should be a term");
    args.emplace_back(k, t->t);
  }
  const auto* eval = std::get_if<Region::Term<Mir_term::t>>(&assoc(r.meta, "model_eval"));
  if (eval == nullptr) fail("Never: model_eval should be a term");
  const auto* strs = std::get_if<Region::Assoc<Mir_term::t>>(&assoc(r.meta, "str"));
  if (strs == nullptr) fail("Never: meta_str should be an Assoc");
  // The invariant and the constraints both come from the "str" entry.
  std::string invariant = meta_string(assoc(strs->entries, "invariant"), "invariant");
  const auto* cs = std::get_if<Region::List<Mir_term::t>>(&assoc(strs->entries, "constraints"));
  if (cs == nullptr) fail("Never: constraints should be a meta list");
  std::vector<std::string> constraints;
  constraints.reserve(cs->items.size());
  for (const auto& c : cs->items) constraints.push_back(meta_string(c, "constraint"));
  return region_data{std::move(args), eval->t, std::move(invariant), std::move(constraints)};
}

std::vector<stmt> uniq_stmts(const std::vector<stmt>& stmts) {
  // Statements have no hash; compare each with the ones kept so far.
  std::vector<stmt> kept;
  for (const auto& s : stmts) {
    bool seen = false;
    for (const auto& k : kept)
      if (Ast_types::equal_stmt(s, k)) {
        seen = true;
        break;
      }
    if (!seen) kept.push_back(s);
  }
  return kept;
}

std::string format_invariant_constraints_as_yaml_string(const std::string& invariant,
                                                        const std::vector<std::string>& constraints, bool fenced) {
  Yaml_writer w;
  w.stream_start();
  w.document_start();
  w.mapping_start();
  w.scalar("invariant");
  w.scalar(invariant);
  w.scalar("constraints");
  w.sequence_start();
  for (const auto& c : constraints) w.scalar(c);
  w.sequence_end();
  w.mapping_end();
  w.document_end();
  w.stream_end();
  std::string text = w.take();
  // Unfenced, the emitter's text is returned as written; fenced, it is trimmed so the fence lines
  // sit directly around it.
  if (!fenced) return text;
  std::string out = "```yaml\n";
  out += trim(text);
  out += "\n```";
  return out;
}

std::string indent(std::size_t n, std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  std::string out(n, ' ');
  out += text;
  return out;
}

std::string format_invariant_constraints_as_markdown_list(const std::string& invariant,
                                                          const std::vector<std::string>& constraints) {
  // Invariant "x > 0" with constraints a and b gives "- invariant: x > 0", "- constraints:", "
  // - a", "    - b", each line ending in a newline.
  std::string out = "- invariant: ";
  out += invariant;
  out += "\n- constraints:\n";
  for (const auto& c : constraints) {
    out += indent(4, "- " + c);
    out += '\n';
  }
  return out;
}

namespace {

// The conversion; with `owned` (the decomposition itself, handed over), each
// part of the work is let go as soon as what follows no longer needs it (the
// regions once read, the regions' data once their terms are converted, each
// test's name, text and arguments once its function holds copies), so that
// their memory goes to the statements.
// Each statement goes to `emit` as soon as it is made.
void convert(const Fun_decomp::t_poly<Mir_term::t, Mir_type::t>& fd,
             Fun_decomp::t_poly<Mir_term::t, Mir_type::t>* owned, bool as_dict, const statement_sink& emit) {
  // Set only by the overloads that take the decomposition by rvalue.
  const bool release = owned != nullptr;
  const std::string& f = fd.f_id.name();
  // Read before the regions may be released; every later loop uses `n`, not the regions' size.
  const std::size_t n = fd.regions.size();

  std::vector<region_data> data;
  data.reserve(n);
  for (const auto& r : fd.regions) data.push_back(parse_region(r));
  // Swapping with an empty vector frees the capacity, which clear would keep; `fd` and `*owned`
  // are the same object, so `fd.regions` is empty from here on.
  if (release) decltype(owned->regions)().swap(owned->regions);

  std::vector<Ast::kwargs> args(n);
  for (std::size_t i = 0; i < n; ++i) {
    args[i].reserve(data[i].args.size());
    for (const auto& [name, t] : data[i].args)
      args[i].emplace_back(name, Parse_common::unwrap(Parse_term::parse_term(t)).value);
  }

  std::vector<std::string> names;
  names.reserve(n);
  // Tests are numbered from one: test_1 to test_n.
  for (std::size_t i = 1; i <= n; ++i) names.push_back("test_" + std::to_string(i));

  // The docstrings go into the test functions only.
  std::vector<std::string> docs;
  // Left empty in dict mode; it is only indexed on the function path below.
  if (!as_dict) {
    docs.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
      docs.push_back(names[i] + "\n\n" +
                     format_invariant_constraints_as_markdown_list(data[i].invariant, data[i].constraints));
  }

  std::vector<Parse_common::conversion> expected;
  expected.reserve(n);
  // The expected values are converted after all arguments, and the region data is freed only after
  // both.
  for (const auto& d : data) expected.push_back(Parse_common::unwrap(Parse_term::parse_term(d.expected)));
  if (release) std::vector<region_data>().swap(data);

  if (as_dict) {
    std::vector<expr> values;
    values.reserve(n);
    for (auto& e : expected) values.push_back(std::move(e.value));
    // Dict mode emits a single statement holding every name, argument set and expected value.
    emit(Ast::mk_test_data_dict(names, args, values));
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    emit(Ast::mk_test_function_def(names[i], f, docs[i], args[i], expected[i].annot, std::move(expected[i].value)));
    // Each test's pieces are freed right after its statement is emitted.
    if (release) {
      std::string().swap(names[i]);
      std::string().swap(docs[i]);
      Ast::kwargs().swap(args[i]);
      expected[i].annot.reset();
    }
  }
}

std::vector<stmt> collect(const Fun_decomp::t_poly<Mir_term::t, Mir_type::t>& fd,
                          Fun_decomp::t_poly<Mir_term::t, Mir_type::t>* owned, bool as_dict) {
  std::vector<stmt> out;
  // One statement in dict mode, otherwise one per region; the size is read before the conversion
  // can empty the regions.
  out.reserve(as_dict ? 1 : fd.regions.size());
  convert(fd, owned, as_dict, [&out](stmt s) { out.push_back(std::move(s)); });
  return out;
}

}  // namespace

std::vector<stmt> parse_fun_decomp(const Fun_decomp::t_poly<Mir_term::t, Mir_type::t>& fd, bool as_dict) {
  return collect(fd, nullptr, as_dict);
}

std::vector<stmt> parse_fun_decomp(Fun_decomp::t_poly<Mir_term::t, Mir_type::t>&& fd, bool as_dict) {
  // The same object is both the view and the owned copy, so the caller's decomposition is left
  // without its regions.
  return collect(fd, &fd, as_dict);
}

void parse_fun_decomp(Fun_decomp::t_poly<Mir_term::t, Mir_type::t>&& fd, bool as_dict, const statement_sink& emit) {
  // Statements reach `emit` one at a time instead of being collected into a vector.
  convert(fd, &fd, as_dict, emit);
}

}  // namespace orvanex::codegen::Parse_fun_decomp
