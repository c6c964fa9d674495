// CONTRIBUTING.md names every folder and every tracked file of the tree in
// its layout, and names nothing that is not there: a file added, moved or
// removed without its line fails here. Its table of stages has a row for
// every stage that ./run-tests runs. The tracked files come from git at
// test time; outside a git checkout (an unpacked source archive) there is
// nothing to compare with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "source_tree.h"

namespace {

namespace fs = std::filesystem;
const fs::path& kSource = source_tree::kRoot;

std::string contributing() { return source_tree::bytes_of(kSource / "CONTRIBUTING.md"); }

// The layout section: from its heading to the next one.
std::string layout_section() {
  const std::string text = contributing();
  const std::size_t start = text.find("\n## Layout\n");
  if (start == std::string::npos) return {};
  const std::size_t end = text.find("\n## ", start + 1);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The lines a shell command prints; false when it fails or prints nothing.
bool lines_of(const std::string& command, std::vector<std::string>& out) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string text = line;
    if (text.ends_with("\n")) text.pop_back();
    out.push_back(text);
  }
  return ::pclose(pipe) == 0 && !out.empty();
}

bool tracked_files(std::set<std::string>& out) {
  std::vector<std::string> lines;
  std::string command = "git -C '";
  command.append(kSource.string()).append("' ls-files 2>/dev/null");
  if (!lines_of(command, lines)) return false;
  out.insert(lines.begin(), lines.end());
  return true;
}

TEST(ContributingLayout, NamesEveryTrackedFileAndFolder) {
  std::set<std::string> files;
  if (!tracked_files(files)) GTEST_SKIP() << "not a git checkout: no list of tracked files";
  const std::string layout = layout_section();
  ASSERT_FALSE(layout.empty()) << "CONTRIBUTING.md has no \"## Layout\" section";
  std::set<std::string> folders;
  for (const std::string& file : files) {
    EXPECT_NE(layout.find("`" + file + "`"), std::string::npos) << file << " is not in the layout";
    for (fs::path folder = fs::path(file).parent_path(); !folder.empty();
         folder = folder.parent_path())
      folders.insert(folder.string() + "/");
  }
  // A folder is named by the heading of its group or by its files' paths.
  for (const std::string& folder : folders)
    EXPECT_NE(layout.find("`" + folder), std::string::npos) << folder << " is not in the layout";
}

// The paths the layout names: an item's first word ("- `LICENSE`: ..."), and
// every word in backticks with a folder in it. Read by hand rather than with
// <regex>, which GCC 12 warns about under the sanitizers.
std::set<std::string> paths_named(const std::string& layout) {
  const auto path_like = [](const std::string& word) {
    const std::size_t slash = word.find('/');
    if (slash == std::string::npos || slash == 0) return false;
    return std::all_of(word.begin(), word.end(), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-' ||
             c == '/';
    });
  };
  std::set<std::string> paths;
  std::size_t open = layout.find('`');
  while (open != std::string::npos) {
    const std::size_t close = layout.find('`', open + 1);
    if (close == std::string::npos) break;
    const std::string word = layout.substr(open + 1, close - open - 1);
    const bool item = open >= 2 && layout.compare(open - 2, 2, "- ") == 0 &&
                      (open == 2 || layout[open - 3] == '\n');
    if (item || path_like(word)) paths.insert(word);
    open = layout.find('`', close + 1);
  }
  return paths;
}

TEST(ContributingLayout, NamesNothingThatIsNotThere) {
  const std::string layout = layout_section();
  ASSERT_FALSE(layout.empty());
  const std::set<std::string> paths = paths_named(layout);
  EXPECT_GE(paths.size(), 100u);
  for (const std::string& path : paths)
    EXPECT_TRUE(fs::exists(kSource / path)) << path << " is in the layout but not in the tree";
}

// "./run-tests --list" prints a line for each stage: its name, then what
// it runs.
TEST(ContributingStages, EveryStageOfRunTestsHasItsRow) {
  std::vector<std::string> lines;
  std::string command = "'";
  command.append((kSource / "run-tests").string()).append("' --list");
  ASSERT_TRUE(lines_of(command, lines));
  const std::string text = contributing();
  for (const std::string& line : lines) {
    std::istringstream words(line);
    std::string stage;
    words >> stage;
    if (stage == "quick") {
      EXPECT_NE(text.find("`./run-tests quick`"), std::string::npos);
    } else {
      EXPECT_TRUE(text.find("| `" + stage + "` |") != std::string::npos ||
                  text.find("`" + stage + "`, ") != std::string::npos)
          << "the stage " << stage << " has no row in CONTRIBUTING.md";
    }
  }
}

}  // namespace
