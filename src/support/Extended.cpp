#include "support/Extended.h"

namespace {
using Wide = unsigned __int128;

int BitLength(Wide x) {
  const uint64_t high = static_cast<uint64_t>(x >> 64);
  return high != 0 ? 128 - std::countl_zero(high) : 64 - std::countl_zero(static_cast<uint64_t>(x));
}

// A finite value as Significand x 2^Exponent; a subnormal's significand is
// shifted up to the integer bit when Normalize is set.
struct Parts {
  bool Negative;
  int32_t Exponent;
  uint64_t Significand;
};

Parts Unpack(Extended x, bool Normalize) {
  Parts parts{x.IsNegative(), x.Exponent(), x.Significand()};
  if (Normalize && parts.Significand != 0) {
    const int zeros = std::countl_zero(parts.Significand);
    parts.Significand <<= zeros;
    parts.Exponent -= zeros;
  }
  return parts;
}

Extended Zero(bool negative) {
  return Extended::FromBits(negative ? 0x8000 : 0, 0);
}

// An operation on a NaN gives that NaN, made quiet. Of two NaNs a quiet one
// wins over a signalling one, otherwise the larger significand (the x87's
// rule).
Extended PropagateNaN(Extended a, Extended b) {
  const uint64_t quietBit = uint64_t(1) << 62;
  const auto quiet = [&](Extended x) {
    return Extended::FromBits(x.SignAndExponent(), x.Significand() | quietBit);
  };
  if (!IsNaN(a) || !IsNaN(b)) {
    return quiet(IsNaN(a) ? a : b);
  }
  const bool aQuiet = (a.Significand() & quietBit) != 0;
  const bool bQuiet = (b.Significand() & quietBit) != 0;
  if (aQuiet != bQuiet) {
    return quiet(aQuiet ? a : b);
  }
  if (a.Significand() != b.Significand()) {
    return quiet(a.Significand() > b.Significand() ? a : b);
  }
  return quiet(a.IsNegative() ? b : a);
}

// A whole number of at most 64 bits made from Parts with Exponent < 0,
// rounded by the rule RoundUp gives (from the kept value, whether the
// dropped bits are at least a half, and whether they are more than one).
template <class RoundUp> Extended RoundToWhole(Extended x, RoundUp roundUp) {
  if (IsNaN(x)) {
    return PropagateNaN(x, x);
  }
  if (IsInfinite(x) || IsZero(x)) {
    return x;
  }
  const Parts parts = Unpack(x, false);
  if (parts.Exponent >= 0) {
    return x;
  }
  uint64_t kept = 0;
  bool half = false;
  bool aboveHalf = false;
  if (parts.Exponent > -64) {
    const int shift = -parts.Exponent;
    kept = parts.Significand >> shift;
    const uint64_t rest = parts.Significand & ((uint64_t(1) << shift) - 1);
    const uint64_t halfway = uint64_t(1) << (shift - 1);
    half = rest == halfway;
    aboveHalf = rest > halfway;
  } else if (parts.Exponent == -64) {
    half = parts.Significand == Extended::IntegerBit;
    aboveHalf = parts.Significand > Extended::IntegerBit;
  }
  if (roundUp(kept, half, aboveHalf)) {
    ++kept;
  }
  return Extended::FromWhole(parts.Negative, kept);
}
} // namespace

Extended Extended::Round(bool Negative, unsigned __int128 Significand, int32_t Exponent,
                         bool Sticky, bool* Inexact) {
  if (Inexact != nullptr) {
    *Inexact = Sticky;
  }
  if (Significand == 0) {
    return Zero(Negative);
  }
  int32_t shift = BitLength(Significand) - 64;
  if (Exponent + shift < LowestExponent) {
    shift = LowestExponent - Exponent;
  }
  Wide kept = 0;
  if (shift <= 0) {
    // Sticky bits below a significand that needs no rounding are less than
    // half a unit: they round down.
    kept = Significand << -shift;
  } else {
    bool roundUp = false;
    bool lost = false;
    if (shift > 128) {
      lost = true;
    } else if (shift == 128) {
      const Wide halfway = Wide(1) << 127;
      roundUp = Significand > halfway || (Significand == halfway && Sticky);
      lost = true;
    } else {
      kept = Significand >> shift;
      const Wide rest = Significand & ((Wide(1) << shift) - 1);
      const Wide halfway = Wide(1) << (shift - 1);
      roundUp = rest > halfway || (rest == halfway && (Sticky || (kept & 1) != 0));
      lost = rest != 0;
    }
    if (Inexact != nullptr) {
      *Inexact = *Inexact || lost;
    }
    kept += roundUp ? 1 : 0;
  }
  int32_t exponent = Exponent + shift;
  if (kept >> 64 != 0) {
    kept >>= 1;
    ++exponent;
  }
  const uint64_t significand = static_cast<uint64_t>(kept);
  const uint16_t sign = Negative ? 0x8000 : 0;
  if (significand == 0) {
    return Zero(Negative);
  }
  if ((significand & IntegerBit) == 0) {
    return FromBits(sign, significand); // subnormal: the exponent is the lowest
  }
  const int32_t biased = exponent - LowestExponent + 1;
  if (biased >= 0x7FFF) {
    return Infinity(Negative);
  }
  return FromBits(static_cast<uint16_t>(sign | biased), significand);
}

