// The run-parameter editor, the value list, the choice list and the interface
// preferences: dialogs around tables whose cells are painted in the program's
// own colours (a bevelled header, grey cells, red changed values, a green
// selected row).
#include "platform/qtshellwindows.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/rejectdialog.h"
#include "platform/inputstate.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kvp {

namespace {

// Runs four modal dialogs: three built around a painted table and one plain form. setcell stores a
// text and a look number in a table item, and CellPainter later reads both back and paints the
// cell, so changing a highlight means changing that number and updating the viewport. Mouse
// presses reach the dialogs through onpress, which adds the time and delivers them after the press
// is over. The table dialogs keep their outcome in a result field, set before accept, and the run
// functions at the end read it once execModal returns.
QString qs(const std::string& s) { return QString::fromUtf8(displaytext(s).c_str()); }

// How a cell is painted.
enum Look {
    // Starts at 1 because an item without a stored look reads as 0; coloursof gives 0 its default
    // colours instead of mistaking it for a name cell.
    LookName = 1,     // editor, name column
    LookValue,        // editor, value columns
    LookChanged,      // editor, a new value that differs
    LookBlank,        // editor, a row without parameter
    LookListValue,    // value list
    LookListCurrent,  // value list, the current value
    LookChoice,       // choice list
    LookHilited,      // the selected row of the editor or the value list
    LookChoiceHilited,
};

// Qt leaves the roles from UserRole upwards to the application, so the look number does not
// collide with the text or font of an item.
constexpr int kLookRole = Qt::UserRole + 1;
constexpr int kRowHeight = 18;
// The painter sets 11-pixel text 2 pixels above the bottom of such a row; height, font and
// baseline have to change together.
constexpr int kChoiceRowHeight = 14;

QColor grey(int v) { return QColor(v, v, v); }

// Frame (the whole cell) and inner colour (inset by one pixel), text colour.
struct CellColours {
    QColor frame, inner, text;
};

// Where frame and inner are the same colour, as for a changed value, the cell shows as a solid
// block without a visible border. LookBlank has no case of its own and takes the default.
CellColours coloursof(int look)
{
    switch (look) {
    case LookName: return {grey(0xC0), grey(0xF0), Qt::black};
    case LookValue: return {grey(0xC0), grey(0xD0), Qt::black};
    case LookChanged:
    case LookListCurrent: return {QColor(0xFF, 0x80, 0x80), QColor(0xFF, 0x80, 0x80), Qt::black};
    case LookListValue:
    case LookChoice: return {grey(0xC0), grey(0xF0), Qt::black};
    case LookHilited:
    case LookChoiceHilited: return {QColor(0x00, 0x80, 0x00), QColor(0x10, 0x80, 0x10), Qt::white};
    default: return {grey(0xC0), grey(0xF0), Qt::black};
    }
}

// Sizes are in pixels, not points, because the row heights are fixed in pixels too; point sizes
// would grow with the screen's resolution and be clipped.
QFont cellfont(int pixels, bool bold)
{
    QFont f = QApplication::font();
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

class CellPainter : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Replaces the standard painting altogether, so selection, focus marks and icons of the style
    // do not appear. The frame colour fills the whole cell and the inner colour is laid over it,
    // which leaves the frame as a thin edge.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int look = index.data(kLookRole).toInt();
        const CellColours c = coloursof(look);
        const QRect r = option.rect;
        // The view uses the same painter for the other cells; without save and restore the clip
        // set here would hide their text.
        p->save();
        p->fillRect(r, c.frame);
        const bool choice = look == LookChoice || look == LookChoiceHilited;
        // The choice list's cells run into the next row: no frame at their bottom.
        p->fillRect(choice ? r.adjusted(1, 1, -1, 0) : r.adjusted(1, 1, -1, -1), c.inner);
        if (look != LookBlank) {
            // Names are drawn twice, one pixel apart, to look heavier. A selected name has
            // LookHilited instead and is drawn once.
            const bool twice = look == LookName;
            p->setFont(choice ? cellfont(11, true) : cellfont(12, false));
            p->setPen(c.text);
            // Text is neither wrapped nor shortened with dots; the clip stops a long one at the
            // frame before it reaches the next column.
            p->setClipRect(r.adjusted(1, 1, -1, -1));
            // This point is the left end of the text's baseline, not a corner. In an 18-pixel row
            // the baseline lies 14 pixels below the top, in a 14-pixel choice row 12.
            const QPoint at(r.left() + 4, r.top() + r.height() - (choice ? 2 : 4));
            const QString text = index.data(Qt::DisplayRole).toString();
            p->drawText(at, text);
            if (twice)
                p->drawText(at + QPoint(1, 0), text);
        }
        p->restore();
    }
};

