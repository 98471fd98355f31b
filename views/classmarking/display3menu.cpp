// The context menu of a class-marking page and the clipboard text that
// carries a 3-D view's position between pages and windows.
#include "views/classmarking/display3.h"

#include "classmarker/cmrun.h"
#include "engine/callbacks.h"
#include "engine/clocale.h"
#include "engine/report.h"
#include "model/data/dataset.h"
#include "graphics/buttons.h"
#include "graphics/hull3d.h"
#include "graphics/table.h"
#include "views/classmarking/cmtables.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The trailing space belongs to the marker: twelve characters and one space make the 13 of
// kMarkerLength. PositionText spells the same word in its format string, so all three must change
// together.
const char* const kMarker = "KS3DPOSITION ";
constexpr size_t kMarkerLength = 13;
// The clipboard is read into this many bytes, the end zero included.
constexpr long kPasteBytes = 256;

// The menu array takes char*, so the const of the literals is cast away here. Nothing may write
// through these pointers.
char* item(const char* text) { return const_cast<char*>(text); }

} // namespace

// Fills items with a null-ended menu and returns 1, or returns 0 for no menu. The longest menus
// write five entries and the null, so the caller's array needs room for six pointers. popupkind
// records which menu was built, because HandleRightClickCall receives only the position of the
// chosen entry.
int Display3::HandleRightClick(int x, int y, int, char** items)
{
    // Cleared first, so that a click which opens no menu cannot leave the kind of an earlier one
    // behind.
    popupkind = 0;
    const bool pca = showpcaaxiscb && showpcaaxiscb->state;
    if (vframepos0 + 5 < y && y < vframepos1 + 16) {
        if (ID == 0) {
            int cls = -1, sample = -1;
            if (GetExperimentAndClass(x, y, &cls, &sample) && sample >= 0 && sample < MAXPAGESAMPLES &&
                maybeused[sample]) {
                // The text is built in a member because items[0] points into it after this method
                // has returned. The pointer is taken only after the last append, which may move
                // the characters.
                sampleentry = ispersonvisible[sample] ? "Set unused " : "Set used ";
                sampleentry += tabattribname[sample] ? tabattribname[sample] : "";
                items[0] = sampleentry.data();
                items[1] = nullptr;
                popupkind = 1;
                popupparam0 = sample;
                return 1;
            }
        } else if (dispmode < PageView::Info) {
            // The order is fixed by HandleRightClickCall: 0 copies, 1 pastes, 2 resets and 4
            // saves. The separator takes up position 3.
            const char* const entries[] = {"Copy 3D Cube position", "Paste 3D Cube position",
                                           "Reset 3D Cube parameters", "-", "Save Image Area"};
            int n = 0;
            for (const char* e : entries)
                items[n++] = item(e);
            items[n] = nullptr;
            popupkind = 3;
            return 1;
        }
    }
    if (ID > 0 && markertable->HasFocus(x, y)) {
        int n = 0;
        if (tablemode == PageTable::Experiments) {
            items[n++] = item("Copy results to Clipboard");
        } else {
            // Kept so that a click which hits no gene line can put the earlier selection back; a
            // negative value means there was none.
            const int before = markertable->selected;
            unsigned long line = 0;
            const int r = markertable->CheckClickOnTable(x, y, &line);
            if (r == kTableSelection && markertable->clickedline != -1) {
                SetGeneSelection(markertable->clickedline, 1);
                markertable->Paint();
                repaint();
            } else if (before >= 0) {
                markertable->SetSimpleSelection(static_cast<unsigned long>(before));
            } else {
                markertable->selected = -1;
            }
            items[n++] = item("Copy results to Clipboard");
            // The separator is entry 1, so the axis entries are choices 2 to 4. They are left out
            // while the PCA checkbox is set.
            if (!pca) {
                items[n++] = item("-");
                items[n++] = item("Set as green axis");
                items[n++] = item("Set as blue axis");
                items[n++] = item("Set as red axis");
            }
        }
        items[n] = nullptr;
        popupkind = 2;
        return 1;
    }
    return 0;
}

