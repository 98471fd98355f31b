// What a test binary's layers give the layers below them, installed before
// its first test as the programs install it. The list is support/wiring.cpp,
// linked into every test binary, so that a new seam is wired for the tests
// in that one place. A binary names the highest layer it wires (kv_test's
// WIRED, which sets KV_TEST_WIRED); without it nothing is installed and the
// layers below keep their defaults.
#pragma once

#define KV_WIRES_VIEWS 1
#define KV_WIRES_TREECOMPARE 2
#define KV_WIRES_PUBLISH 3

#ifndef KV_TEST_WIRED
#define KV_TEST_WIRED 0
#endif

#if KV_TEST_WIRED >= KV_WIRES_VIEWS
#include "classmarker/ks3instance.h"
#else
#include "model/instance/chipinstance.h"
#endif

namespace kvtest {

// The prototypes a clustering run of a test is booted with: in a binary with
// the views, the class-marker ones the programs install; below, the model's.
inline void installprototypes()
{
#if KV_TEST_WIRED >= KV_WIRES_VIEWS
    installclassmarkerprototypes();
#else
    installclusteringprototypes();
#endif
}

} // namespace kvtest
