/*
 * Export files are written, read with readgspdata and checked through the global tables, the kept
 * genes and the log. The experiment name and attribute lines of a file form a key line, by which a
 * stored column order is looked up in config/gscolxlt.txt; it then decides which values, controls
 * and names land in which column. Modes 1 and 3 of gspcalling expect a list of classes before the
 * experiment. The clipboard tests need a finished read first, because the pasted table is matched
 * against the attributes of that read. The last test passes such a file to the engine on its
 * command line.
 */
#include "modelfixture.h"
#include "support/casename.h"

#include "model/data/hostexport.h"
#include "support/marks.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

using kvtest::M;
// One flag per possible attribute line, 32 at most; a 1 puts the attribute into the column names.
const std::string ALLFLAGS(32, '1');

// An experiment "Exp" with two attributes and three value columns.
const char experiment[] = "Exp\n"
                          "Time (hours)\t1\tcontrol\t2\tcontrol\t3\tcontrol\n"
                          "Dose (mg)\t5\tcontrol\t5\tcontrol\t10\tcontrol\n";
// The key of the experiment above: its name, the attribute names, then one entry per value column
// with its attribute values. Units and control cells are left out. It must be changed together
// with the experiment, or the stored records in the tests no longer match.
const char keyline[] = "Exp\tTime|Dose\t1|5\t2|5\t3|10";
// A line starting with the byte 0xFF closes a section: the data here, or the list of classes in
// HostClassification.
const char endline[] = "\xFF\n";

class HostExport : public ModelTest {
protected:
    // Mode 2 reads a file without classes. Tests that need a list of classes set another mode
    // before they read.
    HostExport() { gspcalling = 2; }
    // The data set is held in globals, so it has to be released before the next test.
    ~HostExport() override { freedataset(); }

