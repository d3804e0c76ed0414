/*
 * Does exact arithmetic on non-negative whole numbers held as 32-bit limbs, carrying through
 * 64-bit intermediates. Zero is the empty vector and a non-zero number has a non-zero top limb;
 * IsZero, BitLength and Compare depend on that, so operations that can clear the top end with
 * Trim. Decimal text enters and leaves in groups of nine digits, by multiplying or dividing by
 * 10^9.
 */
#include "support/BigWhole.h"

#include <algorithm>
#include <bit>

// Zero pushes nothing; 2^32 + 5 becomes the limbs {5, 1}.
BigWhole::BigWhole(uint64_t Value) {
  while (Value != 0) {
    Limbs.push_back(static_cast<uint32_t>(Value));
    Value >>= 32;
  }
}

BigWhole BigWhole::FromDecimal(const std::string& Digits) {
  BigWhole result;
  // Nine digits at a time: 10^9 still fits a limb.
  size_t i = 0;
  // The odd-sized group comes first so that the rest are full: 13 digits are taken as 4, then 9.
  const size_t head = Digits.size() % 9;
  const auto take = [&](size_t count) {
    uint32_t chunk = 0;
    uint32_t scale = 1;
    for (size_t k = 0; k < count; ++k, ++i) {
      chunk = chunk * 10 + static_cast<uint32_t>(Digits[i] - '0');
      scale *= 10;
    }
    result.MultiplySmall(scale);
    uint64_t carry = chunk;
    for (size_t limb = 0; carry != 0; ++limb) {
      // While the result is still zero it has no limbs, so the first non-zero chunk makes one
      // here; leading zeros add none.
      if (limb == result.Limbs.size()) {
        result.Limbs.push_back(0);
      }
      const uint64_t sum = uint64_t(result.Limbs[limb]) + carry;
      result.Limbs[limb] = static_cast<uint32_t>(sum);
      carry = sum >> 32;
    }
  };
  if (head != 0) {
    take(head);
  }
  while (i < Digits.size()) {
    take(9);
  }
  return result;
}

int BigWhole::BitLength() const {
  if (Limbs.empty()) {
    return 0;
  }
  // For {5, 1} this is 64 - 31 = 33 bits.
  return static_cast<int>(Limbs.size() * 32) - std::countl_zero(Limbs.back());
}

bool BigWhole::Bit(int Index) const {
  const size_t limb = static_cast<size_t>(Index) / 32;
  return limb < Limbs.size() && ((Limbs[limb] >> (Index % 32)) & 1) != 0;
}

void BigWhole::MultiplySmall(uint32_t Factor) {
  uint64_t carry = 0;
  for (uint32_t& limb : Limbs) {
    // Cannot overflow: (2^32 - 1)^2 plus a 32-bit carry stays below 2^64.
    const uint64_t product = uint64_t(limb) * Factor + carry;
    limb = static_cast<uint32_t>(product);
    carry = product >> 32;
  }
  if (carry != 0) {
    Limbs.push_back(static_cast<uint32_t>(carry));
  }
  Trim();
}

void BigWhole::MultiplyByPowerOfFive(int Exponent) {
  // 5^13 is the largest power of five in a limb.
  for (; Exponent >= 13; Exponent -= 13) {
    MultiplySmall(1220703125u);
  }
  uint32_t rest = 1;
  for (; Exponent > 0; --Exponent) {
    rest *= 5;
  }
  // Exponent 30 multiplies by 5^13 twice and by 5^4 = 625 here; zero or less multiplies by 1.
  MultiplySmall(rest);
}

void BigWhole::ShiftLeft(int Bits) {
  if (Limbs.empty() || Bits <= 0) {
    return;
  }
  const size_t whole = static_cast<size_t>(Bits) / 32;
  const int part = Bits % 32;
  // With part 0 the shift by 32 - part would be undefined. Shifting 0x01000001 by 40 gives {0x100,
  // 1} here, then one zero limb below.
  if (part != 0) {
    uint32_t carry = 0;
    for (uint32_t& limb : Limbs) {
      const uint32_t next = limb >> (32 - part);
      limb = limb << part | carry;
      carry = next;
    }
    if (carry != 0) {
      Limbs.push_back(carry);
    }
  }
  Limbs.insert(Limbs.begin(), whole, 0);
}

void BigWhole::ShiftRightOne() {
  for (size_t i = 0; i < Limbs.size(); ++i) {
    // Going upwards, the next limb is still unshifted when its lowest bit is taken. The number's
    // own lowest bit is dropped: 5 becomes 2.
    const uint32_t high = i + 1 < Limbs.size() ? Limbs[i + 1] << 31 : 0;
    Limbs[i] = Limbs[i] >> 1 | high;
  }
  Trim();
}

void BigWhole::Subtract(const BigWhole& Other) {
  int64_t borrow = 0;
  for (size_t i = 0; i < Limbs.size(); ++i) {
    // {0, 1} minus {1}: 0 - 1 borrows and leaves 0xFFFFFFFF, then 1 - 1 leaves a zero limb for
    // Trim.
    int64_t difference = int64_t(Limbs[i]) - borrow - (i < Other.Limbs.size() ? Other.Limbs[i] : 0);
    borrow = difference < 0 ? 1 : 0;
    Limbs[i] = static_cast<uint32_t>(difference + (borrow << 32));
  }
  Trim();
}

uint32_t BigWhole::DivideSmall(uint32_t Divisor) {
  uint64_t remainder = 0;
  for (size_t i = Limbs.size(); i-- > 0;) {
    // The remainder stays below Divisor, so each quotient fits a limb. Divisor must not be zero.
    const uint64_t current = remainder << 32 | Limbs[i];
    Limbs[i] = static_cast<uint32_t>(current / Divisor);
    remainder = current % Divisor;
  }
  Trim();
  return static_cast<uint32_t>(remainder);
}

std::string BigWhole::ToDecimal() const {
  if (Limbs.empty()) {
    return "0";
  }
  // The division consumes its number, so it runs on a copy.
  BigWhole rest = *this;
  std::vector<uint32_t> chunks; // nine digits each, lowest first
  while (!rest.IsZero()) {
    chunks.push_back(rest.DivideSmall(1000000000u));
  }
  std::string text = std::to_string(chunks.back());
  for (size_t i = chunks.size() - 1; i-- > 0;) {
    const std::string chunk = std::to_string(chunks[i]);
    // Lower chunks get their zeros back: 5000000007 splits into 7 and 5, and is written as "5"
    // then "000000007".
    text.append(9 - chunk.size(), '0');
    text += chunk;
  }
  return text;
}

int Compare(const BigWhole& A, const BigWhole& B) {
  // More limbs means larger only because the top limb is never zero.
  if (A.Limbs.size() != B.Limbs.size()) {
    return A.Limbs.size() < B.Limbs.size() ? -1 : 1;
  }
  for (size_t i = A.Limbs.size(); i-- > 0;) {
    if (A.Limbs[i] != B.Limbs[i]) {
      return A.Limbs[i] < B.Limbs[i] ? -1 : 1;
    }
  }
  return 0;
}

void BigWhole::Trim() {
  while (!Limbs.empty() && Limbs.back() == 0) {
    Limbs.pop_back();
  }
}
