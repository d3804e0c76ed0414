#pragma once
// Whole numbers of any size, only as much of them as exact decimal text of
// 80-bit numbers needs: made from decimal digits, scaled by powers of five
// and two, compared, subtracted, and written back as decimal digits.
#include <cstdint>
#include <string>
#include <vector>

class BigWhole {
public:
  BigWhole() = default;
  explicit BigWhole(uint64_t Value);
  // From a string of decimal digits ('0' to '9' only).
  static BigWhole FromDecimal(const std::string& Digits);

  bool IsZero() const { return Limbs.empty(); }
  int BitLength() const;
  // Bit Index (0 is the lowest).
  bool Bit(int Index) const;

  void MultiplySmall(uint32_t Factor);
  void MultiplyByPowerOfFive(int Exponent);
  void ShiftLeft(int Bits);
  void ShiftRightOne();
  // This minus Other; Other must not be larger.
  void Subtract(const BigWhole& Other);
  // Divides by Divisor in place and gives the remainder.
  uint32_t DivideSmall(uint32_t Divisor);

  // The decimal digits, without leading zeros ("0" for zero).
  std::string ToDecimal() const;

  friend int Compare(const BigWhole& A, const BigWhole& B);

private:
  void Trim();

  std::vector<uint32_t> Limbs; // lowest first, no zero limb on top
};
