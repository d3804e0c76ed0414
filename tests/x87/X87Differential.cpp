// The software 80-bit type against the x87 unit itself: every operation the
// engine uses, on operands drawn to hit the hard cases, must give the same
// bits (the same value, the same infinities and NaNs, the same refusals of a
// conversion). Also the engine's percent change over a grid, against the
// same computation in the x87's long double.
//   x87_differential [--count N]   N operations of each kind (10^6 by default)
//   x87_differential --long        10^9 operations in all
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "play/PercentChange.h"
#include "support/DecimalText.h"
#include "support/Extended.h"

#if !defined(ROZEZ_HARDWARE_REAL) && (defined(__x86_64__) || defined(__i386__)) &&                 \
    defined(__GLIBC__)
// Set when the target is x86 with glibc and the build does not compute with the hardware type
// itself; otherwise there would be no independent reference to compare with.
#define ROZEZ_HAVE_X87 1
#endif

#ifndef ROZEZ_HAVE_X87
// Other builds still get a main that returns 0, so the target links and a skipped run counts as a
// success.
int main() {
  std::puts("x87_differential: no x87 long double here (or the build computes with it): skipped");
  return 0;
}
#else

namespace {
// Hardware and Software copy ten bytes of a long double: eight of significand, then two of sign
// and exponent.
static_assert(sizeof(long double) >= 10);

// Puts the two fields at the offsets of the x87 memory format, with the significand in bytes 0 to
// 7 and the sign and exponent in bytes 8 and 9. Copying bytes involves no arithmetic, so NaN
// payloads and subnormals arrive unchanged.
long double Hardware(Extended x) {
  long double value = 0;
  const uint64_t significand = x.Significand();
  const uint16_t top = x.SignAndExponent();
  std::memcpy(&value, &significand, 8);
  std::memcpy(reinterpret_cast<char*>(&value) + 8, &top, 2);
  return value;
}

// The inverse of Hardware. Bytes past the tenth are padding with no defined content, so they are
// neither read nor compared.
Extended Software(long double x) {
  uint64_t significand = 0;
  uint16_t top = 0;
  std::memcpy(&significand, &x, 8);
  std::memcpy(&top, reinterpret_cast<const char*>(&x) + 8, 2);
  return Extended::FromBits(top, significand);
}

// The raw fields come first because decimal text cannot show a NaN's payload. 21 significant
// digits are enough to tell any two 64-bit significands apart.
std::string Show(Extended x) {
  char text[64];
  std::snprintf(text, sizeof text, "%04X:%016llX (%.21Lg)", x.SignAndExponent(),
                static_cast<unsigned long long>(x.Significand()), Hardware(x));
  return text;
}

// Compares fields rather than using ==, so that a NaN matches an identical NaN, and +0 and -0
// count as different.
bool SameBits(Extended a, Extended b) {
  return a.SignAndExponent() == b.SignAndExponent() && a.Significand() == b.Significand();
}

// Source of all test values. State starts from a fixed number, so the same build repeats the same
// draws and a reported difference can be reproduced with the same arguments.
class Generator {
public:
  // The state advances by an odd constant, so it passes through all 2^64 values before repeating;
  // the shifts and multiplications then scatter neighbouring states over all the bits.
  uint64_t Next() {
    State += 0x9E3779B97F4A7C15ull;
    uint64_t z = State;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // n must not be 0. The result lies in 0..n-1.
  uint64_t Below(uint64_t n) { return Next() % n; }

  // One operand: mostly of the kinds where rounding and conversion are hard.
  // Only canonical encodings: no arithmetic makes the others (pseudo-
  // denormals, unnormals), and the x87 refuses most of them as operands.
  Extended Operand() {
    const Extended x = Canonical(Draw());
    // Pool is a ring of the last 256 operands returned here; later draws can pick from it. Values
    // made by Related are not stored.
    Pool[PoolNext++ % Pool.size()] = x;
    return x;
  }
  // A second operand, often close to the first in size or in bits, so that
  // sums cancel, quotients land near whole numbers and ties come up.
  Extended Partner(Extended a) {
    // A finite a gets a related partner about one time in three. Infinities and NaNs get an
    // independent one, since nudging their exponent or significand gives no near neighbour.
    if (!IsFinite(a) || Below(3) != 0) {
      return Operand();
    }
    return Canonical(Related(a));
  }

  // As Operand, but huge and tiny magnitudes only now and then: their exact
  // decimal digits run into the thousands and take long to make.
  Extended DecimalOperand() {
    const Extended x = Operand();
    const int exponent = x.SignAndExponent() & 0x7FFF;
    // Keeps magnitudes from about 2^-299 up to 2^300. Zeros, subnormals, infinities and NaNs have
    // exponent fields of 0 or 0x7FFF, so they fall through to the rarer path below.
    if (exponent > 16383 - 300 && exponent < 16383 + 300) {
      return x;
    }
    // One in fifty of the extreme values is kept. The others keep their sign but get an exponent
    // from -250 to 249 and a fresh significand.
    return Below(50) == 0
               ? x
               : Canonical(Extended::FromBits(static_cast<uint16_t>((x.SignAndExponent() & 0x8000) |
                                                                    (16383 - 250 + Below(500))),
                                              Next() | Extended::IntegerBit));
  }

private:
  // Makes the integer bit agree with the exponent: clear for zeros and subnormals (exponent 0),
  // set for everything else, including infinities and NaNs. Draw and Related may thus produce a
  // mismatched bit, as long as their result passes through here.
  static Extended Canonical(Extended x) {
    const uint16_t exponent = x.SignAndExponent() & 0x7FFF;
    if (exponent == 0) {
      return Extended::FromBits(x.SignAndExponent(), x.Significand() & ~Extended::IntegerBit);
    }
    return Extended::FromBits(x.SignAndExponent(), x.Significand() | Extended::IntegerBit);
  }

  Extended Related(Extended a) {
    const uint16_t top = a.SignAndExponent();
    const uint16_t exponent = top & 0x7FFF;
    switch (Below(5)) {
    case 0: // the same magnitude, a few units away, either sign
      // Adds -2..2 to the significand and flips the sign half the time. The sum may wrap:
      // 0x8000000000000000 minus 1 loses its integer bit, which Canonical sets again, giving all
      // ones with the same exponent.
      return Extended::FromBits(static_cast<uint16_t>(top ^ (Below(2) << 15)),
                                a.Significand() + Below(5) - 2);
    case 1: { // within 70 binary places
      // Gives -70..70. That is more than the 64 bits of the significand, so the smaller operand of
      // a sum can lie wholly below the last place of the larger one.
      const int shift = static_cast<int>(Below(141)) - 70;
      const int moved = static_cast<int>(exponent) + shift;
      // Clamped to 1..0x7FFE, so the partner is a normal number and the shift never makes a
      // subnormal or an infinity.
      return Extended::FromBits(static_cast<uint16_t>((top & 0x8000) | (moved < 1        ? 1
                                                                        : moved > 0x7FFE ? 0x7FFE
                                                                                         : moved)),
                                Extended::IntegerBit | Next());
    }
    case 2: // a small whole number or a power of two
      // Either -20..20 or a power of two from 2^0 to 2^69, as 16383 is the exponent field of 1.0.
      return Below(2) == 0 ? Extended(static_cast<int64_t>(Below(41)) - 20)
                           : Extended::FromBits(static_cast<uint16_t>(16383 + Below(70)),
                                                Extended::IntegerBit);
    case 3: // the result of an earlier operation
      return Pool[Below(Pool.size())];
    default:
      return a;
    }
  }

  Extended Draw() {
    // Drawn before the switch, so it uses up one step of the generator even in the cases that
    // ignore it.
    const uint64_t bits = Next();
    switch (Below(12)) {
    case 0: { // any bit pattern of a canonical value
      const uint16_t top = static_cast<uint16_t>(Next());
      // For exponent 0 the shift clears the integer bit. Exponent 0x7FFF with random low bits
      // gives NaNs, both quiet and signalling.
      const uint64_t significand = (top & 0x7FFF) == 0 ? bits >> 1 : bits | Extended::IntegerBit;
      return Extended::FromBits(top, significand);
    }
    case 1:
    case 2: // everyday sizes
      // Binary exponents run from -70 to 69, with either sign.
      return Extended::FromBits(
          static_cast<uint16_t>((Next() & 0x8000) | (16383 - 70 + Below(140))),
          bits | Extended::IntegerBit);
    case 3: { // small whole numbers, halves and quarters
      const int64_t whole = static_cast<int64_t>(Below(200001)) - 100000;
      // Divides by 1, 2 or 4, which is exact for these sizes, so halves turn up often and exercise
      // the ties of the rounding functions.
      return Extended(whole) / Extended(int64_t(1) << Below(3));
    }
    case 4: { // whole numbers and halves near 2^28, 2^31, 2^53, 2^62, 2^63, 2^64
      static const int powers[] = {28, 31, 32, 53, 62, 63, 64};
      const Extended base =
          Extended::FromBits(static_cast<uint16_t>(16383 + powers[Below(7)]), Extended::IntegerBit);
      // Offsets run from -2 to 2 in steps of a half. Just below 2^63 neighbouring values are 0.5
      // apart, but above 2^64 they are 2 apart, so there the sum itself is rounded. Software
      // arithmetic here merely picks the operand; both sides then receive the same bits.
      const Extended offset = Extended(static_cast<int64_t>(Below(9)) - 4) / Extended(2);
      const Extended x = base + offset;
      return Below(2) == 0 ? x : -x;
    }
    case 5: { // significands ending in long runs of ones or zeros: near ties
      const int run = static_cast<int>(Below(40));
      uint64_t significand = bits | Extended::IntegerBit;
      // A run of 3 gives the mask 7, so the lowest three bits all become ones or all zeros. A run
      // of 0 is handled apart because shifting a 64-bit value by 64 is undefined.
      const uint64_t mask = run == 0 ? 0 : (~uint64_t(0) >> (64 - run));
      significand = Below(2) == 0 ? significand | mask : significand & ~mask;
      return Extended::FromBits(static_cast<uint16_t>(16383 - 10 + Below(80)), significand);
    }
    case 6: { // near overflow and in the subnormal range
      // Exponent fields 0..3 or 0x7FFB..0x7FFE, the two ends of the finite range.
      const uint16_t exponent = static_cast<uint16_t>(Below(2) == 0 ? Below(4) : 0x7FFE - Below(4));
      // The varying shift gives subnormals of every length. A shift of 0 can leave the integer bit
      // set, which Canonical then clears.
      const uint64_t significand = exponent == 0 ? bits >> Below(64) : bits | Extended::IntegerBit;
      return Extended::FromBits(static_cast<uint16_t>((Next() & 0x8000) | exponent), significand);
    }
    case 7:
    case 8: // the result of an earlier operation
      return Pool[Below(Pool.size())];
    case 9: { // decimal fractions as quests write them
      static const int64_t scales[] = {10, 100, 1000, 10000, 1000000, 1000000000};
      // For example 12345/1000 = 12.345. Most such fractions have no exact binary form, so the
      // operand is already a rounded value.
      return Extended(static_cast<int64_t>(Below(2000001)) - 1000000) / Extended(scales[Below(6)]);
    }
    case 10: { // the values that are no ordinary numbers
      // The NaN with a low payload bit shows whether an operation carries its operand's NaN
      // through or puts the default one in its place. The last four are the greatest finite value,
      // the smallest normal, the smallest subnormal and the greatest subnormal.
      static const Extended special[] = {
          Extended(0),
          -Extended(0),
          Extended::Infinity(),
          Extended::Infinity(true),
          Extended::DefaultNaN(),
          Extended::FromBits(0x7FFF, 0xC000000000000001),
          Extended::FromBits(0x7FFE, ~uint64_t(0)),
          Extended::FromBits(0x0001, Extended::IntegerBit),
          Extended::FromBits(0x0000, 1),
          Extended::FromBits(0x0000, Extended::IntegerBit - 1),
      };
      return special[Below(std::size(special))];
    }
    default: { // whole numbers of every size
      // A width of 1..64 keeps the shift below within 0..63, where it is defined. At width 64 the
      // cast may give a negative number, even INT64_MIN; the negation is done on the Extended, so
      // it cannot overflow an integer.
      const int width = static_cast<int>(Below(64)) + 1;
      const int64_t whole = static_cast<int64_t>(bits >> (64 - width));
      return Below(2) == 0 ? Extended(whole) : -Extended(whole);
    }
    }
  }

  uint64_t State = 20270103;
  // Filled with ones, so a draw from a slot not yet written still gives a valid operand.
  std::vector<Extended> Pool = std::vector<Extended>(256, Extended(1));
  size_t PoolNext = 0;
};

// Counts for one kind of operation. The main loop raises Operations, and Report raises
// Differences.
struct Tally {
  const char* Kind;
  uint64_t Operations = 0;
  uint64_t Differences = 0;
};

void Report(Tally& tally, const std::string& what) {
  // Every difference is counted, but five per kind are printed, so a broken operation does not
  // flood the output.
  if (++tally.Differences <= 5) {
    std::printf("DIFFERENT %s: %s\n", tally.Kind, what.c_str());
  }
}

// The hardware forms of the conversions to whole numbers the engine makes:
// refused when the whole part is no number or outside 64 bits.
bool HardwareFits(long double whole) {
  // The upper bound is exclusive because 2^63 itself does not fit, while -2^63 does. Callers test
  // this before casting, since casting an out-of-range value to int64_t is undefined.
  return std::isfinite(whole) && whole >= -9223372036854775808.0L && whole < 9223372036854775808.0L;
}

// The C library's decimal text of a long double: its "%.*Le" digits laid
// out as FormatGeneral lays them out, the reference for FormatGeneral.
std::string LibraryGeneral(long double value, int precision) {
  char buffer[128];
  // One digit stands before the point, so precision-1 after it gives precision significant digits.
  // precision must be at least 1; the largest used here is 44, which fits the buffer with sign and
  // exponent.
  std::snprintf(buffer, sizeof buffer, "%.*Le", precision - 1, value);
  const std::string written = buffer;
  size_t i = written[0] == '-' ? 1 : 0;
  // Infinities and NaNs have no digits to lay out, so the library's own word is returned, sign
  // included.
  if (written[i] < '0' || written[i] > '9') {
    return written;
  }
  std::string digits;
  for (; written[i] != 'e'; ++i) {
    if (written[i] != '.') {
      digits += written[i];
    }
  }
  // 1234.5 with precision 5 is written as 1.2345e+03, which gives the digits 12345 and the
  // exponent 3.
  const long exponent = std::strtol(written.c_str() + i + 1, nullptr, 10);
  return LayOutGeneral(written[0] == '-', digits, exponent, precision);
}

// A decimal text to read: digits of every length, around the values drawn.
std::string DecimalToRead(Generator& random, Extended around) {
  if (random.Below(4) == 0 || !IsFinite(around) || IsZero(around)) {
    // The shift varies the length from 1 to 20 digits, and the second number can double it, well
    // past what a 64-bit significand holds, so the reader has to round.
    std::string digits = std::to_string(random.Next() >> random.Below(64));
    if (random.Below(2) == 0) {
      digits += std::to_string(random.Next());
    }
    const int exponent = static_cast<int>(random.Below(200)) - 100;
    return digits + (random.Below(2) == 0 ? "" : "." + std::to_string(random.Below(1000))) + "e" +
           std::to_string(exponent);
  }
  // The value's own digits, cut or extended: near midpoints and ties.
  const int precision = 15 + static_cast<int>(random.Below(30));
  // The absolute value is taken, so no text made here starts with a minus sign.
  std::string text = LibraryGeneral(std::fabs(Hardware(around)), precision);
  // Gives a whole number a fraction part for the tail to extend: 123 becomes 123.0 and then
  // 123.05, where appending directly would make 1235.
  if (text.find('.') == std::string::npos && text.find('e') == std::string::npos) {
    text += ".0";
  }
  if (random.Below(3) == 0) {
    const size_t e = text.find('e');
    const std::string tail = random.Below(2) == 0 ? "5" : "4999999999999999999999";
    // The tail goes in front of any exponent; appended after it, it would change the power of ten
    // instead of the digits.
    text.insert(e == std::string::npos ? text.size() : e, tail);
  }
  const size_t plus = text.find("e+");
  if (plus != std::string::npos) {
    // Turns 1.5e+20 into 1.5e20, so that these texts carry no plus sign, like the ones made in the
    // branch above.
    text.erase(plus + 1, 1);
  }
  return text;
}

using Operation = std::function<void(Generator&, Tally&)>;

// Both results of one binary operation must have the same bits.
Operation Binary(long double (*hardware)(long double, long double),
                 Extended (*software)(Extended, Extended), const char* symbol) {
  // Captures by value, because the returned closure outlives the parameters of Binary.
  return [=](Generator& random, Tally& tally) {
    const Extended a = random.Operand();
    const Extended b = random.Partner(a);
    const long double expected = hardware(Hardware(a), Hardware(b));
    const Extended got = software(a, b);
    if (!SameBits(got, Software(expected))) {
      Report(tally, Show(a) + " " + symbol + " " + Show(b) + " gives " + Show(got) + ", the x87 " +
                        Show(Software(expected)));
    }
  };
}

// As Binary, with one operand. The result must match in all bits, so rounding -0.3 up has to give
// -0 and not +0.
Operation Unary(long double (*hardware)(long double), Extended (*software)(Extended)) {
  return [=](Generator& random, Tally& tally) {
    const Extended a = random.Operand();
    const long double expected = hardware(Hardware(a));
    const Extended got = software(a);
    if (!SameBits(got, Software(expected))) {
      Report(tally, Show(a) + " gives " + Show(got) + ", the x87 " + Show(Software(expected)));
    }
  };
}

// Builds the list that main runs in order. All kinds draw from one generator, so adding or moving
// an entry changes the operands of those after it. The names are string literals, which Tally
// keeps as bare pointers.
std::vector<std::pair<const char*, Operation>> Operations() {
  std::vector<std::pair<const char*, Operation>> all;
  all.emplace_back("add", Binary([](long double a, long double b) { return a + b; },
                                 [](Extended a, Extended b) { return a + b; }, "+"));
  all.emplace_back("subtract", Binary([](long double a, long double b) { return a - b; },
                                      [](Extended a, Extended b) { return a - b; }, "-"));
  all.emplace_back("multiply", Binary([](long double a, long double b) { return a * b; },
                                      [](Extended a, Extended b) { return a * b; }, "*"));
  all.emplace_back("divide", Binary([](long double a, long double b) { return a / b; },
                                    [](Extended a, Extended b) { return a / b; }, "/"));
  all.emplace_back("fmod", Binary([](long double a, long double b) { return std::fmod(a, b); },
                                  [](Extended a, Extended b) { return FMod(a, b); }, "fmod"));
  all.emplace_back("compare", [](Generator& random, Tally& tally) {
    const Extended a = random.Operand();
    const Extended b = random.Partner(a);
    const long double x = Hardware(a), y = Hardware(b);
    // Each of the six comparisons sets its own bit. Less gives 1+2+8=11, equal gives 2+4+16=22,
    // and a NaN on either side gives 8, because != is then the sole true one.
    const int expected =
        (x < y) | (x <= y) << 1 | (x == y) << 2 | (x != y) << 3 | (x >= y) << 4 | (x > y) << 5;
    const int got =
        (a < b) | (a <= b) << 1 | (a == b) << 2 | (a != b) << 3 | (a >= b) << 4 | (a > b) << 5;
    if (got != expected) {
      Report(tally, Show(a) + " and " + Show(b));
    }
  });
  all.emplace_back("trunc", Unary([](long double a) { return std::trunc(a); },
                                  [](Extended a) { return Trunc(a); }));
  all.emplace_back("floor", Unary([](long double a) { return std::floor(a); },
                                  [](Extended a) { return Floor(a); }));
  all.emplace_back("ceil", Unary([](long double a) { return std::ceil(a); },
                                 [](Extended a) { return Ceil(a); }));
  all.emplace_back("nearbyint", Unary([](long double a) { return std::nearbyint(a); },
                                      [](Extended a) { return NearbyInt(a); }));
  all.emplace_back("round", Unary([](long double a) { return std::round(a); },
                                  [](Extended a) { return RoundHalfAway(a); }));
  all.emplace_back("from int32", [](Generator& random, Tally& tally) {
    const int32_t value = static_cast<int32_t>(random.Next() >> random.Below(33));
    if (!SameBits(Extended(value), Software(static_cast<long double>(value)))) {
      Report(tally, std::to_string(value));
    }
  });
  all.emplace_back("from int64", [](Generator& random, Tally& tally) {
    // A shift of 0..63 spreads the values over all bit lengths. Negative ones come from a shift of
    // 0.
    const int64_t value = static_cast<int64_t>(random.Next() >> random.Below(64));
    if (!SameBits(Extended(value), Software(static_cast<long double>(value)))) {
      Report(tally, std::to_string(value));
    }
  });
  all.emplace_back("from double", [](Generator& random, Tally& tally) {
    uint64_t bits = random.Next();
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    if (random.Below(2) == 0) {
      // Half the draws are any bit pattern, NaNs and infinities included; the others are a 44-bit
      // number divided by 1000, so up to about 1.76e10 with three decimals.
      value = static_cast<double>(static_cast<int64_t>(bits >> 20)) / 1000;
    }
    const long double expected = value;
    if (!SameBits(Extended(value), Software(expected))) {
      Report(tally, std::to_string(value));
    }
  });
  all.emplace_back("to double", [](Generator& random, Tally& tally) {
    const Extended a = random.Operand();
    const double expected = static_cast<double>(Hardware(a));
    const double got = static_cast<double>(a);
    // Compares bytes, since == would call two equal NaNs different and would miss a wrong sign on
    // zero.
    if (std::memcmp(&expected, &got, sizeof got) != 0) {
      Report(tally, Show(a));
    }
  });
  all.emplace_back("to int32 and int64", [](Generator& random, Tally& tally) {
    const Extended a = random.Operand();
    const long double x = Hardware(a);
    const long double whole = std::trunc(x);
    const bool fits64 = HardwareFits(whole);
    const bool fits32 = fits64 && whole >= -2147483648.0L && whole <= 2147483647.0L;
    // A value that does not fit must give the minimum of the target type, as the processor's own
    // conversion does. The 32-bit result has its own range check: 4294967297 must give INT32_MIN
    // and not the low half of the 64-bit result, which is 1.
    const int64_t expected64 = fits64 ? static_cast<int64_t>(x) : INT64_MIN;
    const int32_t expected32 = fits32 ? static_cast<int32_t>(x) : INT32_MIN;
    if (static_cast<int64_t>(a) != expected64 || static_cast<int32_t>(a) != expected32) {
      Report(tally, Show(a));
    }
  });
  all.emplace_back("checked whole numbers", [](Generator& random, Tally& tally) {
    const Extended a = random.Operand();
    const long double x = Hardware(a);
    int64_t truncated = 0, rounded = 0;
    const bool truncFits = TryTruncToInt64(a, truncated);
    const bool roundFits = TryRoundToInt64(a, rounded);
    const long double t = std::trunc(x), r = std::nearbyint(x);
    // The fit must agree for each rounding separately: 2^63-0.5 truncates to 2^63-1, which fits,
    // but rounds to even as 2^63, which does not. The number is compared when it fits; on a
    // refusal the output value is left unchecked.
    if (truncFits != HardwareFits(t) || (truncFits && truncated != static_cast<int64_t>(t)) ||
        roundFits != HardwareFits(r) || (roundFits && rounded != static_cast<int64_t>(r))) {
      Report(tally, Show(a));
    }
  });
  all.emplace_back("decimal text", [](Generator& random, Tally& tally) {
    const Extended a = random.DecimalOperand();
    // Three in four draws use 15 digits, the others 1..25.
    const int precision = random.Below(4) == 0 ? 1 + static_cast<int>(random.Below(25)) : 15;
    const std::string expected = LibraryGeneral(Hardware(a), precision);
    const std::string got = FormatGeneral(FromExtended(a), precision);
    if (got != expected) {
      Report(tally, Show(a) + " with " + std::to_string(precision) + " digits: " + got +
                        ", the C library " + expected);
    }
  });
  all.emplace_back("decimal reading", [](Generator& random, Tally& tally) {
    const std::string text = DecimalToRead(random, random.DecimalOperand());
    // strtold sets errno on a range error but does not clear it on success, so an old ERANGE would
    // be taken for a new one.
    errno = 0;
    const long double expected = std::strtold(text.c_str(), nullptr);
    const bool expectedOutOfRange = errno == ERANGE;
    Real got = 7;
    bool outOfRange = false;
    // ReadDecimal must stand first, as it fills the two variables tested after it. Both readers
    // must agree on whether the text is out of range, and the bits are compared when it is not.
    if (!ReadDecimal(text, got, outOfRange) || outOfRange != expectedOutOfRange ||
        (!outOfRange && !SameBits(ToExtended(got), Software(expected)))) {
      Report(tally, text + " reads as " + Show(ToExtended(got)) +
                        (outOfRange ? " out of range" : "") + ", the C library " +
                        Show(Software(expected)) + (expectedOutOfRange ? " out of range" : ""));
    }
  });
  return all;
}

// Every value -20,000..20,000 changed by every percent -300..300.
uint64_t CheckPercentGrid() {
  uint64_t differences = 0;
  for (int32_t value = -20000; value <= 20000; ++value) {
    for (int32_t percent = -300; percent <= 300; ++percent) {
      // Divides before multiplying, as a different order can round differently near a tie. 50
      // changed by 25% is 0.5*25 = 12.5, which nearbyint takes to the even 12, so 62 is expected.
      const int64_t expected =
          value + static_cast<int64_t>(std::nearbyint(static_cast<long double>(value) / 100 *
                                                      static_cast<long double>(percent)));
      // The increment runs only when the results differ, so all differences are counted and five
      // are printed.
      if (PercentChange(value, percent) != expected && ++differences <= 5) {
        std::printf("DIFFERENT percent change: %d by %d%% gives %lld, the x87 %lld\n", value,
                    percent, static_cast<long long>(PercentChange(value, percent)),
                    static_cast<long long>(expected));
      }
    }
  }
  return differences;
}
} // namespace

int main(int argc, char** argv) {
  uint64_t perKind = 1000000;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--long") {
      // 0 stands for the long run, whose count per kind depends on the number of operations and is
      // worked out below. A --count that reads as 0 takes the same path.
      perKind = 0;
    } else if (argument == "--count" && i + 1 < argc) {
      perKind = std::strtoull(argv[++i], nullptr, 10);
    } else {
      std::fprintf(stderr, "usage: x87_differential [--count N | --long]\n");
      return 2;
    }
  }
  auto operations = Operations();
  if (perKind == 0) {
    // Adding 1 makes up for the division rounding down, so the total is not below 10^9: with 19
    // kinds it is 52631579 each, 1000000001 in all.
    perKind = 1000000000ull / operations.size() + 1;
  }
  // One generator serves all kinds, so the pool carries operands from one kind over to the next.
  Generator random;
  uint64_t total = 0, differences = 0;
  for (auto& [kind, operation] : operations) {
    Tally tally{kind};
    const auto start = std::chrono::steady_clock::now();
    for (uint64_t i = 0; i < perKind; ++i) {
      operation(random, tally);
      ++tally.Operations;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-22s %12llu operations %6llu different  %.1f s\n", kind,
                static_cast<unsigned long long>(tally.Operations),
                static_cast<unsigned long long>(tally.Differences), seconds);
    std::fflush(stdout); // a long run shows its progress
    total += tally.Operations;
    differences += tally.Differences;
  }
  const uint64_t percent = CheckPercentGrid();
  // 40001 values by 601 percents. These changes are not part of the total of operations on the
  // last line, but their differences are.
  std::printf("percent grid           %12d changes    %6llu different\n", 40001 * 601,
              static_cast<unsigned long long>(percent));
  std::printf("x87_differential: %llu operations, %llu different\n",
              static_cast<unsigned long long>(total),
              static_cast<unsigned long long>(differences + percent));
  // Exit status 0 means that nothing differed, 1 that something did; 2 is kept for wrong
  // arguments.
  return differences + percent == 0 ? 0 : 1;
}
#endif
