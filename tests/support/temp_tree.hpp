// A temporary directory tree for one test, removed with everything in it when
// the test's scope ends, failed assertions included.
#ifndef SATTIME_TEST_TEMP_TREE_HPP
#define SATTIME_TEST_TEMP_TREE_HPP

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace sattime::test {

class TempTree {
 public:
  // An empty directory /tmp/sattime-<tag>-XXXXXX; root() is "" if it could
  // not be made.
  explicit TempTree(const std::string& tag = "tree") {
    std::string name = "/tmp/sattime-" + tag + "-XXXXXX";
    if (mkdtemp(name.data()) != nullptr) root_ = name;
  }
  ~TempTree() {
    std::error_code ignored;
    if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::string& root() const { return root_; }
  std::string path(const std::string& rel) const { return root_ + "/" + rel; }

  // Writes `content` to root/rel, making the directories on the way.
  void write(const std::string& rel, const std::string& content) const {
    const std::filesystem::path p = std::filesystem::path(root_) / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
  }
  // Makes the directory root/rel and those on the way.
  void mkdir(const std::string& rel) const {
    std::filesystem::create_directories(std::filesystem::path(root_) / rel);
  }

 private:
  std::string root_;
};

}  // namespace sattime::test

#endif  // SATTIME_TEST_TEMP_TREE_HPP
