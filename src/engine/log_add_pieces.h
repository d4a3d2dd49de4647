#pragma once
// ln(1 + exp(-d)) for 0 <= d <= End as cubic Hermite pieces 1/PerUnit wide,
// in the precision T: on piece i (d from i to i + 1 pieces) the cubic
// c0 + u (c1 + u (c2 + u c3)) in the position u (0..1) within the piece,
// through the piece's end values and slopes, in the form that takes three
// multiply-adds. The piece at the end is zero, so that a d held there adds
// nothing. Kept free of the standard headers: the single-precision table is
// read by code built for another instruction set.

// The four coefficients of piece i, `width` wide.
void LogAddPieceCoefficients(int i, double width, double coef[4]);

template <typename T, int PerUnit, int End>
struct LogAddPieces {
    static constexpr int kPerUnit = PerUnit;
    static constexpr int kPieces = End * PerUnit + 1;
    alignas(32) T coef[kPieces][4];

    LogAddPieces()
    {
        for (int i = 0; i + 1 < kPieces; ++i) {
            double piece[4];
            LogAddPieceCoefficients(i, 1.0 / PerUnit, piece);
            for (int c = 0; c < 4; ++c) coef[i][c] = static_cast<T>(piece[c]);
        }
        for (T& c : coef[kPieces - 1]) c = T(0);
    }
};
