// The sattime command's tests of tools/output.cpp: standard output and JSON. Writes that fail, lost
// output, results that leave while the input pauses, JSON strings valid whatever the bytes.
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

// Runs the command with its standard output set up by `setup` (in the child,
// before exec) and SIGPIPE ignored, as a parent that ignores it leaves it.
ChildResult sattime_with_stdout(const std::vector<std::string>& args, int in_fd,
                                const std::function<void()>& setup) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(SATTIME_CLI));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return run_in_child([&] {
    signal(SIGPIPE, SIG_IGN);
    if (in_fd >= 0) dup2(in_fd, 0);
    setup();
    execv(SATTIME_CLI, argv.data());
    _exit(127);
  });
}

// With SIGPIPE ignored, a reader that has gone makes bulk mode stop at the
// first failed write: one message, exit 1, and most of a long input unread
// (the offset of the shared input file shows how far it read).
TEST(ToolOutput, BulkStopsAtTheFirstFailedWrite) {
  char in_name[] = "/tmp/sattime-in-XXXXXX";
  const int in_fd = mkstemp(in_name);
  ASSERT_LE(0, in_fd);
  std::string block;
  for (int i = 0; i < 100000; ++i) block += "1104537600\n";
  for (int i = 0; i < 16; ++i)
    ASSERT_EQ(static_cast<ssize_t>(block.size()), write(in_fd, block.data(), block.size()));
  const off_t size = lseek(in_fd, 0, SEEK_CUR);
  lseek(in_fd, 0, SEEK_SET);
  const ChildResult r = sattime_with_stdout({"--from", "unix", "--to", "iso"}, in_fd, [] {
    int p[2];
    if (pipe(p) != 0) _exit(126);
    close(p[0]);
    dup2(p[1], 1);
  });
  EXPECT_EQ(1, r.exit_status);
  EXPECT_EQ("sattime: write error: Broken pipe\n", r.err);
  EXPECT_LT(lseek(in_fd, 0, SEEK_CUR), size / 4);
  close(in_fd);
  unlink(in_name);
}

// Every way of running the command checks its writes and the final flush:
// output lost to a full device or a closed standard output is exit status 1
// with one message.
TEST(ToolOutput, LostOutputIsAnError) {
  const std::vector<std::vector<std::string>> runs = {{"--help"},
                                                      {"-V"},
                                                      {"--leap-info"},
                                                      {"--make-leap-file"},
                                                      {"--to", "iso", "2005001"},
                                                      {"2005001"},
                                                      {"--json", "2005001"}};
  for (const auto& args : runs) {
    SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
    const ChildResult full = sattime_with_stdout(args, -1, [] {
      const int fd = open("/dev/full", O_WRONLY);
      dup2(fd, 1);
    });
    EXPECT_EQ(1, full.exit_status);
    EXPECT_NE(std::string::npos, full.err.find("sattime: write error: No space left on device\n"))
        << full.err;
    EXPECT_EQ(full.err.find("write error"), full.err.rfind("write error")) << full.err;
    const ChildResult closed = sattime_with_stdout(args, -1, [] { close(1); });
    EXPECT_EQ(1, closed.exit_status);
    EXPECT_NE(std::string::npos, closed.err.find("sattime: write error: ")) << closed.err;
    EXPECT_EQ(closed.err.find("write error"), closed.err.rfind("write error")) << closed.err;
  }
}

// Results leave as soon as the input pauses: a line written into a pipe
// that stays open is answered before the input ends (tail -f log | sattime).
TEST(ToolOutput, ResultsLeaveWhenTheInputPauses) {
  PipedCommand run({"--from", "unix", "--to", "iso"});
  ASSERT_TRUE(run.started());
  for (const char* line : {"1104537600\n", "1104537601.5\n"}) {
    const size_t want = run.output().size() + 25;
    ASSERT_TRUE(run.send(line));
    // The answer needs no more input.
    ASSERT_EQ(want, run.answer(25).size()) << run.output();
  }
  EXPECT_EQ(0, run.finish());
  EXPECT_EQ("2005-01-01T00:00:00.000Z\n2005-01-01T00:00:01.500Z\n", run.output());
}