Extended operator+(Extended A, Extended B) {
  if (IsNaN(A) || IsNaN(B)) {
    return PropagateNaN(A, B);
  }
  if (IsInfinite(A)) {
    return IsInfinite(B) && A.IsNegative() != B.IsNegative() ? Extended::DefaultNaN() : A;
  }
  if (IsInfinite(B)) {
    return B;
  }
  if (IsZero(A)) {
    return IsZero(B) ? Zero(A.IsNegative() && B.IsNegative()) : B;
  }
  if (IsZero(B)) {
    return A;
  }
  Parts a = Unpack(A, false);
  Parts b = Unpack(B, false);
  if (a.Exponent < b.Exponent || (a.Exponent == b.Exponent && a.Significand < b.Significand)) {
    std::swap(a, b);
  }
  // 62 guard bits below the larger operand hold the smaller one exactly
  // whenever it can change the rounding; bits shifted out beyond them only
  // count as sticky.
  const int32_t distance = a.Exponent - b.Exponent;
  const Wide larger = Wide(a.Significand) << 62;
  const Wide smallerFull = Wide(b.Significand) << 62;
  Wide smaller = 0;
  bool sticky = false;
  if (distance == 0) {
    smaller = smallerFull;
  } else if (distance < 126) {
    smaller = smallerFull >> distance;
    sticky = (smallerFull << (128 - distance)) != 0;
  } else {
    sticky = true;
  }
  const int32_t exponent = a.Exponent - 62;
  if (a.Negative == b.Negative) {
    return Extended::Round(a.Negative, larger + smaller, exponent, sticky);
  }
  if (larger == smaller && !sticky) {
    return Zero(false); // an exact zero difference is positive
  }
  // The sticky part of the smaller operand borrows one unit: the difference
  // is one unit less plus a fraction that is again sticky.
  return Extended::Round(a.Negative, larger - smaller - (sticky ? 1 : 0), exponent, sticky);
}

Extended operator-(Extended A, Extended B) {
  // A NaN goes through unchanged, its sign too.
  return IsNaN(A) || IsNaN(B) ? PropagateNaN(A, B) : A + -B;
}

Extended operator*(Extended A, Extended B) {
  if (IsNaN(A) || IsNaN(B)) {
    return PropagateNaN(A, B);
  }
  const bool negative = A.IsNegative() != B.IsNegative();
  if (IsInfinite(A) || IsInfinite(B)) {
    return IsZero(A) || IsZero(B) ? Extended::DefaultNaN() : Extended::Infinity(negative);
  }
  if (IsZero(A) || IsZero(B)) {
    return Zero(negative);
  }
  const Parts a = Unpack(A, false);
  const Parts b = Unpack(B, false);
  return Extended::Round(negative, Wide(a.Significand) * b.Significand, a.Exponent + b.Exponent,
                         false);
}

Extended operator/(Extended A, Extended B) {
  if (IsNaN(A) || IsNaN(B)) {
    return PropagateNaN(A, B);
  }
  const bool negative = A.IsNegative() != B.IsNegative();
  if (IsInfinite(A)) {
    return IsInfinite(B) ? Extended::DefaultNaN() : Extended::Infinity(negative);
  }
  if (IsInfinite(B)) {
    return Zero(negative);
  }
  if (IsZero(B)) {
    return IsZero(A) ? Extended::DefaultNaN() : Extended::Infinity(negative);
  }
  if (IsZero(A)) {
    return Zero(negative);
  }
  const Parts a = Unpack(A, true);
  const Parts b = Unpack(B, true);
  // Both significands have their top bit set, so the quotient of the first
  // shifted by 64 has 64 or 65 bits; one more bit and the remainder decide
  // the rounding.
  const Wide numerator = Wide(a.Significand) << 64;
  const Wide quotient = numerator / b.Significand;
  Wide remainder = (numerator % b.Significand) << 1;
  const bool nextBit = remainder >= b.Significand;
  if (nextBit) {
    remainder -= b.Significand;
  }
  return Extended::Round(negative, quotient << 1 | (nextBit ? 1 : 0), a.Exponent - b.Exponent - 65,
                         remainder != 0);
}

