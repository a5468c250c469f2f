#pragma once

// GDI+ affine matrices: | m11 m12 0 |, | m21 m22 0 |, | dx dy 1 |, points as row vectors.

#include "platform/gdiplus/GdiPlusTypes.h"

namespace Gdiplus {

class PLATFORM_API Matrix
{
public:
    Matrix() : m_{1, 0, 0, 1, 0, 0} {}
    Matrix(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy) : m_{m11, m12, m21, m22, dx, dy} {}
    // The matrix that maps the rectangle onto the parallelogram of three points (upper left,
    // upper right, lower left).
    Matrix(const RectF& rect, const PointF* dstplg);
    Matrix(const Matrix&) = delete;
    Matrix& operator=(const Matrix&) = delete;

    Matrix* Clone() const { return new Matrix(m_[0], m_[1], m_[2], m_[3], m_[4], m_[5]); }
    Status GetElements(REAL* m) const;
    Status SetElements(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy);
    REAL OffsetX() const { return m_[4]; }
    REAL OffsetY() const { return m_[5]; }
    Status Reset() { return SetElements(1, 0, 0, 1, 0, 0); }
    Status Multiply(const Matrix* matrix, MatrixOrder order = MatrixOrderPrepend);
    Status Translate(REAL offsetX, REAL offsetY, MatrixOrder order = MatrixOrderPrepend);
    Status Scale(REAL scaleX, REAL scaleY, MatrixOrder order = MatrixOrderPrepend);
    // Degrees, clockwise on the screen.
    Status Rotate(REAL angle, MatrixOrder order = MatrixOrderPrepend);
    Status RotateAt(REAL angle, const PointF& center, MatrixOrder order = MatrixOrderPrepend);
    Status Shear(REAL shearX, REAL shearY, MatrixOrder order = MatrixOrderPrepend);
    // InvalidParameter for a matrix that cannot be inverted.
    Status Invert();
    Status TransformPoints(PointF* pts, INT count = 1) const;
    Status TransformPoints(Point* pts, INT count = 1) const;
    Status TransformVectors(PointF* pts, INT count = 1) const;
    BOOL IsIdentity() const;
    BOOL IsInvertible() const;
    BOOL Equals(const Matrix* matrix) const;
    Status GetLastStatus() const { return Ok; }

private:
    void Combine(const REAL* other, MatrixOrder order);
    REAL m_[6];
};

} // namespace Gdiplus
