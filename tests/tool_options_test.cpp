// The sattime command's tests of tools/options.cpp: the command line, read into what to do.
#include <erfa.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child.hpp"
#include "epochs.hpp"
#include "glibc_time.hpp"
#include "options.hpp"
#include "output.hpp"
#include "sattime.h"
#include "scoped_env.hpp"
#include "temp_tree.hpp"
#include "tool_cli.hpp"

namespace {

using namespace sattime::test::cli;
using sattime::test::cli::sattime;

// Every option that takes a value takes it after '=' too; -h and -V.
TEST(ToolErrors, OptionsWithEquals) {
  const TempTree tree("tool");
  // A reference into tree, which must therefore outlive each use of dir.
  const std::string& dir = tree.root();
  write_file(dir + "/times", "2005001\n");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string out;
  };
  // Both ways of giving a value are mixed within a case, so neither depends on the other. The -f
  // case has no --from: 2005001 is recognized from its own shape. The version expected is asked of
  // the library, so a new release needs no change here.
  const Case cases[] = {
      {"--unix=", {"--to=iso", "--unix=1104537600.5"}, "2005-01-01T00:00:00.500Z\n"},
      {"--from= and --file=",
       {"--from=ydhmsf", "--to", "unix", "--file=" + dir + "/times"},
       "1104537600\n"},
      {"-fFILE", {"--to", "unix", "-f" + dir + "/times"}, "1104537600\n"},
      {"--ccsds=", {"--to", "iso", "--ccsds=430F02932FF40000"}, "2005-01-01T12:00:00.500Z\n"},
      {"-V", {"-V"}, std::string("sattime ") + sattime_version() + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChildResult r = sattime(c.args);
    EXPECT_EQ(0, r.exit_status) << r.err;
    EXPECT_EQ(c.out, r.out);
  }
  const ChildResult h = sattime({"-h"});
  EXPECT_EQ(0, h.exit_status);
  EXPECT_EQ(0u, h.out.find("usage: sattime "));
  const ChildResult made = sattime({"--make-leap-file=" + std::string(kLeapList)});
  EXPECT_EQ(0, made.exit_status);
  EXPECT_EQ(0u, made.out.find("sattime --make-leap-file from " + std::string(kLeapList)));
  // An option without a value must refuse one given after '=', not ignore it, and that is a usage
  // error with exit 2.
  const ChildResult bad = sattime({"--json=yes", "2005001"});
  EXPECT_EQ(2, bad.exit_status);
  EXPECT_EQ(0u, bad.err.find("sattime: option '--json' takes no value\n")) << bad.err;
  std::remove((dir + "/times").c_str());
}

// One --ccsds-format per kind of code: a second for the same kind is a usage
// error naming both, as no layout would silently win; one of each kind is
// taken.
TEST(ToolErrors, SecondCcsdsFormatOfAKind) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string err;  // "" when taken
  };
  const std::vector<std::string> kTo = {"--to", "cds", "2005-01-01T12:00:00.5Z"};
  // Takes its arguments by value, so the shared tail is added to a copy and kTo serves each case
  // unchanged.
  const auto with = [&](std::vector<std::string> a) {
    a.insert(a.end(), kTo.begin(), kTo.end());
    return a;
  };
  // The message names the later layout first, then the one it clashes with. A suffix does not make
  // a new kind, so cuc:4.2:p clashes with cuc:4.2, and repeating the very same word is refused as
  // well.
  const Case cases[] = {
      {"two CDS layouts", with({"--ccsds-format", "cds:2.0", "--ccsds-format=cds:2.2"}),
       "sattime: --ccsds-format: 'cds:2.2' after 'cds:2.0': one layout per kind of code\n"},
      {"two CUC layouts", with({"--ccsds-format", "cuc:4.2", "--ccsds-format", "cuc:4.2:p"}),
       "sattime: --ccsds-format: 'cuc:4.2:p' after 'cuc:4.2': one layout per kind of code\n"},
      {"pfield twice", with({"--ccsds-format", "pfield", "--ccsds-format", "pfield"}),
       "sattime: --ccsds-format: 'pfield' after 'pfield': one layout per kind of code\n"},
      {"one of each kind", with({"--ccsds-format", "cuc:4.2", "--ccsds-format", "cds:2.2"}), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChildResult r = sattime(c.args);
    // The accepted case is compared with a run given the CDS layout alone, which shows that a CUC
    // layout beside it leaves CDS output as it was.
    if (c.err.empty()) {
      EXPECT_EQ(0, r.exit_status) << r.err;
      EXPECT_EQ(sattime({"--ccsds-format", "cds:2.2", "--to", "cds", "2005-01-01T12:00:00.5Z"}).out,
                r.out);
      continue;
    }
    // Standard output must be empty: the command line is refused before any time is converted.
    EXPECT_EQ(2, r.exit_status);
    EXPECT_EQ("", r.out);
    EXPECT_EQ(0u, r.err.find(c.err)) << r.err;
  }
}

