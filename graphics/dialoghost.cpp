/*
 * Runs modal dialogs on a fixed stack of slots, each holding a dialog, its window and an offscreen
 * image. CreateDialogWindow fills the slot at depth, ShowDialogWindow runs a nested event loop
 * until the slot's stop flag or quitting is set, and FreeDialogWindow empties the slot afterwards.
 * Window events come in through HandleEvent with the slot number and go on to the dialog's
 * handlers. The drawing calls paint into the image of the topmost dialog with one pen, fill and
 * clip rectangle shared by the whole stack. The mutex imagecrit guards the images and that drawing
 * state, and it is not recursive, so code that holds it must not call a method that locks it
 * again.
 */
#include "graphics/dialoghost.h"

#include "engine/keys.h"
#include "graphics/gadialog.h"
#include "graphics/grlink.h"
#include "graphics/grservices.h"
#include "graphics/picsheet.h"
#include "graphics/transclip.h"

#include <algorithm>
#include <climits>
#include <new>

namespace {

// Coordinates far outside any image are pulled in before arithmetic on them.
inline int sat(long long v) { return int(std::clamp<long long>(v, INT_MIN / 4, INT_MAX / 4)); }

// The wheel counts as mouse input too, so HandleEvent withholds it from a dialog that is not
// topmost.
bool ismouse(DialogEvent::Kind k)
{
    return k == DialogEvent::MouseMoved || k == DialogEvent::MouseDown || k == DialogEvent::MouseDragged ||
           k == DialogEvent::MouseUp || k == DialogEvent::MouseWheel;
}

// Keys and drags: shift, option, control and command.
int keycode(const DialogEvent& e)
{
    return int((e.shift ? MODSHIFT : 0) | (e.alt ? MODALT : 0) | (e.control ? MODCONTROL : 0) | (e.meta ? MODMETA : 0));
}

// Presses: shift, control and option.
int presscode(const DialogEvent& e)
{
    // Command is left out, so a press with command alone gives 0.
    return int((e.shift ? MODSHIFT : 0) | (e.control ? MODCONTROL : 0) | (e.alt ? MODALT : 0));
}

} // namespace

DialogHost::DialogHost(DialogPlatform& p) : platform(p)
{
    // A device number belongs to the slot, not to the dialog: slot 3 is kFirstDialogDevice + 3
    // whichever dialog fills it.
    for (int i = 0; i < kDialogStackSize; ++i)
        stack[size_t(i)].device = kFirstDialogDevice + i;
}

DialogHost::~DialogHost()
{
    // Goes over the whole array rather than up to depth, because a dialog that has finished but
    // was not freed still fills a slot above it.
    for (dialogstr& e : stack)
        dispose(e);
}

// Takes no lock itself, so that drawing methods can call it while they hold imagecrit.
dialogstr* DialogHost::topmost() { return depth > 0 ? &stack[size_t(depth - 1)] : nullptr; }

Image16* DialogHost::topimage()
{
    dialogstr* e = topmost();
    return e ? e->offscreen.get() : nullptr;
}

void DialogHost::dispose(dialogstr& entry)
{
    // Declared outside the locked block so that the frame is destroyed after the mutex is
    // released; anything its destruction calls back may then take the lock.
    std::unique_ptr<DialogFrame> window;
    {
        std::lock_guard<std::mutex> lock(imagecrit);
        entry.offscreen.reset();
        window = std::move(entry.window);
        entry.dialog = nullptr;
        entry.shown = 0;
    }
}

// Entries freed below the top of the stack leave it with the last live one.
void DialogHost::popDead()
{
    // With depth 3 and slots 1 and 2 without a dialog, depth falls to 1. If only slot 1 is empty
    // it stays 3, as slot 2 is still live.
    std::lock_guard<std::mutex> lock(imagecrit);
    while (depth > 0 && !stack[size_t(depth - 1)].dialog)
        --depth;
}

// ---------------------------------------------------------------- the stack