TEST(ToolJson, StringsAreValidUtf8Json) {
  struct Case {
    const char* what;
    std::string in, out;
  };
  const Case cases[] = {
      {"plain", "abc", "\"abc\""},
      {"quote, backslash, control", "a\"b\\c\x01", "\"a\\\"b\\\\c\\u0001\""},
      {"two-, three- and four-byte sequences kept", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
       "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\""},
      {"a lone high byte", "\xff", "\"\\ufffd\""},
      {"a lone continuation byte", "a\x80z", "\"a\\ufffdz\""},
      {"overlong slash", "\xc0\xaf", "\"\\ufffd\\ufffd\""},
      {"surrogate", "\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},
      {"cut short at the end", "\xe2\x82", "\"\\ufffd\\ufffd\""},
      {"NUL", std::string("a\0b", 3), "\"a\\u0000b\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string out;
    sattime::tool::append_json_string(out, c.in);
    EXPECT_EQ(c.out, out);
  }
}

// Every output line of --json is one JSON object, whatever bytes its input
// line held, and bad lines keep their place with null, with --to or without;
// checked by Python's json module.
TEST(ToolJson, EveryLineParsesWhateverItsBytes) {
  std::mt19937 rng(18);
  std::string input = "2005-01-01T00:00:00Z\n";
  for (int i = 0; i < 500; ++i) {
    std::string line(1 + rng() % 24, ' ');
    for (char& c : line) {
      do {
        c = static_cast<char>(rng() % 256);
      } while (c == '\n');
    }
    input += line + "\n";
  }
  const size_t lines = lines_of(input).size();
  const TempTree tree("tool");
  const std::string& dir = tree.root();
  const std::string out_path = dir + "/out.json";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--from", "iso", "--to", "iso", "--json"},
        std::vector<std::string>{"--json", "-"}}) {
    SCOPED_TRACE(args[0]);
    const ChildResult r = sattime(args, input);
    EXPECT_EQ(1, r.exit_status);
    write_file(out_path, r.out);
    const std::string check =
        "/usr/bin/python3 -c 'import json, sys\n"
        "lines = open(sys.argv[1], \"rb\").read().split(b\"\\n\")[:-1]\n"
        "objs = [json.loads(l) for l in lines]\n"
        "assert all(isinstance(o, dict) and \"input\" in o for o in objs)\n"
        "assert objs[0][\"iso\"] == \"2005-01-01T00:00:00.000Z\"\n"
        "assert all(o[\"iso\"] is None for o in objs[1:] if o[\"input\"] == \"\")\n"
        "print(len(objs))' " +
        out_path;
    std::FILE* p = popen(check.c_str(), "r");
    ASSERT_NE(nullptr, p);
    char buf[64] = {};
    const bool got = std::fgets(buf, sizeof buf, p) != nullptr;
    EXPECT_EQ(0, pclose(p));
    ASSERT_TRUE(got);
    EXPECT_EQ(lines, std::strtoul(buf, nullptr, 10));
  }
  std::remove(out_path.c_str());
}

// Without --to, a bad or blank line gives its object with every form null.
TEST(ToolJson, BadLinesKeepTheirPlaceWithoutTo) {
  const ChildResult r = sattime({"--json", "-"}, "2005001\nbad\n\n2005002\n");
  EXPECT_EQ(1, r.exit_status);
  const std::vector<std::string> out = lines_of(r.out);
  ASSERT_EQ(4u, out.size()) << r.out;
  EXPECT_EQ(0u, out[0].find("{\"input\":\"2005001\",\"unix\":1104537600,")) << out[0];
  std::string nulls;
  for (const std::string& f : all_output_forms()) nulls += ",\"" + f + "\":null";
  EXPECT_EQ("{\"input\":\"bad\"" + nulls + "}", out[1]);
  EXPECT_EQ("{\"input\":\"\"" + nulls + "}", out[2]);
  EXPECT_EQ(0u, out[3].find("{\"input\":\"2005002\",\"unix\":1104624000,")) << out[3];
}

}  // namespace
