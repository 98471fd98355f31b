/*
 * Encodes 16-bit images into file bytes, runs the colour dialog and speech, and paints the button
 * faces, icon pictures and progress chart with QPainter. Icon requests enter through
 * showIconPicture or showIconChart, which record a number in `shown`, obtain a QImage and hand it
 * to seticon, where a timer limits how often the window icon changes. The chart is painted into
 * one image kept between calls, so a frame that does not erase builds on the earlier ones. The
 * voice, the icon state and the scratch folder are unguarded statics, so these calls belong on the
 * GUI thread.
 */
#include "platform/pictures.h"

#include "platform/qimagebridge.h"
#include "platform/qtpictures.h"
#include "platform/service.h"

#include <QApplication>
#include <QBuffer>
#include <QColorDialog>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

#ifdef KV_HAVE_SPEECH
#include <QTextToSpeech>
#endif

namespace kvp {

// ---------------------------------------------------------------- image files

namespace {

// Our format names and the writer's.
const struct {
    const char* name;
    const char* writer;
} kFormats[] = {{"PNG", "png"}, {"JPEG", "jpeg"}, {"BMP", "bmp"}, {"TIFF", "tiff"}};

// The match is case-sensitive: "JPEG" gives "jpeg", while an unknown name gives null, which
// encodeImage reports as an error.
const char* writername(const std::string& format)
{
    for (const auto& f : kFormats)
        if (format == f.name)
            return f.writer;
    return nullptr;
}

} // namespace

std::vector<std::string> imageExportFormats()
{
    const QList<QByteArray> supported = QImageWriter::supportedImageFormats();
    std::vector<std::string> out;
    // Walking our table instead of Qt's list keeps the table's order and leaves out formats that
    // Qt can write but the table does not name.
    for (const auto& f : kFormats)
        if (supported.contains(QByteArray(f.writer)))
            out.push_back(f.name);
    return out;
}

bool imageExportReady() { return QImageWriter::supportedImageFormats().contains("jpeg"); }

std::string imageExtension(const std::string& format)
{
    if (format == "JPEG")
        return "jpg";
    std::string s = format;
    for (char& c : s)
        c = char(tolower(static_cast<unsigned char>(c)));
    return s;
}

// On success only `bytes` is assigned and on failure only `error`, so the other string keeps what
// the caller had in it.
bool encodeImage(const Image16& image, const std::string& format, int quality, std::string& bytes, std::string& error)
{
    const char* writer = writername(format);
    if (!writer) {
        error = "no writer for " + format;
        return false;
    }
    QByteArray data;
    // The buffer writes into `data`, which is declared first so that it outlives the buffer.
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter w(&buffer, writer);
    w.setQuality(quality);
    // JPEG and BMP have no 16-bit layout of their own; every writer gets the same 24-bit picture.
    if (!w.write(qimageview(image).convertToFormat(QImage::Format_RGB888))) {
        error = w.errorString().toUtf8().toStdString();
        return false;
    }
    bytes.assign(data.constData(), size_t(data.size()));
    return true;
}

// ---------------------------------------------------------------- colour, speech

namespace {

class QtColorPicker : public ColorPicker {
public:
    bool pick(const std::string& prompt, uint32_t& colour) override
    {
        // Red sits in the low byte: 0x00336699 opens the dialog at red 0x99, green 0x66, blue
        // 0x33.
        QColorDialog dialog(QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF)),
                            QApplication::activeWindow());
        dialog.setWindowTitle(QString::fromUtf8(prompt.c_str()));
        dialog.move(50, 50);
        const bool accepted = dialog.exec() == QDialog::Accepted;
        // selectedColor is valid only after the dialog was accepted. After a cancel the colour
        // last current in the dialog is written back instead, so `colour` may change although the
        // result is false.
        const QColor c = accepted ? dialog.selectedColor() : dialog.currentColor();
        colour = uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
        return accepted;
    }
};

using PickerService = Service<ColorPicker, QtColorPicker>;

} // namespace

ColorPicker& colorPicker() { return PickerService::get(); }
// The picker is not owned: it must stay alive until another one, or null for the system dialog, is
// set.
void setColorPicker(ColorPicker* picker) { PickerService::set(picker); }

