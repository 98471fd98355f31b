/*
 * Checks the qsort comparators on a few hand-made rows, arranged so that ties and marker values
 * decide the order. Tests either compare two entries directly, looking at the sign, or sort an
 * array and read back positions.
 */
#include "model/distance/sortkeys.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

TEST(SortKeys, EigenvaluesLargestFirstAndNeverEqual)
{
    eigrestype a{}, b{};
    a.value = b.value = 1.5;
    // Equal values give -1 in both directions, so a zero result can't be used to detect equality.
    EXPECT_EQ(zeigenvalascend(&a, &b), -1);
    EXPECT_EQ(zeigenvalascend(&b, &a), -1);
    a.value = 2.0;
    b.value = 1.0;
    EXPECT_LT(zeigenvalascend(&a, &b), 0);
    EXPECT_GT(zeigenvalascend(&b, &a), 0);
}

TEST(SortKeys, GroupUpThenObjectDown)
{
    std::vector<gidobjtype> v = {{3, 7}, {3, 9}, {1, 5}};
    qsort(v.data(), v.size(), sizeof(gidobjtype), gidsizeup);
    EXPECT_EQ(v[0].gid, 1u);
    EXPECT_EQ(v[1].obj, 9u);
    EXPECT_EQ(v[2].obj, 7u);
    // Only the group order turns round here; within group 3, object 9 still precedes 7.
    std::vector<gidobjtype> w = {{1, 5}, {3, 7}, {3, 9}};
    qsort(w.data(), w.size(), sizeof(gidobjtype), gidsizedn);
    EXPECT_EQ(w[0].obj, 9u);
    EXPECT_EQ(w[2].gid, 1u);
}

TEST(SortKeys, UnclassifiedLast)
{
    char a[] = "A", ff[] = "\xFF";
    // The unclassified row starts in front, and plain ascending numbers would leave its -1 there;
    // both numeric sorts must move it last.
    std::vector<gspclasstype> v = {{nullptr, ff, -1, -1, 0}, {nullptr, a, 1, 4, 0}, {nullptr, a, 0, 2, 0}};
    qsort(v.data(), v.size(), sizeof(gspclasstype), gspclassclassnrup);
    EXPECT_EQ(v[0].classnr, 0);
    EXPECT_EQ(v[2].classnr, -1);
    qsort(v.data(), v.size(), sizeof(gspclasstype), gspclassobjup);
    EXPECT_EQ(v[0].geneindex, 2);
    EXPECT_EQ(v[2].geneindex, -1);
    qsort(v.data(), v.size(), sizeof(gspclasstype), gspclassup);
    EXPECT_STREQ(v[2].classname, "\xFF") << "the unclassified marker sorts after every class name";
}

TEST(SortKeys, ValueThenObjectTieBreaks)
{
    // Object 6 leads despite its distance of 9.0, because its third field, 1, is compared first.
    std::vector<objobjdisttype> v = {{4, 0, 2, 0, 1.0}, {5, 0, 2, 0, 1.0}, {6, 0, 1, 0, 9.0}, {7, 0, 2, 0, 0.5}};
    qsort(v.data(), v.size(), sizeof(objobjdisttype), objobjdisttypeid3updistup);
    EXPECT_EQ(v[0].obj, 6u);
    EXPECT_EQ(v[1].obj, 7u);
    EXPECT_EQ(v[2].obj, 5u) << "equal values put the higher object first";
    EXPECT_EQ(v[3].obj, 4u);

    std::vector<objobjdisttype> w = {{1, 2, 0, 0, 1.0}, {2, 2, 0, 0, 3.0}, {3, 1, 0, 0, 0.0}};
    qsort(w.data(), w.size(), sizeof(objobjdisttype), objobjdisttypeid2updistdn);
    EXPECT_EQ(w[0].obj, 3u);
    EXPECT_EQ(w[1].obj, 2u);

    // Here a tie goes the other way: at 1.0, object 2 comes before 9.
    std::vector<objfitvaltype> f = {{9, 1.0}, {2, 1.0}, {5, 0.5}};
    qsort(f.data(), f.size(), sizeof(objfitvaltype), objfitvaltypevalup);
    EXPECT_EQ(f[0].obj, 5u);
    EXPECT_EQ(f[1].obj, 2u);
}

TEST(SortKeys, SimpleKeys)
{
    objdisttype a{1.0, 1}, b{2.0, 2};
    EXPECT_LT(objdisttypedistup(&a, &b), 0);
    EXPECT_GT(objdisttypedistdn(&a, &b), 0);
    EXPECT_EQ(objdisttypedistup(&a, &a), 0);

    genexptype g1{}, g2{};
    g1.sortval = 1.0f;
    g2.sortval = 5.0f;
    // The array holds pointers, so the comparator receives pointers to pointers.
    genexptype* p[] = {&g1, &g2};
    qsort(p, 2, sizeof(genexptype*), genexptypepsortvaldn);
    EXPECT_EQ(p[0], &g2);

    valtype x{1.0f}, y{2.0f};
    EXPECT_LT(valtypeascend(&x, &y), 0);
    EXPECT_GT(valtypedescend(&x, &y), 0);

    joindisttype j1{2, 1.0f}, j2{1, 1.0f};
    EXPECT_GT(joindistascend(&j1, &j2), 0);
    joinsiztype s1{1, {0, 0, 0}, 10}, s2{2, {0, 0, 0}, 3};
    EXPECT_GT(joinsizascend(&s1, &s2), 0);

    char sa[] = "abc", sb[] = "abd";
    objstrtype t1{0, sa}, t2{0, sb};
    EXPECT_LT(objstrtype_strup(&t1, &t2), 0);
    // Subtracting would wrap: 3 - 4000000000 is 294967299 in 32 bits, which is positive and would
    // reverse the order.
    const uint32_t n1 = 3, n2 = 4000000000u;
    EXPECT_LT(objnrtypeup(&n1, &n2), 0) << "unsigned comparison";
}

} // namespace