Extended Trunc(Extended X) {
  return RoundToWhole(X, [](uint64_t, bool, bool) { return false; });
}

Extended Floor(Extended X) {
  const Extended whole = Trunc(X);
  return X.IsNegative() && whole != X ? whole - 1 : whole;
}

Extended NearbyInt(Extended X) {
  return RoundToWhole(X, [](uint64_t kept, bool half, bool aboveHalf) {
    return aboveHalf || (half && (kept & 1) != 0);
  });
}

Extended RoundHalfAway(Extended X) {
  return RoundToWhole(X, [](uint64_t, bool half, bool aboveHalf) { return aboveHalf || half; });
}

Extended FMod(Extended X, Extended Y) {
  if (IsNaN(X) || IsNaN(Y)) {
    return PropagateNaN(X, Y);
  }
  if (IsInfinite(X) || IsZero(Y)) {
    return Extended::DefaultNaN();
  }
  if (IsInfinite(Y) || IsZero(X) || Abs(X) < Abs(Y)) {
    return X;
  }
  const Parts x = Unpack(X, true);
  const Parts y = Unpack(Y, true);
  // |X| >= |Y| with both significands normalised, so X's exponent is the
  // larger; the remainder is taken 64 bits of the difference at a time.
  uint64_t remainder = x.Significand % y.Significand;
  for (int32_t left = x.Exponent - y.Exponent; left > 0 && remainder != 0;) {
    const int step = left < 64 ? left : 64;
    remainder = static_cast<uint64_t>((Wide(remainder) << step) % y.Significand);
    left -= step;
  }
  return Extended::Round(x.Negative, remainder, y.Exponent, false);
}

bool TryTruncToInt64(Extended X, int64_t& Result) {
  if (!IsFinite(X)) {
    return false;
  }
  const Parts parts = Unpack(X, false);
  uint64_t magnitude = 0;
  if (parts.Exponent > 0) {
    if (parts.Significand != 0) {
      return false; // at least 2^64
    }
  } else if (parts.Exponent == 0) {
    magnitude = parts.Significand;
  } else if (parts.Exponent > -64) {
    magnitude = parts.Significand >> -parts.Exponent;
  }
  const uint64_t limit = uint64_t(1) << 63;
  if (parts.Negative ? magnitude > limit : magnitude >= limit) {
    return false;
  }
  Result = parts.Negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

bool TryRoundToInt64(Extended X, int64_t& Result) {
  return TryTruncToInt64(NearbyInt(X), Result);
}

Extended::operator double() const {
  if (IsNaN(*this)) {
    const uint64_t payload = (Bits << 1) >> 12;
    return __builtin_bit_cast(double, (IsNegative() ? uint64_t(1) << 63 : 0) |
                                          uint64_t(0x7FF) << 52 | uint64_t(1) << 51 | payload);
  }
  if (IsInfinite(*this)) {
    return IsNegative() ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
  }
  if (IsZero(*this)) {
    return IsNegative() ? -0.0 : 0.0;
  }
  // Rounded to 53 bits (fewer for a double's subnormals), then built exactly.
  const Parts parts = Unpack(*this, true);
  int32_t drop = 11;
  const int32_t lowestDouble = -1074;
  if (parts.Exponent + drop < lowestDouble) {
    drop = lowestDouble - parts.Exponent;
  }
  uint64_t kept = drop >= 64 ? 0 : parts.Significand >> drop;
  if (drop <= 64) {
    const Wide full = Wide(parts.Significand) << (64 - drop);
    const uint64_t rest = static_cast<uint64_t>(full);
    const uint64_t halfway = IntegerBit;
    if (rest > halfway || (rest == halfway && (kept & 1) != 0)) {
      ++kept;
    }
  }
  int32_t exponent = parts.Exponent + drop;
  if (kept == (uint64_t(1) << 53)) {
    kept >>= 1;
    ++exponent;
  }
  if (exponent + 52 > 1023) {
    return parts.Negative ? -std::numeric_limits<double>::infinity()
                          : std::numeric_limits<double>::infinity();
  }
  // kept x 2^exponent, with kept < 2^53: exact as a double.
  double value = static_cast<double>(kept);
  int32_t e = exponent;
  while (e > 0) {
    const int32_t step = e > 60 ? 60 : e;
    value *= static_cast<double>(uint64_t(1) << step);
    e -= step;
  }
  while (e < 0) {
    const int32_t step = e < -60 ? 60 : -e;
    value /= static_cast<double>(uint64_t(1) << step);
    e += step;
  }
  return parts.Negative ? -value : value;
}