void speak(const std::string& text)
{
#ifdef KV_HAVE_SPEECH
    // Created by the first call that finds an engine and then kept, with the application object as
    // its owner. While there is no engine, each call looks again.
    static QTextToSpeech* voice = nullptr;
    if (!voice) {
        if (QTextToSpeech::availableEngines().isEmpty())
            return;
        voice = new QTextToSpeech(qApp);
    }
    if (voice->state() != QTextToSpeech::Error)
        voice->say(QString::fromUtf8(text.c_str()));
#else
    (void)text;
#endif
}

// ---------------------------------------------------------------- application icon

namespace {

// Number of the picture last asked for. It is set before anything is drawn, so iconShown also
// answers without a GUI and while a picture is still waiting.
int shown = 0;

// Sets the window icon at most twice a second; a picture that comes sooner waits for its turn.
void seticon(const QImage& image)
{
    // Without a GUI application there is no icon to set.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    static QElapsedTimer last;
    static QImage pending;
    static bool waiting = false;
    // The newest picture replaces one that waits. With calls at 0, 100 and 300 ms, the first is
    // set at once, the second is dropped and the third appears at 500 ms.
    pending = image;
    if (waiting)
        return;
    // Before the first icon `last` is invalid; 1000 merely exceeds the limit, so that the first
    // picture is set at once.
    const qint64 since = last.isValid() ? last.elapsed() : 1000;
    // The lambda uses only statics and captures nothing, so the timer can run it after seticon has
    // returned.
    auto apply = [] {
        waiting = false;
        last.restart();
        QApplication::setWindowIcon(QIcon(QPixmap::fromImage(pending)));
    };
    if (since >= 500) {
        apply();
        return;
    }
    waiting = true;
    // With qApp as context, the call is dropped if the application object is destroyed first.
    QTimer::singleShot(int(500 - since), qApp, apply);
}

QImage& chartimage()
{
    // The constructor leaves the pixels undefined, so the first frame must have `erase` set, which
    // is its default.
    static QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
    return image;
}

} // namespace

void showIconPicture(int picture)
{
    // Mapped before it is recorded, so iconShown reports 134 for a request of 129.
    if (picture == 129)
        picture = 134;
    shown = picture;
    const QImage image = iconPicture(picture);
    // A number iconPicture does not know gives a null image, and the icon stays as it is.
    if (!image.isNull())
        seticon(image);
}

void drawChart(QImage& image, const TileChartFrame& frame)
{
    // Without erasing, the half-transparent grey laid down next covers the old picture, which
    // shows through more weakly with each frame.
    if (frame.erase)
        image.fill(Qt::transparent);
    QPainter p(&image);
    // Tile coordinates: y upwards from the bottom edge.
    auto Y = [](double y) { return 128.0 - y; };
    p.fillRect(QRectF(0, 0, 128, 128), QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.5f));
    p.setPen(QPen(QColor(0, 0, 0, 200), 1));
    p.drawRect(QRectF(0.5, 0.5, 127, 127));
    p.setPen(QPen(QColor::fromRgbF(0.9f, 0.9f, 0.9f, 0.4f), 1));
    // The half pixel centres each line on a pixel row: height 16 gives 111.5, the middle of row
    // 111.
    for (int y = 16; y <= 112; y += 16)
        p.drawLine(QPointF(0, Y(y) - 0.5), QPointF(128, Y(y) - 0.5));
    auto column = [&](int x, double from, double to, const QColor& c) {
        p.setPen(QPen(c, 1));
        p.drawLine(QPointF(x + 0.5, Y(from)), QPointF(x + 0.5, Y(to)));
    };
    for (const TileChartFrame::Bar& b : frame.bars) {
        // The three pieces stack down to the bottom edge. With top 90, mean 60 and bottom 20,
        // green spans 90 to 60, blue 60 to 20 and red 20 to 0.
        column(b.x, b.top, b.mean, QColor::fromRgbF(0.0f, 0.9f, 0.0f, 0.5f));
        column(b.x, b.mean, b.bottom, QColor::fromRgbF(0.0f, 0.0f, 0.9f, 0.5f));
        column(b.x, b.bottom, 0, QColor::fromRgbF(0.9f, 0.0f, 0.0f, 0.5f));
    }
    // Switched on only now: the slanted age lines need smoothing, while the grid and columns above
    // lie along whole pixels.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgbF(1.0f, 1.0f, 0.0f, 0.7f), 2));
    // A segment spans one column, from y1 at x - 1 to y2 at x, so neighbours join where one's y2
    // equals the next one's y1.
    for (const TileChartFrame::Segment& s : frame.ages)
        p.drawLine(QPointF(s.x - 1, Y(s.y1)), QPointF(s.x, Y(s.y2)));
    // Draws the text twice, a dark copy one pixel right and down and then the white one, to keep
    // it legible over the bars. `y` is the baseline, and `points` is used as a pixel size.
    auto text = [&](const std::string& t, double x, double y, int points) {
        QFont f(QStringLiteral("Sans Serif"));
        f.setStyleHint(QFont::SansSerif);
        f.setPixelSize(points);
        p.setFont(f);
        const QString s = QString::fromUtf8(t.c_str());
        p.setPen(QColor::fromRgbF(0, 0, 0, 0.8f));
        p.drawText(QPointF(x + 1, Y(y) + 1), s);
        p.setPen(Qt::white);
        p.drawText(QPointF(x, Y(y)), s);
    };
    text(frame.generation, 10, 100, 24);
    text(frame.age, 10, 70, 16);
    text(frame.title, 10, 50, 16);
}