int DialogHost::CreateDialogWindow(GADialogWindow* dialog)
{
    GrAppLink& link = grapplink();
    link.ClearGraphHint();
    // 32 nested dialogs at most: a 33rd would overrun the stack.
    if (!dialog || depth >= kDialogStackSize)
        return -1;
    const int index = depth;
    dialogstr& entry = stack[size_t(index)];
    // An entry popped but never freed gives way.
    if (entry.dialog)
        dispose(entry);

    macApp->dialogtextstyle = 0;
    // The drag flags, text style and clip rectangle belong to the host, so they are reset here;
    // otherwise the new dialog would start with those of the one below.
    iamdragging = okdragging = 0;
    {
        std::lock_guard<std::mutex> lock(imagecrit);
        appliedstyle = 0;
        dlghascliprect = 0;
    }
    // Window and image stay in local owners until both exist. A failure on the way releases them
    // and leaves depth unchanged, so the dialog below remains topmost.
    std::unique_ptr<DialogFrame> window(platform.CreateFrame(*this, index));
    if (!window) {
        macApp->ShowMessage("Can't Find Nib", nullptr);
        return -1;
    }
    window->SetTitle(dialog->title);
    std::unique_ptr<Image16> image;
    try {
        image = std::make_unique<Image16>(dialog->width, dialog->height);
    } catch (const std::bad_alloc&) {
        macApp->ShowMessage("Not enough memory for this window", nullptr);
        return -1;
    }
    {
        // The slot is filled and depth raised under one lock, so a task that draws meanwhile finds
        // either the old top or a complete new one.
        std::lock_guard<std::mutex> lock(imagecrit);
        entry.dialog = dialog;
        entry.window = std::move(window);
        entry.offscreen = std::move(image);
        entry.stop = 0;
        entry.shown = 0;
        entry.returnok = 0;
        depth = index + 1;
    }
    return entry.device;
}

int DialogHost::ShowDialogWindow(GADialogWindow* dialog)
{
    GrAppLink& link = grapplink();
    link.ClearGraphHint();
    dialogstr* entry = topmost();
    // Only the topmost dialog, once.
    if (!entry || !dialog || entry->dialog != dialog || entry->shown || quitting)
        return 0;
    // Also keeps FreeDialogWindow from emptying the slot while the loop below still uses it.
    entry->shown = 1;
    // Remembered now, because handlers can open further dialogs and so change depth before the
    // loop returns.
    const int index = int(entry - stack.data());
    // Handlers select the dialog's device on the main task: its own comes back after.
    const int interfacedevice = macApp->GetGrDevice();

    entry->window->SetResizable(dialog->resizable != 0, dialog->minwidth, dialog->minheight);
    if (dialog->resizable)
        link.ShowMainWindow(false);
    entry->window->ShowCentred(dialog->width, dialog->height);
    dialog->FormCreate();
    RepaintDialogWindow();
    MyRunDialogLoop(*entry);
    // Quitting counts as a cancel, even if a handler had already accepted the dialog.
    if (quitting)
        entry->returnok = 0;

    link.ClearGraphHint();
    entry->window->HideFrame();
    {
        // Whatever a handler left open above this dialog goes with it.
        std::lock_guard<std::mutex> lock(imagecrit);
        // The slot leaves the stack but stays filled, which is why returnok can still be read
        // below. FreeDialogWindow empties it later, or the next CreateDialogWindow that reaches
        // this slot does.
        depth = index;
    }
    popDead();
    // The main window may have been hidden for a resizable dialog; it returns only when no dialog
    // is left on the stack.
    if (depth == 0)
        link.ShowMainWindow(true);
    link.RefreshAllWindows();
    macApp->SetSecondaryPort(interfacedevice);
    return entry->returnok;
}

