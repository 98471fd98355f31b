/*
 * Small binary feature files are built from a description, written to the scratch folder and
 * loaded, and the resulting global data set is compared with the frames that went in. The
 * description keeps what the header states apart from what the file holds, so the same builder
 * makes both sound and damaged files. Loading goes either through the comma-separated reader,
 * which recognises the format by its first line, or straight to the binary reader. The item limit,
 * the menu answer and the seed are globals or host state that a test must set before it reads, and
 * the fixture frees the data set afterwards.
 */
#include "modelfixture.h"
#include "support/casename.h"

#include "model/data/featurefile.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace {

using frames = std::vector<std::vector<float>>;

// Four bytes of a number, least significant first (or most, for a file
// written the wrong way round), built from its bits whatever the machine.
std::string floatbytes(float v, bool bigendian = false)
{
    uint32_t bits;
    memcpy(&bits, &v, sizeof bits);
    std::string b(4, '\0');
    // Byte i takes bits 8i to 8i + 7. For 1.0, bits 0x3F800000, this gives 00 00 80 3F, or 3F 80
    // 00 00 when written the other way round.
    for (int i = 0; i < 4; ++i)
        b[size_t(bigendian ? 3 - i : i)] = char((bits >> (8 * i)) & 0xFF);
    return b;
}

// By default the header tells the truth about the frames; a test sets just the field it wants to
// be wrong.
struct featurespec {
    frames data;
    std::optional<long long> framecount = std::nullopt;  // as stated in the header; none: the frames given
    std::optional<long long> dimension = std::nullopt;   // none: the size of the first frame
    long long offset = 256;
    bool pad = true;             // the header is padded up to the offset
    bool bigendian = false;
    bool statedimension = true;
    size_t cut = 0;              // bytes dropped from the end of the file
};

std::string featurefile(const featurespec& s)
{
    const long long count = s.framecount.value_or((long long)s.data.size());
    // With no frames there is no first one to measure, so the dimension is 0 unless stated.
    const long long dim = s.dimension.value_or(s.data.empty() ? 0 : (long long)s.data[0].size());
    std::string text = "STRUT_1A\nutterance_start_offset -i 0\nutterance_count -i 1\n";
    text += "data_offset -i " + std::to_string(s.offset) + "\n";
    // The size follows the stated numbers, not the frames given: 4 frames of 2 state 32 bytes even
    // when the file holds fewer.
    text += "data_size -i " + std::to_string(count * dim * 4) + "\n";
    text += "frame_count -i " + std::to_string(count) + "\n";
    if (s.statedimension)
        text += "feature_dimension -i " + std::to_string(dim) + "\n";
    text += "end_head\n";
    // Padding only lengthens the header. Data starts at the stated offset only if the header text
    // fits before it.
    if (s.pad && (long long)text.size() < s.offset)
        text.resize(size_t(s.offset), '\0');
    for (const auto& f : s.data)
        for (float v : f)
            text += floatbytes(v, s.bigendian);
    // The minimum keeps the unsigned subtraction from wrapping when more is cut than the file
    // holds.
    text.resize(text.size() - std::min(s.cut, text.size()));
    return text;
}

class FeatureFile : public ModelTest {
protected:
    // The objects hang on globals that outlive the fixture, so they are released here before the
    // next test.
    ~FeatureFile() override { freedataset(); }
    // Through the comma-separated reader, which recognises the first line.
    char read(const featurespec& s)
    {
        const std::string path = writefile("frames.dat", featurefile(s));
        return chip.readcsvdata(path.c_str(), nullptr, 0);
    }
    // Skips the recognition of the first line, so that errors come from the binary reader itself.
    char readdirect(const featurespec& s)
    {
        const std::string path = writefile("frames.dat", featurefile(s));
        return chip.readbabeldata(path.c_str(), nullptr);
    }
    testchip chip;
};

TEST(FeatureFloat, DecodesLeastSignificantByteFirst)
{
    // The last pattern is the smallest positive float; decoding that flushed tiny numbers would
    // give 0 instead.
    const struct {
        unsigned char bytes[4];
        float value;
    } cases[] = {{{0x00, 0x00, 0x80, 0x3F}, 1.0f},
                 {{0x00, 0x00, 0x20, 0xC1}, -10.0f},
                 {{0xDB, 0x0F, 0x49, 0x40}, 3.14159274f},
                 {{0x01, 0x00, 0x00, 0x00}, 1.4e-45f}};
    for (const auto& c : cases)
        EXPECT_EQ(featurefloat(c.bytes), c.value);
    // The bytes of 1.0 in the other order are a tiny number, not 1.0.
    const unsigned char swapped[4] = {0x3F, 0x80, 0x00, 0x00};
    EXPECT_NE(featurefloat(swapped), 1.0f);
}

