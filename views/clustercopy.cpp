// A cluster's genes to the clipboard, as the gene table lists them, in the
// columns the "Specify format" dialog chooses.
#include "engine/bhstring.h"
#include "engine/callbacks.h"
#include "engine/numbertext.h"
#include "engine/report.h"
#include "model/data/dataset.h"
#include "model/distance/chipindi.h"
#include "model/distance/chipinfo.h"
#include "views/clusterwindow.h"
#include "views/panehooks.h"
#include "views/publishmenu.h"
#include "views/solutionview.h"

// Builds one tab-separated text from the gene table's records and hands it to the clipboard in a
// single call at the end. The dialog's check boxes decide which columns appear, and the header and
// the rows test the same options in the same order, so a column added to one needs its counterpart
// in the other. Cluster names come from info and from the individual on display, while expression
// values come from objdata through each record's gene index. Cancelling the dialog, or a table
// that no longer fits the cluster, ends the call with the clipboard untouched.
void views::copy2clipboard(chipinfo& info)
{
    Copy2Clipboard dialog("Specify format", 300, 175);
    const int confirmed = dialog.ShowDialog();
    // Runs before the test of confirmed, so it happens after a cancelled dialog too.
    dialog.FillPreferences();
    if (!confirmed)
        return;
    const group& g = info.grp();
    // The rows below are read from genetable and not from the group, so the line count must equal
    // the group size and records must hold at least that many entries; otherwise the loop could
    // index past the end of records.
    if (!genetable || genetable->lines != int32_t(g.grpsize) || genetable->records.size() < g.grpsize) {
        message(0, "Solution changed during operation.\nPlease retry.");
        return;
    }
    // Groups() is indexed by gene further down, so a null array switches the colour column off in
    // both header and rows, even when its box is checked.
    const bool scheme = schemehooks().Count() > 0 && schemehooks().Selected() >= 0 && schemehooks().Groups();
    const auto on = [&dialog](int option) { return dialog.checked(option); };
    BHString text;
    auto endline = [&text]() {
        // The last cell's tab gives way to the line end.
        const int32_t len = text.length();
        // Only one tab is removed, so an empty last cell survives: "a\t\t" becomes "a\t". With no
        // column chosen the text is empty or ends in a line end, and nothing is cut.
        if (len && text.getText()[len - 1] == '\t')
            text.truncate(len - 1);
        text.append("\n");
    };
    if (on(Copy2Clipboard::HEADER)) {
        if (on(Copy2Clipboard::CLUSTERID))
            text.append("ClusterID\t");
        if (on(Copy2Clipboard::GENENAME))
            text.append("ORF\t");
        if (on(Copy2Clipboard::DESCRIPTION))
            text.append("Description\t");
        if (on(Copy2Clipboard::CLOSEST))
            text.append("ClosestExternID\t");
        if (on(Copy2Clipboard::INVALUE))
            text.append("InDistance\t");
        if (on(Copy2Clipboard::OUTVALUE))
            text.append("OutDistance\t");
        if (on(Copy2Clipboard::FITVALUE))
            text.append("Fit(%)\t");
        if (on(Copy2Clipboard::COLORSCHEME) && scheme)
            text.append("Color Scheme\t");
        for (int kind : {int(Copy2Clipboard::USEDDATA), int(Copy2Clipboard::RAWDATA)})
            if (on(kind))
                for (uint32_t j = 0; j < nbrmeasures; ++j) {
                    text.appendf("%s", attribname[j] ? attribname[j] : "");
                    text.append(kind == Copy2Clipboard::USEDDATA ? "(Used)\t" : "(Raw)\t");
                }
        endline();
    }
    // The cast yields null when nothing is displayed or the individual is of another type; closest
    // clusters are then written by number.
    const chipindi* shown = dynamic_cast<const chipindi*>(grindishown);
    std::string row;
    for (int32_t r = 0; r < genetable->lines; ++r) {
        const genetableline& line = genetable->records[size_t(r)];
        if (on(Copy2Clipboard::CLUSTERID)) {
            if (g.isphantom())
                text.append("Unclassified\t");
            else if (info.name)
                text.appendf("%s\t", info.name);
            else
                text.appendf("%d\t", int(info.number()));
        }
        if (on(Copy2Clipboard::GENENAME))
            text.appendf("%s\t", line.name ? line.name : "");
        if (on(Copy2Clipboard::DESCRIPTION))
            text.appendf("%s\t", line.description ? line.description : "");
        if (on(Copy2Clipboard::CLOSEST)) {
            if (line.closest < 0) {
                text.append("Unclassified\t");
            } else {
                // The number is checked against groupslots before infoof is asked, and a cluster
                // without a name falls back to its number.
                const char* other = shown && uint32_t(line.closest) <= shown->groupslots
                                        ? shown->infoof(uint32_t(line.closest)).name
                                        : nullptr;
                if (other)
                    text.appendf("%s\t", other);
                else
                    text.appendf("%d\t", int(line.closest));
            }
        }
        if (on(Copy2Clipboard::INVALUE))
            text.appendf("%.4f\t", line.in);
        if (on(Copy2Clipboard::OUTVALUE))
            text.appendf("%.4f\t", line.out);
        // The fit is stored as a fraction: 0.8734 is written as 87.34.
        if (on(Copy2Clipboard::FITVALUE))
            text.appendf("%.2f\t", double(line.fit) * 100.0);
        if (on(Copy2Clipboard::COLORSCHEME) && scheme) {
            const int32_t c = schemehooks().Groups()[line.gene];
            const char* cname = schemehooks().GroupName(c);
            text.appendf("%s\t", cname ? cname : "");
        }
        const genexptype* gene = objdata[line.gene];
        for (int kind : {int(Copy2Clipboard::USEDDATA), int(Copy2Clipboard::RAWDATA)}) {
            if (!on(kind))
                continue;
            const float* v = kind == Copy2Clipboard::USEDDATA ? gene->data : gene->origdata;
            // The one string is reused for both data blocks of every gene, so it must be emptied
            // before each.
            row.clear();
            appenddatarow(row, v, nullptr, nbrmeasures, 6, '\t', false, "NA");
            text.append(row.data(), row.size());
        }
        endline();
    }
    cwritef(LOGDARKGREEN, "Clipboard size %d bytes.\n", int(text.length()));
    // With no header and no genes the text is empty, and a literal empty string is passed in place
    // of getText().
    txt2clipboard(text.length() ? text.getText() : "");
    if (g.isphantom())
        message(0, "Unclassified genes copied to Clipboard.");
    else if (info.name)
        message(0, "Genes in cluster %s copied to Clipboard.", info.name);
    else
        message(0, "Genes in cluster %u copied to Clipboard.", info.number());
}
