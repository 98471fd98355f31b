// The feature-file reader: the frames of a feature file become the objects of
// the loaded data set, each feature dimension one measure, scaled by the
// dimension's root mean square.
#include "model/data/featurefile.h"

#include "engine/kvalloc.h"
#include "engine/report.h"
#include "engine/rvrandom.h"
#include "engine/shellhost.h"
#include "model/data/linereader.h"
#include "model/instance/chipcore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct featureheader {
    long long uttoffset = 0, uttcount = 0, dataoffset = 0, datasize = 0, frames = 0, dimension = 0;
};

// A header value: it begins four characters after the key (a blank, a type
// tag and a blank) and reads like atol; a value that is not given is 0.
long long headervalue(std::string_view line, size_t keylen)
{
    if (line.size() <= keylen + 4)
        return 0;
    const std::string text(line.substr(keylen + 4));
    return strtoll(text.c_str(), nullptr, 10);
}

// Header lines up to "end_head" or the end of the file.
bool readheader(const char* path, featureheader& h)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(fopen(path, "rb"), fclose);
    if (!file)
        return false;
    const struct {
        std::string_view key;
        long long featureheader::*field;
    } keys[] = {{"utterance_start_offset", &featureheader::uttoffset}, {"utterance_count", &featureheader::uttcount},
                {"data_offset", &featureheader::dataoffset},         {"data_size", &featureheader::datasize},
                {"frame_count", &featureheader::frames},             {"feature_dimension", &featureheader::dimension}};
    linereader lines(file.get());
    std::string_view line;
    while (lines.next(line) && line != "end_head")
        for (const auto& k : keys)
            if (line.starts_with(k.key)) {
                h.*k.field = headervalue(line, k.key.size());
                break;
            }
    return true;
}

long long filesize(FILE* f)
{
    if (fseeko(f, 0, SEEK_END) != 0)
        return -1;
    return ftello(f);
}

// Which frames become objects: all of them, or the first `keep` or a random
// sample of `keep` when the user chooses so. False when the user cancels.
bool selectframes(uint64_t frames, uint32_t keep, std::vector<bool>& selected)
{
    selected.clear();
    if (frames <= keep)
        return true;
    menulist list = newmenu("Kestrivale", "Data Subset Selection");
    pushmenus(list, "Random sample", "First data in file", "Cancel", static_cast<const char*>(nullptr));
    const int answer = menu(list);
    freemenu(list);
    if (answer == 2)
        return false;
    selected.assign(frames, false);
    std::fill(selected.begin(), selected.begin() + keep, true);
    if (answer == 0 && frames > 1)
        for (uint64_t i = 0; i < frames; ++i) {
            const uint64_t j = rvdraw(Seed2) % (frames - i);
            if (j)
                std::vector<bool>::swap(selected[i], selected[i + j]);
        }
    return true;
}

// A record for one frame; on failure the log says which part failed.
genexptype* newframerecord(uint64_t frame, uint32_t index, uint32_t dimension)
{
    genexptype* g = newgenexp();
    const std::string name = kv_format("%7llu", static_cast<unsigned long long>(frame));
    const char* failure = nullptr;
    if (!g || !(g->name = kv_strdup(name.c_str())) || !(g->description = kv_strdup(name.c_str())))
        failure = "Can't allocate objdata[%u].\n";
    else if (!(g->origdata = static_cast<float*>(kv_malloc(dimension * sizeof(float)))))
        failure = "Can't allocate origdata for obj[%u].\n";
    else if (!(g->data = static_cast<float*>(kv_malloc(dimension * sizeof(float)))) ||
             !(g->count = static_cast<uint32_t*>(kv_malloc(dimension * sizeof(uint32_t)))))
        failure = "Can't allocate data for obj[%u].\n";
    else if (!(g->squares = static_cast<float*>(kv_malloc(dimension * sizeof(float)))) ||
             !(g->pcadata = static_cast<float*>(kv_calloc(dimension, sizeof(float)))))
        failure = "Can't allocate squares for obj[%u].\n";
    if (failure) {
        cwritef(loglevel::error, failure, index);
        freegenexp(g);
        return nullptr;
    }
    g->weight = 1.0f;
    return g;
}

// Drops the records a failed read made.
void droprecords(uint32_t made)
{
    for (uint32_t i = 0; i < made; ++i) {
        freegenexp(objdata[i]);
        objdata[i] = nullptr;
    }
}

} // namespace

bool chipcore::isfeaturefile(const std::string& firstline)
{
    return firstline == FEATUREFILEMARK;
}

