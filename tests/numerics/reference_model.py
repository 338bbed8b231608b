#!/usr/bin/env python3
"""An independent model of the 48-bit Real in exact rational arithmetic, used to work out the
bit patterns that tables_tests checks. Run it to print them again:

    python3 tests/numerics/reference_model.py
"""
from decimal import Decimal, getcontext
from fractions import Fraction

getcontext().prec = 90


class Failure(Exception):
    def __init__(self, code):
        super().__init__(code)
        self.code = code


def ulp_exponent(e):
    """Power of two of one unit in the last place for exponent field e."""
    return e - 129 - 39


def exponent_field(a):
    """The exponent field e of the positive a: 2^(e-129) <= a < 2^(e-128)."""
    e = 129
    while a >= Fraction(2) ** (e - 128):
        e += 1
    while a < Fraction(2) ** (e - 129):
        e -= 1
    return e


def parts(q):
    """(negative, e, m) of a Real value q, with 2^39 <= m < 2^40; None for zero."""
    if q == 0:
        return None
    e = exponent_field(abs(q))
    m = abs(q) / Fraction(2) ** ulp_exponent(e)
    assert m.denominator == 1
    return q < 0, e, int(m)


def round_real(q):
    """Nearest Real to the exact q, ties away from zero; 0 below 2^-128; 205 above the range."""
    if q == 0:
        return Fraction(0)
    neg = q < 0
    a = abs(q)
    e = exponent_field(a)
    scaled = a / Fraction(2) ** ulp_exponent(e)
    m = int(scaled)
    if scaled - m >= Fraction(1, 2):
        m += 1
    if m == 2 ** 40:
        m = 2 ** 39
        e += 1
    if e < 1:
        return Fraction(0)
    if e > 255:
        raise Failure(205)
    v = m * Fraction(2) ** ulp_exponent(e)
    return -v if neg else v


def add(a, b):
    if a == 0:
        return b
    if b == 0:
        return a
    _, ea, _ = parts(a)
    _, eb, _ = parts(b)
    if abs(ea - eb) >= 41:
        return a if ea > eb else b
    big, small, e = (a, b, ea) if ea >= eb else (b, a, eb)
    grain = Fraction(2) ** (ulp_exponent(e) - 8)
    cut = int(abs(small) / grain) * grain  # toward zero
    cut = -cut if small < 0 else cut
    return round_real(big + cut)


def sub(a, b):
    return add(a, -b)


def mul(a, b):
    return round_real(a * b)


def div(a, b):
    if b == 0:
        raise Failure(200)
    return round_real(a / b)


def dec(q):
    return Decimal(q.numerator) / Decimal(q.denominator)


def frac_of(d):
    return Fraction(d)


def dec_pi():
    # Machin's formula, to the working precision.
    def arctan_inv(x):
        total, term, k, x2 = Decimal(0), Decimal(1) / x, 0, x * x
        while term != 0:
            total += term / (2 * k + 1) if k % 2 == 0 else -term / (2 * k + 1)
            term /= x2
            k += 1
        return total
    return 4 * (4 * arctan_inv(Decimal(5)) - arctan_inv(Decimal(239)))


PI = dec_pi()
LN2 = round_real(Fraction(Decimal(2).ln()))
HALF_PI = round_real(Fraction(PI / 2))
TWO_PI = HALF_PI * 4  # doubling is exact


def exp(a):
    y = div(abs(a), LN2)
    if y >= 128:
        raise Failure(205)
    p = round_real(Fraction((Decimal(2) ** dec(y))))
    return p if a >= 0 else div(Fraction(1), p)


def dec_sin(x):
    total, term, k = Decimal(0), x, 1
    while abs(term) > Decimal(10) ** -85:
        total += term
        term = -term * x * x / ((k + 1) * (k + 2))
        k += 2
    return total


def dec_cos(x):
    total, term, k = Decimal(0), Decimal(1), 0
    while abs(term) > Decimal(10) ** -85:
        total += term
        term = -term * x * x / ((k + 1) * (k + 2))
        k += 2
    return total


def sin(a):
    if abs(a) < Fraction(1, 2 ** 21):
        return a
    if abs(a) >= TWO_PI:
        q = div(a, TWO_PI)
        whole = Fraction(int(q))  # toward zero
        a = mul(sub(q, whole), TWO_PI)
    k = int(abs(a) / HALF_PI)
    r = abs(a) - k * HALF_PI
    value = [dec_sin, dec_cos][k % 2](dec(r))
    if k % 4 >= 2:
        value = -value
    if a < 0:
        value = -value
    return round_real(Fraction(value))


def cos(a):
    d = add(a, -HALF_PI)
    return sin(-d if d != 0 else d)


def to_bytes(q):
    """The six bytes: exponent, then the fraction least significant byte first, sign on top."""
    p = parts(q)
    if p is None:
        return bytes(6)
    neg, e, m = p
    f = m - 2 ** 39
    raw = [e] + [(f >> (8 * i)) & 0xFF for i in range(5)]
    if neg:
        raw[5] |= 0x80
    return bytes(raw)


def typical_run():
    start, end = Fraction(0), Fraction(10)
    A, a, b, c = Fraction(2), Fraction(1, 2), Fraction(0), Fraction(3)
    step = div(sub(end, start), Fraction(199))
    x = start
    xs, f1, f2 = [], [], []
    minus_a = -a
    for _ in range(200):
        xs.append(x)
        cx = mul(c, x)
        s = sin(cx)
        g = exp(add(mul(minus_a, x), b))
        f1.append(mul(mul(g, A), s))
        k = cos(cx)
        t1 = mul(mul(mul(g, A), c), k)
        t2 = mul(mul(mul(minus_a, A), g), s)
        f2.append(add(t2, t1))
        x = add(x, step)
    f3 = [Fraction(0)]
    for i in range(199):
        f3.append(add(div(mul(add(f1[i + 1], f1[i]), step), Fraction(2)), f3[i]))
    return step, xs, f1, f2, f3


if __name__ == "__main__":
    step, xs, f1, f2, f3 = typical_run()

    def show(name, q):
        print(f"{name:12s} {to_bytes(q).hex()}  {float(q)!r}")
    show("Step", step)
    for i in (2, 20, 100, 200):
        show(f"XTable[{i}]", xs[i - 1])
        show(f"F1Table[{i}]", f1[i - 1])
        show(f"F2Table[{i}]", f2[i - 1])
        show(f"F3Table[{i}]", f3[i - 1])
    values = f1 + f2 + f3
    show("YMin", min(values))
    show("YMax", max(values))
