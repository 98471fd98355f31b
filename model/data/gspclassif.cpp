// Import of a gene classification saved by the host program.
#include "model/instance/chipcore.h"

#include "engine/lineio.h"
#include "engine/report.h"
#include "model/distance/sortkeys.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

// Loads a classification text file into the global gspclassif table and returns the number of
// records, 0 when the file can't be opened or allocation of the data set fails. Records left by an
// earlier import are replaced in place, the table is sorted, and class numbers are then derived
// from neighbouring records.
uint32_t chipcore::readgspringclassif(const char* path)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(fopen(path, "rb"), fclose);
    if (!file) {
        message(0, "Can't open %s for reading.", path);
        return 0;
    }
    if (!allocdataset()) {
        message(0, "Can't allocate the classification.");
        return 0;
    }
    macfgets_reset();
    std::string line;
    if (rvgets(line, file.get()))
        cwritef(loglevel::note, "Reading GeneSpring classification %s\n", line.c_str());
    rvgets(line, file.get());
    // The header ends at the first empty line.
    bool header = true;
    while (header && rvgets(line, file.get()))
        header = !line.empty();

    uint32_t k = 0;
    // If the file ends before an empty line, header is still true and no record is read.
    while (!header && rvgets(line, file.get())) {
        if (k >= MAXOBJDATA) {
            message(0, "The maximum number of ORFs is %u.\nExcess items ignored.", MAXOBJDATA);
            break;
        }
        // The last blank separates name and class, so names may contain blanks: "AB C  12" gives
        // "AB C" and "12".
        const size_t blank = line.rfind(' ');
        if (blank == std::string::npos) {
            cwritef(loglevel::error, "Line with no blank: %s\n", line.c_str());
            break;
        }
        const size_t nameend = line.find_last_not_of(' ', blank);
        const std::string name = nameend == std::string::npos ? std::string() : line.substr(0, nameend + 1);
        gspclasstype& rec = gspclassif[k];
        free(rec.genename);
        free(rec.classname);
        rec.genename = kv_strndup(name.c_str(), MAXNAMELEN);
        rec.classname = kv_strndup(line.c_str() + blank + 1, MAXNAMELEN);
        if (!rec.genename || !rec.classname) {
            free(rec.genename);
            free(rec.classname);
            // The release loop below may visit this slot again; null pointers keep it from freeing
            // the strings twice.
            rec.genename = rec.classname = nullptr;
            message(0, "Out of memory.");
            break;
        }
        ++k;
    }
    file.reset();
    // Records of an earlier import beyond the new ones are no longer in use.
    for (uint32_t i = k; i < nbrgsp; ++i) {
        free(gspclassif[i].genename);
        free(gspclassif[i].classname);
        gspclassif[i].genename = gspclassif[i].classname = nullptr;
    }

    if (k > 1)
        qsort(gspclassif, k, sizeof(gspclasstype), gspclassup);
    // Only neighbours are compared, so equal class names must be adjacent: A, A, B become 0, 0, 1.
    for (uint32_t i = 0; i < k; ++i)
        gspclassif[i].classnr =
            i == 0 ? 0 : gspclassif[i - 1].classnr + (strcmp(gspclassif[i].classname, gspclassif[i - 1].classname) != 0);
    // Set only now because the release loop needs the old count.
    nbrgsp = k;
    if (k > 0)
        cwritef(LOGPURPLE, "%u ORFs classified into %u clusters read in.\n", k, unsigned(gspclassif[k - 1].classnr + 1));
    for (uint32_t i = 0; i < k; ++i)
        gspclassif[i].matched = 0;
    return k;
}