char chipcore::readbabeldata(const char* path, brenchipdatatype** ext)
{
    // The frames always go into the loaded data set.
    if (ext)
        *ext = nullptr;
    featureheader h;
    if (!readheader(path, h)) {
        message(0, "Can't open %s for reading.", path);
        return 0;
    }
    cwritef(LOGPURPLE, "%lld data bytes, %lld frames, dimension %lld. %lld utterances.\n", h.datasize, h.frames,
            h.dimension, h.uttcount);
    cwritef(loglevel::note, "Utterance offset %lld. Data offset %lld, length %lld bytes.\n", h.uttoffset, h.dataoffset,
            h.datasize);
    if (h.dimension <= 0 || h.frames <= 0) {
        message(0, "No data in file.");
        return 0;
    }
    if (h.dimension > MAXMEASURES) {
        cwritef(loglevel::error, "There are more measures than the maximum of %u.\n", MAXMEASURES);
        return 0;
    }
    const uint32_t dimension = uint32_t(h.dimension);
    const size_t framebytes = size_t(dimension) * 4;

    std::unique_ptr<FILE, int (*)(FILE*)> file(fopen(path, "rb"), fclose);
    if (!file) {
        message(0, "Can't open %s for data reading.", path);
        return 0;
    }
    // The header's numbers are checked against the file before anything is read.
    const long long size = filesize(file.get());
    if (size < 0 || h.dataoffset < 0 || h.dataoffset > size) {
        message(0, "The frames of %s should begin at byte %lld, outside the file (%lld bytes).", path, h.dataoffset,
                size);
        return 0;
    }
    uint64_t frames = uint64_t(h.frames);
    const uint64_t present = uint64_t(size - h.dataoffset) / framebytes;
    if (present < frames) {
        cwritef(loglevel::error, "Unexpected end of file.\n");
        cwritef(loglevel::error, "Only %llu of the %llu frames are in the file.\n", static_cast<unsigned long long>(present),
                static_cast<unsigned long long>(frames));
        frames = present;
    }
    if (frames == 0) {
        message(0, "No data in file.");
        return 0;
    }

    const uint32_t keep = maxitems2read == 0 || maxitems2read > MAXOBJDATA ? MAXOBJDATA : maxitems2read;
    std::vector<bool> selected;
    if (!selectframes(frames, keep, selected))
        return 0;
    if (!allocdataset()) {
        message(0, "Can't allocate objdata.");
        return 0;
    }
    if (fseeko(file.get(), off_t(h.dataoffset), SEEK_SET) != 0) {
        message(0, "Can't open %s for data reading.", path);
        return 0;
    }
    nbrmeasures = dimension;

    // Frames are read in blocks; every frame read counts in the root mean
    // square, selected or not.
    const size_t blockframes =
        size_t(std::min<uint64_t>(frames, std::max<size_t>(1, (size_t(1) << 16) / framebytes)));
    const auto block = std::make_unique_for_overwrite<unsigned char[]>(blockframes * framebytes);
    std::vector<double> sumsq(dimension, 0.0);
    uint64_t read = 0;
    uint32_t made = 0;
    bool stop = false;
    while (!stop && read < frames) {
        const size_t want = size_t(std::min<uint64_t>(blockframes, frames - read));
        const size_t got = fread(block.get(), framebytes, want, file.get());
        if (got < want) {
            // The file changed under us: the frames read so far are the data.
            cwritef(loglevel::error, "Unexpected end of file.\n");
            frames = read + got;
        }
        for (size_t f = 0; f < got && !stop; ++f, ++read) {
            const unsigned char* bytes = block.get() + f * framebytes;
            const bool take = selected.empty() || selected[read];
            genexptype* g = nullptr;
            if (take) {
                g = newframerecord(read, made, dimension);
                if (!g) {
                    stop = true;
                    break;
                }
            }
            for (uint32_t d = 0; d < dimension; ++d) {
                const float v = featurefloat(bytes + 4 * d);
                if (!std::isfinite(v) || v == MISSINGVALUE) {
                    message(0, "Frame %llu of %s holds a number that cannot be used (%g).",
                            static_cast<unsigned long long>(read), path, double(v));
                    freegenexp(g);
                    droprecords(made);
                    setobjcount(0);
                    return 0;
                }
                sumsq[d] += double(v) * double(v);
                if (g) {
                    g->origdata[d] = v;
                    g->count[d] = 1;
                }
            }
            if (g) {
                freegenexp(objdata[made]);
                putgenexp(made++, g);
            }
        }
    }
    file.reset();
    setobjcount(made);
    if (made == 0) {
        message(0, "No data in file.");
        return 0;
    }

    // A dimension that is 0 in every frame has no scale and stays 0.
    std::vector<float> rms(dimension);
    for (uint32_t d = 0; d < dimension; ++d) {
        rms[d] = float(std::sqrt(sumsq[d] / double(read)));
        if (rms[d] == 0.0f)
            rms[d] = 1.0f;
    }
    for (uint32_t i = 0; i < made; ++i) {
        genexptype* g = objdata[i];
        for (uint32_t d = 0; d < dimension; ++d) {
            g->data[d] = g->origdata[d] / rms[d];
            g->squares[d] = g->data[d] * g->data[d];
        }
    }
    for (uint32_t d = 0; d < dimension; ++d) {
        free(attribname[d]);
        attribname[d] = kv_strdup(kv_format("Dim%u", d).c_str());
    }
    return 1;
}
