// Every declaration the libraries register at start-up, as one golden listing
// (tests/fixtures/registry/declarations.txt, in start-up order, and
// others.txt for the few declared without a description), so that a change
// of any description shows in review.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "api/artifact/startup.hpp"
#include "kit/derive/reg.hpp"
#include "kit/top/startup.hpp"
#include "kit/typereg/typereg.hpp"
#include "tests/support/support.hpp"

namespace {

void start() {
  static char name[] = "registry_golden_test";
  static char* argv[] = {name, nullptr};
  orvanekit::startup(1, argv);
  orvanex::startup();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("Orvanex", 0) == 0) out.push_back(line);
  return out;
}

std::string golden(const std::string& name) { return orvanex_test::source_file("tests/fixtures/registry/" + name); }

// The same lines in any order: other tests of this process may have started
// some modules before the whole start-up ran.
TEST(Registry_golden, EveryDescribedDeclaration) {
  start();
  auto got = lines_of(orvanekit::derive::dump_declared());
  auto want = lines_of(golden("declarations.txt"));
  ASSERT_FALSE(want.empty());
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  std::vector<std::string> missing, extra;
  std::set_difference(want.begin(), want.end(), got.begin(), got.end(), std::back_inserter(missing));
  std::set_difference(got.begin(), got.end(), want.begin(), want.end(), std::back_inserter(extra));
  std::string report;
  for (const auto& l : missing) report += "missing: " + l + "\n";
  for (const auto& l : extra) report += "extra:   " + l + "\n";
  EXPECT_EQ(report, "");
}

// A registered declaration in the listing's form, its types shown by the
// registry's own printer.
std::string dump_entry(const orvanekit::typereg::Ty_def::t& d) {
  namespace Ty_def = orvanekit::typereg::Ty_def;
  namespace X = orvanekit::typereg::Ty_expr;
  std::string s = d.path + ".";
  if (!d.params.empty()) {
    s += "(";
    for (std::size_t i = 0; i < d.params.size(); ++i) s += (i ? ", '" : "'") + d.params[i];
    s += ") ";
  }
  s += d.name + " = ";
  auto fields = [](const std::vector<std::string>& labels, const std::vector<X::t>& types) {
    std::string f = "{ ";
    for (std::size_t i = 0; i < types.size(); ++i) f += (i ? "; " : "") + labels[i] + " : " + X::show(types[i]);
    return f + " }";
  };
  if (const auto* a = std::get_if<Ty_def::Alias>(&d.def)) {
    s += X::show(a->expr);
  } else if (const auto* alg = std::get_if<Ty_def::Algebraic>(&d.def)) {
    for (std::size_t i = 0; i < alg->cstors.size(); ++i) {
      const auto& c = alg->cstors[i];
      s += (i ? " | " : "| ") + c.name;
      if (c.labels) {
        s += " of " + fields(*c.labels, c.args);
      } else {
        for (std::size_t k = 0; k < c.args.size(); ++k) s += (k ? " * " : " of ") + X::show(c.args[k]);
      }
    }
  } else {
    std::vector<std::string> labels;
    std::vector<X::t> types;
    for (const auto& [l, t] : std::get<Ty_def::Record>(d.def).fields) {
      labels.push_back(l);
      types.push_back(t);
    }
    s += fields(labels, types);
  }
  if (d.unboxed) s += " [unboxed]";
  // One line: the printer's line breaks and their indentation become a space.
  std::string flat;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\n') {
      flat += s[i];
      continue;
    }
    while (i + 1 < s.size() && s[i + 1] == ' ') ++i;
    flat += ' ';
  }
  return flat;
}

// The types registered without a description (the MIR states' own
// declarations) are listed in a golden file of their own, so that together
// the two listings hold every registered type.
TEST(Registry_golden, EveryOtherRegisteredType) {
  start();
  std::set<std::string> listed;
  for (const auto& l : lines_of(orvanekit::derive::dump_declared())) {
    // "<unit>.<name> = ..." or "<unit>.(<params>) <name> = ..."
    std::string head = l.substr(0, l.find(" = "));
    std::size_t dot = head.find('.');
    std::string name = head.substr(dot + 1);
    if (name.rfind("(", 0) == 0) name = name.substr(name.find(") ") + 2);
    listed.insert(head.substr(0, dot) + "." + name);
  }
  std::vector<std::string> others;
  orvanekit::typereg::to_iter(orvanekit::typereg::global(), [&](const orvanekit::typereg::group& g) {
    for (const auto& d : g)
      if (d.path.rfind("Orvanex", 0) == 0 && !listed.count(d.path + "." + d.name)) others.push_back(dump_entry(d));
  });
  auto want = lines_of(golden("others.txt"));
  ASSERT_FALSE(want.empty());
  std::sort(others.begin(), others.end());
  std::sort(want.begin(), want.end());
  std::string got_text, want_text;
  for (const auto& l : others) got_text += l + "\n";
  for (const auto& l : want) want_text += l + "\n";
  EXPECT_EQ(got_text, want_text);
}

}  // namespace
