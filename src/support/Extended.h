#pragma once
// A number in the 80-bit extended format of x86 processors (a sign, a 15-bit
// exponent and a 64-bit significand with an explicit integer bit), computed
// in software. Quest formulas were written against that format, and other
// processors have no such type (their Real is IEEE quad or plain
// double), so the arithmetic is done here bit for bit as the x87 unit does
// it with its default settings: every operation rounded once to nearest,
// ties to even; subnormals; overflow to infinity; invalid operations give
// the x87's default NaN.
#include <bit>
#include <concepts>
#include <cstdint>
#include <limits>
#include <utility>

class Extended {
public:
  // Uninitialised, as a long double is: stacks of them cost nothing to set up.
  Extended() = default;
  template <std::integral T>
  requires(!std::same_as<T, bool>) constexpr Extended(T Value) {
    if constexpr (std::is_signed_v<T>) {
      const bool negative = Value < 0;
      const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(Value) : uint64_t(Value);
      *this = FromWhole(negative, magnitude);
    } else {
      *this = FromWhole(false, Value);
    }
  }
  // Exact: every double is an extended value.
  constexpr Extended(double Value);

  static constexpr Extended FromBits(uint16_t SignAndExponent, uint64_t Significand) {
    return Extended(SignAndExponent, Significand);
  }
  // The whole number Magnitude with a sign (a zero keeps the sign).
  static constexpr Extended FromWhole(bool Negative, uint64_t Magnitude);
  static constexpr Extended Infinity(bool Negative = false) {
    return FromBits(Negative ? 0xFFFF : 0x7FFF, IntegerBit);
  }
  // The x87's "indefinite": the NaN an invalid operation yields.
  static constexpr Extended DefaultNaN() { return FromBits(0xFFFF, 0xC000000000000000u); }

  constexpr uint16_t SignAndExponent() const { return Top; }
  constexpr uint64_t Significand() const { return Bits; }
  constexpr bool IsNegative() const { return (Top & 0x8000) != 0; }

  // Truncates toward zero; no number, infinities and values outside T give
  // T's lowest value, as the x87's store of an integer does.
  template <std::signed_integral T> explicit operator T() const;
  // Rounded to nearest, ties to even.
  explicit operator double() const;

  constexpr Extended operator-() const { return FromBits(Top ^ 0x8000, Bits); }
  friend Extended operator+(Extended A, Extended B);
  friend Extended operator-(Extended A, Extended B);
  friend Extended operator*(Extended A, Extended B);
  friend Extended operator/(Extended A, Extended B);
  Extended& operator+=(Extended B) { return *this = *this + B; }
  Extended& operator-=(Extended B) { return *this = *this - B; }
  Extended& operator*=(Extended B) { return *this = *this * B; }
  Extended& operator/=(Extended B) { return *this = *this / B; }

  // Comparisons are false whenever a NaN takes part (but !=), and the two
  // zeros are equal.
  friend constexpr bool operator==(Extended A, Extended B) {
    if (IsNaN(A) || IsNaN(B)) {
      return false;
    }
    return (A.Top == B.Top && A.Bits == B.Bits) || (IsZero(A) && IsZero(B));
  }
  friend constexpr bool operator<(Extended A, Extended B) {
    if (IsNaN(A) || IsNaN(B) || (IsZero(A) && IsZero(B))) {
      return false;
    }
    if (A.IsNegative() != B.IsNegative()) {
      return A.IsNegative();
    }
    return A.IsNegative() ? Magnitude(B) < Magnitude(A) : Magnitude(A) < Magnitude(B);
  }
  friend constexpr bool operator>(Extended A, Extended B) { return B < A; }
  friend constexpr bool operator<=(Extended A, Extended B) { return A < B || A == B; }
  friend constexpr bool operator>=(Extended A, Extended B) { return B < A || A == B; }

  friend constexpr bool IsNaN(Extended X) {
    return (X.Top & 0x7FFF) == 0x7FFF && (X.Bits << 1) != 0;
  }
  friend constexpr bool IsInfinite(Extended X) {
    return (X.Top & 0x7FFF) == 0x7FFF && (X.Bits << 1) == 0;
  }
  friend constexpr bool IsFinite(Extended X) { return (X.Top & 0x7FFF) != 0x7FFF; }
  friend constexpr bool IsZero(Extended X) { return X.Bits == 0 && (X.Top & 0x7FFF) != 0x7FFF; }

