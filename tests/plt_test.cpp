// The built shared library, read back with objdump: no bulk form reaches an
// exported function of the library through the PLT (each element would pay an
// indirect jump and lose inlining), and the exact double readers make no libm
// call. The call graph is followed from each bulk form through every direct
// call and tail jump.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

std::string run(const std::string& command) {
  std::string text;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return text;
  char buf[4096];
  size_t got = 0;
  while ((got = fread(buf, 1, sizeof buf, pipe)) > 0) text.append(buf, got);
  pclose(pipe);
  return text;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// A function's name without a compiler suffix part (.cold, .part.0, ...): the
// parts are one function for this check.
std::string base_name(const std::string& name) { return name.substr(0, name.find('.')); }

struct Library {
  std::set<std::string> exported;                      // functions defined and exported
  std::map<std::string, std::set<std::string>> calls;  // function -> functions it enters
};

Library read_library(const std::string& path) {
  Library lib;
  // "0000000000012340 g    DF .text  00000000000000a1  Base        isleap_n"
  const std::regex dynamic(R"(^[0-9a-f]+ g\s+DF \.text\s+[0-9a-f]+\s+(?:\S+\s+)?(\S+)$)");
  for (const std::string& line : lines_of(run("objdump -T '" + path + "'"))) {
    std::smatch m;
    if (std::regex_match(line, m, dynamic)) lib.exported.insert(m[1]);
  }
  const std::regex head(R"(^[0-9a-f]+ <([^>]+)>:$)");
  const std::regex branch(R"(\s(?:call|jmp)\s+[0-9a-f]+ <([^>+]+)(?:\+0x[0-9a-f]+)?>$)");
  std::string current;
  for (const std::string& line : lines_of(run("objdump -d --no-show-raw-insn '" + path + "'"))) {
    std::smatch m;
    if (std::regex_match(line, m, head)) {
      current = base_name(m[1]);
    } else if (!current.empty() && std::regex_search(line, m, branch)) {
      const std::string target = m[1];
      if (target.ends_with("@plt")) {
        lib.calls[current].insert(target);
      } else if (base_name(target) != current) {
        lib.calls[current].insert(base_name(target));
      }
    }
  }
  return lib;
}

const Library& library() {
  static const Library lib = read_library(SATTIME_LIBRARY);
  return lib;
}

// Every PLT entry reachable from `from`, each with the function that calls it.
std::map<std::string, std::string> plt_reached(const Library& lib, const std::string& from) {
  std::map<std::string, std::string> plt;
  std::set<std::string> seen = {from};
  std::vector<std::string> todo = {from};
  while (!todo.empty()) {
    const std::string f = todo.back();
    todo.pop_back();
    const auto it = lib.calls.find(f);
    if (it == lib.calls.end()) continue;
    for (const std::string& t : it->second) {
      if (t.ends_with("@plt")) {
        plt.emplace(t.substr(0, t.size() - 4), f);
      } else if (seen.insert(t).second) {
        todo.push_back(t);
      }
    }
  }
  return plt;
}

TEST(Plt, LibraryIsReadBack) {
  const Library& lib = library();
  // Known exported functions and a known call edge, so that a change of
  // objdump's format cannot make the checks below pass on nothing.
  EXPECT_TRUE(lib.exported.count("isodate2unix_n") == 1 && lib.exported.count("addmsec") == 1);
  EXPECT_FALSE(lib.calls.empty());
  EXPECT_FALSE(plt_reached(lib, "sattime_leap_load").empty());
}

TEST(Plt, NoBulkFormEntersAnExportedFunctionThroughThePlt) {
  const Library& lib = library();
  int bulk_forms = 0;
  for (const std::string& f : lib.exported) {
    if (!f.ends_with("_n")) continue;
    ++bulk_forms;
    for (const auto& [callee, caller] : plt_reached(lib, f)) {
      EXPECT_EQ(lib.exported.count(callee), 0u)
          << f << " reaches " << callee << "@plt (called in " << caller << ")";
    }
  }
  EXPECT_GT(bulk_forms, 0);
}

TEST(Plt, NoLibraryFunctionEntersAnotherThroughThePlt) {
  const Library& lib = library();
  for (const auto& [f, targets] : lib.calls) {
    for (const std::string& t : targets) {
      if (!t.ends_with("@plt")) continue;
      EXPECT_EQ(lib.exported.count(t.substr(0, t.size() - 4)), 0u) << f << " calls " << t;
    }
  }
}

// The exact double readers split a double by its bits.
TEST(Plt, ExactDoubleReadersCallNoLibm) {
  const Library& lib = library();
  const std::set<std::string> libm = {"frexp", "ldexp", "scalbn", "modf"};
  for (const char* f : {"sattime_from_unix_n", "sattime_from_unix", "sattime_from_tai58",
                        "sattime_from_tai93", "sattime_from_tai58_n", "sattime_from_tai93_n"}) {
    for (const auto& [callee, caller] : plt_reached(lib, f)) {
      EXPECT_EQ(libm.count(callee), 0u) << f << " reaches " << callee << " (in " << caller << ")";
    }
  }
}

}  // namespace