// The bash completion, run in bash against this command: --from offers the
// input forms and --to the output forms of the form table, each taken by the
// command; options are the option table and --FORM for each input form, each
// known to the reader, and every option --help names is among them.
TEST(ToolCompletion, WordsComeFromTheFormAndOptionTables) {
  const std::string script = SATTIME_SOURCE_DIR "/completions/sattime";
  // COMPREPLY for a command line ending in cur after prev, one word a line.
  const auto complete = [&](const std::string& prev, const std::string& cur) {
    // Sets what bash would set on a Tab press, then calls the completion function directly. Word 0
    // is the command, word 1 is prev and word 2, chosen by COMP_CWORD, is the one being completed.
    // The words stand in single quotes, so prev and cur must not contain one.
    const std::string code = "source '" + script + "'; COMP_WORDS=('" SATTIME_CLI "' '" + prev +
                             "' '" + cur +
                             "'); COMP_CWORD=2; _sattime; printf '%s\\n' "
                             "\"${COMPREPLY[@]}\"";
    return lines_of(run_exe("/bin/bash", {"-c", code}).out);
  };
  // Expected words are collected in table order, and the vectors are compared whole, so the
  // completion must offer the same names in the same order with nothing extra.
  std::vector<std::string> inputs, outputs;
  for (const sattime::tool::FormInfo& f : sattime::tool::all_forms()) {
    if (f.input) inputs.push_back(f.name);
    if (f.output) outputs.push_back(f.name);
  }
  EXPECT_EQ(inputs, complete("--from", ""));
  EXPECT_EQ(outputs, complete("--to", ""));
  EXPECT_EQ(std::vector<std::string>{"tai93"}, complete("--to", "tai9"));
  // Input is empty, so exit 0 shows that the form's name is accepted without any time being
  // converted. The count form is given an epoch to count from.
  for (const std::string& form : inputs) {
    std::vector<std::string> args = {"--from", form, "--to", "unix"};
    if (form == "count") args.insert(args.end(), {"--epoch", "unix"});
    EXPECT_EQ(0, sattime(args, "").exit_status) << "--from " << form;
  }
  for (const std::string& form : outputs) {
    std::vector<std::string> args = {"--from", "unix", "--to", form};
    if (form == "count") args.insert(args.end(), {"--epoch", "unix"});
    EXPECT_EQ(0, sattime(args, "").exit_status) << "--to " << form;
  }
  // --json takes no value, so the word after it is completed as an option and not as some option's
  // argument.
  const std::vector<std::string> options = complete("--json", "--");
  for (const std::string& o : options) {
    sattime::tool::Options opt;
    std::string error;
    std::string arg = o;
    std::vector<char*> argv{const_cast<char*>("sattime"), arg.data(), nullptr};
    // The result is ignored on purpose: an option that needs a value fails here for lack of one,
    // as --file does. Only the words "unknown option" in the error count. The argument is copied
    // into arg because argv needs writable characters.
    sattime::tool::parse_options(2, argv.data(), &opt, &error);
    EXPECT_EQ(std::string::npos, error.find("unknown option")) << o << ": " << error;
  }
  // Every option --help names is offered: the failure names those missing.
  const std::string help = sattime({"--help"}).out;
  std::vector<std::string> missing;
  // Picks option names out of the help text: from each "--" it runs over lower-case letters,
  // digits and hyphens, so a name like --make-leap-file stays whole and stops before a space or
  // '='. A bare "--" is dropped by the size check, and a name found twice is listed once.
  for (size_t at = help.find("--"); at != std::string::npos; at = help.find("--", at + 2)) {
    size_t end = at + 2;
    while (end < help.size() &&
           (std::islower(static_cast<unsigned char>(help[end])) ||
            std::isdigit(static_cast<unsigned char>(help[end])) || help[end] == '-'))
      ++end;
    const std::string name = help.substr(at, end - at);
    if (name.size() > 2 && std::find(options.begin(), options.end(), name) == options.end() &&
        std::find(missing.begin(), missing.end(), name) == missing.end())
      missing.push_back(name);
  }
  EXPECT_EQ(std::vector<std::string>{}, missing) << "options in --help that completion lacks";
}

// The reading of a command line, without a process.
TEST(ToolOptions, ParseOptions) {
  using sattime::tool::Form;
  using sattime::tool::Mode;
  // The strings belong to this call and are gone when it returns, while the tests read opt
  // afterwards, so opt must not keep pointers into argv. The closing null pointer is part of argv
  // but not of the count, hence size() - 1.
  const auto parse = [](std::vector<std::string> args, sattime::tool::Options* opt,
                        std::string* error) {
    std::vector<char*> argv{const_cast<char*>("sattime")};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return sattime::tool::parse_options(static_cast<int>(argv.size() - 1), argv.data(), opt, error);
  };
  sattime::tool::Options opt;
  std::string error;
  // "-1.5" begins with a dash yet is a time, and --unix=5 is an operand carrying its own form.
  // After "--" even --json is an operand, so the JSON flag stays off. Operands keep their order,
  // and their number is asserted before they are indexed.
  ASSERT_TRUE(parse({"--to=tai93", "-1.5", "--unix=5", "--", "--json"}, &opt, &error)) << error;
  EXPECT_EQ(Form::kTai93, opt.to);
  ASSERT_EQ(3u, opt.operands.size());
  EXPECT_EQ("-1.5", opt.operands[0].text);
  EXPECT_EQ(Form::kUnix, opt.operands[1].form);
  EXPECT_EQ("5", opt.operands[1].text);
  EXPECT_EQ("--json", opt.operands[2].text);
  EXPECT_FALSE(opt.write.json);
  // Each parse gets a fresh Options, so nothing set by an earlier command line can make a check
  // pass.
  sattime::tool::Options leap;
  ASSERT_TRUE(parse({"--make-leap-file", "/x/list"}, &leap, &error));
  EXPECT_EQ(Mode::kMakeLeapFile, leap.mode);
  EXPECT_EQ("/x/list", leap.leap_list);
  sattime::tool::Options bad;
  // A value option at the end of the line has nothing to take. The reader returns false with the
  // bare message, without the "sattime: " that the command's own errors start with.
  EXPECT_FALSE(parse({"--file"}, &bad, &error));
  EXPECT_EQ("--file needs a FILE", error);
}

}  // namespace