void DialogHost::FreeDialogWindow(GADialogWindow* dialog)
{
    if (!dialog)
        return;
    // The dialog's own entry only; a dialog without one frees nothing.
    for (int i = 0; i < kDialogStackSize; ++i) {
        dialogstr& entry = stack[size_t(i)];
        if (entry.dialog != dialog)
            continue;
        // Below depth the dialog is still on the stack, so the stack must shrink with it. At or
        // above depth its loop has ended and emptying the slot is enough.
        if (i < depth) {
            // Never shown. A dialog whose loop is running is not freed under it.
            if (entry.shown)
                return;
            entry.window->HideFrame();
            dispose(entry);
            popDead();
            if (depth == 0)
                grapplink().ShowMainWindow(true);
            return;
        }
        dispose(entry);
        return;
    }
}

void DialogHost::CloseDialogWindow(char ok)
{
    // Acts on whichever dialog is topmost. It only stores the result and sets a flag; the window
    // goes when control is back in ShowDialogWindow.
    if (dialogstr* entry = topmost()) {
        entry->returnok = static_cast<unsigned char>(ok);
        MyStopDialogLoop(*entry);
    }
}

void DialogHost::RepaintDialogWindow()
{
    dialogstr* entry = topmost();
    if (!entry) {
        macApp->ShowMessage("Bad dialog device", nullptr);
        return;
    }
    entry->window->Invalidate();
}

// A counter rather than a flag, so that pairs can nest; each begin needs its own end.
void DialogHost::BeginDrawDialogWindow() { ++drawblocks; }
void DialogHost::EndDrawDialogWindow() { --drawblocks; }

void DialogHost::DialogSetResizable(char on)
{
    dialogstr* entry = topmost();
    // From a worker task the flag waits in the dialog until it is shown.
    if (!entry || !macApp->IsMainTask())
        return;
    entry->window->SetResizable(on != 0, entry->dialog->minwidth, entry->dialog->minheight);
    if (on)
        grapplink().ShowMainWindow(false);
}

void DialogHost::DialogReallocateOffScreen(int w, int h)
{
    std::lock_guard<std::mutex> lock(imagecrit);
    dialogstr* entry = topmost();
    if (!entry || !entry->offscreen)
        return;
    // Both tests use the old size, and the spare margin avoids a new image at each small step.
    // From 500 x 400, a dialog of 520 x 380 gets 620 x 480, one of 380 x 390 gets 420 x 430, and
    // one of 450 x 350 keeps the image. Nothing is copied over, so the dialog has to paint itself
    // again after a change.
    const int ow = entry->offscreen->width(), oh = entry->offscreen->height();
    try {
        // The new image is built before the old one is released, so a failed allocation leaves the
        // old one in place.
        if (w > ow || h > oh)
            entry->offscreen = std::make_unique<Image16>(sat(w + 100LL), sat(h + 100LL));
        if (w < ow - 100 || h < oh - 100)
            entry->offscreen = std::make_unique<Image16>(sat(w + 40LL), sat(h + 40LL));
    } catch (const std::bad_alloc&) {
        // The old image stays: the dialog shows less of itself.
    }
    appliedstyle = 0;
}

int DialogHost::MyRunDialogLoop(dialogstr& entry)
{
    // The stop flag is cleared when the window is made, so that a dialog
    // closing itself in FormCreate ends at once.
    uint32_t last = platform.Ticks();
    while (!entry.stop && !quitting) {
        if (platform.WaitEvent(100)) {
            // Repeats a held press at its starting point. The flag is cleared before the call, so
            // the handler has to set it again each time it wants another repeat.
            if (dialogmousecanrepeat && platform.ButtonDown() && entry.dialog) {
                dialogmousecanrepeat = 0;
                entry.dialog->MouseDown(dlgstartx, dlgstarty, 0, 0);
            }
            continue;
        }
        // Checked again so that a dialog stopped during the wait gets no further repeat or
        // SpendTime call.
        if (entry.stop)
            break;
        if (dialogmousecanrepeat && platform.ButtonDown() && entry.dialog) {
            dialogmousecanrepeat = 0;
            entry.dialog->MouseDown(dlgstartx, dlgstarty, 0, 0);
            continue;
        }
        dialogmousecanrepeat = 0;
        const uint32_t now = platform.Ticks();
        // Idle time is given only when no event came, and after more than 30 ticks. The unsigned
        // difference survives a wrap of the counter: from 4294967290 to 30 it is 36.
        if (now - last > 30 && entry.dialog) {
            last = now;
            entry.dialog->SpendTime();
        }
    }
    return 1;
}