// The header row: a bevel of seven rings, the title in white drawn twice.
class BevelHeader : public QHeaderView {
public:
    explicit BevelHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
    {
        setSectionsClickable(false);
        setHighlightSections(false);
        setFixedHeight(20);
    }

protected:
    // Fills the section, then draws rings from the edge inwards and the title on top. The area
    // inside the last ring keeps the fill colour.
    void paintSection(QPainter* p, const QRect& rect, int section) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing, false);
        p->fillRect(rect, QColor(0x20, 0x20, 0x80));
        for (int k = 0; k < 7; ++k) {
            // Blue falls off with the square of the distance from the innermost ring, and the mask
            // keeps it in the range QColor accepts. Ring 0 gives 128 - 147 = -19, which wraps to
            // 237; ring 1 gives 20, ring 2 gives 53 and ring 6 gives 125, close to the fill's 128.
            const int blue = (0x80 - 3 * (7 - k) * (7 - k)) & 0xFF;
            p->setPen(QColor(0x20, 0x20, blue));
            p->setBrush(Qt::NoBrush);
            // A one-pixel outline covers one pixel more than the rectangle's width and height,
            // hence the extra -1 at the right and bottom.
            p->drawRect(rect.adjusted(k, k, -k - 1, -k - 1));
        }
        const QString title = model() ? model()->headerData(section, Qt::Horizontal).toString() : QString();
        p->setFont(cellfont(13, false));
        p->setPen(Qt::white);
        const QPoint at(rect.left() + 4, rect.top() + rect.height() - 4);
        p->drawText(at, title);
        p->drawText(at + QPoint(1, 0), title);
        p->restore();
    }
};

// Makes the table the three list dialogs share. An empty headers list gives a single column with
// the header hidden. Rows are added by the caller.
QTableWidget* paintedtable(QWidget* parent, const char* name, const QStringList& headers, int rowheight)
{
    auto* t = new QTableWidget(parent);
    t->setObjectName(QString::fromLatin1(name));
    // The column count comes before the labels because labels are given only to columns that
    // exist.
    t->setColumnCount(int(std::max<qsizetype>(headers.size(), 1)));
    if (headers.isEmpty()) {
        t->horizontalHeader()->hide();
    } else {
        // This replaces the header the table was born with, so widths and stretching have to be
        // set after this function returns.
        t->setHorizontalHeader(new BevelHeader(t));
        t->setHorizontalHeaderLabels(headers);
    }
    t->verticalHeader()->hide();
    // The style's own minimum could be taller than the 14-pixel choice rows and would override the
    // height set next.
    t->verticalHeader()->setMinimumSectionSize(1);
    t->verticalHeader()->setDefaultSectionSize(rowheight);
    t->setShowGrid(false);
    // Qt's selection is off because the dialogs mark the chosen row themselves, through the look
    // numbers.
    t->setSelectionMode(QAbstractItemView::NoSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without focus in the table, the keyboard stays with the dialog and its buttons.
    t->setFocusPolicy(Qt::NoFocus);
    // setItemDelegate does not take ownership; passing the table as parent is what frees the
    // painter.
    t->setItemDelegate(new CellPainter(t));
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return t;
}

// Creates the item on first use and reuses it later, so a refresh can run as often as needed. The
// table owns the item.
void setcell(QTableWidget* t, int row, int column, const QString& text, int look)
{
    QTableWidgetItem* item = t->item(row, column);
    if (!item) {
        item = new QTableWidgetItem();
        t->setItem(row, column, item);
    }
    item->setText(text);
    item->setData(kLookRole, look);
}

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Keeps Return on the OK button even after another button was clicked and took the focus.
    b->setAutoDefault(false);
    return b;
}

