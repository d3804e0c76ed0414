/*
 * Codes accepted here reach CombineNumbers, whose default branch computes 'e', so extend both
 * together.
 */
#include "formula/FormulaArithmetic.h"

bool IsNumericOperator(char Op) {
  switch (Op) {
  case '+':
  case '-':
  case '*':
  case '/':
  case 'f':
  case 'g':
  case '<':
  case '>':
  case 'b':
  case 'c':
  case '=':
  case 'e':
    return true;
  default:
    return false;
  }
}
