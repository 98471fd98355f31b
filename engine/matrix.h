// Square double-precision matrices for the statistics of the clustering models.
// A matrix is an array of n row pointers, each row an array of n doubles.
#pragma once

#include <cstdint>

double** matalloc(uint32_t n);
void matfree(uint32_t n, double** m);
void matprint(uint32_t n, double** m, const char* title);
void matprint(uint32_t n, const double* v, const char* title);
void matsetdiag(uint32_t n, double** m, const double* diag);
void matsetdiag(uint32_t n, double** m, const float* diag);
void matcpy(uint32_t n, double** dst, double** src);
// Removes row k and column k; the leading (n-1) x (n-1) block is the result.
void matwipecolrow(uint32_t n, double** m, uint32_t k);
// Determinant by elimination without pivoting (a zero leading pivot gives 0);
// `work` may be null (a matrix of the same size is then allocated for the call).
double matdet(uint32_t n, double** m, double** work);
// Determinant with full pivoting.
double matdetfine(uint32_t n, double** m, double** work);
// Writes the inverse and returns the determinant; 0.0 when a pivot vanishes.
double matinvert(uint32_t n, double** m, double** inv, double** work);
// C := A x B (C must be neither A nor B).
void matmult(uint32_t n, double** a, double** b, double** c, double** work);
// C := A x diag(d).
void matmultdiag(uint32_t n, double** a, const double* d, double** c);
// out := A x v.
void matmult(uint32_t n, double** a, const double* v, double* out);
// out[0] := u . v
void matmult(uint32_t n, const double* u, const double* v, double* out);
// The same, leaving out the terms whose v[j] (or u[i]) is the missing value.
void matmultNA(uint32_t n, double** a, const double* v, double* out);
void matmultNA(uint32_t n, const double* u, const double* v, double* out);
// Eigenvalues of the symmetric matrix a into d, unit eigenvectors into the
// columns of v (cyclic Jacobi). Returns the number of rotations; 0 when it did
// not converge, or when no rotation was needed. The upper triangle of a is destroyed.
int jacobi(double** a, int n, double* d, double** v);
