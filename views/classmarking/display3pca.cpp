// The data of a result page's 3-D view: one record per experiment with its
// values of the marker rows, the bounds and scale of the cube, the depth
// buffer, the hull object, and the principal axes over the marker rows.
#include "views/classmarking/display3.h"

#include "engine/matrix.h"
#include "engine/report.h"
#include "graphics/hull3d.h"
#include "model/distance/sortkeys.h"
#include "model/instance/pca.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kPCARows = 80;  // the eigen-decomposition stays at most 80 x 80

// The half-width of the cube from its bounds: a data set without any value,
// or with nothing but zeros, gets 1 (a finite, non-vanishing scale).
float halfwidth(float lo, float hi)
{
    if (lo > hi)
        return 1.0f;
    const float m = std::max(std::fabs(lo), std::fabs(hi));
    return m > 0.0f && std::isfinite(m) ? m : 1.0f;
}

}  // namespace

bool Display3::SampleIsUsed3D(int u) const
{
    return u >= 0 && u < MAXPAGESAMPLES && sampleused[u] != 0;
}

void Display3::free3d()
{
    for (int32_t u = 0; points3d && u < points3dcount; ++u) {
        delete[] points3d[u].vals;
        delete[] points3d[u].pcavals;
    }
    delete[] points3d;
    points3d = nullptr;
    points3dcount = 0;
    delete[] zbuffer3d;
    zbuffer3d = nullptr;
    delete[] pcaaxes;
    pcaaxes = nullptr;
    pcanbrmarks = 0;
    delete hull3d;
    hull3d = nullptr;
}

void Display3::Prepare3dDisplay()
{
    free3d();
    const int32_t ns = int32_t(nbrmeasures);
    const int32_t nm = std::max(nbrmarks, 0);
    hull3d = new ConvexHull3D(std::max(ns, 1), std::max(nbrclass, 1), render3d, GetRealHeaderHeight());

    points3d = new exp3dstr[size_t(std::max(ns, 1))];
    points3dcount = ns;
    float hi = -FLT_MAX, lo = FLT_MAX;
    for (int32_t u = 0; u < ns; ++u) {
        exp3dstr& r = points3d[u];
        r.exp = u;
        r.grp = 0;
        r.vals = new float[size_t(std::max(nm, 1))];
        r.pcavals = new float[size_t(std::max(nm, 1))]();
        for (int32_t m = 0; m < nm; ++m) {
            const float v = marksdata && marksdata[m] ? marksdata[m][u] : MISSINGVALUE;
            r.vals[m] = v;
            if (v != MISSINGVALUE) {
                hi = std::max(hi, v);
                lo = std::min(lo, v);
            }
        }
    }
    for (int32_t c = 0; c < nbrclass && c < MAXPAGECLASSES; ++c)
        for (int32_t u = std::max(begclass[c], 0); u < begclass[c + 1] && u < ns; ++u)
            points3d[u].grp = classes2c[c];
    normaxintensity = hi;
    norminintensity = lo;
    norabsmaxintensity = halfwidth(lo, hi);
    norhomot = 580.0f / (norabsmaxintensity * 2.0f);

    zbuffer3d = new zbufferexp[size_t(std::max(ns, 1))];
    for (int32_t u = 0; u < ns; ++u)
        zbuffer3d[u] = {0.0f, &points3d[u]};

    hull3d->ResetOk();
    CalculatePCA();
    prepared3d = 1;
}