TEST_F(FeatureFile, FramesBecomeObjectsScaledByRootMeanSquare)
{
    // The first dimension has the squares 1 + 16 + 0 + 4 = 21, so its root mean square is the root
    // of 5.25, about 2.291, and the first value becomes about 0.436.
    const frames data = {{1, 2, 3}, {4, 5, 6}, {0, -1, 0}, {2, 2, 2}};
    ASSERT_EQ(read({data}), 1) << host.log;
    // 4 frames of 3 values of 4 bytes each make 48.
    EXPECT_TRUE(logged("48 data bytes, 4 frames, dimension 3. 1 utterances.\n")) << host.log;
    EXPECT_TRUE(logged("Utterance offset 0. Data offset 256, length 48 bytes.\n"));
    ASSERT_EQ(chip.NBROBJ, 4u);
    ASSERT_EQ(nbrmeasures, 3u);
    EXPECT_EQ(NORMALIZEDATA, mean1norm);
    for (uint32_t d = 0; d < 3; ++d) {
        EXPECT_STREQ(attribname[d], ("Dim" + std::to_string(d)).c_str());
        double sum = 0;
        for (const auto& f : data)
            sum += double(f[d]) * f[d];
        // Summed in double and rounded to float once, before the division. The comparisons below
        // are exact, so a reader that rounds at another step would fail them.
        const float rms = float(std::sqrt(sum / 4));
        for (uint32_t i = 0; i < 4; ++i) {
            const genexptype* g = objdata[i];
            EXPECT_EQ(g->origdata[d], data[i][d]);
            EXPECT_EQ(g->data[d], data[i][d] / rms);
            EXPECT_EQ(g->squares[d], g->data[d] * g->data[d]);
            EXPECT_EQ(g->count[d], 1u);
        }
    }
    // The name and description are the frame's number from 0, padded with blanks on the left.
    EXPECT_STREQ(objdata[0]->name, "      0");
    EXPECT_STREQ(objdata[3]->description, "      3");
    EXPECT_EQ(objdata[0]->control, nullptr);
    EXPECT_NE(objdata[0]->pcadata, nullptr);
    EXPECT_EQ(objdata[0]->hasmissing, 0);
}

TEST_F(FeatureFile, DecodesTheStatedByteOrderOnly)
{
    // A file written most significant byte first is not mistaken for one
    // in the stated order: its numbers come out byte-reversed.
    featurespec s{{{1, 2}, {3, 4}}};
    s.bigendian = true;
    // The read succeeds: the swapped bytes of these numbers still form finite values, so nothing
    // gives the order away.
    ASSERT_EQ(read(s), 1) << host.log;
    const std::string b = floatbytes(1.0f, true);
    // The expected value is decoded from the same swapped bytes: 1.0 comes out as bits 0x0000803F,
    // about 4.6e-41.
    EXPECT_EQ(objdata[0]->origdata[0], featurefloat(reinterpret_cast<const unsigned char*>(b.data())));
    EXPECT_NE(objdata[0]->origdata[0], 1.0f);
}

TEST_F(FeatureFile, DimensionOfZerosStaysZero)
{
    // The first dimension has a root mean square of 0, and dividing by it would give 0 / 0, not a
    // number. The second is scaled by the root of 5 as usual.
    ASSERT_EQ(read({{{0, 1}, {0, 3}}}), 1);
    for (uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(objdata[i]->data[0], 0.0f);
        EXPECT_TRUE(std::isfinite(objdata[i]->data[1]));
    }
}

struct FeatureError {
    const char* what;
    featurespec spec;
    const char* shown;      // message, or null
    const char* logline;    // log text, or null
    // Also decides the expected return value: any object at all means that the read succeeds.
    uint32_t objects;       // 0: the read fails
};

// Adds a table entry to the fixture, so each case still has its reader and clean-up.
class FeatureErrors : public FeatureFile, public ::testing::WithParamInterface<FeatureError> {};

TEST_P(FeatureErrors, Reported)
{
    const FeatureError& c = GetParam();
    EXPECT_EQ(readdirect(c.spec), c.objects ? 1 : 0) << host.log;
    // A null text means that the case makes no claim about the message, not that none may appear.
    if (c.shown) {
        EXPECT_TRUE(asked("message", c.shown)) << host.lastmessage;
    }
    if (c.logline) {
        EXPECT_TRUE(logged(c.logline)) << host.log;
    }
    EXPECT_EQ(chip.NBROBJ, c.objects);
    // After a failed read the list may be absent or start with null, but it must not hold a
    // half-built data set.
    if (!c.objects && objdata) {
        EXPECT_EQ(objdata[0], nullptr);
    }
}

featurespec without_dimension()
{
    featurespec s{{{1, 2}}};
    s.statedimension = false;
    return s;
}
// States a count and a dimension of its own whatever the frames are, and can drop bytes from the
// end.
featurespec stated(frames data, long long count, long long dim, size_t cut = 0)
{
    featurespec s{std::move(data)};
    s.framecount = count;
    s.dimension = dim;
    s.cut = cut;
    return s;
}
// Without padding the file ends soon after its header, so a large offset points beyond it.
featurespec offset(long long at)
{
    featurespec s{{{1, 2}}};
    s.offset = at;
    s.pad = false;
    return s;
}

