//===- BitVectorReference.h - SMT-LIB bit-vector results -------*- C++ -*-===//
//
// The SMT-LIB meaning of the bit-vector operations on APInt, for tests:
// APInt's own operations where they agree, and the SMT-LIB results where
// APInt has none (division by zero, shifts by at least the width).
//
//===----------------------------------------------------------------------===//
#ifndef ORVANE_UNITTESTS_BITVECTORREFERENCE_H
#define ORVANE_UNITTESTS_BITVECTORREFERENCE_H

#include "llvm/ADT/APInt.h"

namespace orvane::testing {
using llvm::APInt;

inline APInt boolean(bool b) { return APInt(1, b ? 1 : 0); }

inline APInt udivRef(const APInt &a, const APInt &b) {
  return b.isZero() ? APInt::getAllOnes(a.getBitWidth()) : a.udiv(b);
}
inline APInt uremRef(const APInt &a, const APInt &b) {
  return b.isZero() ? a : a.urem(b);
}
inline APInt sdivRef(const APInt &a, const APInt &b) {
  if (b.isZero())
    return a.isNegative() ? APInt(a.getBitWidth(), 1)
                          : APInt::getAllOnes(a.getBitWidth());
  // APInt's sdiv wraps INT_MIN / -1 to INT_MIN, as bvsdiv does.
  return a.sdiv(b);
}
inline APInt sremRef(const APInt &a, const APInt &b) {
  return b.isZero() ? a : a.srem(b);
}
/// The remainder with the sign of the divisor (floored division).
inline APInt smodRef(const APInt &a, const APInt &b) {
  if (b.isZero())
    return a;
  int64_t s = a.getSExtValue(), t = b.getSExtValue();
  int64_t r = s % t;
  if (r != 0 && (r < 0) != (t < 0))
    r += t;
  return APInt(a.getBitWidth(), uint64_t(r), /*isSigned=*/true);
}
/// kind: 0 shl, 1 lshr, 2 ashr.
inline APInt shiftRef(const APInt &a, const APInt &b, int kind) {
  unsigned w = a.getBitWidth();
  uint64_t by = b.getZExtValue();
  if (by >= w) {
    if (kind == 2 && a.isNegative())
      return APInt::getAllOnes(w);
    return APInt(w, 0);
  }
  return kind == 0 ? a.shl(by) : kind == 1 ? a.lshr(by) : a.ashr(by);
}

} // namespace orvane::testing

#endif // ORVANE_UNITTESTS_BITVECTORREFERENCE_H