void showIconChart(const TileChartFrame& frame)
{
    shown = 180;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;  // text needs the GUI application's fonts
    QImage& image = chartimage();
    drawChart(image, frame);
    // A waiting picture shares these pixels only until the next drawChart paints; QImage then
    // detaches, so the waiting one is not altered.
    seticon(image);
}

int iconShown() { return shown; }

// ---------------------------------------------------------------- scratch folder

std::string sessionFolder()
{
    // Destroying the QTemporaryDir at exit removes the folder. A failed attempt is kept too, so
    // later calls return the empty string without trying again.
    static std::unique_ptr<QTemporaryDir> folder;
    if (!folder) {
        folder = std::make_unique<QTemporaryDir>();
        if (!folder->isValid())
            return std::string();
    }
    return folder->isValid() ? folder->path().toUtf8().toStdString() + "/" : std::string();
}

// ---------------------------------------------------------------- pictures drawn in code

namespace {

// Draws in a 32 x 32 design grid.
void drawface(QPainter& p, int base)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(60, 60, 60);
    switch (base) {
    case 200: {  // open: a folder
        QPainterPath back;
        back.moveTo(3, 8), back.lineTo(12, 8), back.lineTo(14, 11), back.lineTo(28, 11), back.lineTo(28, 26),
            back.lineTo(3, 26), back.closeSubpath();
        p.setPen(QPen(QColor(138, 100, 20), 1.2));
        p.setBrush(QColor(232, 184, 74));
        p.drawPath(back);
        QPainterPath front;
        front.moveTo(3, 26), front.lineTo(7, 15), front.lineTo(31, 15), front.lineTo(27, 26), front.closeSubpath();
        p.setBrush(QColor(246, 210, 122));
        p.drawPath(front);
        break;
    }
    case 202: {  // start: a play triangle
        const QPointF tri[3] = {{9, 6}, {27, 16}, {9, 26}};
        p.setPen(QPen(QColor(25, 110, 45), 1.5));
        p.setBrush(QColor(46, 160, 67));
        p.drawPolygon(tri, 3);
        break;
    }
    case 204:  // stop: a square
        p.setPen(QPen(QColor(150, 30, 40), 1.5));
        p.setBrush(QColor(215, 58, 73));
        p.drawRoundedRect(QRectF(7, 7, 18, 18), 3, 3);
        break;
    case 208:  // quit: the power sign
        p.setPen(QPen(QColor(90, 90, 90), 3, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Angles count in sixteenths of a degree, counterclockwise from three o'clock. Starting at
        // 125 and sweeping 290 ends at 55, which leaves a 70 degree gap at the top for the upright
        // stroke.
        p.drawArc(QRectF(6, 7, 20, 20), 125 * 16, 290 * 16);
        p.drawLine(QPointF(16, 4), QPointF(16, 15));
        break;
    case 212:  // save: a disk
        p.setPen(QPen(QColor(30, 60, 110), 1.2));
        p.setBrush(QColor(59, 110, 168));
        p.drawRoundedRect(QRectF(5, 5, 22, 22), 2, 2);
        p.setBrush(QColor(235, 240, 248));
        p.drawRect(QRectF(9, 5, 14, 8));
        p.setBrush(QColor(190, 196, 206));
        p.drawRect(QRectF(10, 18, 12, 9));
        break;
    case 214:  // information
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(47, 128, 237));
        p.drawEllipse(QRectF(5, 5, 22, 22));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(14.3, 8.5, 3.4, 3.4));
        p.drawRoundedRect(QRectF(14.5, 13.5, 3, 10), 1, 1);
        break;
    case 216: {  // project explorer: stacked records
        p.setPen(QPen(QColor(70, 50, 130), 1.2));
        // Drawn from the lowest record up, so that each overlaps the one beneath: k = 2 at y = 20
        // in the base colour, k = 0 last at y = 8 and lightest.
        for (int k = 2; k >= 0; --k) {
            const double y = 8 + 6 * k;
            p.setBrush(QColor(123, 97, 201).lighter(100 + 12 * (2 - k)));
            p.drawRect(QRectF(7, y + 3, 18, 5));
            p.drawEllipse(QRectF(7, y, 18, 6));
        }
        break;
    }
    // A number without a drawing of its own, such as 206, gets a plain ring.
    default:
        p.setPen(QPen(ink, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(7, 7, 18, 18));
        break;
    }
}

// A disabled face: the same drawing, grey and faint.
void dim(QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        // The cast needs a format of 32 bits per pixel with unmultiplied alpha, as buttonPicture
        // creates it.
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = QColor::fromRgba(line[x]);
            // Squeezes the greys into a light range, black to 150 and white to 239, and below cuts
            // opacity to 55 percent, so 255 becomes 140.
            const int g = 150 + qGray(c.red(), c.green(), c.blue()) * 35 / 100;
            line[x] = qRgba(g, g, g, c.alpha() * 55 / 100);
        }
    }
}

} // namespace