// Ends each running loop at its next check. Nothing here sets the flag back, so later
// ShowDialogWindow calls return 0 at once.
void DialogHost::QuitAll() { quitting = true; }

void DialogHost::CancelAll()
{
    // Dialogs created but not yet shown are passed over. The loops are nested, so the innermost
    // returns first and the others follow as control comes back to them.
    for (int i = 0; i < depth; ++i) {
        dialogstr& entry = stack[size_t(i)];
        if (entry.dialog && entry.shown) {
            entry.returnok = 0;
            MyStopDialogLoop(entry);
        }
    }
}

int DialogHost::MyStopDialogLoop(dialogstr& entry)
{
    entry.stop = 1;
    return 1;
}

// ---------------------------------------------------------------- events

bool DialogHost::HandleEvent(int index, DialogEvent& event)
{
    if (index < 0 || index >= kDialogStackSize)
        return false;
    dialogstr& entry = stack[size_t(index)];
    GADialogWindow* dialog = entry.dialog;
    // The slot may already have been emptied while its window still sends events.
    if (!dialog)
        return true;
    const bool top = index == depth - 1;
    // Only the topmost dialog hears the mouse, the keys and its close box.
    if (!top && (ismouse(event.kind) || event.kind == DialogEvent::KeyDown || event.kind == DialogEvent::Close))
        return true;

    switch (event.kind) {
    case DialogEvent::MouseMoved:
        dialogmousecanrepeat = 0;
        lastmousemovex = event.x, lastmousemovey = event.y;
        return false;
    case DialogEvent::MouseDown:
        // Cleared before the handler runs, so that a repeat it asks for in MouseDown is kept.
        dialogmousecanrepeat = 0;
        // The starting point serves the later drag and drop calls and the repeats in
        // MyRunDialogLoop.
        dlgstartx = event.x, dlgstarty = event.y;
        if (event.button == 0 || event.button == 1)
            dialog->MouseDown(event.x, event.y, event.button, presscode(event));
        return false;
    case DialogEvent::MouseDragged:
        dialogmousecanrepeat = 0;
        lastmousemovex = event.x, lastmousemovey = event.y;
        // The first drag event after a press only asks for permission; MouseDrag is called from
        // the second one on.
        if (iamdragging && okdragging) {
            dialog->MouseDrag(dlgstartx, dlgstarty, event.x, event.y);
        } else if (!iamdragging) {
            // Asked once per press: a refused drag stays refused until the release.
            iamdragging = 1;
            okdragging = dialog->MouseOk4Drag(dlgstartx, dlgstarty, keycode(event)) ? 1 : 0;
            if (okdragging)
                entry.window->SetCursorShape(8);
        }
        return false;
    case DialogEvent::MouseUp:
        // The drop is delivered before the flags are cleared, and only for a drag the dialog had
        // accepted.
        if (iamdragging && okdragging)
            dialog->MouseDrop(dlgstartx, dlgstarty, event.x, event.y);
        entry.window->SetCursorShape(0);
        iamdragging = okdragging = 0;
        return false;
    case DialogEvent::MouseWheel:
        dialog->MouseWheel(event.x, event.y, event.delta);
        return false;
    case DialogEvent::KeyDown:
        if (grapplink().PumpingForDialog())
            return false;
        if (dialog->CanAutoClose() && event.key == KEYESCAPE) {
            dialog->CloseBoxHit();
            MyStopDialogLoop(entry);
        } else {
            dialog->KeyDown(char(event.key), keycode(event), lastmousemovex, lastmousemovey);
        }
        return true;
    case DialogEvent::Close:
        if (dialog->CanAutoClose()) {
            // Set before CloseBoxHit, so a handler that calls CloseDialogWindow there can still
            // choose another result.
            entry.returnok = 0;
            dialog->CloseBoxHit();
            MyStopDialogLoop(entry);
        }
        return true;
    case DialogEvent::BoundsChanged:
        if (dialog->resizable && (event.x != dialog->width || event.y != dialog->height) && top) {
            // The image is enlarged before the dialog lays itself out, so that it has room to
            // paint at the new size. The final 1 marks a resize still under way; ResizeCompleted
            // passes 0.
            DialogReallocateOffScreen(event.x, event.y);
            dialog->InternalResize(event.x, event.y, 1);
        }
        return true;
    case DialogEvent::ResizeCompleted:
        if (dialog->resizable && top) {
            DialogReallocateOffScreen(event.x, event.y);
            dialog->InternalResize(event.x, event.y, 0);
        }
        return false;
    case DialogEvent::Zoom:
        return !dialog->resizable;
    case DialogEvent::Zoomed:
        dialog->InternalResize(dialog->width, dialog->height, 0);
        return false;
    case DialogEvent::MinimumSize:
        // The event doubles as the reply: its x and y are overwritten with the smallest size
        // allowed.
        event.x = dialog->minwidth, event.y = dialog->minheight;
        return true;
    }
    return false;
}

