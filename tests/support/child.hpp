// Runs a function in a forked child with its standard output and standard
// error captured, for checking fatal stops: message, stream and exit status.
// The child starts with the parent's memory, so a parent that has not loaded
// the leap-second table gives each child a fresh, unloaded one.
#ifndef SATTIME_TEST_CHILD_HPP
#define SATTIME_TEST_CHILD_HPP

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace sattime::test {

struct ChildResult {
  int exit_status = -1;  // -1 unless the child exited normally
  std::string out;       // what it wrote on standard output
  std::string err;       // what it wrote on standard error
};

namespace child_detail {
inline std::string slurp(int fd) {
  std::string s;
  char buf[4096];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    s.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return s;
}
}  // namespace child_detail

// The child runs fn and then exits 0; a fatal stop inside fn exits 1 first.
inline ChildResult run_in_child(const std::function<void()>& fn) {
  std::fflush(nullptr);
  char out_name[] = "/tmp/sattime-out-XXXXXX";
  char err_name[] = "/tmp/sattime-err-XXXXXX";
  const int out_fd = mkstemp(out_name);
  const int err_fd = mkstemp(err_name);
  ChildResult r;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    fn();
    std::fflush(nullptr);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) r.exit_status = WEXITSTATUS(status);
  lseek(out_fd, 0, SEEK_SET);
  lseek(err_fd, 0, SEEK_SET);
  r.out = child_detail::slurp(out_fd);
  r.err = child_detail::slurp(err_fd);
  unlink(out_name);
  unlink(err_name);
  return r;
}

// Runs body in a child process, where every check it makes must pass: the
// child exits 0 and writes nothing on standard error (a sanitizer report, say).
inline void expect_passes_in_child(const std::function<void()>& body) {
  const ChildResult r = run_in_child([&] {
    body();
    if (::testing::Test::HasFailure()) {
      std::fflush(nullptr);
      _exit(2);
    }
  });
  EXPECT_EQ(0, r.exit_status) << r.out << r.err;
  EXPECT_EQ("", r.err);
}

}  // namespace sattime::test

#endif  // SATTIME_TEST_CHILD_HPP
