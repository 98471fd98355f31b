// Picture services of the application object: the stock interface pictures.
#include "graphics/picsheet.h"
#include "shell/vorsttextwin.h"

void CVorstTextWin::PrepareFastPics()
{
    if (!fastpics)
        fastpics = std::make_unique<PictureSheet>();
    setstockpictures(fastpics.get());
}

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