int Display3::CalculatePCA()
{
    cwritef(0xff0000, "PCA start\n");
    const uint32_t start = tickcount();
    delete[] pcaaxes;
    const int32_t nm = std::max(nbrmarks, 0);
    pcaaxes = new eigrestype[size_t(std::max(nm, 1))];
    const int32_t ns = points3d ? points3dcount : 0;

    // The entering rows: all below 80, else the first q of every class group.
    std::vector<int32_t> rows;
    if (nm < kPCARows) {
        for (int32_t m = 0; m < nm; ++m)
            rows.push_back(m);
    } else {
        // Above 80 groups every group still sends one row.
        const int32_t q = std::max(1, kPCARows / std::max(nbrclassifs, 1));
        for (int32_t g = 0; clagrp && g < nbrclassifs; ++g)
            for (int32_t m = clagrp[g].first; m <= clagrp[g].last && m < clagrp[g].first + q && m < nm; ++m)
                rows.push_back(m);
        cwritef(loglevel::note, "PCA Markers per group (%d/%d)\n", int(q), int(rows.size()));
    }
    const int n = int(rows.size());
    pcanbrmarks = n;

    // Per experiment, its values of the entering rows in entering order.
    std::vector<float> x(size_t(ns) * size_t(std::max(n, 1)));
    for (int32_t u = 0; u < ns; ++u)
        for (int i = 0; i < n; ++i)
            x[size_t(u) * size_t(n) + size_t(i)] = points3d[u].vals[rows[size_t(i)]];

    // Means over the present values; a row without any is 0.
    std::vector<double> mean(size_t(std::max(n, 1)), 0.0);
    for (int i = 0; i < n; ++i) {
        double s = 0.0;
        int cnt = 0;
        for (int32_t u = 0; u < ns; ++u) {
            const float v = x[size_t(u) * size_t(n) + size_t(i)];
            if (v != MISSINGVALUE) {
                s += v;
                ++cnt;
            }
        }
        mean[size_t(i)] = cnt ? s / cnt : 0.0;
    }

    if (n > 0) {
        double** c = matalloc(uint32_t(n));
        double** v = matalloc(uint32_t(n));
        std::vector<double> d(size_t(n), 0.0);
        // Covariance over the experiments where both values are present;
        // a pair without any such experiment is 0.
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                double s = 0.0;
                int cnt = 0;
                for (int32_t u = 0; u < ns; ++u) {
                    const float a = x[size_t(u) * size_t(n) + size_t(i)];
                    const float b = x[size_t(u) * size_t(n) + size_t(j)];
                    if (a != MISSINGVALUE && b != MISSINGVALUE) {
                        s += double(a * b);
                        ++cnt;
                    }
                }
                c[i][j] = cnt ? s / cnt - mean[size_t(i)] * mean[size_t(j)] : 0.0;
            }
        jacobi(c, n, d.data(), v);
        float total = 0.0f;
        for (int i = 0; i < n; ++i) {
            eigrestype& e = pcaaxes[i];
            for (int k = 0; k < n; ++k)
                e.axis[k] = float(v[k][i]);
            e.value = d[size_t(i)];
            total += float(std::fabs(d[size_t(i)]));
        }
        qsort(pcaaxes, size_t(n), sizeof(eigrestype), zeigenvalascend);
        for (int i = 0; i < n; ++i) {
            pcaaxes[i].value = total > 0.0f ? pcaaxes[i].value / total : 0.0;
            if (pcaaxes[i].value < 0.0)
                pcaaxes[i].value = 0.0;
        }
        matfree(uint32_t(n), c);
        matfree(uint32_t(n), v);
    }

    // Coordinates, not centred on the means.
    float hi = -FLT_MAX, lo = FLT_MAX;
    for (int32_t u = 0; u < ns; ++u) {
        const float* xu = x.data() + size_t(u) * size_t(n);
        for (int k = 0; k < n; ++k) {
            const float p = float(scalarproduct(xu, pcaaxes[k].axis, uint32_t(n), nullptr));
            points3d[u].pcavals[k] = p;
            if (p != MISSINGVALUE) {
                hi = std::max(hi, p);
                lo = std::min(lo, p);
            }
        }
    }
    pcamaxintensity = hi;
    pcaminintensity = lo;
    pcaabsmaxintensity = halfwidth(lo, hi);
    pcahomot = 580.0f / (pcaabsmaxintensity * 2.0f);
    cwritef(0xff0000, "PCA computed [%.1f secs].\n", double(tickcount() - start) / 60.0);
    return 0;
}
