// Chooses the kernel that sums the series and runs it.
#include "cerchiometro/serie_veloce.h"

#include "cerchiometro/potenza_binaria.h"
#include "cerchiometro/serie_comune.h"

namespace decimale::veloce {

// The strings differ from those nucleo_chiamato accepts: "portabile" and "avx512_decimale" here
// are "portable" and "avx512-decimal" there, so a shown name cannot in general be passed back as a
// request.
const char* nome(Nucleo nucleo) {
  switch (nucleo) {
    case Nucleo::riferimento:
      return "riferimento";
    case Nucleo::portabile:
      return "portabile";
    case Nucleo::avx2:
      return "avx2";
    case Nucleo::avx512:
      return "avx512";
    case Nucleo::avx512_decimale:
      return "avx512_decimale";
  }
  return "?";
}

// Needs both the build and the processor to agree: a kernel left out at compile time is
// unavailable even where the processor has its instructions.
bool disponibile(Nucleo nucleo) {
  switch (nucleo) {
    case Nucleo::riferimento:
    case Nucleo::portabile:
      return true;
    case Nucleo::avx2:
#if defined(QF_HAS_AVX2_KERNEL)
      // Both checks include the operating system's support for the 256-bit
      // registers.
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
      return false;
#endif
    case Nucleo::avx512:
#if defined(QF_HAS_AVX512_KERNEL)
      // The binary digits are put together with VBMI2's double shift.
      return disponibile(Nucleo::avx512_decimale) && __builtin_cpu_supports("avx512vbmi2");
#else
      return false;
#endif
    case Nucleo::avx512_decimale:
#if defined(QF_HAS_AVX512_KERNEL)
      // Both checks include the operating system's support for the 512-bit
      // registers.
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512ifma");
#else
      return false;
#endif
  }
  return false;
}

// Looks at the size alone, never at the processor, so migliore and scelto pair it with
// disponibile.
bool copre(Nucleo nucleo, std::size_t s) {
  switch (nucleo) {
    case Nucleo::riferimento:
      return true;
    case Nucleo::portabile:
      // The limb radix 10^10 and the 64 bits must match what serie_portabile passes to reciproco,
      // or this test vouches for other reciprocals than those used.
      return reciproci_esatti(s, std::uint64_t{base} * base, 64);
    case Nucleo::avx2:
      return reciproci_doppi_esatti(s);
    case Nucleo::avx512:  // on five-digit elements where binary digits fall short
    case Nucleo::avx512_decimale:
      return reciproci_esatti(s, base, 52);
  }
  return false;
}

Nucleo migliore(std::size_t s) {
  // The order is the preference, since the first kernel that passes both tests wins. The reference
  // needs no test: it is available everywhere and covers every size.
  for (const Nucleo nucleo :
       {Nucleo::avx512, Nucleo::avx512_decimale, Nucleo::avx2, Nucleo::portabile})
    if (disponibile(nucleo) && copre(nucleo, s)) return nucleo;
  return Nucleo::riferimento;
}

std::optional<Nucleo> nucleo_chiamato(std::string_view nome) {
  if (nome == "portable") return Nucleo::portabile;
  if (nome == "avx2") return Nucleo::avx2;
  if (nome == "avx512") return Nucleo::avx512;
  if (nome == "avx512-decimal") return Nucleo::avx512_decimale;
  return std::nullopt;
}

Nucleo scelto(std::size_t s, const char* richiesta) {
  // The null test must come before the conversion to string_view, which is undefined for a null
  // pointer. An empty string matches no name and ends in migliore.
  if (richiesta != nullptr)
    if (const std::optional<Nucleo> nucleo = nucleo_chiamato(richiesta))
      if (disponibile(*nucleo) && copre(*nucleo, s)) return *nucleo;
  return migliore(s);
}

// Repeats neither disponibile nor copre. A kernel that was not built breaks out of the switch to
// the reference.
std::int32_t serie_con(Nucleo nucleo, const Vettori& v, const Avanzamento& avanza,
                       std::int32_t passi_tra_riporti) {
  switch (nucleo) {
    case Nucleo::portabile:
      return serie_portabile(v, avanza);
    case Nucleo::avx2:
#if defined(QF_HAS_AVX2_KERNEL)
      return serie_avx2(v, avanza, passi_tra_riporti);
#else
      break;
#endif
    case Nucleo::avx512:
#if defined(QF_HAS_AVX512_KERNEL)
      // The binary kernel takes no settling interval, so passi_tra_riporti has an effect here only
      // when binaria_copre refuses the size.
      if (binaria_copre(v.pi.size())) return serie_avx512_binaria(v, avanza);
      return serie_avx512(v, avanza, passi_tra_riporti);
#else
      break;
#endif
    case Nucleo::avx512_decimale:
#if defined(QF_HAS_AVX512_KERNEL)
      return serie_avx512(v, avanza, passi_tra_riporti);
#else
      break;
#endif
    case Nucleo::riferimento:
      break;
  }
  (void)passi_tra_riporti;
  return serie_riferimento(v, avanza);
}

}  // namespace decimale::veloce
