#!/usr/bin/env python3
"""Generates the thermocouple coefficient tables and the test's 1 degree tables.

Input: the ITS-90 thermocouple database (reference-function coefficients and
1 degree C tables of B, E, J, K, N, R, S and T), by default
../shared/reference/its90-thermocouple-tables.tab beside the repository.

Output (checked in, compiled by the build):
    source/model/calculations/ThermocoupleTables.cpp
        reference functions, first-guess inverse rows and the type table
    tests/source/model/calculations/Its90TableData.cpp
        the 1 degree C tables: (degrees C, microvolts) points

The first-guess rows of K are fixed; the rows of every other kind are fitted
here against its reference function: a rational function (p0 + p1 x + p2 x^2) /
(1 + q1 x + q2 x^2) per emf range, brought close to minimax by reweighted
linearised least squares. The fit only has to be good enough for the solver's
correction and secant step to reach a thousandth of a degree.
"""
import math
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
DEFAULT_INPUT = ROOT.parent / "shared" / "reference" / "its90-thermocouple-tables.tab"
SOURCE_OUT = ROOT / "source" / "model" / "calculations" / "ThermocoupleTables.cpp"
TEST_OUT = ROOT / "tests" / "source" / "model" / "calculations" / "Its90TableData.cpp"

# The database leaves out the coefficients of type S below 1064.18 degrees C;
# these are the ITS-90 values (checked against its 1 degree table by the tests).
S_LOW_RANGE = [0.0, 0.540313308631e-02, 0.125934289740e-04, -0.232477968689e-07,
               0.322028823036e-10, -0.331465196389e-13, 0.255744251786e-16,
               -0.125068871393e-19, 0.271443176145e-23]

# Kinds not in the database: (upper breakpoint or None, coefficients) per range.
OTHER_REFERENCES = {
    "Au": [(None, [0, 6.03619861E-03, 1.93672974E-05, -2.22998614E-08, 3.28711859E-11,
                   -4.24206193E-14, 4.56927038E-17, -3.39430259E-20, 1.42981590E-23,
                   -2.51672787E-27])],
    "C": [(630.615, [0, 1.3406032E-02, 1.1924992E-05, -7.9806354E-09, -5.0787515E-12,
                     1.3164198E-14, -7.9197332E-18]),
          (None, [4.0528823E-01, 1.1509355E-02, 1.5696453E-05, -1.3704412E-08,
                  5.2290873E-12, -9.2082758E-16, 4.5245112E-20])],
    "L": [(None, [0, 5.171089598E-02, 2.787113678E-05, -1.043996689E-07, 3.685483480E-10,
                  -8.751008270E-13, -2.082015000E-15, 2.178467730E-17, -6.589869600E-20,
                  1.036698720E-22, -9.121218530E-26, 4.247340150E-29, -8.141811980E-33])],
    "U": [(None, [0, 3.903462177E-02, 4.057957450E-05, -8.917942651E-08, 2.213509770E-10,
                  1.604326730E-12, -6.095121480E-15, -8.491430100E-18, 6.386307970E-20,
                  -9.759322640E-23, 4.879661321E-26])],
}

K_ROWS = [[-120.956651, -31.505946, -1.982928, 0.28551345, 0.020250285],
          [0, 25.01816, 3.2550264, 0.1571325, 0.0028169],
          [0, 25.454, 6.28372, 0.274437, -0.0017059],
          [-13.764, 27.775, 0.24144, 0.018314, -0.00012408]]

# Per kind: inverse breakpoints (mV), reference domain, emf domain, valid range.
KINDS = {
    "K": ([-6.181, 0, 8.94], (-271, 1410), (-6.46, 60), (-270.1, 1372.1)),
    "T": ([-5.665, 0], (-271, 440), (-6.26, 24), (-270.1, 400.1)),
    "J": ([0, 28.516, 47.431], (-240, 1260), (-8.5, 73), (-210.1, 1200.1)),
    "N": ([-4.178, 0, 15.225], (-271, 1360), (-4.35, 50), (-270.1, 1300.1)),
    "E": ([-9.313, 0, 22.6], (-271, 1060), (-9.84, 81), (-270.1, 1000.1)),
    "S": ([3.548], (-62, 1810), (-0.3, 22), (-50.1, 1768.2)),
    "R": ([3.722], (-62, 1810), (-0.3, 24), (-50.1, 1768.2)),
    "B": ([0.107, 0.561, 3.308], (-1, 1860), (-0.004, 15), (-0.1, 1820.1)),
    "C": ([11.0, 20.426, 31.357], (-60, 2360), (-1, 38), (-0.1, 2315.1)),
    "L": ([0, 12.075, 34.261], (-240, 980), (-12, 59), (-200.1, 900.1)),
    "U": ([0, 10.291], (-240, 680), (-6.5, 41), (-200.1, 600.1)),
    "Au": ([2.087], (-40, 1080), (-0.2, 20), (-0.1, 1000.1)),
}

