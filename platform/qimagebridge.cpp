/*
 * Lets Qt paint straight into an Image16: qimageview wraps the pixel memory, and the drawing
 * methods open a QPainter on that view, clip it and draw, so nothing has to be copied back.
 * grsystemfont and qtext serve both DrawString and StringWidth, which keeps measured widths in
 * step with what is drawn. Key queries go to Qt, the mouse button query to the shared input state.
 */
#include "platform/qimagebridge.h"

#include "platform/inputstate.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

QImage qimageview(Image16& image)
{
    // Passing rowBytes keeps the rows aligned even when they are longer than their pixels need.
    return QImage(reinterpret_cast<uchar*>(image.data()), image.width(), image.height(),
                  qsizetype(image.rowBytes()), QImage::Format_RGB555);
}

QImage qimageview(const Image16& image)
{
    // Built from a const pointer, the view is read-only: QImage copies the pixels before a change,
    // so the source stays untouched.
    return QImage(reinterpret_cast<const uchar*>(image.data()), image.width(), image.height(),
                  qsizetype(image.rowBytes()), QImage::Format_RGB555);
}

QString qtext(const char* text)
{
    if (!text)
        return QString();
    QString s = QString::fromUtf8(text);
    // fromUtf8 puts the replacement character where bytes are invalid. A lone byte 0xE9 therefore
    // leads to the Latin-1 reading, é.
    if (s.contains(QChar::ReplacementCharacter))
        s = QString::fromLatin1(text);
    return s;
}

QFont grsystemfont(char style)
{
    const bool fixed = style & kFontFixedPitch;
    QFont f = QFontDatabase::systemFont(fixed ? QFontDatabase::FixedFont : QFontDatabase::GeneralFont);
    // A fixed-pitch glyph of 12 pixels is about as wide as a text editor's cell and fits its row.
    f.setPixelSize(fixed ? 12 : 10);
    f.setBold(style & kFontBold);
    f.setItalic(style & kFontItalic);
    return f;
}

void QtGrServices::DrawString(Image16& image, const GrRect& clip, const char* text, int x, int y, GrColor pen,
                              char style)
{
    if (clip.empty() || !text || !*text)
        return;
    // Declared before the painter, so that the painter ends while the view still exists.
    QImage view = qimageview(image);
    QPainter p(&view);
    p.setClipRect(qrect(clip));
    p.setFont(grsystemfont(style));
    p.setPen(qcolor(pen));
    // Placed by its top-left corner: the baseline lies 8 pixels down.
    p.drawText(QPoint(x, y + 8), qtext(text));
}

int QtGrServices::StringWidth(const char* text, char style)
{
    if (!text || !*text)
        return 0;
    return QFontMetrics(grsystemfont(style)).horizontalAdvance(qtext(text));
}

void QtGrServices::DrawStringVert(Image16& image, const GrRect& clip, const char* text, int x, int y, GrColor pen)
{
    if (clip.empty() || !text || !*text)
        return;
    QImage view = qimageview(image);
    QPainter p(&view);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(qrect(clip));
    QFont f("Arial");
    f.setPixelSize(12);
    p.setFont(f);
    p.setPen(qcolor(pen));
    // Runs down the window from (x, y), the glyphs a quarter turn clockwise.
    p.translate(x, y);
    // Turning after the translation makes (x, y) the pivot; the other way round, the starting
    // point would swing about the image's origin.
    p.rotate(90);
    p.drawText(QPoint(0, 0), qtext(text));
}

void QtGrServices::AntiLine(Image16& image, const GrRect& clip, int x1, int y1, int x2, int y2, int width,
                            GrColor pen)
{
    if (clip.empty())
        return;
    QImage view = qimageview(image);
    QPainter p(&view);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(qrect(clip));
    p.setPen(QPen(qcolor(pen), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

bool QtGrServices::KeyIsDown(unsigned short keycode)
{
    // Asks for the keys' state at this moment, not as of the last event handled, so a loop that
    // processes no events still sees changes.
    const Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
    switch (keycode) {
    case 55:
        return m & Qt::MetaModifier;  // command
    case 56:
        return m & Qt::ShiftModifier;
    case 58:
        return m & Qt::AltModifier;  // option
    case 59:
        return m & Qt::ControlModifier;
    default:
        return false;
    }
}

bool QtGrServices::ButtonIsDown() { return kvp::inputState().mouseButtonDown(); }
