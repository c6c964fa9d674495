// Every name a program knows appears in its manual page: each option its
// --help lists, each environment setting its sources read, each pi kernel
// and each codec path of the tables the programs choose from. The names
// come from the programs and their tables at test time, so a new option,
// setting, kernel or path fails here until its page tells it.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cerchiometro/kernels/table.h"
#include "glificatore/percorsi.h"
#include "run_program.h"
#include "source_tree.h"

namespace {

namespace fs = std::filesystem;
const fs::path& kSource = source_tree::kRoot;

// A page's text with the roff escapes that can stand inside a name undone:
// "\-" is "-", and font changes vanish.
std::string page_text(const std::string& page) {
  std::string text = source_tree::bytes_of(kSource / "man" / (page + ".1"));
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "\\-") == 0) {
      plain += '-';
      ++i;
    } else if (text.compare(i, 2, "\\f") == 0 && i + 2 < text.size() &&
               std::string_view("BIRP").find(text[i + 2]) != std::string_view::npos) {
      i += 2;
    } else {
      plain += text[i];
    }
  }
  return plain;
}

// Whether `name` stands in `text` as a word of its own: not inside a longer
// name ("avx512-binary" inside "avx512-binary-narrow" does not count).
bool names(const std::string& text, const std::string& name) {
  const auto is_name_char = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
  };
  for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
    const bool starts = at == 0 || !is_name_char(text[at - 1]);
    const std::size_t end = at + name.size();
    const bool ends = end == text.size() || !is_name_char(text[end]);
    if (starts && ends) return true;
  }
  return false;
}

// The options a program's --help lists: the names starting with "-" in the
// first column of the lines under "Opzioni:".
std::set<std::string> options_in_help(const std::string& program) {
  e2e::Setup setup;
  setup.arguments = {"--help"};
  const e2e::Outcome r = e2e::run_program(program, setup);
  EXPECT_EQ(r.status, 0) << program << " --help\nstdout:\n" << r.out << "\nstderr:\n" << r.err;
  std::set<std::string> out;
  std::istringstream in(r.out);
  bool in_options = false;
  for (std::string line; std::getline(in, line);) {
    if (line == "Opzioni:") {
      in_options = true;
    } else if (in_options && line.empty()) {
      break;
    } else if (in_options && line.starts_with("  -")) {
      const std::string column = line.substr(2, line.find("  ", 2) - 2);
      std::istringstream words(column);
      for (std::string word; words >> word;) {
        if (word.ends_with(",")) word.pop_back();
        if (word.starts_with("-")) out.insert(word);
      }
    }
  }
  return out;
}

TEST(ManPageNames, EveryOptionOfTheHelpIsInThePage) {
  const std::map<std::string, std::string> page_of = {{"glificatore", "glificatore"},
                                                      {"cerchiometro", "cerchiometro"},
                                                      {"ripassatore", "ripassatore"},
                                                      {"saluton", "ripassatore"}};
  for (const auto& [program, page] : page_of) {
    SCOPED_TRACE(program);
    const std::set<std::string> options = options_in_help(program);
    EXPECT_TRUE(options.contains("--help")) << "no options read from the help";
    const std::string text = page_text(page);
    for (const std::string& option : options) EXPECT_TRUE(names(text, option)) << option;
  }
}

// The names a source reads with getenv("NAME"), found by hand rather than
// with <regex>, which GCC 12 warns about under the sanitizers.
std::vector<std::string> settings_read(const std::string& code) {
  const std::string call = "getenv(\"";
  std::vector<std::string> settings;
  for (std::size_t at = code.find(call); at != std::string::npos; at = code.find(call, at + 1)) {
    const std::size_t start = at + call.size();
    std::size_t end = start;
    while (end < code.size() &&
           (std::isalnum(static_cast<unsigned char>(code[end])) || code[end] == '_'))
      ++end;
    if (end > start && code.compare(end, 2, "\")") == 0)
      settings.push_back(code.substr(start, end - start));
  }
  return settings;
}

// The environment settings a program's sources read (getenv with a literal
// name), each in the page of its program; one the support library reads is
// in every page. The fault seam's setting serves only the fault-test builds.
TEST(ManPageNames, EveryEnvironmentSettingIsInThePage) {
  const std::map<std::string, std::vector<std::string>> pages_of_folder = {
      {"glificatore", {"glificatore"}},
      {"cerchiometro", {"cerchiometro"}},
      {"ripassatore", {"ripassatore"}},
      {"support", {"glificatore", "cerchiometro", "ripassatore"}}};
  std::size_t found = 0;
  for (const auto& [folder, pages] : pages_of_folder) {
    for (const auto& entry : fs::recursive_directory_iterator(kSource / folder)) {
      if (!entry.is_regular_file() || entry.path().filename().string().starts_with("fault_"))
        continue;
      const std::string code = source_tree::bytes_of(entry.path());
      for (const std::string& setting : settings_read(code)) {
        ++found;
        for (const std::string& page : pages)
          EXPECT_TRUE(names(page_text(page), setting))
              << setting << " (read in " << entry.path() << ") is not in " << page << ".1";
      }
    }
  }
  EXPECT_GE(found, 1u) << "QF_PI_KERNEL, at least, is read";
}

TEST(ManPageNames, EveryPiKernelIsInCerchiometrosPage) {
  const std::string text = page_text("cerchiometro");
  ASSERT_FALSE(decimale::kernels::kernels().empty());
  for (const auto& kernel : decimale::kernels::kernels())
    EXPECT_TRUE(names(text, std::string(kernel.name))) << kernel.name;
}

TEST(ManPageNames, EveryCodecPathIsInGlificatoresPage) {
  const std::string text = page_text("glificatore");
  ASSERT_FALSE(glificatore::percorsi().empty());
  for (const auto& percorso : glificatore::percorsi())
    EXPECT_TRUE(names(text, std::string(percorso.name))) << percorso.name;
}

}  // namespace