# The type table by code: (kind with functions or None, limits taken from kind
# or given as (reference domain, emf domain, valid range)).
NO_LIMITS = ((0, -1), (0, -1), (0, -1))
WRE_G_LIMITS = ((-60, 2360), (-1, 40), (-1, 2316.1))
TYPE_TABLE = [
    ("none", None, NO_LIMITS), ("K", "K", None), ("T", "T", None), ("J", "J", None),
    ("N", "N", None), ("E", "E", None), ("S", "S", None),
    ("S with deviation function", "S", None), ("R", "R", None),
    ("R with deviation function", "R", None), ("B", "B", None), ("C", "C", None),
    ("D", None, ((-60, 2360), (-1, 40), (-0.1, 2315.1))), ("G", None, WRE_G_LIMITS),
    ("L", "L", None), ("M", None, ((-100, 1460), (-3, 81), (-50.1, 1410.1))),
    ("U", "U", None), ("G", None, WRE_G_LIMITS),
    ("Au/Pt with deviation function", "Au", None),
    ("user polynomial", None, ((-273, 3000), (-50, 110), (-273, 3000))),
]


def read_database(path):
    lines = path.read_text(encoding="utf-8").replace("\r", "").split("\n")
    references, tables = {}, {}
    kind, sign = None, 1
    for i, line in enumerate(lines):
        m = re.match(r"\s*ITS-90 Table for type (\w)", line)
        if m:
            kind = m.group(1)
            header = lines[i + 1].split()
            sign = -1 if header[2].startswith("-") else 1
            tables.setdefault(kind, {})
            continue
        m = re.match(r"type: (\w)", line)
        if m:
            kind = m.group(1)
            references.setdefault(kind, {"ranges": [], "gaussian": [0.0, 0.0, 0.0]})
            continue
        m = re.match(r"range:\s*([-\d.]+),\s*([-\d.]+),\s*(\d+)", line)
        if m:
            coefficients = []
            j = i + 1
            while j < len(lines) and re.match(r"^\s*[-+]?\d\.\d+E[-+]\d+\s*$", lines[j]):
                coefficients.append(float(lines[j]))
                j += 1
            if kind == "S" and not coefficients:
                coefficients = S_LOW_RANGE
            if len(coefficients) != int(m.group(3)) + 1:
                sys.exit(f"type {kind}: range {m.group(1)}..{m.group(2)} is incomplete")
            references[kind]["ranges"].append((float(m.group(2)), coefficients))
            continue
        m = re.match(r"\s*a([012]) =\s*(\S+)", line)
        if m:
            references[kind]["gaussian"][int(m.group(1))] = float(m.group(2))
            continue
        m = re.match(r"^\s*(-?\d+)\s+(\S.*)$", line)
        if m and kind in tables and not line.lstrip().startswith("°C"):
            base = int(m.group(1))
            for column, value in enumerate(m.group(2).split()):
                temperature = base + sign * column
                # The database has a damaged entry or two; those points are
                # left out of the test tables rather than guessed.
                if not re.fullmatch(r"-?\d+\.\d{3}", value):
                    print(f"type {kind}: {temperature} degrees C unreadable: {value!r}")
                    continue
                microvolts = round(float(value) * 1000)
                known = tables[kind].get(temperature)
                if known is not None and known != microvolts:
                    sys.exit(f"type {kind}: {temperature} degrees C given twice differently")
                tables[kind][temperature] = microvolts
    # The last range of each kind applies to every temperature above it.
    for reference in references.values():
        last = reference["ranges"][-1]
        reference["ranges"][-1] = (None, last[1])
    return references, tables


def reference_function(reference):
    ranges, (a0, a1, a2) = reference["ranges"], reference["gaussian"]

    def emf(t):
        for upper, coefficients in ranges:
            if upper is None or t <= upper:
                break
        value = 0.0
        for c in reversed(coefficients):
            value = value * t + c
        if a0 != 0.0 and t > 0:
            value += a0 * math.exp(a1 * (t - a2) ** 2)
        return value
    return emf


