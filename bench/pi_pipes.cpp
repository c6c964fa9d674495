// Where the binary AVX-512 kernels stand against the limit of the core's
// multiply pipes, in cycles per term-digit: one term's four long-division
// steps on one binary digit of its power term (a term-digit; the series on s
// elements has about 35 s^2 / digit bits of them).
//
// The limit comes from the step's instruction mix. A long-division step on
// eight lanes is one VPSHLDQ (the numerator shifted up, the next digit below
// it), one VPMADD52HUQ (the quotient), one VPSRLVQ (its shift) and one
// VPMADD52LUQ (the next numerator), plus one add of the quotient into the
// digit's sum. On this core IFMA and the double shift share two pipes
// (measured: each alone runs two a cycle, the pair together two a cycle),
// while VPSRLVQ and the add go to others. So a step takes at least 3/2
// cycles of those two pipes per eight lanes, and a term-digit, four steps
// over eight lanes, 4 * 1.5 / 8 = 0.75 cycles.
//
// The clock is measured in the same run by a chain of dependent 64-bit adds,
// which runs one add a cycle, after each measurement; the median of those
// counts.
//
// For each count: the kernel the CPU chooses (as fa_pi does), its digit
// width, the term-digits of the series, and the median over the runs of
//  - the step alone: every pass over P_0's digits, as the kernel makes them;
//  - the whole kernel: P_0 in binary, the passes and the conversion to
//    elements, as fa_pi runs it;
// in milliseconds and cycles per term-digit, and each one's ratio to the
// limit. With --widths, the step of the narrow kernel at every digit width it
// uses, at the first count. The whole process, start-up and the page
// included, is timed beside it by bench/pi-pipes, which asks this program
// for the clock and for a count's kernel and term-digits.
//
//   pi_pipes [--widths] [--runs N] [counts...]     default: 5 runs, counts 10000 100000
//   pi_pipes --clock                 the clock in Hz
//   pi_pipes --facts COUNT [KERNEL]  the kernel that runs for COUNT (given
//                                    QF_PI_KERNEL=KERNEL), its digit bits
//                                    and the term-digits (0 0 off the binary
//                                    kernels)
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "cerchiometro/decimale.h"
#include "cerchiometro/kernels/avx512_binary_step.h"
#include "cerchiometro/kernels/binary_power.h"
#include "cerchiometro/kernels/table.h"

