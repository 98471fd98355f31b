// Picture services of the application object: the stock interface pictures,
// image files of graph windows, the colour picker and the application icon.
#include "engine/report.h"
#include "engine/safefile.h"
#include "graphics/picsheet.h"
#include "graphics/secwin.h"
#include "platform/dialogs.h"
#include "platform/eventloop.h"
#include "platform/pictures.h"
#include "shell/vorsttextwin.h"

#include <algorithm>
#include <array>

// Draws stock pictures, saves parts of graph windows as image files, asks for a colour and keeps
// the application icon up to date. Both export paths test the flag set by InitQuickTime, copy the
// wanted area out of the window, encode the copy and write it through writefileatomically; one
// asks for format and file name, the other is given a path and makes a JPEG. Icon calls from
// another task are posted to the main task's loop and run again there.
void CVorstTextWin::PrepareFastPics()
{
    // The sheet is made once and reused by later calls. The application owns it; setstockpictures
    // gets a plain pointer, so the sheet must outlive its use there.
    if (!fastpics)
        fastpics = std::make_unique<PictureSheet>();
    setstockpictures(fastpics.get());
}

// Devices 0 to 9 are graph windows, 10 and above mean the dialog, and negative ones draw nothing.
// The picture number is checked here only for the dialog; a graph window receives it as given.
void CVorstTextWin::InterDrawPicture(int device, int picture, int x1, int y1, int x2, int y2)
{
    if (device < 0)
        return;
    if (device < 10) {
        // Queued with the window's other drawing; composed when the buffer is replayed.
        if (SecWinBase* w = SecWindow(device))
            w->WDrawPicture(picture, x1, y1, x2, y2);
        return;
    }
    if (picture < 0 || picture > kLastPicture)
        return;
    DialogDrawPicture(picture, x1, y1, x2, y2);
}

// --- image files ---

namespace {

// The rectangle of graph window `window` cut to its image, as an image of its
// own; false (and a log line) when there is nothing to copy.
bool copyarea(ShellHost& host, int window, int x1, int y1, int x2, int y2, std::unique_ptr<Image16>& out)
{
    // The cast gives null both for an empty slot and for a window of another kind, so one message
    // covers both.
    auto* w = dynamic_cast<SecWin*>(host.SecWindow(window));
    if (!w) {
        host.AppendTextF(loglevel::error, "*** Error : no graph window %d to save\n", window);
        return false;
    }
    // Brings drawing that is still queued, such as pictures from InterDrawPicture, into the image
    // before it is copied.
    w->FlushBuffer();
    // Must live until the copy is done, because image refers to what the lock holds.
    auto lock = w->LockImage();
    const Image16& image = lock.image();
    // The request may reach past the window. With bounds 0,0,200,100 the area 150,50,300,300 is
    // cut to 150,50,200,100, giving a picture of 50 by 50.
    const GrRect r = intersect(GrRect{x1, y1, x2, y2}, image.bounds());
    if (r.empty()) {
        host.AppendTextF(loglevel::error, "*** Error : the area to save lies outside graph window %d\n", window);
        return false;
    }
    // The target has exactly the size of the cut area, so copyscaled copies it one to one.
    out = std::make_unique<Image16>(r.x2 - r.x1, r.y2 - r.y1);
    copyscaled(image, r, *out, out->bounds(), out->bounds());
    return true;
}

} // namespace

void CVorstTextWin::InitQuickTime()
{
    isquicktimeok = 1;
    AppendTextF(0x01007F00, "Initializing image export...\n");
    if (!kvp::imageExportReady()) {
        AppendTextF(loglevel::error, "Image export not installed on this computer\n");
        isquicktimeok = 0;
    }
}

// The area is copied before any dialog opens, so the file shows the window as it was at the call.
// Returns 1 only when a file was written; cancelling either dialog gives 0.
int CVorstTextWin::ExportImage(char window, int x1, int y1, int x2, int y2)
{
    if (!isquicktimeok) {
        ShowMessage("Unable to initialize image export.", nullptr);
        return 0;
    }
    std::unique_ptr<Image16> picture;
    if (!copyarea(*this, window, x1, y1, x2, y2, picture))
        return 0;
    const std::vector<std::string> formats = kvp::imageExportFormats();
    if (formats.empty()) {
        ShowMessage("Unable open image export default component.\n", nullptr);
        RefreshAllWindows();
        return 0;
    }
    ++modaldepth;
    const int choice = kvp::dialogs().chooseItem("Save picture as", formats);
    --modaldepth;
    int written = 0;
    // A choice outside the list, as after a cancel, leaves written at 0 and still goes on to the
    // repaint.
    if (choice >= 0 && choice < int(formats.size())) {
        std::string data, why;
        if (!kvp::encodeImage(*picture, formats[size_t(choice)], -1, data, why))
            ShowMessage("Unable to compress image.\n", nullptr);
        else
            written = SaveCompressedPicture(data, formats[size_t(choice)]);
    }
    RefreshAllWindows();
    return written;
}