    // A hand-over file without a classification: three lines the reader passes over, then body.
    char read(const std::string& body)
    {
        path = writefile("export.txt", "GeneSpring\nexport\nfile\n" + body);
        return chip.readgspdata(path.c_str());
    }
    // Looks a gene up by name, since rejected genes take no place in the table and shift the
    // indexes. Null means that the gene was not kept.
    const genexptype* gene(const std::string& name) const
    {
        for (uint32_t i = 0; i < chip.NBROBJ; ++i)
            if (objdata[i] && name == objdata[i]->name)
                return objdata[i];
        return nullptr;
    }
    std::string orderfile() const { return (dir / "config" / "gscolxlt.txt").string(); }
    std::string orderfiletext() const
    {
        // Opened as binary so that line ends are compared as stored. If the file does not exist,
        // the result is an empty string.
        std::ifstream in(orderfile(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<float> values(const genexptype* g, float* genexptype::*field) const
    {
        // The length is nbrmeasures as it stands after the column translation, so a dropped or
        // merged column makes the result shorter.
        return std::vector<float>(g->*field, g->*field + nbrmeasures);
    }

    testchip chip;
    std::string path;
};

TEST_F(HostExport, ReadsValuesControlsAndAttributes)
{
    // The third attribute has an opening bracket but no unit. The comment line and the line
    // without a tab are passed over, and the empty cell of g2 is a missing value.
    ASSERT_EQ(read(std::string(experiment) +
                   "Batch (\ta\tcontrol\tb\tcontrol\tc\tcontrol\n"
                   "; a comment line\n"
                   "a line without a tab\n"
                   "g1\t1\t0.5\t2\t0.25\t6\t0.125\n"
                   "g2\t1\t1\t\t1\t3\t1\n" +
                   endline + "after\t1\t1\t2\t1\t3\t1\n"),
              1)
        << host.log;
    EXPECT_TRUE(logged("Experiment name: 'Exp'\n")) << host.log;
    EXPECT_TRUE(logged("Attribute 0: 'Time', units 'hours'\n"));
    EXPECT_TRUE(logged("Attribute 2: 'Batch', no units\n"));
    EXPECT_TRUE(logged("GS-adjustment: number of columns 3 -> 3.\n"));
    EXPECT_TRUE(logged("2 profiles received from GeneSpring.\n"));
    // This message appears when the file runs out, not when a 0xFF line closes the data.
    EXPECT_FALSE(logged("End of Data.\n"));
    ASSERT_EQ(chip.NBROBJ, 2u);
    ASSERT_EQ(nbrmeasures, 3u);
    EXPECT_EQ(gspfilenbrmeasures, 3u);
    EXPECT_EQ(gspinoutfname, path);
    EXPECT_STREQ(gspexperimentname, "Exp");
    EXPECT_STREQ(attribtype[1], "Dose");
    EXPECT_STREQ(attribunits[1], "mg");
    EXPECT_STREQ(attribunits[2], "");
    EXPECT_EQ(attribtype[3], nullptr);
    EXPECT_STREQ(orggspattrib[1][2], "10");
    EXPECT_STREQ(attribname[2], "3|10|c");

    const genexptype* g = gene("g1");
    ASSERT_NE(g, nullptr);
    // Cells alternate between value and control, so the values are 1, 2, 6 and the controls 0.5,
    // 0.25, 0.125.
    EXPECT_EQ(values(g, &genexptype::origdata), (std::vector<float>{1, 2, 6}));
    EXPECT_EQ(values(g, &genexptype::control), (std::vector<float>{0.5f, 0.25f, 0.125f}));
    EXPECT_STREQ(g->description, "g1");
    // Pearson: centred on 3, then unit length.
    const double n = std::sqrt(14.0);
    // The deviations from the mean are -2, -1 and 3, and their squares add up to 14, hence the
    // division by its root.
    EXPECT_FLOAT_EQ(g->data[0], float(-2 / n));
    EXPECT_FLOAT_EQ(g->data[2], float(3 / n));
    // This reader fills a row of squares, whereas genes from the comma-separated reader have none.
    EXPECT_FLOAT_EQ(g->squares[2], g->data[2] * g->data[2]);
    EXPECT_NE(g->pcadata, nullptr);
    const genexptype* h = gene("g2");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->origdata[1], M);
    EXPECT_EQ(h->data[1], M);
    // A missing value has count 0 and square 0, so it adds nothing to sums over the columns.
    EXPECT_EQ(h->count[1], 0u);
    EXPECT_EQ(h->squares[1], 0.0f);
    EXPECT_EQ(gene("after"), nullptr) << "the 0xFF line ends the data";
}

TEST_F(HostExport, EndOfFileEndsTheData)
{
    // The last gene line has neither a line end nor a closing line behind it and is still read.
    ASSERT_EQ(read(std::string(experiment) + "g1\t1\t1\t2\t1\t4\t1"), 1);
    EXPECT_TRUE(logged("End of Data.\n"));
    EXPECT_EQ(chip.NBROBJ, 1u);
}

TEST_F(HostExport, KeyLine)
{
    ASSERT_EQ(read(std::string(experiment) + "g1\t1\t1\t2\t1\t4\t1\n"), 1);
    EXPECT_EQ(gspkeyline(), keyline);
}

struct OrderCase {
    const char* what;
    std::string stored;              // the column-order file before the read (key lines added)
    std::vector<float> origdata;     // of gene g: values 1, 2, 6 and controls 0.5, 0.25, 0.125
    std::vector<float> control;
    std::vector<std::string> names;  // experiment names
    // Tells whether a record with this key was found, even if its translation was then ignored as
    // faulty.
    bool found;                      // gspcolxlatok
    const char* logline;
};

class ColumnOrder : public HostExport, public ::testing::WithParamInterface<OrderCase> {};

// With empty flags the record has no flags line. The blank behind the last number matters: "1 0 2
// " is accepted, while "2 1 0" makes the record damaged.
std::string record(const std::string& numbers, const std::string& flags = ALLFLAGS + "\n")
{
    return std::string(keyline) + "\n" + numbers + "\n" + flags;
}

TEST_P(ColumnOrder, AppendedAndApplied)
{
    const OrderCase& c = GetParam();
    // The order file must exist before the read, which looks the key up and may append to the same
    // file. With nothing stored, no file is written, so the read has to create it.
    if (!c.stored.empty())
        writefile("config/gscolxlt.txt", c.stored);
    ASSERT_EQ(read(std::string(experiment) + "g\t1\t0.5\t2\t0.25\t6\t0.125\n"), 1) << host.log;
    const genexptype* g = gene("g");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(values(g, &genexptype::origdata), c.origdata);
    EXPECT_EQ(values(g, &genexptype::control), c.control);
    for (size_t t = 0; t < c.names.size(); ++t)
        EXPECT_STREQ(attribname[t], c.names[t].c_str()) << t;
    EXPECT_EQ(gspcolxlatok, c.found);
    EXPECT_TRUE(logged(c.logline)) << host.log;
    // A record is appended only when none was found, behind what was there.
    const std::string appended = record("0 1 2 ");
    // A faulty record also counts as found, so the file stays as it was and no second record is
    // added.
    EXPECT_EQ(orderfiletext(), c.found ? c.stored : c.stored + appended);
}

const std::vector<std::string> plainnames = {"1|5", "2|5", "3|10"};

// Number i is the target of file column i, and -1 drops the column. "1 0 -1" therefore turns 1, 2,
// 6 into 2, 1. Columns with the same target are averaged: "0 0 1" gives (1 + 2) / 2 = 1.5 and the
// control (0.5 + 0.25) / 2 = 0.375, under the name of the first. The targets used must run from 0
// without a gap and stay within the columns; otherwise the whole translation is ignored and the
// file order stands.
INSTANTIATE_TEST_SUITE_P(
    Table, ColumnOrder,
    ::testing::Values(
        OrderCase{"none stored", "", {1, 2, 6}, {0.5f, 0.25f, 0.125f}, plainnames, false,
                  "GS-adjustment: number of columns 3 -> 3.\n"},
        OrderCase{"other experiment", "Other\tTime\t1\n0 \n" + ALLFLAGS + "\n", {1, 2, 6}, {0.5f, 0.25f, 0.125f},
                  plainnames, false, "GS-adjustment: number of columns 3 -> 3.\n"},
        OrderCase{"swapped, third dropped", record("1 0 -1 "), {2, 1}, {0.25f, 0.5f}, {"2|5", "1|5"}, true,
                  "GS-adjustment: number of columns 3 -> 2.\n"},
        OrderCase{"two columns to one", record("0 0 1 "), {1.5f, 6}, {0.375f, 0.125f}, {"1|5", "3|10"}, true,
                  "GS-adjustment: number of columns 3 -> 2.\n"},
        OrderCase{"a gap in the targets", record("0 2 -1 "), {1, 2, 6}, {0.5f, 0.25f, 0.125f}, plainnames, true,
                  "Faulty column translation ignored.\n"},
        OrderCase{"a target beyond the columns", record("0 1 7 "), {1, 2, 6}, {0.5f, 0.25f, 0.125f}, plainnames,
                  true, "Faulty column translation ignored.\n"},
        OrderCase{"all dropped", record("-1 -1 -1 "), {1, 2, 6}, {0.5f, 0.25f, 0.125f}, plainnames, true,
                  "Faulty column translation ignored.\n"},
        OrderCase{"the later record wins", record("1 0 -1 ") + record("2 1 0 "), {6, 2, 1}, {0.125f, 0.25f, 0.5f},
                  {"3|10", "2|5", "1|5"}, true, "GS-adjustment: number of columns 3 -> 3.\n"},
        OrderCase{"a damaged record is passed over", record("1 0 -1 ") + record("2 1 0", ""), {2, 1},
                  {0.25f, 0.5f}, {"2|5", "1|5"}, true, "GS-adjustment: number of columns 3 -> 2.\n"},
        OrderCase{"flags name by the dose only", record("0 1 2 ", "01" + std::string(30, '0') + "\n"), {1, 2, 6},
                  {0.5f, 0.25f, 0.125f}, {"5", "5", "10"}, true, "GS-adjustment: number of columns 3 -> 3.\n"},
        OrderCase{"no flags line: all shown", record("1 0 2 ", ""), {2, 1, 6}, {0.25f, 0.5f, 0.125f},
                  {"2|5", "1|5", "3|10"}, true, "GS-adjustment: number of columns 3 -> 3.\n"}),
    kvtest::NamedByWhat());

TEST_F(HostExport, NoFinalLineEndKeepsRecordsApart)
{
    // The stored file stops in the middle of a line. A line end has to be added before the new
    // record, or its key would be joined to "0 " and never be found again.
    writefile("config/gscolxlt.txt", "Other\n0 ");
    ASSERT_EQ(read(std::string(experiment) + "g\t1\t1\t2\t1\t6\t1\n"), 1);
    EXPECT_EQ(orderfiletext(), "Other\n0 \n" + record("0 1 2 "));
}

TEST_F(HostExport, KeysOfAnyLength)
{
    // The key line holds the experiment name, so it is more than 30000 characters long and must be
    // written and compared in full.
    const std::string name(30000, 'E');
    const std::string body = name + "\nTime (h)\t1\tcontrol\t2\tcontrol\ng\t1\t1\t2\t1\n";
    ASSERT_EQ(read(body), 1);
    EXPECT_EQ(gspcolxlatok, 0);
    // The stored record is found again, and its translation applied.
    writefile("config/gscolxlt.txt", name + "\tTime\t1\t2\n1 0 \n" + ALLFLAGS + "\n");
    // The second read has to start from a released data set. It finds the record with "1 0", so
    // the first column now holds 2 instead of 1.
    freedataset();
    ASSERT_EQ(read(body), 1);
    EXPECT_EQ(gspcolxlatok, 1);
    EXPECT_EQ(gene("g")->origdata[0], 2.0f);
}

struct GeneCase {
    const char* what;
    const char* params;
    const char* line;              // gene "g", three columns
    // The text is compared with the log line for gene g, which puts the name before the reason.
    const char* rejected;          // reason, or null when kept
    std::vector<float> origdata;
};

class HostGenes : public HostExport, public ::testing::WithParamInterface<GeneCase> {};

TEST_P(HostGenes, KeptOrRejected)
{
    const GeneCase& c = GetParam();
    params(c.params);
    // The gene "good" keeps the read successful when g is rejected; without it the file would have
    // no valid data and be refused. It also makes up the total of 2 in the warning.
    ASSERT_EQ(read(std::string(experiment) + "good\t1\t1\t2\t1\t3\t1\n" + c.line + "\n"), 1) << host.log;
    const genexptype* g = gene("g");
    if (c.rejected) {
        EXPECT_EQ(g, nullptr);
        EXPECT_TRUE(logged(std::string("Rejected: g. ") + c.rejected + "\n")) << host.log;
        EXPECT_EQ(chip.rejecttotal, 1u);
        EXPECT_TRUE(asked("message", "Warning: of the 2 ORFs received,\n1 was rejected"));
        // A rejected gene has no record, so the checks below would use a null pointer.
        return;
    }
    ASSERT_NE(g, nullptr) << host.log;
    EXPECT_EQ(values(g, &genexptype::origdata), c.origdata);
    EXPECT_EQ(chip.rejecttotal, 0u);
}

// With this setting an empty or absent cell rejects the gene. A 1e30 is still stored as missing
// and the gene is kept.
const char nonas[] = "PARnoNAs Yes\n";
const char logs[] = "PARlogfirst Yes\n";

// Of three values one may be missing: {1, M, 3} is kept, but two gaps give "Too many NAs.". A
// number ends where it stops being valid, so 1.2.3 is read as 1.2, and a leading blank is skipped.
// With PARlogfirst a zero rejects the gene, while the kept gene shows its values as read, not
// their logarithms.
INSTANTIATE_TEST_SUITE_P(
    Table, HostGenes,
    ::testing::Values(
        GeneCase{"empty cell", "", "g\t1\t1\t\t1\t3\t1", nullptr, {1, M, 3}},
        GeneCase{"empty cell, missing values refused", nonas, "g\t1\t1\t\t1\t3\t1", "Missing value(s).", {}},
        GeneCase{"NA reads 0", nonas, "g\tNA\t1\t2\t1\t3\t1", nullptr, {0, 2, 3}},
        GeneCase{"1e30 and not-a-number are missing", "", "g\t1e30\t1\t2\t1\tnan\t1", "Too many NAs.", {}},
        GeneCase{"1e30 is missing", nonas, "g\t1e30\t1\t2\t1\t4\t1", nullptr, {M, 2, 4}},
        GeneCase{"number forms", "", "g\t-.5\t1\t1e3\t1\t 1.2.3\t1", nullptr, {-0.5f, 1000, 1.2f}},
        GeneCase{"short line: the rest is missing", "", "g\t1\t1\t5", nullptr, {1, 5, M}},
        GeneCase{"short line, missing values refused", nonas, "g\t1\t1\t5", "Missing value(s).", {}},
        GeneCase{"too many NAs", "", "g\t\t1\t\t1\t3\t1", "Too many NAs.", {}},
        GeneCase{"flat", "", "g\t4\t1\t4\t1\t4\t1", "Flat profile.", {}},
        GeneCase{"log of zero", logs, "g\t1\t1\t0\t1\t3\t1", "Can't get log of value(s)<=0.", {}},
        GeneCase{"log of positives", logs, "g\t1\t1\t2\t1\t3\t1", nullptr, {1, 2, 3}}),
    kvtest::NamedByWhat());

TEST_F(HostExport, TwentyRejectionsAreListed)
{
    // The 22 genes f0 to f21 are flat and therefore rejected. The first 20 are listed singly, one
    // warning replaces the rest, and the total still counts 22. The gene g makes the read succeed.
    std::string body = experiment;
    for (int i = 0; i < 22; ++i)
        body += std::string("f") + std::to_string(i) + "\t1\t1\t1\t1\t1\t1\n";
    ASSERT_EQ(read(body + "g\t1\t1\t2\t1\t3\t1\n"), 1);
    EXPECT_EQ(count("Rejected: "), 20u);
    EXPECT_EQ(count("*** Warning : more than 20 genes were rejected.\n"), 1u);
    EXPECT_TRUE(logged("*** Warning : 22 genes were rejected.\n"));
    EXPECT_EQ(chip.rejecttotal, 22u);
}

TEST_F(HostExport, LogTransformWorkingValues)
{
    // The Euclidean distance adds no centring or scaling, so the working value is the bare natural
    // logarithm: 2.718281828 becomes 1. The value as read stays in origdata.
    params("PARlogfirst Yes\nPARdisttype Euclidean distance\n");
    ASSERT_EQ(read(std::string(experiment) + "g\t1\t1\t2.718281828\t1\t4\t1\n"), 1);
    EXPECT_FLOAT_EQ(gene("g")->data[1], 1.0f);
    EXPECT_FLOAT_EQ(gene("g")->origdata[1], 2.718281828f);
}

struct Refusal {
    const char* what;
    std::string body;
    const char* shown;
};

class HostRefusals : public HostExport, public ::testing::WithParamInterface<Refusal> {};

TEST_P(HostRefusals, Refused)
{
    // A refusal has two signs, the return value 0 and a message to the user; both are checked.
    EXPECT_EQ(read(GetParam().body), 0);
    EXPECT_TRUE(asked("message", GetParam().shown)) << host.lastmessage << "\n" << host.log;
}

// Builds a header with one attribute and n pairs of a value and a control cell.
std::string columns(int n)
{
    std::string h = "Exp\nTime (h)";
    for (int j = 0; j < n; ++j)
        h += std::string("\t") + std::to_string(j) + "\tcontrol";
    return h + "\n";
}

// Builds n attribute lines over two columns and one gene that is not flat, so only the number of
// attributes can cause a refusal.
std::string attributelines(int n)
{
    std::string h = "Exp\n";
    for (int a = 0; a < n; ++a)
        h += std::string("A") + std::to_string(a) + " (u)\t1\tcontrol\t2\tcontrol\n";
    return h + "g\t1\t1\t2\t1\n";
}

// The first two cases are one past the limits of 511 columns and 32 attribute lines. Control cells
// alone make no column. A file whose only gene is flat ends with the same message as a file
// without genes, because both leave nothing to work on.
INSTANTIATE_TEST_SUITE_P(
    Table, HostRefusals,
    ::testing::Values(Refusal{"512 columns", columns(512) + "g\t1\t1\n", "more than 511 columns"},
                      Refusal{"33 attribute lines", attributelines(33), "more than 32 attribute lines"},
                      Refusal{"no header line", "Exp\ng\t1\t1\t2\t1\n", "No experiment columns found"},
                      Refusal{"control cells only", "Exp\nTime (h)\tcontrol\tcontrol\ng\t1\t1\n",
                              "No experiment columns found"},
                      Refusal{"no valid gene", std::string(experiment) + "g\t1\t1\t1\t1\t1\t1\n",
                              "No valid data found in the file."},
                      Refusal{"header only", std::string(experiment), "No valid data found in the file."}),
    kvtest::NamedByWhat());

TEST_F(HostExport, LimitsAreInclusive)
{
    // The values 0 to 510 all differ, so the gene cannot be rejected as flat and only the column
    // limit is tested.
    std::string gene = "g";
    for (int j = 0; j < 511; ++j)
        gene += std::string("\t") + std::to_string(j) + "\t1";
    ASSERT_EQ(read(columns(511) + gene + "\n"), 1) << host.lastmessage;
    EXPECT_EQ(gspfilenbrmeasures, 511u);
    freedataset();
    ASSERT_EQ(read(attributelines(32)), 1) << host.lastmessage;
    // Index 31 is the last of the 32 attributes, so the last line was stored and not just counted.
    EXPECT_STREQ(attribtype[31], "A31");
}

TEST_F(HostExport, MoreClustersThanGenes)
{
    // The number of clusters is set before the read, as the reader itself compares it with the
    // genes it kept: 5 clusters against 1 gene.
    nbrofkmeans = 5;
    EXPECT_EQ(read(std::string(experiment) + "g\t1\t1\t2\t1\t3\t1\n"), 0);
    EXPECT_TRUE(asked("message", "Requested number of clusters (5)\nexceeds the number of available\nexpression "
                                 "profiles (1)."));
}

TEST_F(HostExport, MissingFile)
{
    // The reader returns 0 and names the problem in a message, as it does for a file it refuses.
    EXPECT_EQ(chip.readgspdata((dir / "none.txt").c_str()), 0);
    EXPECT_TRUE(asked("message", "Can't open data in\n"));
}

// The list and the data differ on purpose: z has a class but no profile, x has a profile but no
// class, d is flat and c is listed as unclassified.
class HostClassification : public HostExport {
protected:
    char readclassified(unsigned char mode)
    {
        gspcalling = mode;
        path = writefile("export.txt", "GeneSpring\nclassification\nfile\n"
                                       "a\tB\nb\tA\nc\tunclassified\nd\tA\nz\tB\n" +
                                           std::string(endline) + experiment +
                                           "a\t1\t1\t2\t1\t3\t1\n"
                                           "x\t1\t1\t2\t1\t3\t1\n"
                                           "b\t3\t1\t2\t1\t1\t1\n"
                                           "d\t1\t1\t1\t1\t1\t1\n"
                                           "c\t1\t1\t2\t1\t5\t1\n");
        return chip.readgspdata(path.c_str());
    }
};

TEST_F(HostClassification, ClassesNumberedAndRecordsInGeneOrder)
{
    ASSERT_EQ(readclassified(3), 1) << host.log;
    // The 5 counts the lines of the list, including c and the genes that do not end up in the data
    // set. The gene x is not in the list and is dropped; c is kept because it is listed.
    EXPECT_TRUE(logged("5 ORFs classified into 2 cluster(s) and 1 unclassified read in.\n")) << host.log;
    EXPECT_TRUE(logged("Unclassified: x\n"));
    EXPECT_TRUE(logged("Rejected: d. Flat profile.\n"));
    EXPECT_EQ(nbrgsp, 5u);
    EXPECT_EQ(gspnofclasses, 2u);
    ASSERT_NE(gspgnames, nullptr);
    // The names are sorted, "unclassified" follows the real classes without counting in
    // gspnofclasses, and a null ends the table.
    EXPECT_STREQ(gspgnames[0], "A");
    EXPECT_STREQ(gspgnames[1], "B");
    EXPECT_STREQ(gspgnames[2], "unclassified");
    EXPECT_EQ(gspgnames[3], nullptr);
    ASSERT_EQ(chip.NBROBJ, 3u);
    // The kept genes' records first, in gene order; then those without a kept gene.
    const struct {
        const char* gene;
        int32_t index, classnr;
        unsigned char matched;
    } expected[] = {{"a", 0, 1, 1}, {"b", 1, 0, 1}, {"c", 2, -1, 1}};
    // Gene a belongs to B and gets 1, b belongs to A and gets 0, and c gets -1 for unclassified.
    // Record i belongs to gene i here, so both tables can be read with the same index.
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_STREQ(gspclassif[i].genename, expected[i].gene);
        EXPECT_EQ(gspclassif[i].geneindex, expected[i].index);
        EXPECT_EQ(gspclassif[i].classnr, expected[i].classnr);
        EXPECT_EQ(gspclassif[i].matched, expected[i].matched);
        EXPECT_STREQ(objdata[i]->name, expected[i].gene);
    }
    // These two are d, which was rejected, and z, which has no profile. Their order is left open.
    for (uint32_t i = 3; i < 5; ++i) {
        EXPECT_EQ(gspclassif[i].geneindex, -1);
        EXPECT_EQ(gspclassif[i].matched, 0);
    }
}

TEST_F(HostClassification, GaussianCostKeepsUnclassifiedGenes)
{
    // Set before the read, since it changes which genes are kept: x now stays beside a, b and c,
    // which makes 4. The flat gene d is still rejected.
    instgmixcost = 1;
    ASSERT_EQ(readclassified(1), 1);
    EXPECT_FALSE(logged("Unclassified: x\n"));
    EXPECT_EQ(chip.NBROBJ, 4u);
}

TEST_F(HostClassification, AllUnclassified)
{
    gspcalling = 1;
    // Both spellings, with a small and a capital u, mean unclassified. The line without a tab
    // closes the list of classes.
    path = writefile("export.txt", std::string("1\n2\n3\na\tunclassified\nb\tUnclassified\nend of classes\n") +
                                       experiment + "a\t1\t1\t2\t1\t3\t1\n");
    ASSERT_EQ(chip.readgspdata(path.c_str()), 1);
    EXPECT_TRUE(logged("All items are unclassified.\n"));
    EXPECT_EQ(gspnofclasses, 0u);
    EXPECT_EQ(gspclassif[0].classnr, -1);
    EXPECT_EQ(gspclassif[1].classnr, -1);
}

class ClipboardOrder : public HostExport {
protected:
    // The read gives the attributes and the starting translation 0, 1, 2 that the pasted tables
    // are compared with.
    void SetUp() override { ASSERT_EQ(read(std::string(experiment) + "g\t1\t1\t2\t1\t3\t1\n"), 1); }
    // The result is 0 when the translation changed, 1 when the table gives the one already in use,
    // and -1 when the table is unusable.
    signed char paste(const std::string& text)
    {
        host.clipboard = text;
        return getgspcolorderfromclip();
    }
    std::vector<long> xlat() const { return std::vector<long>(gspcolxlat, gspcolxlat + 3); }
};

TEST_F(ClipboardOrder, TableColumnsGiveTheOrder)
{
    // The file has the times 1, 2, 3 and the table shows 2, 1, 3. File column 0 is thus found at
    // table position 1, column 1 at 0 and column 2 at 2, which gives 1 0 2. Quotes around a
    // heading, a double blank and a carriage return do not disturb the match.
    const std::string table = "Gene\tTime 2 hours, Dose 5 mg normalized\t\"Time 1 hours, Dose 5 mg normalized\"\t"
                              "Time 3 hours, Dose 10 mg  normalized\r\ng\t1\t2\t3\r\n";
    EXPECT_EQ(paste(table), 0) << host.log;
    EXPECT_EQ(xlat(), (std::vector<long>{1, 0, 2}));
    EXPECT_TRUE(logged("Getting GeneSpring columns from Clipboard.\n"));
    EXPECT_TRUE(logged("Data assignment: 1 0 2\n")) << host.log;
    EXPECT_EQ(paste(table), 1) << "the same table again changes nothing";
}

TEST_F(ClipboardOrder, OnlyTheAttributesNamedInTheFirstColumn)
{
    EXPECT_EQ(paste("Gene\tDose 5 mg normalized\tDose 10 mg normalized\n"), 0) << host.log;
    // Both columns of dose 5 take the first table column.
    EXPECT_EQ(xlat(), (std::vector<long>{0, 0, 1}));
    // Time does not occur in the headings, so its flag is cleared and only the dose remains in the
    // column names.
    EXPECT_EQ(gspheadershown[0], 0);
    EXPECT_EQ(gspheadershown[1], 1);
}

TEST_F(ClipboardOrder, UnusableTablesKeepTheTranslation)
{
    // A null logline means that just the result and the unchanged state are checked. In the third
    // table the first heading lacks the word "normalized"; in the fourth the attribute is unknown
    // to the experiment.
    const struct {
        const char* text;
        const char* logline;
    } cases[] = {{"no tab at all\n", "Bad clipboard: \"no tab at all\"\n"},
                 {"", "Bad clipboard: \"\"\n"},
                 {"Gene\tTime 1 hours, Dose 5 mg\tTime 2 hours, Dose 5 mg normalized\n", nullptr},
                 {"Gene\tWeight 1 kg normalized\tWeight 2 kg normalized\n", nullptr},
                 {"Gene\tTime 2 hours, Dose 5 mg normalized\n", "Fewer than two columns after interpretation.\n"}};
    for (const auto& c : cases) {
        // Cleared for each table, so that a message from an earlier one cannot satisfy the check.
        host.log.clear();
        EXPECT_EQ(paste(c.text), -1) << c.text;
        EXPECT_EQ(xlat(), (std::vector<long>{0, 1, 2})) << c.text;
        EXPECT_EQ(gspheadershown[0], 1) << c.text;
        if (c.logline) {
            EXPECT_TRUE(logged(c.logline)) << host.log;
        }
    }
    // The log now holds the last table only. Its single heading matches the file column of time 2,
    // so the column of time 1 is discarded here, and too few columns are left.
    EXPECT_TRUE(logged("No match found for column 'Time 1 hours , Dose 5 mg'. Discarded.\n")) << host.log;
}

TEST_F(HostExport, CommandLineReadsAHandOverFile)
{
    // Two genes are the least that two clusters allow. Their values run in opposite directions, so
    // the profiles differ.
    const std::string file =
        writefile("handover.txt", std::string("1\n2\n3\n") + experiment + "g1\t1\t1\t2\t1\t4\t1\ng2\t4\t1\t2\t1\t1\t1\n" +
                                      endline);
    // The configuration directory is redirected into the test's own, so the order file of the user
    // running the tests is not touched. Error output is merged in, to show up in the failure
    // texts.
    const std::string command = "XDG_CONFIG_HOME='" + (dir / "cli").string() + "' '" KV_ENGINE_BINARY
                                "' GSPRING --clusters 2 --data '" + file + "' 2>&1";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    size_t got;
    // The output is read to its end before pclose, otherwise the engine could fail on writing to a
    // closed pipe. The status 0 from pclose then means a normal exit with code 0.
    while ((got = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, got);
    EXPECT_EQ(pclose(p), 0) << out;
    EXPECT_NE(out.find("Experiment name: 'Exp'\n"), std::string::npos) << out;
    EXPECT_NE(out.find("2 profiles received from GeneSpring.\n"), std::string::npos) << out;
    // The engine appends a column-order record just as the reader does in the tests above, so the
    // file must now exist in the redirected directory.
    EXPECT_TRUE(std::filesystem::exists(dir / "cli" / "kestrivale" / "gscolxlt.txt"));
}

} // namespace