QImage buttonPicture(int resource, int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before dim writes to the pixels directly.
        QPainter p(&image);
        p.scale(size / 32.0, size / 32.0);
        drawface(p, resource & ~1);
    }
    if (resource & 1)
        dim(image);
    return image;
}

// Clearing and setting the low bit makes both numbers of a pair give the same icon: 202 and 203
// each yield face 202 with 203 as its disabled state.
QIcon buttonIcon(int resource, int size)
{
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(buttonPicture(resource & ~1, size)), QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(buttonPicture(resource | 1, size)), QIcon::Disabled);
    return icon;
}

QImage iconPicture(int picture)
{
    if (picture == 129)
        picture = 134;
    if (picture < 132 || picture > 134)
        return QImage();
    QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient back(0, 8, 0, 120);
    back.setColorAt(0, QColor(51, 65, 92));
    back.setColorAt(1, QColor(24, 32, 52));
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawRoundedRect(QRectF(6, 6, 116, 116), 22, 22);
    // An expression grid: rows of genes from green through black to red.
    static const int levels[5][5] = {
        {4, 3, -2, -4, -3}, {3, 4, -1, -3, -4}, {-2, -1, 3, 4, 2}, {-4, -3, 4, 3, 1}, {1, -2, -3, 2, 4}};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) {
            const int v = levels[r][c];
            // The level's sign picks the hue and its size the brightness: 1 gives red 105 and 4
            // gives red 240, while -1 and -4 give the same values in green.
            const QColor cell = v > 0 ? QColor(60 + 45 * v, 30, 30) : QColor(30, 60 - 45 * v, 30);
            p.setBrush(cell);
            p.drawRoundedRect(QRectF(22 + 17 * c, 22 + 17 * r, 15, 15), 2, 2);
        }
    if (picture != 134) {
        // A badge: the run is busy (132) or a result is in view (133).
        const QRectF badge(78, 78, 42, 42);
        p.setBrush(picture == 132 ? QColor(240, 150, 30) : QColor(46, 160, 67));
        p.setPen(QPen(Qt::white, 3));
        p.drawEllipse(badge);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (picture == 132) {
            // The arc starts at 30 degrees and runs 270 counterclockwise. The triangle below sits
            // at its start, near (108, 93), so that together they read as a circling arrow.
            p.drawArc(badge.adjusted(10, 10, -10, -10), 30 * 16, 270 * 16);
            const QPointF head[3] = {{109, 90}, {111, 101}, {101, 97}};
            p.setBrush(Qt::white);
            p.setPen(Qt::NoPen);
            p.drawPolygon(head, 3);
        } else {
            const QPointF tick[3] = {{88, 99}, {96, 107}, {110, 89}};
            p.drawPolyline(tick, 3);
        }
    }
    return image;
}

} // namespace kvp