// Plain text, so that a help text or banner containing a tag-like "<" is shown as written.
QLabel* caption(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

uint32_t doubletime() { return inputState().doubleClickTicks(); }

// Presses on a table reach f with their row and tick; a double click is two presses.
void onpress(QTableWidget* t, const std::function<void(int row, uint32_t now)>& f)
{
    // f is copied into the handler because the connection lives on after onpress has returned.
    auto handle = [f](int row, int) {
        // The time is taken at the press itself, not when f runs, so a delay in the event loop
        // does not stretch the gap between two presses.
        const uint32_t now = clock().ticks();
        // Once the press is over: f may open another window.
        QTimer::singleShot(0, [f, row, now] { f(row, now); });
    };
    QObject::connect(t, &QTableWidget::cellPressed, handle);
    // Qt reports the second press of a quick pair on a cell as a double click and not as another
    // cellPressed; without this line the second press would be lost.
    QObject::connect(t, &QTableWidget::cellDoubleClicked, handle);
}

using Dialog = RejectHookDialog;

// ---------------------------------------------------------------- the parameter editor

class ParamDialog : public Dialog {
public:
    // All state lives in the handler's page. Controls only send message numbers or row presses,
    // and refresh then redraws everything from the page.
    explicit ParamDialog(ParamEditorHandler& h) : editor(h)
    {
        setObjectName(QStringLiteral("ParamEditor"));
        auto* column = new QVBoxLayout(this);
        auto* top = new QHBoxLayout();
        banner = caption(this, "4001");
        QFont bold = banner->font();
        bold.setBold(true);
        banner->setFont(bold);
        popup = new QComboBox(this);
        popup->setObjectName(QStringLiteral("4000"));
        top->addWidget(banner, 1);
        top->addWidget(popup);
        column->addLayout(top);
        table = paintedtable(this, "3011",
                             {QStringLiteral("Items"), QStringLiteral("Current value"), QStringLiteral("New value")},
                             kRowHeight);
        // The items column fits the longest name ("Maximum number of markers per class").
        table->setColumnWidth(0, 270);
        table->setColumnWidth(1, 160);
        table->setColumnWidth(2, 160);
        // The last column takes whatever width is left, so its 160 above does not hold once the
        // window is wider.
        table->horizontalHeader()->setStretchLastSection(true);
        table->setMinimumWidth(270 + 160 + 160 + 24);
        column->addWidget(table, 1);
        help = caption(this, "3001");
        help->setFrameShape(QFrame::StyledPanel);
        help->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        help->setMinimumHeight(5 * help->fontMetrics().height());
        column->addWidget(help);
        auto* row = new QHBoxLayout();
        QPushButton* helpbutton = button(this, "5008", QStringLiteral("Help"));
        QPushButton* quit = button(this, "5000", QStringLiteral("Quit"));
        revert = button(this, "3002", QStringLiteral("Revert"));
        QPushButton* back = button(this, "5006", QStringLiteral("Back"));
        cancel = button(this, "3006", QStringLiteral("Cancel"));
        QPushButton* ok = button(this, "5004", QStringLiteral("OK"));
        ok->setDefault(true);
        row->addWidget(helpbutton);
        row->addWidget(quit);
        row->addWidget(revert);
        row->addStretch(1);
        row->addWidget(back);
        row->addWidget(cancel);
        row->addWidget(ok);
        column->addLayout(row);
        // The message sent is not always the button's object name: Revert is named 3002 but sends
        // 5002, and Cancel is named 3006 but sends 901.
        connect(helpbutton, &QPushButton::clicked, [this] { send(5008, 0); });
        connect(quit, &QPushButton::clicked, [this] { send(5000, 0); });
        connect(revert, &QPushButton::clicked, [this] { send(5002, 0); });
        connect(back, &QPushButton::clicked, [this] { send(5006, 0); });
        connect(cancel, &QPushButton::clicked, [this] { send(901, 0); });
        connect(ok, &QPushButton::clicked, [this] { send(5004, 0); });
        // activated comes only from a choice by the user, not from refresh refilling the list. The
        // value sent counts from 1, while page.context is used as an index from 0.
        connect(popup, &QComboBox::activated, [this](int index) { send(4000, index + 1); });
        // Read at the moment of dismissal, because the page may show or hide Cancel while the
        // dialog is open. With Cancel hidden, nothing is sent and the dialog stays.
        onreject = [this] {
            if (editor.page.cancelShown)
                send(901, 0);
        };
        onpress(table, [this](int row, uint32_t now) {
            // Presses arrive late through a timer; one that comes after the dialog has its result
            // is dropped.
            if (result >= 0)
                return;
            editor.press(row, now);
            refresh();
        });
        refresh();
        // The opening height follows the rows up to 20: 12 rows give 250 + 216 = 466 pixels, 30
        // rows give 250 + 360 = 610 and the table scrolls.
        const int rows = std::min<int>(int(editor.page.rows.size()), 20);
        resize(620, 250 + rows * kRowHeight);
    }

    // A negative answer from the handler keeps the dialog open; zero or more becomes the result
    // and closes it. Once there is a result, further messages are not passed on.
    void send(int message, int value)
    {
        if (result >= 0)
            return;
        const int r = editor.message(message, value);
        refresh();
        if (r >= 0) {
            result = r;
            accept();
        }
    }

    // Copies the whole page into the widgets and is called after each message and press, so the
    // handler needs to change only its page. The constructor may call it only after all the
    // widgets exist.
    void refresh()
    {
        const ParamEditorPage& p = editor.page;
        setWindowTitle(QString::fromUtf8(p.title.c_str()));
        help->setText(qs(p.help));
        cancel->setVisible(p.cancelShown);
        revert->setEnabled(p.revertEnabled);
        banner->setText(QString::fromUtf8(p.banner.c_str()));
        popup->setVisible(p.contextShown);
        {
            // Clearing and refilling moves the current index several times; the blocker keeps
            // those changes silent until the end of this block.
            const QSignalBlocker quiet(popup);
            popup->clear();
            for (const std::string& c : p.contexts)
                popup->addItem(QString::fromUtf8(c.c_str()));
            popup->setCurrentIndex(p.context);
        }
        table->setRowCount(int(p.rows.size()));
        for (int r = 0; r < int(p.rows.size()); ++r) {
            const ParamEditorPage::Row& row = p.rows[size_t(r)];
            // A blank row is not highlighted even when the page names it, and a hilited of -1
            // matches no row.
            const bool hilited = r == p.hilited && !row.blank;
            auto text = [](const std::string& s) {
                return s.empty() ? QStringLiteral("No value") : QString::fromUtf8(s.c_str());
            };
            // All three cells are rewritten, since the same row may have held a parameter before
            // this refresh.
            if (row.blank) {
                for (int c = 0; c < 3; ++c)
                    setcell(table, r, c, QString(), LookBlank);
                continue;
            }
            setcell(table, r, 0, text(row.name), hilited ? LookHilited : LookName);
            setcell(table, r, 1, text(row.current), hilited ? LookHilited : LookValue);
            // Selection wins over change: a changed value in the selected row is green, and turns
            // red once another row is selected.
            setcell(table, r, 2, text(row.next), hilited ? LookHilited : row.changed ? LookChanged : LookValue);
        }
        table->viewport()->update();
    }

    // Held by reference, so the handler has to outlive the dialog.
    ParamEditorHandler& editor;
    QTableWidget* table;
    QLabel *help, *banner;
    QComboBox* popup;
    QPushButton *revert, *cancel;
    // -1 means no result yet, and is also what runParamEditor returns if the dialog closes without
    // one. The name hides QDialog::result(), so dialog.result is this field and not Qt's accept
    // code.
    int result = -1;
};

// ---------------------------------------------------------------- the value list

class ValueDialog : public Dialog {
public:
    // current may be null, and then no row is marked. Both vectors are kept by reference and have
    // to outlive the dialog.
    ValueDialog(const std::vector<std::string>& v, const std::string* current, const std::vector<std::string>& h)
        : values(v), helps(h)
    {
        setObjectName(QStringLiteral("ValueList"));
        setWindowTitle(QStringLiteral("Kestrivale - Values"));
        // At most 32 values are listed. With 40 values and the current one at index 35, it is
        // neither shown nor marked.
        n = int(std::min<size_t>(values.size(), 32));
        // The loop runs to the end, so among equal values the last one is marked as current.
        for (int i = 0; i < n; ++i)
            if (current && values[size_t(i)] == *current)
                currentrow = i;
        auto* column = new QVBoxLayout(this);
        table = paintedtable(this, "200", {QStringLiteral("Values")}, 16);
        table->horizontalHeader()->setStretchLastSection(true);
        table->setRowCount(n);
        column->addWidget(table, 1);
        help = caption(this, "3001");
        help->setFrameShape(QFrame::StyledPanel);
        help->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        help->setText(qs("\r\rClick on one item to view help."));
        help->setMinimumHeight(3 * help->fontMetrics().height());
        column->addWidget(help);
        auto* row = new QHBoxLayout();
        row->addStretch(1);
        QPushButton* cancel = button(this, "5002", QStringLiteral("Cancel"));
        QPushButton* ok = button(this, "5004", QStringLiteral("OK"));
        ok->setDefault(true);
        row->addWidget(cancel);
        row->addWidget(ok);
        column->addLayout(row);
        connect(cancel, &QPushButton::clicked, [this] { finish(-1); });
        // OK without a selected row gives -2, which keeps it apart from Cancel's -1.
        connect(ok, &QPushButton::clicked, [this] { finish(selected >= 0 ? selected : -2); });
        onreject = [this] { finish(-1); };
        onpress(table, [this](int r, uint32_t now) {
            if (clicks.press(r, now, doubletime()))
                return;  // a second press only counts the time
            if (r < 0 || r >= n)
                return;
            // An empty first help text turns help off for the whole list. A row beyond the end of
            // helps leaves the previous text standing: with 3 helps, a press on row 4 still
            // selects it but changes no help.
            if (!helps.empty() && size_t(r) < helps.size() && !helps[0].empty())
                help->setText(qs(crlines(helps[size_t(r)])));
            selected = r;
            refresh();
        });
        refresh();
        // The window cannot be resized and grows with the list: 10 values give 136 + 160 = 296
        // pixels, the full 32 give 648.
        setFixedSize(400, 136 + 16 * n);
    }

    // Works on its own copy, so the caller's help text keeps its line feeds. The result uses
    // carriage returns, like the hint shown at the start.
    static std::string crlines(std::string s)
    {
        for (char& c : s)
            if (c == '\n')
                c = '\r';
        return s;
    }

    void finish(int r)
    {
        result = r;
        accept();
    }

    // The selected row is tested first, so the current value loses its red while it is selected.
    void refresh()
    {
        for (int r = 0; r < n; ++r)
            setcell(table, r, 0, QString::fromUtf8(values[size_t(r)].c_str()),
                    r == selected ? LookHilited : r == currentrow ? LookListCurrent : LookListValue);
        table->viewport()->update();
    }

    const std::vector<std::string>& values;
    const std::vector<std::string>& helps;
    QTableWidget* table;
    QLabel* help;
    ClickMemory clicks;
    // result starts as Cancel's value. selected only becomes the result when OK is pressed.
    int n = 0, currentrow = -1, selected = -1, result = -1;
};

// ---------------------------------------------------------------- the choice list

class ChoiceDialog : public Dialog {
public:
    // There is no OK button: a choice is made by a second press on a row, and dismissing the
    // dialog gives -1.
    ChoiceDialog(const std::string& title, const std::vector<std::string>& items)
    {
        setObjectName(QStringLiteral("ChoiceList"));
        // The first line names the dialog, the second says what is chosen.
        const size_t cr = title.find('\r');
        // Without a carriage return, cr is npos and substr takes the whole title.
        setWindowTitle(QString::fromUtf8(title.substr(0, cr).c_str()));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* subtitle = caption(this, "SubTitle");
        // "Genes\rPick one" gives the window title "Genes" and the line "Pick one  (double click
        // on your choice)". With nothing after the carriage return, only the general hint is
        // shown.
        const std::string second = cr == std::string::npos ? std::string() : title.substr(cr + 1);
        subtitle->setText(QString::fromUtf8((second.empty() ? std::string("Double click on your choice.")
                                                            : second + "  (double click on your choice)")
                                                .c_str()));
        subtitle->setContentsMargins(4, 2, 4, 2);
        column->addWidget(subtitle);
        table = paintedtable(this, "3011", {}, kChoiceRowHeight);
        table->horizontalHeader()->setStretchLastSection(true);
        table->setFrameShape(QFrame::NoFrame);
        const int n = int(items.size());
        table->setRowCount(n);
        for (int r = 0; r < n; ++r)
            setcell(table, r, 0, QString::fromUtf8(items[size_t(r)].c_str()), LookChoice);
        // Fewer than 18 choices: the list is as tall as they are; more scroll.
        // As wide as its widest choice, so that no choice is cut.
        const int visible = n + 2 > 2 && n + 2 < 20 ? n : 18;
        // Has to be the font CellPainter uses for choices, or the measured widths would not match
        // the painted text. The 12 added below covers the 4-pixel indent and some room at the
        // right.
        const QFontMetrics metrics(cellfont(11, true));
        int width = 278;
        for (const std::string& item : items)
            width = std::max(width, metrics.horizontalAdvance(QString::fromUtf8(item.c_str())) + 12);
        // 5 choices give a height of 70 pixels, 40 give 18 * 14 = 252. The width lies between 278
        // and 900; a choice wider than that is cut, as there is no horizontal scroll bar.
        table->setFixedSize(std::min(width, 900), kChoiceRowHeight * visible);
        column->addWidget(table);
        onreject = [this] { finish(-1); };
        // result stays -2 while the dialog is open, so a press delivered after finish is ignored.
        onpress(table, [this, n](int r, uint32_t now) {
            if (r < 0 || r >= n || result != -2)
                return;
            if (clicks.press(r, now, doubletime())) {
                finish(r);
                return;
            }
            // Only the look numbers change. item(i, 0) exists for each row because the constructor
            // filled them all.
            for (int i = 0; i < n; ++i)
                table->item(i, 0)->setData(kLookRole, i == r ? LookChoiceHilited : LookChoice);
            table->viewport()->update();
        });
        adjustSize();
    }

    void finish(int r)
    {
        result = r;
        accept();
    }

    QTableWidget* table;
    ClickMemory clicks;
    int result = -2;
};

} // namespace