namespace {

using decimale::kernels::BinaryPower;
using decimale::kernels::Kernel;

// Cycles per term-digit at the limit of the multiply pipes (see above).
constexpr double kLimitCyclesPerTermDigit = 4 * 1.5 / 8;

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The core's clock in Hz: 64 dependent adds an iteration, one a cycle.
double clock_hz() {
  constexpr std::uint64_t kIterations = 1'000'000;
  std::uint64_t x = 0;
  const auto start = Clock::now();
  for (std::uint64_t i = 0; i < kIterations; ++i) {
    asm volatile(
        ".rept 64\n\t"
        "add $1, %0\n\t"
        ".endr"
        : "+r"(x));
  }
  const double seconds = seconds_since(start);
  return static_cast<double>(x) / seconds;
}

double median(std::vector<double> v) {
  std::ranges::sort(v);
  const std::size_t n = v.size();
  return n % 2 != 0 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The term-digits the series needs: term j's power term P_0 / 16^j has
// digits from the one that holds its top bit to the last.
double term_digits(const BinaryPower& p) {
  double total = 0;
  for (std::int64_t j = 0; 4 * j < p.bits; ++j)
    total += static_cast<double>(p.digits - (p.height - p.bits + 4 * j) / p.digit_bits);
  return total;
}

// The step alone, as sum_on_binary runs it: every pass over P_0's digits.
// Returns the seconds it took.
template <int kBits>
__attribute__((target("avx512f,avx512ifma,avx512vbmi2"))) double step_seconds(
    const BinaryPower& p, std::span<std::int32_t> sums) {
  using Step = decimale::kernels::BinaryStep<kBits>;
  for (std::int64_t k = 0; k < p.digits; ++k)
    sums[k] = static_cast<std::int32_t>(decimale::kernels::digit_of(p, k));
  const std::int64_t terms = (p.bits + 3) / 4;
  const auto start = Clock::now();
  for (std::int64_t j0 = 0; j0 < terms; j0 += Step::kTerms) Step::pass(p, sums, j0);
  return seconds_since(start);
}

using StepSeconds = double (*)(const BinaryPower&, std::span<std::int32_t>);

template <std::size_t... kI>
constexpr std::array<StepSeconds, sizeof...(kI)> steps_by_width(std::index_sequence<kI...>) {
  return {step_seconds<decimale::kernels::kNarrowestDigitBits + static_cast<int>(kI)>...};
}
constexpr auto kSteps =
    steps_by_width(std::make_index_sequence<decimale::kernels::kWidestDigitBits -
                                            decimale::kernels::kNarrowestDigitBits + 1>());

// The six vectors fa_pi gives a kernel.
struct Vectors {
  explicit Vectors(std::size_t s) : pi(s), vp(s), vpm(s), vpq(s), rs1(s), rs2(s) {}
  std::vector<std::int32_t> pi, vp, vpm, vpq, rs1, rs2;
  decimale::Vettori view() { return {pi, vp, vpm, vpq, rs1, rs2}; }
};

struct Figures {
  double step_seconds = 0;
  double kernel_seconds = 0;  // 0: not measured
};

// The step (and the whole kernel, if given) `runs` times, the clock taken
// after each into `clocks`.
Figures measure(const Kernel* kernel, std::size_t s, int bits, int runs,
                std::vector<double>& clocks) {
  Vectors v(s);
  std::vector<double> step, whole;
  for (int run = 0; run < runs; ++run) {
    const BinaryPower p = decimale::kernels::binary_power(s, v.vpq, v.vpm, bits);
    step.push_back(kSteps[static_cast<std::size_t>(bits - decimale::kernels::kNarrowestDigitBits)](
        p, std::span(v.rs1).first(static_cast<std::size_t>(p.digits))));
    clocks.push_back(clock_hz());
    if (kernel != nullptr) {
      const auto start = Clock::now();
      (void)kernel->entry(v.view(), [](std::int32_t, std::int32_t) {});
      whole.push_back(seconds_since(start));
      clocks.push_back(clock_hz());
    }
  }
  return {median(step), whole.empty() ? 0 : median(whole)};
}

void print_row(std::int32_t count, std::size_t s, std::string_view kernel, int bits, double hz,
               const Figures& f, double digits) {
  const auto per_digit = [&](double seconds) { return seconds * hz / digits; };
  std::printf("%7d %7zu %-21s %4d %12.4g %9.1f %6.3f %6.3fx", count, s, std::string(kernel).c_str(),
              bits, digits, f.step_seconds * 1e3, per_digit(f.step_seconds),
              per_digit(f.step_seconds) / kLimitCyclesPerTermDigit);
  if (f.kernel_seconds > 0)
    std::printf(" %9.1f %6.3f %6.3fx", f.kernel_seconds * 1e3, per_digit(f.kernel_seconds),
                per_digit(f.kernel_seconds) / kLimitCyclesPerTermDigit);
  std::printf("\n");
}

}  // namespace

// The bits of the binary digits the kernel takes for s elements, 0 for a
// kernel on five-digit elements.
int digit_bits_of(const Kernel& kernel, std::size_t s) {
  if (kernel.name == "avx512-binary") return decimale::kernels::kWidestDigitBits;
  if (kernel.name == "avx512-binary-narrow")
    return decimale::kernels::binary_digit_bits(s, decimale::kernels::kWidestDigitBits - 1);
  return 0;
}

// The row fa_pi runs for the count, the bits of its binary digits (0 for a
// kernel on elements) and its term-digits (0 likewise).
int print_facts(std::int32_t count, const char* requested) {
  const auto s = static_cast<std::size_t>(decimale::elementi_per(count));
  const auto cpu = decimale::kernels::cpu_features();
  const Kernel& kernel =
      decimale::kernels::choose(s, cpu, decimale::kernels::requested_kernel(cpu, requested));
  const int bits = digit_bits_of(kernel, s);
  double digits = 0;
  if (bits > 0) {
    std::vector<std::int32_t> scratch(s), bytes(s);
    digits = term_digits(decimale::kernels::binary_power(s, scratch, bytes, bits));
  }
  std::printf("%s %d %.0f\n", std::string(kernel.name).c_str(), bits, digits);
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--clock") == 0) {
    std::printf("%.0f\n", clock_hz());
    return 0;
  }
  if (argc >= 3 && std::strcmp(argv[1], "--facts") == 0)
    return print_facts(static_cast<std::int32_t>(std::atoi(argv[2])), argc > 3 ? argv[3] : nullptr);
  bool widths = false;
  int runs = 5;
  std::vector<std::int32_t> counts;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--widths") == 0)
      widths = true;
    else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else
      counts.push_back(static_cast<std::int32_t>(std::atoi(argv[i])));
  }
  if (counts.empty()) counts = {10000, 100000};

  const decimale::kernels::Features cpu = decimale::kernels::cpu_features();
  const Kernel* binary = decimale::kernels::kernel_named("avx512-binary");
  if (binary == nullptr || !binary->runs_on(cpu)) {
    std::printf("This CPU or build lacks the binary AVX-512 kernels.\n");
    return 0;
  }

  // The clock once to wake the core up, then between the measurements.
  (void)clock_hz();
  std::vector<double> clocks;
  std::vector<std::pair<std::int32_t, Figures>> rows;
  std::vector<std::pair<int, Figures>> width_rows;
  for (const std::int32_t count : counts) {
    const auto s = static_cast<std::size_t>(decimale::elementi_per(count));
    const Kernel& kernel = decimale::kernels::choose(s, cpu);
    const int bits = digit_bits_of(kernel, s);
    if (bits == 0) continue;  // a kernel on elements has no term-digits
    rows.emplace_back(count, measure(&kernel, s, bits, runs, clocks));
  }
  if (widths) {
    const auto s = static_cast<std::size_t>(decimale::elementi_per(counts.front()));
    for (int bits = decimale::kernels::kWidestDigitBits - 1;
         bits >= decimale::kernels::kNarrowestDigitBits; --bits) {
      width_rows.emplace_back(bits, measure(nullptr, s, bits, runs, clocks));
    }
  }
  const double hz = median(clocks);
  const auto [slowest, fastest] = std::ranges::minmax(clocks);

  std::printf(
      "Clock %.3f GHz (dependent adds, median of %zu between the runs, %.3f to %.3f); "
      "limit %.3f cycles per term-digit; medians of %d runs\n",
      hz / 1e9, clocks.size(), slowest / 1e9, fastest / 1e9, kLimitCyclesPerTermDigit, runs);
  std::printf("%7s %7s %-21s %4s %12s %9s %6s %7s %9s %6s %7s\n", "count", "s", "kernel", "bits",
              "term-digits", "step ms", "c/td", "/limit", "kernel ms", "c/td", "/limit");
  for (const auto& [count, f] : rows) {
    const auto s = static_cast<std::size_t>(decimale::elementi_per(count));
    const Kernel& kernel = decimale::kernels::choose(s, cpu);
    const int bits = digit_bits_of(kernel, s);
    std::vector<std::int32_t> scratch(s), bytes(s);
    print_row(count, s, kernel.name, bits, hz, f,
              term_digits(decimale::kernels::binary_power(s, scratch, bytes, bits)));
  }
  for (const auto& [bits, f] : width_rows) {
    const auto s = static_cast<std::size_t>(decimale::elementi_per(counts.front()));
    std::vector<std::int32_t> scratch(s), bytes(s);
    print_row(counts.front(), s, "step of the narrow one", bits, hz, f,
              term_digits(decimale::kernels::binary_power(s, scratch, bytes, bits)));
  }
  return 0;
}
