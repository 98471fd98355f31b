// The drawn tables at gene-table sizes, drawn into an 800 x 600 dialog image
// through the drawing primitives (headless: text goes to the neutral
// services, so glyph rasterisation is not in the figures). Prints one line per
// operation as "<name>: <ms> ms"; a paint should stay under 16.7 ms (60 Hz).
#include "engine/callbacks.h"
#include "engine/shellhost.h"
#include "graphics/dialoghost.h"
#include "support/nulldialogs.h"
#include "graphics/gadialog.h"
#include "graphics/grids.h"
#include "graphics/table.h"

#include <chrono>
#include <cstdio>
#include <functional>

namespace {

struct BenchHost : ShellHost {
    BenchHost() { dialoghost = &dialogs; }
    NullPlatform platform;
    DialogHost dialogs{platform};
};

// Milliseconds per run of f, the best of a few rounds.
double time(int rounds, const std::function<void()>& f)
{
    double best = 1e30;
    for (int i = 0; i < rounds; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

} // namespace

int main()
{
    BenchHost host;
    macApp.set(&host);
    {
        GADialogWindow dialog("table bench", 800, 600);
        if (dialog.device < 10) {
            fprintf(stderr, "no dialog image to draw into\n");
            return 1;
        }
        dialog.BeginDraw();

        BHTable table(5, 10, 10, 780, 580);
        table.SetNofLines(20000);
        table.SetSimpleSelection(3);
        printf("table paint: %.3f ms\n", time(20, [&] { table.Paint(); }));
        int step = 0;
        printf("table scroll: %.3f ms\n", time(20, [&] {
                   table.scrollbar->SetThValue(float(14 * (++step % 1000)));
                   table.PaintBody();
               }));

        BHTable drag(5, 10, 10, 780, 580);
        drag.SetNofLines(10000);
        drag.SetSimpleSelection(9999);  // each step marks about 10,000 lines
        drag.dragmode = 2;
        int last = 0;
        printf("selection drag: %.3f ms\n", time(20, [&] {
                   // Alternate between two rows so that every step marks a new range.
                   last = last == 30 ? 31 : 30;
                   drag.lastdragline = -1;
                   drag.ProcessDrag(50, 40, 50, 26 + 14 * last + 7);
               }));

        BHTable big(5, 10, 10, 780, 580);
        printf("set lines: %.3f ms\n", time(5, [&] { big.SetNofLines(200000); }));

        BHFullTable grid(40, 10, 10, 780, 580);
        grid.SetNofLines(20000);
        printf("grid paint: %.3f ms\n", time(20, [&] { grid.Paint(); }));

        // The figures mean something only when the pixels were written.
        DialogHost::ImageLock lock(host.dialogs, 0);
        if (!lock.image() || lock.image()->pixel(100, 40) == lock.image()->pixel(100, 590))
            fprintf(stderr, "warning: the grid left no pixels in the dialog image\n");

        dialog.EndDraw();
    }
    macApp.set(nullptr);
    return 0;
}
