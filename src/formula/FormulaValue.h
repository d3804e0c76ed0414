#pragma once
// One intermediate value of a formula under evaluation: a number or a range.
#include <string>

#include "formula/Range.h"
#include "support/Exception.h"

// A number literal that cannot be read (more than one decimal comma, an
// exponent without digits, a value too large to hold).
class EConvertError : public Exception {
public:
  using Exception::Exception;
};

class FormulaValue {
public:
  Range RangeValue; // meaningful when IsNumber is false
  Real Number = 0;  // meaningful when IsNumber is true
  bool IsNumber = true;

  FormulaValue();

  // The number 0.
  void Clear();
  void Assign(const FormulaValue& Other);
  // Reads a number literal (digits, ",", "E"; the empty text is 0) or a range
  // literal ("[" ... "]" of "[]-0123456789;h"). False, value unchanged, when
  // the text is neither; raises EConvertError when it is number text that
  // cannot be read.
  bool ParseLiteral(const std::string& Text);
  // The number, or a fresh draw from the range (from CurrentRandom() when
  // no generator is given).
  Real AsNumber(RandomGenerator& Random);
  Real AsNumber();
};

// True when every character of Text is a digit, "," or "E" (also for "").
bool IsNumberText(const std::string& Text);
// Reads number text with "," as the decimal separator and "E" for the
// exponent, in 80-bit precision; raises EConvertError when it cannot.
Real ReadCommaNumber(const std::string& Text);
