#include "sweep.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>

#include "dialogo.h"

namespace sweep {
namespace {

// Bytes that look like real data: every value, in no simple order.
std::string pattern(std::size_t size, std::uint32_t seed) {
  std::string bytes(size, '\0');
  std::uint32_t x = seed;
  for (char& c : bytes) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<char>(x >> 24);
  }
  return bytes;
}

// A page holding three sections apart by separators.
std::string three_sections(const std::string& a, const std::string& b, const std::string& c) {
  return "<html><body><p>prima</p>" + dialogo::glifi(a) + "\xD0<p>seconda</p>" + dialogo::glifi(b) +
         "\xD0" + dialogo::glifi(c) + "</body></html>\r\n";
}

std::vector<Run> make_runs() {
  std::vector<Run> all;

  Run encode{"codifica", "glificatore_faults", {}, {{"dati.bin.txt", 1}}, " Chiusura riuscita"};
  // Answer to the manual question, mode 1, the name, Enter at the end.
  encode.setup.stdin_bytes = "5\n1\ndati.bin\n\n";
  encode.setup.files = {{"dati.bin", pattern(40000, 1)}};
  all.push_back(encode);

  Run decode{"decodifica",
             "glificatore_faults",
             {},
             {{"pagina.htm.x2345", 1}, {"pagina.htm.x2346", 1}, {"pagina.htm.x2347", 1}},
             " Chiusura riuscita"};
  decode.setup.stdin_bytes = "5\n0\npagina.htm\n\n";
  decode.setup.files = {
      {"pagina.htm", three_sections(pattern(10000, 2), pattern(5000, 3), pattern(3000, 4))}};
  all.push_back(decode);

  Run pilot_encode{"pilota_codifica",
                   "glificatore_faults",
                   {},
                   {{"a.bin.txt", 1}, {"b.bin.txt", 2}, {"c.bin.txt", 3}},
                   " Chiusura riuscita"};
  pilot_encode.setup.stdin_bytes = "1\n1\n\n";
  pilot_encode.setup.files = {
      {"glificatoreini.txt", "1\n\"a.bin\"\n\"b.bin\"\n\"c.bin\"\n"},
      {"a.bin", pattern(100, 5)},
      // Its glyph text ends with the closing records just past the first
      // buffer, so that their write hands the full buffer over.
      {"b.bin", pattern(7968, 6)},
      {"c.bin", ""},
  };
  all.push_back(pilot_encode);

  Run pilot_decode{"pilota_decodifica",
                   "glificatore_faults",
                   {},
                   {{"a.txt.a2345", 1}, {"b.txt.b2345", 2}, {"b.txt.b2346", 2}, {"c.txt.c2345", 3}},
                   " Chiusura riuscita"};
  pilot_decode.setup.stdin_bytes = "1\n\n";
  pilot_decode.setup.files = {
      {"glificatoreinu.txt", "0\n\"a.txt\" \".a\"\n\"b.txt\" \".b\"\n\"c.txt\" \".c\"\n"},
      {"a.txt", dialogo::glifi(pattern(100, 7))},
      {"b.txt", dialogo::glifi(pattern(9000, 8)) + "\xD0" + dialogo::glifi(pattern(50, 9))},
      {"c.txt", dialogo::glifi(pattern(1, 10))},
  };
  all.push_back(pilot_decode);

  Run pi_console{"pi_console", "cerchiometro_faults", {}, {}, ""};
  pi_console.setup.stdin_bytes = "100\n\n";
  all.push_back(pi_console);

  Run pi_page{
      "pi_pagina", "cerchiometro_faults", {}, {{"pi-cifre.htm", 0}}, " Un invio per finire..."};
  pi_page.setup.stdin_bytes = "2001\n\n";
  all.push_back(pi_page);

  for (const char* demo : {"ripassatore_faults", "saluton_faults"}) {
    Run run{std::string(demo).substr(0, std::string(demo).find('_')), demo, {}, {}, ""};
    run.setup.stdin_bytes = "12\n\n";
    all.push_back(run);
  }
  for (Run& run : all) run.setup.time_limit_seconds = 120;
  return all;
}

Counts read_counts(const std::filesystem::path& path) {
  Counts counts;
  std::ifstream in(path);
  std::string kind;
  std::uint64_t count = 0;
  while (in >> kind >> count) {
    if (kind == "fired")
      counts.fired = count != 0;
    else
      counts.calls[kind] = count;
  }
  return counts;
}

bool transfers(std::string_view kind) {
  return kind == "read" || kind == "read_at" || kind == "write" || kind == "write_at";
}

// The error a faulty call of `kind` fails with, as the programs' platform
// numbers it: memory exhausted, access refused, disk full, or an input/output
// error of the device.
int error_for(std::string_view kind) {
  struct Numbers {
    int no_memory, refused, disk_full, device;
  };
  // POSIX errno values, and the Windows system error codes of the same
  // meaning (ERROR_NOT_ENOUGH_MEMORY, ERROR_ACCESS_DENIED, ERROR_DISK_FULL,
  // ERROR_IO_DEVICE).
  constexpr Numbers kPosix{ENOMEM, EACCES, ENOSPC, EIO};
  constexpr Numbers kWindows{8, 5, 112, 1117};
  const Numbers& n = e2e::windows_target() ? kWindows : kPosix;
  if (kind == "allocate") return n.no_memory;
  if (kind == "open") return n.refused;
  if (kind == "write_at") return n.disk_full;
  return n.device;
}

std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Standard output cut into job blocks: a block starts at each line that asks
// for a file name.
std::vector<std::vector<std::string>> blocks_of(std::string_view out) {
  std::vector<std::vector<std::string>> blocks(1);
  for (std::string& line : lines_of(out)) {
    if (line.starts_with(" Digita il nome del file")) blocks.emplace_back();
    blocks.back().push_back(std::move(line));
  }
  return blocks;
}

// A line that tells the user that something failed or was not found.
bool tells_of_failure(const std::string& line) {
  return line.starts_with(" Errore") || line.starts_with(" Non trovo ");
}

bool any_line(const std::vector<std::string>& lines, bool (*test)(const std::string&)) {
  return std::any_of(lines.begin(), lines.end(), test);
}

// A diagnostic is whole when its last line is the error line of one of the
// two forms.
bool whole_diagnostic(const std::string& err) {
  const std::vector<std::string> lines = lines_of(err);
  if (err.empty() || err.back() != '\n' || lines.size() < 3) return false;
  return lines.back().starts_with("Quernal runtime error: ") ||
         lines.back() == "Memory allocation failed";
}

// The exact forms of the write-error lines of the encoder and the decoder: a
// list write of text and integers, each integer set off by a blank.
bool exact_write_error(const std::string& line) {
  // " N" then `tail`, where N is a decimal number.
  auto number_then = [](std::string_view rest, std::string_view tail) {
    if (rest.empty() || rest[0] != ' ') return false;
    std::size_t digits = 1;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
    return digits > 1 && rest.substr(digits) == tail;
  };
  constexpr std::string_view kEncoder = " Errore scrittura a ";
  constexpr std::string_view kDecoder = " Errore scrittura al carattere ";
  constexpr std::string_view kMiddle = "  avendo letto ";
  const std::string_view l = line;
  if (l.starts_with(kDecoder)) return number_then(l.substr(kDecoder.size()), "");
  if (l.starts_with(kEncoder)) {
    const std::string_view rest = l.substr(kEncoder.size());
    const std::size_t mid = rest.find(kMiddle);
    return mid != std::string_view::npos && number_then(rest.substr(0, mid), "") &&
           number_then(rest.substr(mid + kMiddle.size()), "");
  }
  return true;
}

}  // namespace

