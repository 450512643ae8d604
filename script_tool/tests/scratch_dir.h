// A fresh directory that a test works in (it becomes the current directory).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace qarn::test {

namespace fs = std::filesystem;

// Gives each test a new directory tree under the system temporary directory and makes its "work"
// subdirectory current, so tests can name files by relative path. SetUp builds the tree and
// remembers the previous current directory; TearDown returns there and then deletes the tree.
// root_ sits one level above "work", so a file written through ".." still lands where Tree(root_)
// sees it.
class ScratchDir : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = fs::temp_directory_path() /
            ("qarn-" + std::string(info->name()) + "-" + std::to_string(RandomTag()) + "-" + std::to_string(counter++));
    fs::remove_all(root_);
    fs::create_directories(root_ / "work");
    old_ = fs::current_path();
    fs::current_path(root_ / "work");
  }
  void TearDown() override {
    // Leave the tree before deleting it: Windows does not remove a directory that is a process's
    // current one.
    fs::current_path(old_);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  static unsigned RandomTag() {
    return static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000007);
  }

  static void Put(const fs::path& name, const std::string& bytes) {
    std::ofstream f(name, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(f.good()) << name;
  }
  // A file that cannot be opened reads as an empty string.
  static std::string Get(const fs::path& name) {
    std::ifstream f(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  // Names of everything below `dir`, relative to it.
  static std::set<std::string> Tree(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir))
      names.insert(fs::relative(e.path(), dir).generic_string());
    return names;
  }
  std::set<std::string> Here() const { return Tree(root_ / "work"); }

  fs::path root_, old_;
};

}  // namespace qarn::test