// A file cut short keeps its whole frames: three of 8 bytes less 4 leave 20 bytes, so two objects
// are read although four were stated, and the read succeeds. One frame less a byte leaves 7 of 8,
// no whole frame, and fails. Dimension 512 is just above the limit of 511. A single unusable
// number makes the whole read fail, even after a good frame.
INSTANTIATE_TEST_SUITE_P(
    Table, FeatureErrors,
    ::testing::Values(
        FeatureError{"no dimension", without_dimension(), "No data in file.", nullptr, 0},
        FeatureError{"no frames", stated({}, 0, 2), "No data in file.", nullptr, 0},
        FeatureError{"negative count", stated({{1, 2}}, -3, 2), "No data in file.", nullptr, 0},
        FeatureError{"dimension 512", stated({{1, 2}}, 1, 512), nullptr,
                     "There are more measures than the maximum of 511.\n", 0},
        FeatureError{"cut short: two frames of four", stated({{1, 2}, {3, 4}, {5, 6}}, 4, 2, 4), nullptr,
                     "Unexpected end of file.\n", 2},
        FeatureError{"offset beyond the end", offset(100000), "outside the file", nullptr, 0},
        FeatureError{"no whole frame", stated({{1, 2}}, 1, 2, 1), "No data in file.", "Unexpected end of file.\n", 0},
        FeatureError{"not a number", featurespec{{{1, 2}, {NAN, 3}}}, "cannot be used", nullptr, 0},
        FeatureError{"the missing marker", featurespec{{{1, 2}, {1e30f, 3}}}, "cannot be used", nullptr, 0}),
    kvtest::NamedByWhat());

TEST_F(FeatureFile, MissingFile)
{
    EXPECT_EQ(chip.readbabeldata((dir / "none.dat").c_str(), nullptr), 0);
    // Checked in two parts, which leaves open what stands between them.
    EXPECT_TRUE(asked("message", "Can't open")) << host.lastmessage;
    EXPECT_TRUE(asked("message", "for reading."));
}

class FeatureSelection : public FeatureFile {
protected:
    // Five frames, so that a limit of 3 forces a choice and a limit of 5 just does not.
    const frames data = {{1, 10}, {2, 20}, {3, 30}, {4, 40}, {5, 50}};
    // Root mean square of a dimension over all five frames.
    float rms(uint32_t d) const
    {
        double s = 0;
        for (const auto& f : data)
            s += double(f[d]) * f[d];
        // For dimension 1 this is the root of 5500 / 5, about 33.17; the first three frames alone
        // would give about 21.6, so a scale taken from the kept frames would show.
        return float(std::sqrt(s / 5));
    }
};

TEST_F(FeatureSelection, FirstFramesInFile)
{
    maxitems2read = 3;
    // The answer 1 takes the first frames, 0 a random sample and 2 cancels.
    host.menuanswers = {1};
    ASSERT_EQ(readdirect({data}), 1);
    EXPECT_TRUE(asked("menu", "Data Subset Selection"));
    ASSERT_EQ(chip.NBROBJ, 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_STREQ(objdata[i]->name, ("      " + std::to_string(i)).c_str());
        // The scale counts the frames left out too.
        EXPECT_EQ(objdata[i]->data[1], data[i][1] / rms(1));
    }
    // The list ends with a null entry right after the last object kept.
    EXPECT_EQ(objdata[3], nullptr);
}

TEST_F(FeatureSelection, RandomSampleKeepsDistinctFramesInFileOrder)
{
    maxitems2read = 3;
    host.menuanswers = {0};
    // The seed makes a failure repeatable; the checks hold for whichever frames are drawn.
    Seed2 = 12345;
    ASSERT_EQ(readdirect({data}), 1);
    ASSERT_EQ(chip.NBROBJ, 3u);
    // Starting at -1 admits frame 0. Strictly rising numbers show both the file order and that no
    // frame is drawn twice.
    int previous = -1;
    for (uint32_t i = 0; i < 3; ++i) {
        // atoi skips the blanks in front of the number, which then leads back to the frame whose
        // values the object must carry.
        const int frame = atoi(objdata[i]->name);
        EXPECT_GT(frame, previous);
        previous = frame;
        EXPECT_EQ(objdata[i]->origdata[0], data[size_t(frame)][0]);
    }
}

TEST_F(FeatureSelection, CancelReadsNothing)
{
    maxitems2read = 3;
    host.menuanswers = {2};
    EXPECT_EQ(readdirect({data}), 0);
    EXPECT_EQ(objdata[0], nullptr);
}

TEST_F(FeatureSelection, NoMenuWhenEveryFrameFits)
{
    // 0 means no limit, and 5 is the edge where the frames just fit.
    for (uint32_t limit : {0u, 5u}) {
        maxitems2read = limit;
        ASSERT_EQ(readdirect({data}), 1);
        EXPECT_FALSE(asked("menu"));
        EXPECT_EQ(chip.NBROBJ, 5u);
        // Freed in each pass, so that the second read starts without the objects of the first.
        freedataset();
    }
}

} // namespace
