// The byte total of the size message, on both sides of the 32-bit limit.
#include "cerchiometro/ottetti.h"

#include <gtest/gtest.h>

#include <string>

#include "support/line_out.h"

namespace {

std::string size_line(std::int32_t size) {
  // Declared outside the item array so that the text handed to totale_ottetti still exists when
  // the line is composed.
  std::string testo;
  const support::Item items[] = {
      support::Item::text("Usa sei vettori di "), support::Item::integer(size),
      support::Item::text(" cifre ossia in tutto"), cerchiometro::totale_ottetti(size, testo),
      support::Item::text("  ottetti")};
  std::string line;
  support::compose_list_line(line, items);
  return line;
}

TEST(TotaleOttetti, ReportsTheTrueTotalInTheLayoutOfAnIntegerItem) {
  // Six vectors of four-byte elements make 24 bytes for each element: 175 * 24 = 4200.
  EXPECT_EQ(size_line(175), " Usa sei vettori di  175  cifre ossia in tutto 4200   ottetti\r\n");
  EXPECT_EQ(size_line(89478485),
            " Usa sei vettori di  89478485  cifre ossia in tutto 2147483640   ottetti\r\n")
      << "the largest total a 32-bit integer holds";
  // 89478525 * 24 = 2147484600, which would read as -2147482696 if wrapped to 32 signed bits.
  EXPECT_EQ(size_line(89478525),
            " Usa sei vettori di  89478525  cifre ossia in tutto 2147484600   ottetti\r\n")
      << "above it the true total, not a wrapped one";
  // One vector takes 1073741775 * 4 = 4294967100 bytes, just below 2^32; fifty elements more would
  // pass it.
  EXPECT_EQ(size_line(1073741775),
            " Usa sei vettori di  1073741775  cifre ossia in tutto 25769802600   ottetti\r\n")
      << "the largest size whose vectors fit in 32 bits";
}

}  // namespace
