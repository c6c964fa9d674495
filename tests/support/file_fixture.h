// A fresh temporary folder as the working folder of a file-layer test, and
// small helpers for the bytes of its files. Units left open are closed.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "support/files.h"
#include "utf8_path.h"

namespace testing_support {

class InFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = std::filesystem::current_path();
    std::random_device random;
    do {
      folder_ = std::filesystem::temp_directory_path() / ("qf-files-" + std::to_string(random()));
    } while (!std::filesystem::create_directory(folder_));
    std::filesystem::current_path(folder_);
  }
  void TearDown() override {
    for (int unit = 1; unit < 200; ++unit) support::close(at_(0), support::Unit{unit});
    std::filesystem::current_path(home_);
    std::filesystem::remove_all(folder_);
  }

  // Names are UTF-8 bytes, as the programs hold them.
  static void put(const std::string& name, const std::string& bytes) {
    std::ofstream(utf8_path(name), std::ios::binary) << bytes;
  }
  static std::string bytes_of(const std::string& name) {
    std::ifstream f(utf8_path(name), std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
  }

 private:
  static constexpr support::SourceUnit at_{"prova"};
  std::filesystem::path home_;
  std::filesystem::path folder_;
};

}  // namespace testing_support