  friend constexpr Extended Abs(Extended X) { return FromBits(X.Top & 0x7FFF, X.Bits); }
  friend Extended Trunc(Extended X);
  friend Extended Floor(Extended X);
  friend Extended Ceil(Extended X) { return -Floor(-X); }
  // To the nearest whole number, ties to even (the default rounding).
  friend Extended NearbyInt(Extended X);
  // To the nearest whole number, ties away from zero.
  friend Extended RoundHalfAway(Extended X);
  // The exact remainder of X / Y with the sign of X.
  friend Extended FMod(Extended X, Extended Y);
  // X truncated (or rounded, ties to even) into a signed 64-bit whole
  // number; false, Result untouched, for no number, an infinity or a value
  // outside the 64-bit range.
  friend bool TryTruncToInt64(Extended X, int64_t& Result);
  friend bool TryRoundToInt64(Extended X, int64_t& Result);

  static constexpr uint64_t IntegerBit = uint64_t(1) << 63;
  // The exponent of the lowest significand bit of subnormals and of the
  // smallest normal numbers.
  static constexpr int32_t LowestExponent = 1 - 16383 - 63;

  // The value a sign, a whole Significand and an Exponent give,
  // (-1)^Negative x Significand x 2^Exponent, rounded to the format; Sticky
  // stands for nonzero bits below the significand's lowest one. Inexact,
  // when given, tells whether rounding lost anything.
  static Extended Round(bool Negative, unsigned __int128 Significand, int32_t Exponent, bool Sticky,
                        bool* Inexact = nullptr);
  // The exponent of the significand's lowest bit (value = Significand x 2^it).
  constexpr int32_t Exponent() const {
    const int32_t biased = Top & 0x7FFF;
    return (biased == 0 ? 1 : biased) + LowestExponent - 1;
  }

private:
  constexpr Extended(uint16_t SignAndExponent, uint64_t Significand)
      : Bits(Significand), Top(SignAndExponent) {}

  static constexpr unsigned __int128 Magnitude(Extended X) {
    return (static_cast<unsigned __int128>(X.Top & 0x7FFF) << 64) | X.Bits;
  }

  uint64_t Bits;
  uint16_t Top;
};

constexpr Extended Extended::FromWhole(bool Negative, uint64_t Magnitude) {
  const uint16_t sign = Negative ? 0x8000 : 0;
  if (Magnitude == 0) {
    return FromBits(sign, 0);
  }
  const int zeros = std::countl_zero(Magnitude);
  return FromBits(static_cast<uint16_t>(sign | (16383 + 63 - zeros)), Magnitude << zeros);
}

constexpr Extended::Extended(double Value) {
  // The builtin, not std::bit_cast, which older standard libraries lack.
  const uint64_t bits = __builtin_bit_cast(uint64_t, Value);
  const uint16_t sign = (bits >> 63) != 0 ? 0x8000 : 0;
  const int32_t exponent = static_cast<int32_t>((bits >> 52) & 0x7FF);
  const uint64_t fraction = bits & ((uint64_t(1) << 52) - 1);
  if (exponent == 0x7FF) {
    // A signalling NaN arrives quiet, as the x87's load makes it.
    *this =
        FromBits(sign | 0x7FFF,
                 fraction == 0 ? IntegerBit : IntegerBit | (uint64_t(1) << 62) | fraction << 11);
  } else if (exponent == 0) {
    if (fraction == 0) {
      *this = FromBits(sign, 0);
    } else {
      // A subnormal double, fraction x 2^-1074, is a normal extended value.
      const int zeros = std::countl_zero(fraction);
      *this =
          FromBits(static_cast<uint16_t>(sign | (16383 + 63 - 1074 - zeros)), fraction << zeros);
    }
  } else {
    *this = FromBits(static_cast<uint16_t>(sign | (exponent - 1023 + 16383)),
                     IntegerBit | fraction << 11);
  }
}

template <std::signed_integral T> Extended::operator T() const {
  int64_t whole = 0;
  if (!TryTruncToInt64(*this, whole) || whole < std::numeric_limits<T>::min() ||
      whole > std::numeric_limits<T>::max()) {
    return std::numeric_limits<T>::min();
  }
  return static_cast<T>(whole);
}