std::string DialogHost::HelpTag(int index, int x, int y)
{
    dialogstr* entry = topmost();
    if (!entry || index != depth - 1 || !entry->dialog)
        return std::string();
    const char* text = entry->dialog->MouseHint(x, y);
    // Copied, so the answer does not depend on a buffer that the dialog may reuse.
    return text ? std::string(text, grtextlength(text)) : std::string();
}

// Holds imagecrit for as long as the object lives, so its owner must not call the drawing methods
// meanwhile: they would wait for the same mutex.
DialogHost::ImageLock::ImageLock(DialogHost& host, int index) : lock(host.imagecrit)
{
    if (index < 0 || index >= kDialogStackSize)
        return;
    const dialogstr& entry = host.stack[size_t(index)];
    img = entry.offscreen.get();
    // The image usually has spare room beyond the dialog, and after a failed enlargement it can be
    // smaller, so the smaller size counts: a 520 x 380 dialog on a 620 x 480 image gives 520 x
    // 380.
    if (img && entry.dialog)
        w = std::min(entry.dialog->width, img->width()), h = std::min(entry.dialog->height, img->height());
}

// ---------------------------------------------------------------- drawing

GrRect DialogHost::clipLocked(const Image16& image) const
{
    // Reads the shared clip rectangle, so the caller must hold imagecrit. Cutting it to the image
    // keeps a clip set too large from reaching past the pixels.
    return dlghascliprect ? intersect(dlgcliprect, image.bounds()) : image.bounds();
}

void DialogHost::DialogSetColor(uint32_t colour)
{
    std::lock_guard<std::mutex> lock(imagecrit);
    pen = grcolor(colour);
}

void DialogHost::DialogSetFillStyle(uint32_t colour, uint32_t style)
{
    std::lock_guard<std::mutex> lock(imagecrit);
    fillcolor = grcolor(colour);
    fillstyle = style;
}

void DialogHost::DialogDrawLine(int x1, int y1, int x2, int y2)
{
    std::lock_guard<std::mutex> lock(imagecrit);
    if (Image16* img = topimage())
        img->drawLine(x1, y1, x2, y2, clipLocked(*img), grpixel(pen));
}

void DialogHost::DialogDrawAntiLine(int x1, int y1, int x2, int y2, char width)
{
    std::lock_guard<std::mutex> lock(imagecrit);
    // The cast keeps widths above 127 positive where char is signed.
    if (Image16* img = topimage())
        grservices().AntiLine(*img, clipLocked(*img), x1, y1, x2, y2, static_cast<unsigned char>(width), pen);
}

