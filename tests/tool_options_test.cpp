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
using sattime::test::ChildResult;
using sattime::test::kZones;
using sattime::test::run_in_child;
using sattime::test::ScopedEnv;
using sattime::test::ScopedTz;
using sattime::test::TempTree;

// Every option that takes a value takes it after '=' too; -h and -V.
TEST(ToolErrors, OptionsWithEquals) {
  const TempTree tree("tool");
  const std::string& dir = tree.root();
  write_file(dir + "/times", "2005001\n");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string out;
  };
  const Case cases[] = {
      {"--unix=", {"--to=iso", "--unix=1104537600.5"}, "2005-01-01T00:00:00.500Z\n"},
      {"--from= and --file=", {"--from=ydhmsf", "--to", "unix", "--file=" + dir + "/times"},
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
  const ChildResult bad = sattime({"--json=yes", "2005001"});
  EXPECT_EQ(2, bad.exit_status);
  EXPECT_EQ(0u, bad.err.find("sattime: option '--json' takes no value\n")) << bad.err;
  std::remove((dir + "/times").c_str());
}

// The reading of a command line, without a process.
TEST(ToolOptions, ParseOptions) {
  using sattime::tool::Form;
  using sattime::tool::Mode;
  const auto parse = [](std::vector<std::string> args, sattime::tool::Options* opt,
                        std::string* error) {
    std::vector<char*> argv{const_cast<char*>("sattime")};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return sattime::tool::parse_options(static_cast<int>(argv.size() - 1), argv.data(), opt,
                                        error);
  };
  sattime::tool::Options opt;
  std::string error;
  ASSERT_TRUE(parse({"--to=tai93", "-1.5", "--unix=5", "--", "--json"}, &opt, &error)) << error;
  EXPECT_EQ(Form::kTai93, opt.to);
  ASSERT_EQ(3u, opt.operands.size());
  EXPECT_EQ("-1.5", opt.operands[0].text);
  EXPECT_EQ(Form::kUnix, opt.operands[1].form);
  EXPECT_EQ("5", opt.operands[1].text);
  EXPECT_EQ("--json", opt.operands[2].text);
  EXPECT_FALSE(opt.write.json);
  sattime::tool::Options leap;
  ASSERT_TRUE(parse({"--make-leap-file", "/x/list"}, &leap, &error));
  EXPECT_EQ(Mode::kMakeLeapFile, leap.mode);
  EXPECT_EQ("/x/list", leap.leap_list);
  sattime::tool::Options bad;
  EXPECT_FALSE(parse({"--file"}, &bad, &error));
  EXPECT_EQ("--file needs a FILE", error);
}

}  // namespace