// Depends on the popupkind and popupparam0 left by the last HandleRightClick; choice counts from 0
// and includes separators.
void Display3::HandleRightClickCall(int, int, int, int choice)
{
    switch (popupkind) {
    case 1:
        if (choice == 0 && popupparam0 >= 0 && popupparam0 < MAXPAGESAMPLES) {
            ispersonvisible[popupparam0] = ispersonvisible[popupparam0] ? 0 : 1;
            DisplayHeat1(0);
            if (tablemode == PageTable::Experiments)
                exptable->Paint();
            repaint();
        }
        break;
    case 2:
        if (choice == 0) {
            if (tablemode == PageTable::Genes)
                markertable->FillClipBoard();
            else
                exptable->FillClipBoard();
        } else if (choice >= 2 && choice <= 4) {
            // Without a selected marker line there is no axis to set.
            const int line = markertable->selected;
            // The table line is used directly as an index into marks, and it is this index, not
            // the gene number, that the axis stores.
            if (line < 0 || line >= nbrmarks)
                break;
            (choice == 2 ? selectx : choice == 3 ? selecty : selectz) = line;
            // Outside the 3-D view the new axis shows only there: the log says so.
            if (dispmode != PageView::Space3D)
                cwritef(0x007F00, "%s is now the %s axis of the 3D view.\n",
                        objdata && marks[line].thegene < genecount && objdata[marks[line].thegene]->name
                            ? objdata[marks[line].thegene]->name
                            : "The marker",
                        choice == 2 ? "green" : choice == 3 ? "blue" : "red");
            if (dispmode == PageView::Space3D) {
                if (hull3d)
                    hull3d->ResetOk();
                DisplayHeat03D();
                DisplayHeat13D(0);
                repaint();
            }
        }
        break;
    case 3:
        if (dispmode == PageView::Heat) {
            SaveResultHeatMap();
        } else if (dispmode == PageView::Curves) {
            SaveResultCurves();
        } else if (dispmode == PageView::Space3D) {
            if (choice == 0) {
                txt2clipboard(PositionText().c_str());
            } else if (choice == 1) {
                char buffer[kPasteBytes] = {};
                // The tests run from left to right, so ApplyPositionText, which changes the view,
                // is reached only with a non-empty text that fitted.
                const long n = clipboard2txt(buffer, kPasteBytes);
                // A text that does not fit is not copied into the buffer.
                if (!(n > 0 && n < kPasteBytes && buffer[0] && ApplyPositionText(buffer)))
                    message(0, "The clipboard holds no 3D cube position\n(a line that begins with KS3DPOSITION).");
            } else if (choice == 2) {
                // Only the angles, the centre and the screen distance are reset; the markers
                // chosen for the three axes stay.
                teta1 = 3.1415927f;
                teta2 = teta3 = 0.0f;
                center3d[0] = center3d[1] = 0.0f;
                center3d[2] = 1.0f;
                dscreen = 600.0f;
                if (hull3d)
                    hull3d->ResetOk();
                ReaimRenderer();
                PaintAll(0);
                repaint();
            } else if (choice == 4) {
                SaveResult3D();
            }
        }
        break;
    default:
        break;
    }
}

// Writes ten fields in the order ApplyPositionText reads them: three angles, distance, three axes,
// centre. The centre is rounded to two or three decimals, so a pasted view can differ slightly
// from the copied one.
std::string Display3::PositionText() const
{
    char t[512];
    snprintf(t, sizeof t, "KS3DPOSITION %.16f %.16f %.16f %.16f %u %u %u %.2f %.2f %.3f", double(teta1),
             double(teta2), double(teta3), double(dscreen), unsigned(selectx), unsigned(selecty), unsigned(selectz),
             double(center3d[0]), double(center3d[1]), double(center3d[2]));
    return t;
}

// All ten fields are read into a local array before any member changes, so a text refused with
// false leaves the view as it was.
bool Display3::ApplyPositionText(const char* text)
{
    if (!text || strncmp(text, kMarker, kMarkerLength) != 0 || !text[kMarkerLength])
        return false;
    float values[10] = {};
    const char* field = text + kMarkerLength;
    for (int f = 0; f < 10; ++f) {
        if (f > 0) {
            // From the second field on, field rests on the space before its number, hence the
            // search from field + 1; the number parsers skip that space. Fields must be parted by
            // exactly one space, since a second one would count as a field of its own. Fewer than
            // ten fields are refused, and text after the tenth is ignored.
            const char* space = strchr(field + 1, ' ');
            if (!space)
                return false;
            field = space;
        }
        // The axis fields are cut to 16 bits, which a float holds exactly. An axis of -1 is
        // written unsigned as 4294967295 and comes back here as -1, which the range check below
        // turns into 0.
        if (f >= 4 && f <= 6)
            values[f] = float(int16_t(strtol(field, nullptr, 10)));
        else
            values[f] = c_strtof(field, nullptr);
    }
    teta1 = values[0], teta2 = values[1], teta3 = values[2], dscreen = values[3];
    // An axis with no marker behind it falls back to the first marker.
    int32_t* axes[3] = {&selectx, &selecty, &selectz};
    for (int a = 0; a < 3; ++a) {
        // With 20 markers, a pasted 25 becomes 0. With no markers the result is also 0, so a
        // stored axis is not proof that a marker exists.
        const int32_t v = int32_t(values[4 + a]);
        *axes[a] = v >= 0 && v < nbrmarks ? v : 0;
    }
    center3d[0] = values[7], center3d[1] = values[8], center3d[2] = values[9];
    if (hull3d)
        hull3d->ResetOk();
    ReaimRenderer();
    PaintAll(0);
    repaint();
    return true;
}