def solve_least_squares(rows, rhs):
    """Least squares by modified Gram-Schmidt on column-scaled data."""
    n = len(rows[0])
    columns = [[r[k] for r in rows] for k in range(n)]
    scales = [math.sqrt(sum(v * v for v in c)) or 1.0 for c in columns]
    q = [[v / s for v in c] for c, s in zip(columns, scales)]
    r = [[0.0] * n for _ in range(n)]
    b = list(rhs)
    for k in range(n):
        r[k][k] = math.sqrt(sum(v * v for v in q[k]))
        q[k] = [v / r[k][k] for v in q[k]]
        for j in range(k + 1, n):
            r[k][j] = sum(a * c for a, c in zip(q[k], q[j]))
            q[j] = [c - r[k][j] * a for a, c in zip(q[k], q[j])]
    y = [sum(a * c for a, c in zip(q[k], b)) for k in range(n)]
    x = [0.0] * n
    for k in reversed(range(n)):
        x[k] = (y[k] - sum(r[k][j] * x[j] for j in range(k + 1, n))) / r[k][k]
    return [v / s for v, s in zip(x, scales)]


def rational(row, x):
    p0, p1, p2, q1, q2 = row
    return (p0 + p1 * x + p2 * x * x) / (1 + q1 * x + q2 * x * x)


def fit_rational(points, denominator_terms):
    """Rational row near minimax in temperature over (emf, temperature) points,
    with q1 and q2 (or fewer) free in the denominator."""
    weights = [1.0] * len(points)
    denominators = [1.0] * len(points)
    best, best_error = None, math.inf
    for _ in range(60):
        rows, rhs = [], []
        for (x, t), w, d in zip(points, weights, denominators):
            s = math.sqrt(w) / d
            rows.append([s, s * x, s * x * x, -s * x * t, -s * x * x * t][:3 + denominator_terms])
            rhs.append(s * t)
        row = (solve_least_squares(rows, rhs) + [0.0, 0.0])[:5]
        denominators = [1 + row[3] * x + row[4] * x * x for x, _ in points]
        if min(denominators) <= 0:
            break
        errors = [abs(rational(row, x) - t) for x, t in points]
        worst = max(errors)
        if worst < best_error:
            best, best_error = row, worst
        total = sum(w * e for w, e in zip(weights, errors))
        weights = [w * e / total * len(points) + 1e-12 for w, e in zip(weights, errors)]
    return best, best_error


def first_guess(rows, breakpoints, x):
    index = 0
    while index + 1 < len(rows) and x > breakpoints[index]:
        index += 1
    return rational(rows[index], x)


def round_trip_error(emf, rows, breakpoints, reference_domain, emf_domain, valid):
    """Worst error of the instrument's solver (first guess, corrected guess and
    one secant step) over the valid range, leaving out its coldest 10 degrees
    and, for type B, the temperatures whose emf recurs below its minimum."""
    def solve(mv):
        guesses = []
        for target in (mv, None):
            x = mv if target is not None else 2 * mv - guesses[0][1]
            if not emf_domain[0] <= x <= emf_domain[1]:
                return math.inf
            t = first_guess(rows, breakpoints, x)
            if not reference_domain[0] <= t <= reference_domain[1]:
                return math.inf
            guesses.append((t, emf(t)))
        (t1, mv1), (t2, mv2) = guesses
        if abs(mv2 - mv1) > 1e-8:
            return t2 + (mv - mv2) * (t2 - t1) / (mv2 - mv1)
        return t2

    worst = 0.0
    t = valid[0]
    while emf(t) <= emf(valid[0]) and t < valid[1]:
        t += 0.1
    t += 10
    while t <= valid[1]:
        worst = max(worst, abs(solve(emf(t)) - t))
        t += 0.1
    return worst


def fit_inverse(emf, breakpoints, reference_domain, emf_domain, valid, margin):
    # Sample the monotonic branch of the valid range (type B dips below zero
    # near room temperature) and a little beyond, where the reference exists.
    low = max(valid[0], reference_domain[0])
    high = min(valid[1] + 10, reference_domain[1])
    step = 0.05
    temperatures = [low + i * step for i in range(int((high - low) / step) + 1)]
    slope_start = low
    for t in temperatures:
        if emf(t + step) > emf(t):
            slope_start = t
            break
    samples = [(emf(t), t) for t in temperatures if t >= slope_start]
    edges = [emf_domain[0]] + breakpoints + [emf_domain[1]]
    rows = []
    for lower, upper in zip(edges, edges[1:]):
        # Some overlap keeps neighbouring rows consistent at the breakpoints.
        overlap = margin * (upper - lower)
        points = [(x, t) for x, t in samples if lower - overlap <= x <= upper + overlap]
        # A nearly linear range can leave the full form with a pole inside
        # it; fewer denominator terms then give a sound row.
        for denominator_terms in (2, 1, 0):
            row, _ = fit_rational(points, denominator_terms)
            if row is not None:
                break
        rows.append(row)
    return rows