int CVorstTextWin::SaveCompressedPicture(const std::string& data, const std::string& format)
{
    std::string name = "Image.jpg";
    // Any format whose name contains "JPEG" keeps the name Image.jpg; the others get the extension
    // that imageExtension reports.
    if (format.find("JPEG") == std::string::npos)
        name = "Image." + kvp::imageExtension(format);
    const std::string prompt = kv_format("Save picture (%s format)", format.c_str());
    AppendTextF(0x017F0000, "Saving Image    : %s\n", format.c_str());
    AppendTextF(0x017F0000, "Size            : %d Bytes\n", int(data.size()));
    std::string path = name;
    // path goes in as the suggested name and is used afterwards as the chosen file. A nonzero
    // result ends the save without an error line.
    if (ShowSaveDialog(path, prompt.c_str(), nullptr) != 0)
        return 0;
    if (!writefileatomically(path.c_str(), data.data(), data.size())) {
        AppendTextF(loglevel::error, "*** Error : can't write the image file %s\n", path.c_str());
        return 0;
    }
    return 1;
}

// Works without asking the user. Quality 0 encodes at 25, 1 at 50 and every other value, negative
// ones included, at 75. Encoding and writing errors go to the log with the path.
int CVorstTextWin::ExportImageToDisk(char window, int x1, int y1, int x2, int y2, const char* path, int quality)
{
    if (!isquicktimeok) {
        ShowMessage("Unable to initialize image export (2).", nullptr);
        return 0;
    }
    if (!path || !*path) {
        AppendTextF(loglevel::error, "*** Error : no file named for the picture of graph window %d\n", int(window));
        return 0;
    }
    std::unique_ptr<Image16> picture;
    if (!copyarea(*this, window, x1, y1, x2, y2, picture))
        return 0;
    // Low, normal and high quality.
    const int q = quality == 0 ? 25 : quality == 1 ? 50 : 75;
    std::string data, why;
    if (!kvp::encodeImage(*picture, "JPEG", q, data, why)) {
        AppendTextF(loglevel::error, "*** Error : can't make the picture for %s (%s)\n", path, why.c_str());
        return 0;
    }
    // Written beside the target and renamed over it: a failure leaves the old file as it was.
    if (!writefileatomically(path, data.data(), data.size())) {
        AppendTextF(loglevel::error, "*** Error : can't write the image file %s\n", path);
        return 0;
    }
    RefreshAllWindows();
    return 1;
}

void CVorstTextWin::RefreshAllWindows()
{
    if (mainwindow)
        mainwindow->refresh();
    for (int i = 0; i < 10; ++i) {
        SecWinBase* w = SecWindow(i);
        // Relies on the graph windows filling their slots from 0 without gaps: the first empty
        // slot ends the pass.
        if (!w)
            break;
        w->WRepaint();
    }
}

// --- colour picker ---

int CVorstTextWin::Ask4Color(uint32_t colour, uint32_t* chosen)
{
    // The top byte is stripped on the way in and out, so 0x01336699 is picked as 0x336699. *chosen
    // is written after a cancel too, so callers must go by the return value.
    uint32_t c = colour & 0x00FFFFFF;
    ++modaldepth;
    const bool accepted = kvp::colorPicker().pick("Select a new palette color.", c);
    --modaldepth;
    if (chosen)
        *chosen = c & 0x00FFFFFF;
    return accepted ? 1 : 0;
}

// --- the application icon ---

void CVorstTextWin::ResetTile()
{
    if (!IsMainTask()) {
        // The posted call may run much later, so it touches the tile only if this object is still
        // the shell.
        loop->post([this] {
            if (shellApp() == this)
                tile.Reset();
        });
        return;
    }
    tile.Reset();
}

void CVorstTextWin::TileAnimationQuickdraw(unsigned char erase, int picture, int age, int maxage, int generation,
                                           const float* values)
{
    if (!IsMainTask()) {
        // The status display reports from the worker task; the icon is drawn on the main task, in order.
        const bool has = values != nullptr;
        // The caller's values may be gone when the posted call runs. The three floats are
        // therefore copied into the closure, and has remembers whether there were any, so that
        // null stays null.
        std::array<float, 3> v{};
        if (has)
            std::copy(values, values + 3, v.begin());
        loop->post([=, this] {
            if (shellApp() == this)
                TileAnimationQuickdraw(erase, picture, age, maxage, generation, has ? v.data() : nullptr);
        });
        return;
    }
    // Picture 129, which ApplyState passes for its resting states, is shown as 134.
    if (picture == 129)
        picture = 134;
    // Only 180 stands for the chart; every other number is shown as a plain picture.
    if (picture != 180) {
        kvp::showIconPicture(picture);
        return;
    }
    kvp::TileChartFrame frame;
    // The icon is redrawn only when Update reports a frame to show.
    if (tile.Update(erase, age, maxage, generation, values, engine->runtitle(), shortfilename, frame))
        kvp::showIconChart(frame);
}