void DialogHost::DialogPaintRect(int x1, int y1, int x2, int y2)
{
    std::lock_guard<std::mutex> lock(imagecrit);
    Image16* img = topimage();
    if (!img)
        return;
    // Style 0 fills and frames, 1 to 14 only frame, and 15 to 17 blend without a frame at levels 1
    // to 3. Higher values draw nothing.
    if (fillstyle < 15) {
        const GrRect r{x1, y1, x2, y2};
        const GrRect clip = clipLocked(*img);
        if (fillstyle == 0)
            img->fillRect(r, clip, grpixel(fillcolor));
        img->frameRect(r, clip, grpixel(pen));
        return;
    }
    if (fillstyle > 17)
        return;
    if (dlghascliprect) {
        x1 = std::max(x1, dlgcliprect.x1), x2 = std::min(x2, dlgcliprect.x2);
        y1 = std::max(y1, dlgcliprect.y1), y2 = std::min(y2, dlgcliprect.y2);
    }
    // The last column and row of the dialog stay unblended: the right and
    // bottom bounds are clamped to them and are exclusive.
    const dialogstr* entry = topmost();
    // The topmost entry cannot be null here, since its image was found under the same lock. In a
    // dialog 300 wide, x from 250 to 400 becomes 250 to 299, so columns 250 to 298 are blended.
    const int w = std::min(entry->dialog->width, img->width()), h = std::min(entry->dialog->height, img->height());
    auto clampx = [w](int v) { return std::min(std::max(v, 0), w - 1); };
    auto clampy = [h](int v) { return std::min(std::max(v, 0), h - 1); };
    x1 = clampx(x1), x2 = clampx(x2), y1 = clampy(y1), y2 = clampy(y2);
    if (x2 > x1 && y2 > y1)
        PaintTranspRect16(x1, y1, x2, y2, grpixel(fillcolor), reinterpret_cast<char*>(img->data()), img->rowBytes(),
                          char(fillstyle - 14));
}

void DialogHost::DialogPaintOval(int x1, int y1, int x2, int y2)
{
    std::lock_guard<std::mutex> lock(imagecrit);
    Image16* img = topimage();
    if (!img)
        return;
    // Widened by 2 on each side, so 10, 10, 50, 30 becomes 8, 8, 52, 32. The sums are made in long
    // long, where extreme coordinates cannot overflow.
    const GrRect r{sat(x1 - 2LL), sat(y1 - 2LL), sat(x2 + 2LL), sat(y2 + 2LL)};
    const GrRect clip = clipLocked(*img);
    if (fillstyle == 0)
        img->fillOval(r, clip, grpixel(fillcolor));
    img->frameOval(r, clip, grpixel(pen));
}

void DialogHost::DialogPaintPolygon(const short* xs, const short* ys, int n)
{
    if (n < 3 || !xs || !ys)
        return;
    std::lock_guard<std::mutex> lock(imagecrit);
    // Uses the fill colour whatever the fill style is, and draws no outline.
    if (Image16* img = topimage())
        img->fillPolygon(xs, ys, n, clipLocked(*img), grpixel(fillcolor));
}

