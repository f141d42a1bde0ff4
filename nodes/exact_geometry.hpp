// Exact plane geometry on lines through whole-unit points: every point is where two such lines
// meet, held as a fraction, so that neighbouring subsectors agree on their corners to the bit.
#pragma once

#include <cstdint>
#include <numeric>
#include <vector>

__extension__ typedef __int128 Wide;

// a*x + b*y = c, directed along (-b, a); its right side has a*x + b*y > c.
struct ExactLine {
    int64_t a, b, c;
    bool operator==(const ExactLine&) const = default;
};
inline ExactLine line_through(int64_t x, int64_t y, int64_t dx, int64_t dy) {
    return {dy, -dx, dy * x - dx * y};
}
inline ExactLine reversed(const ExactLine& l) {
    return {-l.a, -l.b, -l.c};
}

// (xn / d, yn / d) in lowest terms, d > 0.
struct ExactPoint {
    int64_t xn, yn, d;
    bool operator==(const ExactPoint&) const = default;
};

// Most triples share no factor, and the first two tell: the third then costs nothing.
inline int64_t gcd3(int64_t a, int64_t b, int64_t c) {
    const int64_t g = std::gcd(a < 0 ? -a : a, b < 0 ? -b : b);
    return g == 1 ? 1 : std::gcd(g, c < 0 ? -c : c);
}

inline ExactPoint lowest_terms(Wide xn, Wide yn, Wide d) {
    if (d < 0) {
        xn = -xn;
        yn = -yn;
        d = -d;
    }
    const int64_t g = gcd3(int64_t(d), int64_t(xn), int64_t(yn));
    // Within 64 bits, as nearly every corner is, dividing there gives the same and is quicker;
    // most share no factor, and then there is nothing to divide.
    auto fits = [](Wide v) { return v >= INT64_MIN && v <= INT64_MAX; };
    if (fits(xn) && fits(yn) && fits(d)) {
        if (g == 1)
            return {int64_t(xn), int64_t(yn), int64_t(d)};
        return {int64_t(xn) / g, int64_t(yn) / g, int64_t(d) / g};
    }
    return {int64_t(xn / g), int64_t(yn / g), int64_t(d / g)};
}

inline ExactPoint whole_point(int64_t x, int64_t y) {
    return {x, y, 1};
}

// Where two lines meet; false when they are parallel.
inline bool meet(const ExactLine& p, const ExactLine& q, ExactPoint& at) {
    const Wide det = Wide(p.a) * q.b - Wide(q.a) * p.b;
    if (det == 0)
        return false;
    at = lowest_terms(Wide(p.c) * q.b - Wide(q.c) * p.b, Wide(p.a) * q.c - Wide(q.a) * p.c, det);
    return true;
}

// The sign of the point's side: 1 on the right, -1 on the left, 0 on the line.
inline int side_of(const ExactPoint& p, const ExactLine& l) {
    const Wide v = Wide(l.a) * p.xn + Wide(l.b) * p.yn - Wide(l.c) * p.d;
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// Position along the line's direction, compared exactly: true when p comes before q.
inline Wide along(const ExactPoint& p, const ExactLine& l) {
    return -Wide(l.b) * p.xn + Wide(l.a) * p.yn;
}
inline bool before(const ExactPoint& p, const ExactPoint& q, const ExactLine& l) {
    if (p == q)
        return false;
    // Doubles decide when the two lie clearly apart; their error is far below the margin.
    const double x = (-double(l.b) * double(p.xn) + double(l.a) * double(p.yn)) / double(p.d);
    const double y = (-double(l.b) * double(q.xn) + double(l.a) * double(q.yn)) / double(q.d);
    if (x < y - 1e-3)
        return true;
    if (x > y + 1e-3)
        return false;
    return along(p, l) * q.d < along(q, l) * p.d;
}

// The same line whichever way it runs, in lowest terms: the key of a line's place.
inline ExactLine undirected(const ExactLine& l) {
    const int64_t g = gcd3(l.a, l.b, l.c);
    if (g == 0)
        return l; // a partition of no length, which cuts nothing
    ExactLine k = g == 1 ? l : ExactLine{l.a / g, l.b / g, l.c / g};
    if (k.a < 0 || (k.a == 0 && k.b < 0))
        k = reversed(k);
    return k;
}

// A corner and the line its edge runs along to the next corner.
struct Corner {
    ExactPoint at;
    uint32_t line; // into the caller's list of lines
};

// Keeps the part of a convex polygon, corners in order with its inside on the right of every
// edge, on the right of the line or on it, in place (scratch is room for the result). False
// when less than an area is left.
inline bool clip(std::vector<Corner>& polygon, const std::vector<ExactLine>& lines, uint32_t cut,
                 std::vector<Corner>& scratch) {
    const ExactLine& h = lines[cut];
    const std::size_t n = polygon.size();
    int sides_small[16];
    std::vector<int> sides_large;
    int* sides = sides_small;
    if (n > 16) {
        sides_large.resize(n);
        sides = sides_large.data();
    }
    bool any_out = false, any_in = false;
    for (std::size_t i = 0; i < n; ++i) {
        sides[i] = side_of(polygon[i].at, h);
        any_out |= sides[i] < 0;
        any_in |= sides[i] > 0;
    }
    if (!any_out)
        return n >= 3;
    if (!any_in) {
        polygon.clear();
        return false;
    }
    scratch.clear();
    for (std::size_t i = 0; i < n; ++i) {
        const Corner& c = polygon[i];
        const int s = sides[i], next = sides[(i + 1) % n];
        ExactPoint cross;
        if (s > 0) {
            scratch.push_back(c);
            if (next < 0 && meet(lines[c.line], h, cross))
                scratch.push_back({cross, cut});
        } else if (s == 0) {
            scratch.push_back({c.at, next < 0 ? cut : c.line});
        } else if (next > 0 && meet(lines[c.line], h, cross)) {
            scratch.push_back({cross, c.line});
        }
    }
    polygon.swap(scratch);
    if (polygon.size() < 3) {
        polygon.clear();
        return false;
    }
    return true;
}