void PrintTo(const Run& run, std::ostream* out) { *out << run.name; }

const std::vector<Run>& runs() {
  static const std::vector<Run> all = make_runs();
  return all;
}

std::uint64_t Counts::total() const {
  std::uint64_t sum = 0;
  for (const auto& [kind, count] : calls) sum += count;
  return sum;
}

Result run_with(const Run& run, const std::string& plan) {
  static std::atomic<unsigned> serial{0};
  const std::filesystem::path counts_file =
      std::filesystem::temp_directory_path() /
      ("qf-counts-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
  e2e::Setup setup = run.setup;
  setup.environment["QF_FAULT_COUNTS"] = counts_file.string();
  if (!plan.empty()) setup.environment["QF_FAULT"] = plan;
  Result result;
  result.outcome = e2e::run_program(run.program, setup);
  result.counts = read_counts(counts_file);
  std::error_code ignored;
  std::filesystem::remove(counts_file, ignored);
  return result;
}

std::vector<std::string> plans(const Counts& clean, bool sample) {
  std::vector<std::string> all;
  for (const auto& [kind, count] : clean.calls) {
    std::set<std::uint64_t> positions;
    if (sample) {
      for (const std::uint64_t n : {std::uint64_t{1}, std::uint64_t{2}, (count + 1) / 2, count})
        if (n >= 1 && n <= count) positions.insert(n);
    } else {
      for (std::uint64_t n = 1; n <= count; ++n) positions.insert(n);
    }
    const std::string error = std::to_string(error_for(kind));
    for (const std::uint64_t n : positions) {
      const std::string at = kind + ":" + std::to_string(n);
      all.push_back(at + ":" + error);
      all.push_back(at + "+:" + error);
      if (transfers(kind)) all.push_back(at + ":short");
      if (kind == "write" || kind == "write_at") all.push_back(at + ":short:" + error);
    }
  }
  return all;
}

std::vector<std::string> judge(const Run& run, const e2e::Outcome& clean,
                               const e2e::Outcome& faulty, std::string_view plan) {
  std::vector<std::string> problems;
  const e2e::Outcome& o = faulty;
  if (o.timed_out) problems.push_back("did not end within the time limit");
  if (o.signal != 0) {
    problems.push_back("ended by signal " + std::to_string(o.signal));
  } else if (o.status < 0 || o.status > 2) {
    problems.push_back("exit status " + std::to_string(o.status));
  }
  if (o.err.find("Sanitizer") != std::string::npos ||
      o.err.find(": runtime error: ") != std::string::npos)
    problems.push_back("sanitizer report");
  if (o.status == 0 && !o.err.empty()) problems.push_back("status 0 with a diagnostic");
  const bool stderr_refuses = plan.starts_with("write:") && plan.find("+:") != plan.npos;
  if ((o.status == 1 || o.status == 2) && !whole_diagnostic(o.err) && !stderr_refuses)
    problems.push_back("status " + std::to_string(o.status) + " without a whole diagnostic");

  // A run that ends well and tells of no failure shows what the clean run
  // shows, but for the computing time of the pi page.
  const std::vector<std::string> out_lines = lines_of(o.out);
  if (o.status == 0 && !any_line(out_lines, tells_of_failure)) {
    auto untimed = [](std::vector<std::string> lines) {
      std::erase_if(lines, [](const std::string& line) { return line.starts_with(" t2="); });
      return lines;
    };
    if (untimed(out_lines) != untimed(lines_of(clean.out)))
      problems.push_back("standard output differs with no failure told");
  }

  const std::vector<std::vector<std::string>> blocks = blocks_of(o.out);
  for (const auto& block : blocks)
    for (const std::string& line : block)
      if (!exact_write_error(line)) problems.push_back("write-error line changed: " + line);

  for (const auto& [name, bytes] : run.setup.files) {
    const auto found = o.files.find(name);
    if (found == o.files.end() || found->second != bytes)
      problems.push_back("input " + name + " changed");
  }

  std::set<std::string> names;
  for (const auto& [name, bytes] : clean.files) names.insert(name);
  for (const auto& [name, bytes] : o.files) names.insert(name);
  for (const std::string& name : names) {
    if (run.setup.files.count(name)) continue;
    const auto before = clean.files.find(name);
    const auto after = o.files.find(name);
    if (before != clean.files.end() && after != o.files.end() && before->second == after->second)
      continue;
    // The diagnostic names the file.
    if (o.status != 0 && o.err.find("\"" + name + "\"") != std::string::npos) continue;
    const auto job = run.outputs.find(name);
    if (job == run.outputs.end()) {
      problems.push_back(name + ": a file the clean run does not write");
      continue;
    }
    if (static_cast<std::size_t>(job->second) >= blocks.size()) {
      // The job never started: a failure told before it, or the run's end by
      // a diagnostic, explains why.
      if (o.status != 0 || any_line(out_lines, tells_of_failure)) continue;
      problems.push_back(name + ": its job never ran and the user was not told");
      continue;
    }
    const std::vector<std::string>& block = blocks[job->second];
    // The job's own lines tell of a failure.
    if (any_line(block, tells_of_failure)) continue;
    // The run was ended by a diagnostic before the job was done.
    const bool done = std::any_of(block.begin(), block.end(), [&](const std::string& line) {
      return line.starts_with(run.done_line);
    });
    if (o.status != 0 && !done) continue;
    problems.push_back(name + (after == o.files.end() ? " is missing" : " differs") +
                       " and the user was not told");
  }
  return problems;
}

}  // namespace sweep