def best_inverse(emf, breakpoints, reference_domain, emf_domain, valid):
    """The fit, among a few range overlaps, whose solver round trip is best."""
    best, best_error = None, math.inf
    for margin in (0.0, 0.02, 0.05, 0.1):
        rows = fit_inverse(emf, breakpoints, reference_domain, emf_domain, valid, margin)
        error = round_trip_error(emf, rows, breakpoints, reference_domain, emf_domain, valid)
        if error < best_error:
            best, best_error = rows, error
    return best, best_error


def number(value):
    return repr(float(value)).replace("e", "E")


def emit_reference(name, ranges, gaussian):
    out = [f"const ReferenceFunction TcRefFunc_{name} = {{", f"    {len(ranges)},", "    {"]
    for upper, coefficients in ranges:
        bound = "std::numeric_limits<double>::infinity()" if upper is None else number(upper)
        out.append(f"        {{{bound}, {len(coefficients)}, {{")
        out.extend(f"            {number(c)}," for c in coefficients)
        out.append("        }},")
    out.append("    },")
    out.append(f"    {{{', '.join(number(a) for a in gaussian)}}},")
    out.append("};")
    return out


def emit_inverse(name, breakpoints, rows):
    out = [f"const InverseFunction TcInvFunc_{name} = {{", f"    {len(rows)},",
           f"    {{{', '.join(number(b) for b in breakpoints)}}},", "    {"]
    out.extend(f"        {{{', '.join(number(v) for v in row)}}}," for row in rows)
    out.append("    },")
    out.append("};")
    return out


def main():
    source = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else DEFAULT_INPUT
    database, tables = read_database(source)
    references = {kind: (reference["ranges"], reference["gaussian"])
                  for kind, reference in database.items()}
    for kind, ranges in OTHER_REFERENCES.items():
        references[kind] = (ranges, [0.0, 0.0, 0.0])

    body = []
    for kind, (breakpoints, reference_domain, emf_domain, valid) in KINDS.items():
        ranges, gaussian = references[kind]
        emf = reference_function({"ranges": ranges, "gaussian": gaussian})
        if kind == "K":
            rows = K_ROWS
        else:
            rows, error = best_inverse(emf, breakpoints, reference_domain, emf_domain, valid)
            print(f"{kind}: worst round trip above the coldest 10 degrees: {error:.6f} degrees C")
        body += emit_reference(kind, ranges, gaussian) + [""]
        body += emit_inverse(kind, breakpoints, rows) + [""]

    body.append("const TcTypeSpec_t TcTypeSpec[TYPE_COUNT] = {")
    for code, (label, kind, limits) in enumerate(TYPE_TABLE):
        if limits is None:
            _, reference_domain, emf_domain, valid = KINDS[kind]
        else:
            reference_domain, emf_domain, valid = limits
        reference = f"&TcRefFunc_{kind}" if kind else "nullptr"
        inverse = f"&TcInvFunc_{kind}" if kind else "nullptr"
        body.append(f"    // {code}: {label}")
        body.append(f"    {{{number(reference_domain[0])}, {number(reference_domain[1])}, {reference}, "
                    f"{number(emf_domain[0])}, {number(emf_domain[1])}, {inverse}, "
                    f"{number(valid[0])}, {number(valid[1])}}},")
    body.append("};")

    SOURCE_OUT.write_text(
        "// Generated by scripts/generate-thermocouple-tables.py; do not edit.\n"
        "#include \"calculations/ThermocoupleTables.h\"\n\n"
        "#include <limits>\n\n"
        "namespace Quarl {\nnamespace thermocouple {\n\n"
        + "\n".join(body) + "\n\n} // namespace thermocouple\n} // namespace Quarl\n")

    test = ["// Generated by scripts/generate-thermocouple-tables.py; do not edit.",
            "#include \"Its90TableData.h\"", "", "namespace Testing {", "",
            "const std::vector<Its90Table>& its90Tables()", "{",
            "    static const std::vector<Its90Table> tables = {"]
    for kind in sorted(tables):
        points = [f"{{{t}, {tables[kind][t]}}}" for t in sorted(tables[kind])]
        test.append(f"        {{'{kind}', {{")
        for i in range(0, len(points), 8):
            test.append("            " + ", ".join(points[i:i + 8]) + ",")
        test.append("        }},")
    test += ["    };", "    return tables;", "}", "", "} // namespace Testing", ""]
    TEST_OUT.write_text("\n".join(test))


if __name__ == "__main__":
    main()
