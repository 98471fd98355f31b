// The message box, the yes/no question, the text prompt, the analysis choice
// and the welcome window, built in code.
#include "platform/qtshellwindows.h"

#include "engine/report.h"
#include "graphics/grservices.h"
#include "platform/dialogs.h"
#include "platform/fieldlimit.h"
#include "platform/rejectdialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kvp {

namespace {

// Builds five modal boxes from Qt widgets and turns the user's press into a return value or, for
// the welcome window, into command codes for its handler. A run function puts the dialog on the
// stack, fills a column, ends it with a row of buttons and hands it to execModal, which blocks
// until the box closes. The button lambdas capture that function's locals by reference, which
// holds because the locals outlive the exec call. Answers travel in those locals and not in the
// dialog's result code, since buttons with different meanings close with accept.
QString qs(const std::string& s) { return QString::fromUtf8(displaytext(s).c_str()); }

using Box = RejectHookDialog;

// The parent owns the button. Autodefault is off because Qt would otherwise let whichever button
// has the focus take Return; this way Return stays with the one button given setDefault.
QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// The text of a box: plain (never markup), wrapped, selectable.
QLabel* statictext(QWidget* parent, const std::string& text)
{
    // The message, yes/no and text boxes share this label and its fixed object name, so a search
    // for METE128 has to start from one particular box.
    auto* label = new QLabel(qs(text), parent);
    label->setObjectName(QStringLiteral("METE128"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A wrapping label can be squeezed into a narrow column by the layout; 320 pixels is the
    // floor.
    label->setMinimumWidth(320);
    return label;
}

// The column fills from the top and takes ownership of the row, so call this after adding the
// widgets that belong above the buttons.
QHBoxLayout* buttonrow(QVBoxLayout* column)
{
    auto* row = new QHBoxLayout();
    column->addLayout(row);
    return row;
}

// Sets the common title. runAnalysisChoice and runWelcomeWindow put their own title over it, so
// this call has to come first.
void setupbox(Box& box, const char* name)
{
    box.setObjectName(QString::fromLatin1(name));
    box.setWindowTitle(QStringLiteral("Kestrivale"));
}

} // namespace

// Blocks in a nested event loop until the dialog closes. Callers read their own locals or fields
// afterwards and ignore the returned code.
int execModal(QDialog& dialog)
{
    QWidget* active = QApplication::activeWindow();
    if (active && active != &dialog) {
        // A sheet of the active window.
        dialog.setParent(active, dialog.windowFlags() | Qt::Dialog);
        // Window modality blocks only the windows the dialog hangs on, so it depends on the
        // setParent call before it. That call passes the window flags again because setParent
        // without them would make the dialog an embedded child.
        dialog.setWindowModality(Qt::WindowModal);
    } else {
        // With no other active window there is no parent to block, so the whole application is
        // blocked instead.
        dialog.setWindowModality(Qt::ApplicationModal);
    }
    return dialog.exec();
}

void runMessageWindow(const std::string& text, const std::string& help, const HelpCall& onhelp)
{
    Box box;
    setupbox(box, "MessageWindow");
    auto* column = new QVBoxLayout(&box);
    column->addWidget(statictext(&box, text));
    QHBoxLayout* row = buttonrow(column);
    QPushButton* helpbutton = button(&box, "MEHE136", QStringLiteral("Help"));
    // Without a page there is nothing to open: no help button.
    helpbutton->setVisible(!help.empty());
    row->addWidget(helpbutton);
    row->addStretch(1);
    QPushButton* ok = button(&box, "MEOK", QStringLiteral("OK"));
    ok->setDefault(true);
    row->addWidget(ok);
    // Help leaves the box open, so the page can be read beside the message. An empty onhelp is
    // skipped, because calling an empty std::function throws.
    QObject::connect(helpbutton, &QPushButton::clicked, [&] {
        if (!help.empty() && onhelp)
            onhelp(help);
    });
    QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
    execModal(box);
}

bool runYesNoWindow(const std::string& text, const std::string& help, const HelpCall& onhelp)
{
    Box box;
    setupbox(box, "YesNoWindow");
    bool answer = false;  // No unless Yes was pressed
    auto* column = new QVBoxLayout(&box);
    column->addWidget(statictext(&box, text));
    QHBoxLayout* row = buttonrow(column);
    QPushButton* helpbutton = button(&box, "YNME136", QStringLiteral("Help"));
    helpbutton->setVisible(!help.empty());
    row->addWidget(helpbutton);
    row->addStretch(1);
    QPushButton* no = button(&box, "YNKO", QStringLiteral("No"));
    QPushButton* yes = button(&box, "YNOK", QStringLiteral("Yes"));
    // Return gives Yes, unless the question is one whose safe answer is No.
    const bool sayno = questiondefaultsno();
    // Exactly one of the two buttons becomes the default. The policy is read once, while the box
    // is built.
    yes->setDefault(!sayno);
    no->setDefault(sayno);
    row->addWidget(no);
    row->addWidget(yes);
    QObject::connect(helpbutton, &QPushButton::clicked, [&] {
        if (!help.empty() && onhelp)
            onhelp(help);
    });
    QObject::connect(yes, &QPushButton::clicked, [&] {
        answer = true;
        box.accept();
    });
    // No closes with accept just as Yes does; answer tells them apart and is still false here.
    QObject::connect(no, &QPushButton::clicked, &box, &QDialog::accept);
    execModal(box);
    return answer;
}

// text goes in as the suggested answer and comes out as the typed one. The result is true only
// after OK.
bool runGetTextWindow(const std::string& prompt, std::string& text)
{
    Box box;
    setupbox(box, "GetTextWindow");
    bool cancelled = true;
    auto* column = new QVBoxLayout(&box);
    column->addWidget(statictext(&box, prompt));
    auto* edit = new QLineEdit(QString::fromUtf8(text.c_str()), &box);
    edit->setObjectName(QStringLiteral("GTRE128"));
    column->addWidget(edit);
    column->addWidget(limitfield(edit, 254, QStringLiteral("The answer holds at most 254 bytes: the rest was left out.")));
    // With the suggestion selected, the first key typed replaces it.
    edit->selectAll();
    QHBoxLayout* row = buttonrow(column);
    row->addStretch(1);
    QPushButton* cancel = button(&box, "GTKO", QStringLiteral("Cancel"));
    QPushButton* ok = button(&box, "GTOK", QStringLiteral("OK"));
    ok->setDefault(true);
    row->addWidget(cancel);
    row->addWidget(ok);
    QObject::connect(ok, &QPushButton::clicked, [&] {
        cancelled = false;
        box.accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, &box, &QDialog::reject);
    execModal(box);
    // Any way out other than OK lands here and empties text, so the caller's suggestion is gone.
    // OK on an empty field also gives an empty text; only the return value separates the two.
    if (cancelled) {
        text.clear();
        return false;
    }
    // The field keeps at most 254 bytes, never half a character.
    text = edit->text().toUtf8().toStdString();
    return true;
}

// Returns the index of the open tab after Go (0 to 2), 254 after Quit and 255 after Cancel. With
// cancancel false, only Go and Quit lead out.
int runAnalysisChoice(bool cancancel, const HelpCall& onhelp)
{
    // The tab last chosen is where the next choice starts.
    static int lasttab = 0;
    Box box;
    setupbox(box, "MainWindow");
    box.setWindowTitle(QStringLiteral("Kestrivale - Choose the analysis"));
    // Starts as the Cancel value, so a close that sets nothing counts as Cancel.
    int choice = 255;
    auto* column = new QVBoxLayout(&box);
    auto* tabs = new QTabWidget(&box);
    tabs->setObjectName(QStringLiteral("tabs128"));
    // The order of the entries is the order of the tabs and so the value returned: Go on "Gaussian
    // Mixture" gives 1. Moving an entry changes what callers receive.
    const struct {
        const char* name;
        const char* label;
        const char* text;
    } panes[3] = {
        {"tabs129", "Distance Clustering",
         "Partition the genes into clusters of similar expression profiles.\n\n"
         "The clustering minimises the total within-cluster variance over a profile distance "
         "(Pearson coefficient, standard correlation or Euclidean distance)."},
        {"tabs130", "Gaussian Mixture",
         "Cluster the genes with a mixture of Gaussian distributions.\n\n"
         "Each cluster is a Gaussian component fitted to its genes; genes that fit no cluster can be "
         "left in a noise cluster."},
        {"tabs131", "Class Markers",
         "Select the genes that separate the classes of the experiments.\n\n"
         "The marker genes are scored, and the class of test experiments is predicted with a "
         "prediction strength."},
    };
    for (const auto& p : panes) {
        auto* pane = new QWidget(tabs);
        pane->setObjectName(QString::fromLatin1(p.name));
        auto* layout = new QVBoxLayout(pane);
        auto* label = new QLabel(QString::fromUtf8(p.text), pane);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        layout->addWidget(label);
        tabs->addTab(pane, QString::fromUtf8(p.label));
    }
    // This needs the tabs to exist and has to precede the connect below. Adding the first tab
    // makes it current and signals index 0, which would overwrite lasttab if the handler were
    // already connected.
    tabs->setCurrentIndex(lasttab);
    tabs->setMinimumSize(460, 170);
    // Records a tab as soon as it is opened, so the next call starts there even if this one ends
    // with Cancel or Quit.
    QObject::connect(tabs, &QTabWidget::currentChanged, [](int index) { lasttab = index; });
    column->addWidget(tabs);
    QHBoxLayout* row = buttonrow(column);
    QPushButton* help = button(&box, "HECL", QStringLiteral("Help"));
    QPushButton* quit = button(&box, "QUCL", QStringLiteral("Quit"));
    QPushButton* cancel = button(&box, "CLCH128", QStringLiteral("Cancel"));
    QPushButton* go = button(&box, "GOCL", QStringLiteral("Go"));
    cancel->setEnabled(cancancel);
    go->setDefault(true);
    row->addWidget(help);
    row->addStretch(1);
    row->addWidget(quit);
    row->addWidget(cancel);
    row->addWidget(go);
    QObject::connect(help, &QPushButton::clicked, [&] {
        if (onhelp)
            onhelp("GenInfo/GenInfoAnalysisSelection.htm");
    });
    QObject::connect(go, &QPushButton::clicked, [&] {
        choice = tabs->currentIndex();
        box.accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, [&] {
        choice = 255;
        box.accept();
    });
    QObject::connect(quit, &QPushButton::clicked, [&] {
        choice = 254;
        box.accept();
    });
    // Escape and the close box cancel only when Cancel may be pressed.
    box.onreject = [&] {
        // Going through the button keeps one path for cancelling: its handler sets choice and
        // closes the box.
        if (cancel->isEnabled())
            cancel->click();
    };
    execModal(box);
    return choice;
}

// The window decides nothing itself: a press becomes a code for the handler, and the handler's
// answer decides whether the window stays.
void runWelcomeWindow(WelcomeHandler& handler)
{
    Box box;
    setupbox(box, "Welcome");
    box.setWindowTitle(QStringLiteral("Welcome to Kestrivale"));
    auto* column = new QVBoxLayout(&box);
    auto* title = new QLabel(QStringLiteral("Welcome to Kestrivale"), &box);
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    title->setFont(big);
    column->addWidget(title);
    auto* text = new QLabel(QStringLiteral("Kestrivale analyses gene-expression data: it clusters genes with a "
                                           "grouping genetic algorithm, or selects the marker genes that separate "
                                           "classes of experiments.\n\nOpen one of the sample projects to see what it "
                                           "does, or continue and open your own data (File > Open)."),
                            &box);
    text->setWordWrap(true);
    text->setMinimumWidth(420);
    column->addWidget(text);
    auto* samples = new QFrame(&box);
    samples->setFrameShape(QFrame::StyledPanel);
    auto* samplecolumn = new QVBoxLayout(samples);
    QPushButton* clustering = button(samples, "WELO", QStringLiteral("Open the sample clustering project"));
    QPushButton* classmarking = button(samples, "WECM", QStringLiteral("Open the sample class-marking project"));
    QPushButton* wrappers = button(samples, "WEGS163", QStringLiteral("Install the GeneSpring wrappers"));
    QPushButton* help = button(samples, "WEHE", QStringLiteral("Help"));
    samplecolumn->addWidget(clustering);
    samplecolumn->addWidget(classmarking);
    samplecolumn->addWidget(wrappers);
    samplecolumn->addWidget(help);
    column->addWidget(samples);
    wrappers->setEnabled(!handler.hostMode());
    auto* dontshow = new QCheckBox(QStringLiteral("Do not show this window at the next start"), &box);
    dontshow->setObjectName(QStringLiteral("WECB162"));
    column->addWidget(dontshow);
    QHBoxLayout* row = buttonrow(column);
    QPushButton* quit = button(&box, "WEEX", QStringLiteral("Quit"));
    QPushButton* ok = button(&box, "WEOK", QStringLiteral("Continue"));
    ok->setDefault(true);
    row->addWidget(quit);
    row->addStretch(1);
    row->addWidget(ok);
    // True from the handler closes the window, false leaves it open for another choice. The state
    // of the check box goes along with each code, so the handler learns it whichever button is
    // pressed.
    auto send = [&](const char* code) {
        if (handler.command(code, dontshow->isChecked()))
            box.accept();
    };
    QObject::connect(ok, &QPushButton::clicked, [&] { send("WEOK"); });
    QObject::connect(clustering, &QPushButton::clicked, [&] { send("WELO"); });
    QObject::connect(classmarking, &QPushButton::clicked, [&] { send("WECM"); });
    // The code sent is WEGS, while the button's object name is WEGS163; the two are not
    // interchangeable.
    QObject::connect(wrappers, &QPushButton::clicked, [&] { send("WEGS"); });
    QObject::connect(help, &QPushButton::clicked, [&] { send("WEHE"); });
    QObject::connect(quit, &QPushButton::clicked, [&] { send("WEEX"); });
    // Dismissing the window counts as Continue, so the handler still receives the check box, and
    // the window stays if the handler answers false.
    box.onreject = [&] { send("WEOK"); };
    execModal(box);
}

} // namespace kvp