// Returns the non-negative number with which the handler ended the dialog, or -1 if it closed
// without one.
int runParamEditor(ParamEditorHandler& editor)
{
    ParamDialog dialog(editor);
    execModal(dialog);
    return dialog.result;
}

// Returns the index of the chosen value, -1 for Cancel or -2 for OK with no row selected. An empty
// list still opens and can give only the negative results.
int runValueList(const std::vector<std::string>& values, const std::string* current,
                 const std::vector<std::string>& helps)
{
    ValueDialog dialog(values, current, helps);
    execModal(dialog);
    return dialog.result;
}

int runChoiceList(const std::string& title, const std::vector<std::string>& items)
{
    // A list without choices has nothing to pick.
    if (items.empty())
        return -1;
    ChoiceDialog dialog(title, items);
    execModal(dialog);
    // Folds every negative result into -1, so callers have a single value for no choice.
    return dialog.result < 0 ? -1 : dialog.result;
}

// form supplies the first contents and is written only after accept has agreed to the new ones; on
// Cancel it is unchanged and the result is false.
bool runPreferencesDialog(RunPreferencesForm& form, const std::function<bool(const RunPreferencesForm&)>& accept)
{
    Dialog dialog;
    dialog.setObjectName(QStringLiteral("RunPreferences"));
    dialog.setWindowTitle(QStringLiteral("Kestrivale - Run Preferences"));
    auto* column = new QVBoxLayout(&dialog);
    auto* fields = new QFormLayout();
    auto* maxage = new QLineEdit(QString::fromUtf8(form.maxage.c_str()), &dialog);
    maxage->setObjectName(QStringLiteral("3002"));
    maxage->setEnabled(form.maxageEnabled);
    fields->addRow(QStringLiteral("Maximum age of the run:"), maxage);
    auto* period = new QLineEdit(QString::fromUtf8(form.period.c_str()), &dialog);
    period->setObjectName(QStringLiteral("4006"));
    fields->addRow(QStringLiteral("Log refresh during a run (ms):"), period);
    column->addLayout(fields);
    // Appends to the column at once, so the order of the calls below is the order on screen.
    auto check = [&](const char* name, const char* text, bool on) {
        auto* box = new QCheckBox(QString::fromUtf8(text), &dialog);
        box->setObjectName(QString::fromLatin1(name));
        box->setChecked(on);
        column->addWidget(box);
        return box;
    };
    QCheckBox* runonload = check("4004", "Start the optimization when a file is loaded", form.runonload);
    QCheckBox* keeplog = check("4008", "Keep the log (saved at quit, reloaded at start)", form.keeplog);
    QCheckBox* welcome = check("4010", "Show the welcome window at start-up", form.showwelcome);
    QCheckBox* online = check("4012", "Open help pages on the web", form.onlinehelp);
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    QPushButton* cancel = button(&dialog, "5002", QStringLiteral("Cancel"));
    QPushButton* ok = button(&dialog, "5000", QStringLiteral("OK"));
    ok->setDefault(true);
    row->addWidget(cancel);
    row->addWidget(ok);
    column->addLayout(row);
    bool accepted = false;
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, [&] {
        // Starts from a copy of form, so a member without a field here, such as maxageEnabled,
        // keeps its value.
        RunPreferencesForm typed = form;
        typed.maxage = maxage->text().toUtf8().toStdString();
        typed.period = period->text().toUtf8().toStdString();
        typed.runonload = runonload->isChecked();
        typed.keeplog = keeplog->isChecked();
        typed.showwelcome = welcome->isChecked();
        typed.onlinehelp = online->isChecked();
        // A refusal leaves the dialog open with the typed text still in the fields, so it can be
        // corrected. Numbers are handed over as text; this dialog does not check them itself.
        if (!accept(typed))
            return;
        form = typed;
        accepted = true;
        dialog.accept();
    });
    execModal(dialog);
    return accepted;
}

} // namespace kvp