void DialogHost::DialogPaintPolygonTrans(const short* xs, const short* ys, int n, char level)
{
    // Triangles only, as in the graph windows.
    if (n != 3 || !xs || !ys)
        return;
    std::lock_guard<std::mutex> lock(imagecrit);
    Image16* img = topimage();
    if (!img)
        return;
    const dialogstr* entry = topmost();
    const int w = std::min(entry->dialog->width, img->width()), h = std::min(entry->dialog->height, img->height());
    // Without a clip rectangle the top bound is 48, not 0.
    const GrRect bounds = dlghascliprect ? dlgcliprect : GrRect{0, 48, w, h};
    const uint16_t colour = grpixel(fillcolor);
    auto fill = [&](const int (&x)[3], const int (&y)[3]) {
        Polygon3D poly{};
        poly.count = 3;
        poly.colour = colour;
        for (int i = 0; i < 3; ++i)
            poly.xy[2 * i] = int16_t(x[i]), poly.xy[2 * i + 1] = int16_t(y[i]);
        // The image size goes along because bounds may be the caller's clip rectangle, which has
        // not been cut to the image here.
        PolygonFillDrawPolygon16Bounded(&poly, reinterpret_cast<char*>(img->data()), img->rowBytes(), level,
                                        img->width(), img->height());
    };
    const int vx[3] = {xs[0], xs[1], xs[2]}, vy[3] = {ys[0], ys[1], ys[2]};
    cliptranstriangle(vx, vy, bounds, fill);
}

void DialogHost::DialogDrawString(const char* text, int x, int y)
{
    if (!text)
        return;
    std::lock_guard<std::mutex> lock(imagecrit);
    Image16* img = topimage();
    if (!img)
        return;
    // Records the style this string is drawn in, while dialogtextstyle may change for the next
    // one.
    appliedstyle = macApp->dialogtextstyle;
    const std::string s(text, grtextlength(text));
    grservices().DrawString(*img, clipLocked(*img), s.c_str(), x, y, pen, appliedstyle);
}

void DialogHost::DialogDrawStringVert(const char* text, int x, int y)
{
    if (!text)
        return;
    std::lock_guard<std::mutex> lock(imagecrit);
    if (Image16* img = topimage())
        grservices().DrawStringVert(*img, clipLocked(*img), text, x, y, pen);
}

void DialogHost::DialogDrawPicture(int picture, int x1, int y1, int x2, int y2)
{
    // Fetched before the lock is taken, so other tasks that draw do not wait for it.
    const PictureSheet* sheet = stockpictures();
    if (!sheet)
        return;
    std::lock_guard<std::mutex> lock(imagecrit);
    if (Image16* img = topimage())
        sheet->Draw(*img, clipLocked(*img), picture, x1, y1, x2, y2);
}

void DialogHost::DialogSetClipping(int x1, int y1, int x2, int y2)
{
    std::lock_guard<std::mutex> lock(imagecrit);
    // Only the two x values decide whether the clip goes.
    if (x1 == 0 && x2 == 0) {
        // The old rectangle stays stored but is ignored while the flag is 0; for example 0, 10, 0,
        // 50 removes the clip.
        dlghascliprect = 0;
        return;
    }
    dlghascliprect = 1;
    dlgcliprect = GrRect{x1, y1, x2, y2};
}

void DialogHost::DialogGetClipping(int* x1, int* y1, int* x2, int* y2)
{
    std::lock_guard<std::mutex> lock(imagecrit);
    // Without a clip the answer is four zeros, which DialogSetClipping takes as no clip, so a
    // caller can save the values and hand them back later.
    if (dlghascliprect)
        *x1 = dlgcliprect.x1, *y1 = dlgcliprect.y1, *x2 = dlgcliprect.x2, *y2 = dlgcliprect.y2;
    else
        *x1 = *y1 = *x2 = *y2 = 0;
}

int DialogHost::DialogStringWidth(const char* text)
{
    if (!text)
        return 0;
    // Cuts the text and takes the style just as DialogDrawString does, so the width matches what
    // is drawn.
    const std::string s(text, grtextlength(text));
    return grservices().StringWidth(s.c_str(), macApp->dialogtextstyle);
}

void DialogHost::DialogGetMousePos(int* x, int* y)
{
    *x = *y = 0;
    // Held during the query so that dispose cannot take the window away in between.
    std::lock_guard<std::mutex> lock(imagecrit);
    dialogstr* entry = topmost();
    // A failed query may have left half an answer, so both values go back to 0.
    if (entry && entry->window && !entry->window->LocalMouse(x, y))
        *x = *y = 0;
}
