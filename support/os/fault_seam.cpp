// The fault seam's bookkeeping: the armed plan and the counts of calls.
#include "support/os/fault_seam.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace support::os::fault {
namespace {

// Each kind beside its name, in the order of the enum: a kind left out, one
// too many or one out of place does not compile.
struct Named {
  Call call;
  std::string_view name;
};
constexpr auto kNamed = std::to_array<Named>({
    {Call::open, "open"},
    {Call::close, "close"},
    {Call::read, "read"},
    {Call::read_at, "read_at"},
    {Call::write, "write"},
    {Call::write_at, "write_at"},
    {Call::size, "size"},
    {Call::truncate, "truncate"},
    {Call::exists, "exists"},
    {Call::identify, "identify"},
    {Call::allocate, "allocate"},
    {Call::rename, "rename"},
    {Call::remove, "remove"},
});
static_assert(kNamed.size() == kCallKinds, "every kind of call needs its name, and only those");
constexpr bool in_enum_order() {
  for (std::size_t i = 0; i < kNamed.size(); ++i)
    if (static_cast<std::size_t>(kNamed[i].call) != i || kNamed[i].name.empty()) return false;
  return true;
}
static_assert(in_enum_order(), "the names follow the enum, one each");

// Calls are counted whether or not a plan is armed, so the counts can be reported from a run
// without faults. `fired` stays set until the next arm.
struct State {
  Plan plan;
  std::array<std::uint64_t, kCallKinds> per_kind{};
  std::uint64_t total = 0;
  bool fired = false;
};

State& state() {
  static State s;
  return s;
}

// The number must fill the whole text: an empty text, a sign, trailing characters or a value
// beyond 64 bits all give false.
bool parse_number(std::string_view text, std::uint64_t& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size();
}

}  // namespace

// Indexing by the enum value relies on the order asserted above; `after_last` has no entry.
std::string_view name(Call call) { return kNamed[static_cast<std::size_t>(call)].name; }

std::optional<Call> call_named(std::string_view text) {
  for (std::size_t i = 0; i < kCallKinds; ++i)
    if (kNamed[i].name == text) return static_cast<Call>(i);
  return std::nullopt;
}

void arm(const Plan& plan) {
  // The whole state is replaced first, so that `nth` counts from this arm and an earlier firing
  // does not block the new plan.
  state() = State{};
  state().plan = plan;
}

// An empty plan has `nth` 0, which check() never fires on; the counts restart too.
void disarm() { arm(Plan{}); }

// Splits at the first two colons only: "write:3+:short:28" gives "write", "3+" and "short:28".
// `plan` is written only on success.
bool parse(std::string_view text, Plan& plan) {
  const auto first = text.find(':');
  if (first == std::string_view::npos) return false;
  const auto second = text.find(':', first + 1);
  if (second == std::string_view::npos) return false;
  const std::string_view kind = text.substr(0, first);
  const std::string_view nth = text.substr(first + 1, second - first - 1);
  const std::string_view effect = text.substr(second + 1);

  Plan parsed;
  if (kind != "any") {
    parsed.kind = call_named(kind);
    // An unknown name must fail here, since an empty `kind` would mean calls of every kind.
    if (!parsed.kind) return false;
  }
  std::string_view count = nth;
  if (count.ends_with('+')) {
    parsed.onward = true;
    count.remove_suffix(1);
  }
  // "0" is accepted and gives a plan that never fires.
  if (!parse_number(count, parsed.nth)) return false;
  auto error_number = [&parsed](std::string_view text) {
    std::uint64_t error = 0;
    // Zero is refused because a verdict's error 0 means no failure; the upper bound keeps the cast
    // to int exact.
    if (!parse_number(text, error) || error == 0 || error > 0x7fffffff) return false;
    parsed.error = static_cast<int>(error);
    return true;
  };
  if (effect == "short") {
    parsed.shorten = true;
  } else if (effect.starts_with("short:")) {
    parsed.shorten = true;
    if (!error_number(effect.substr(6))) return false;
  } else if (!error_number(effect)) {
    return false;
  }
  plan = parsed;
  return true;
}

std::uint64_t calls(Call call) { return state().per_kind[static_cast<std::size_t>(call)]; }
std::uint64_t calls() { return state().total; }
bool fired() { return state().fired; }

Verdict check(Call call) {
  State& s = state();
  ++s.per_kind[static_cast<std::size_t>(call)];
  ++s.total;
  const Plan& plan = s.plan;
  // Without `onward`, a plan fires once at most.
  if (plan.nth == 0 || (s.fired && !plan.onward)) return {};
  if (plan.kind && *plan.kind != call) return {};
  const std::uint64_t counted = plan.kind ? s.per_kind[static_cast<std::size_t>(call)] : s.total;
  // With `nth` 3, calls 1 and 2 pass; call 3 matches, and with `onward` so do 4, 5 and later ones.
  if (plan.onward ? counted < plan.nth : counted != plan.nth) return {};
  const bool transfers =
      call == Call::read || call == Call::read_at || call == Call::write || call == Call::write_at;
  // Only transfers can be shortened. The call has still been counted, so "any:5:short" never fires
  // if the fifth call is a `size`, while "any:5+:short" waits for the next transfer.
  if (plan.shorten && !transfers) return {};
  s.fired = true;
  return {plan.error, plan.shorten};
}

void arm_from_environment() {
  const char* text = std::getenv("QF_FAULT");
  Plan plan;
  // A text that does not parse leaves the state as it was.
  if (text && parse(text, plan)) arm(plan);
}

void report_counts() {
  const char* path = std::getenv("QF_FAULT_COUNTS");
  if (!path) return;
  std::FILE* out = std::fopen(path, "w");
  if (!out) return;
  for (std::size_t i = 0; i < kCallKinds; ++i)
    std::fprintf(out, "%.*s %llu\n", static_cast<int>(kNamed[i].name.size()), kNamed[i].name.data(),
                 static_cast<unsigned long long>(state().per_kind[i]));
  std::fprintf(out, "fired %d\n", state().fired ? 1 : 0);
  std::fclose(out);
}

}  // namespace support::os::fault
