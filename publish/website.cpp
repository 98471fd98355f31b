/*
 * Builds the pages of a cluster web site as strings of HTML and writes them to a folder. writesite
 * drives it: it composes the index, has the pictures made, then writes index.html, the notes and
 * one page for each cluster. Pages and pictures find one another by name alone, so the number in
 * clusterN.html, GrpN.jpg and SmGrpN.jpg must stay the cluster's position in data.clusters. Text
 * from the clusters is put in through appendhtml, while fixed labels go in as they are. The
 * shading of gene rows rests on rowparity, a counter shared by the cluster pages.
 */
#include "publish/website.h"

#include "engine/callbacks.h"
#include "engine/makefolder.h"
#include "engine/report.h"
#include "engine/safefile.h"
#include "publish/websitetext.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace publish {

namespace {

// MM_swapImage takes its arguments in threes (name, filler, new picture) and stops two short of
// the end, so the four that rolloverbutton passes make a single swap. It keeps the old picture in
// oSrc and the image in MM_sr, from which MM_swapImgRestore puts it back.
const char* const rolloverjs =
    "<script language=\"JavaScript\" type=\"text/JavaScript\">\n"
    "<!--\n"
    "function MM_swapImgRestore() { //v3.0\n"
    "  var i,x,a=document.MM_sr; for(i=0;a&&i<a.length&&(x=a[i])&&x.oSrc;i++) x.src=x.oSrc;\n"
    "}\n"
    "function MM_preloadImages() { //v3.0\n"
    "  var d=document; if(d.images){ if(!d.MM_p) d.MM_p=new Array();\n"
    "    var i,j=d.MM_p.length,a=MM_preloadImages.arguments; for(i=0; i<a.length; i++)\n"
    "    if (a[i].indexOf(\"#\")!=0){ d.MM_p[j]=new Image; d.MM_p[j++].src=a[i];}}\n"
    "}\n"
    "function MM_findObj(n, d) { //v4.01\n"
    "  var p,i,x;  if(!d) d=document; if((p=n.indexOf(\"?\"))>0&&parent.frames.length) {\n"
    "    d=parent.frames[n.substring(p+1)].document; n=n.substring(0,p);}\n"
    "  if(!(x=d[n])&&d.all) x=d.all[n]; for (i=0;!x&&i<d.forms.length;i++) x=d.forms[i][n];\n"
    "  for(i=0;!x&&d.layers&&i<d.layers.length;i++) x=MM_findObj(n,d.layers[i].document);\n"
    "  if(!x && d.getElementById) x=d.getElementById(n); return x;\n"
    "}\n"
    "function MM_swapImage() { //v3.0\n"
    "  var i,j=0,x,a=MM_swapImage.arguments; document.MM_sr=new Array; for(i=0;i<(a.length-2);i+=3)\n"
    "   if ((x=MM_findObj(a[i]))!=null){document.MM_sr[j++]=x; if(!x.oSrc) x.oSrc=x.src; x.src=a[i+2];}\n"
    "}\n"
    "//-->\n"
    "</script>\n";

// The first ten colour the fit classes p0 to p9, lowest fit first, and the eleventh is for the
// unclassified cluster, UN. GenerateHeader relies on that order and on the length of 11.
const char* const fitcolours[11] = {"#B00000", "#A02000", "#904000", "#805000", "#706000", "#607000",
                                    "#508000", "#409000", "#20A000", "#00B000", "#FF0000"};

// Raised before it is used, so after setrowparity(0) the first line is odd. GenerateGroup does not
// reset it: counting from 0, a page of three lines makes the next page start on eve.
unsigned long rowparity = 0;

// name serves twice, as the image's name and as the argument by which the script finds it, so two
// buttons on one page need different names. The page must also carry rolloverjs, or the mouse
// events call functions that don't exist.
void rolloverbutton(std::string& page, const char* name, const char* link, const char* up, const char* down,
                    const char* alt)
{
    page += std::string("<a href=\"") + link + "\" onMouseOut=\"MM_swapImgRestore()\" onMouseOver=\"MM_swapImage('" +
            name + "','','" + down + "',1)\"><img src=\"" + up + "\" alt=\"" + alt + "\" name=\"" + name +
            "\" width=\"98\" height=\"22\" border=\"0\"></a>\n";
}

void bannertable(std::string& page, const char* logo, bool help)
{
    page += "<table width=\"100%\" border=\"2\" cellspacing=\"0\" cellpadding=\"0\" bordercolor=\"#330066\">\n"
            "  <tr>\n"
            "    <td width=\"60\" bgcolor=\"#330066\"><div align=\"center\"><img src=\"";
    page += logo;
    page += "\" width=\"48\" height=\"48\"></div></td>\n"
            "    <td><p><font size=\"+1\">&nbsp;Generated with <a href=\"https://www.kestrivale.org/Kestrivale/"
            "Kestrivale.htm\">Kestrivale</a></font>&reg;<br>\n"
            "      &nbsp;&nbsp;<a href=\"https://www.kestrivale.org/\">www.kestrivale.org</a></p></td>\n";
    if (help) {
        page += "    <td width=\"110\"><div align=\"center\">";
        rolloverbutton(page, "Help", "Images/IndexHelp.html", "Images/ButHelpUp.gif", "Images/ButHelpDown.gif",
                       "View Help");
        page += "</div></td>\n";
    }
    page += "  </tr>\n</table>\n";
}

// text is put in unescaped and runs straight into the linked word, so it has to end with a space.
void linktable(std::string& page, const char* label, const char* text, const char* link)
{
    page += "<br>\n<table width=\"100%\" border=\"2\" cellpadding=\"0\" cellspacing=\"0\" bordercolor=\"#330066\">\n"
            "  <tr>\n    <td width=\"9%\" bgcolor=\"#330066\"><div align=\"center\"><font color=\"#FFFFFF\" "
            "size=\"+2\"><strong>";
    page += label;
    page += "</strong></font></div></td>\n    <td width=\"91%\">&nbsp;&nbsp;&nbsp;&nbsp;";
    page += text;
    page += std::string("<a href=\"") + link + "\">here</a>.</td>\n  </tr>\n</table>\n";
}

// Puts a null before a text and treats two nulls as equal, since strcmp can't take one: null
// against "x" gives 0 - 1 = -1. Otherwise the order is by bytes, so ASCII capitals precede small
// letters.
int compare(const char* a, const char* b)
{
    if (!a || !b)
        return (a ? 1 : 0) - (b ? 1 : 0);
    return std::strcmp(a, b);
}

// Gives a cell without a closest cluster as null, so that it sorts ahead of one whose closest name
// is merely empty.
const char* closestof(const TableCell& c) { return c.hasclosest ? c.closest.c_str() : nullptr; }

} // namespace

const char* rolloverscript() { return rolloverjs; }

void appendbanner(std::string& page, const char* logo, bool help) { bannertable(page, logo, help); }

// name and description are kept as pointers, so their text must outlive the cell and its copies;
// closest is copied. A null closest is recorded in hasclosest, because the stored empty string
// alone couldn't be told from a real empty name. noin and noout aren't touched here.
void FillTableCell(TableCell* cell, int position, const char* name, const char* description, float in, float out,
                   float fit, const char* closest, unsigned long closestNumber)
{
    cell->position = position;
    cell->name = name;
    cell->description = description;
    cell->in = in;
    cell->out = out;
    cell->fit = fit;
    cell->hasclosest = closest != nullptr;
    cell->closest = closest ? closest : "";
    cell->closestnumber = closestNumber;
}

bool lineorfIDascend(const TableCell& a, const TableCell& b) { return compare(a.name, b.name) < 0; }
bool linedescrascend(const TableCell& a, const TableCell& b) { return compare(a.description, b.description) < 0; }
bool lineclosestascend(const TableCell& a, const TableCell& b) { return compare(closestof(a), closestof(b)) < 0; }
bool tablecellinascend(const TableCell& a, const TableCell& b) { return a.in < b.in; }
bool tablecelloutascend(const TableCell& a, const TableCell& b) { return a.out < b.out; }
bool tablecellfitascend(const TableCell& a, const TableCell& b) { return a.fit < b.fit; }

// column follows the table heads: 0 ID, 1 Description, 2 In, 3 Out, 4 Fit, 5 Closest. A value
// outside these, such as -1, leaves the cells in the order they came, and as the sort is stable,
// equal cells keep that order too.
void sortcells(std::vector<TableCell>& cells, int column)
{
    static bool (*const orders[6])(const TableCell&, const TableCell&) = {
        lineorfIDascend, linedescrascend, tablecellinascend, tablecelloutascend, tablecellfitascend, lineclosestascend};
    if (column >= 0 && column < 6)
        std::stable_sort(cells.begin(), cells.end(), orders[column]);
}

// fullStyle writes the rules for the cell ids that AddOneGeneLine uses, so a page with gene lines
// must ask for it; without it colour goes unused. The head is closed here, and the caller opens
// the body.
void GenerateHeader(std::string& page, const std::string& title, bool fullStyle, int scriptMode, uint32_t colour)
{
    page += "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<html>\n<head>\n<title>";
    appendhtml(page, title);
    page += "</title>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">\n";
    if (scriptMode == 1 || scriptMode == 2)
        page += rolloverjs;
    page += "<STYLE TYPE=\"text/css\">\n";
    if (fullStyle) {
        page += "TD#odd {font-size: x-small;background-color: #" + BHColor2Html(PastelizeColor(colour, 232, 255)) +
                ";}\n";
        page += "TD#eve {font-size: x-small;background-color: #" + BHColor2Html(PastelizeColor(colour, 224, 248)) +
                ";}\n";
        for (int k = 0; k < 11; ++k) {
            page += k < 10 ? "TD#p" + std::to_string(k) : std::string("TD#UN");
            page += std::string(" {font-weight: bold;color: #FFFFFF;text-align: center;font-size: x-small;"
                                "background-color: ") +
                    fitcolours[k] + ";}\n";
        }
        // The styles C0 to C14 match the remainder by 15 that AddOneGeneLine takes, so both must
        // change together. The lettering is white on a dark colour and black on a light one.
        for (int k = 0; k < 15; ++k)
            page += "TD#C" + std::to_string(k) + " {font-weight: bold;color: #" +
                    (IsColorDark(bgipalette[k]) ? "FFFFFF" : "000000") +
                    ";text-align: center;font-size: x-small;background-color: #" + BHColor2Html(bgipalette[k]) +
                    ";}\n";
        page += "a:hover { color: red; }\n";
    } else {
        page += "a:hover { color: red; }\ntable{border:2px solid;}\n";
    }
    page += "</STYLE>\n</head>\n";
}

void AddOneInfoLine(std::string& page, const char* label, const std::string& value)
{
    page += "  <tr>\n    <td width=\"180\" bgcolor=\"#000099\"><font color=\"#FFFFFF\" size=\"-1\"><strong>&nbsp;";
    page += label;
    page += "</strong></font></td>\n    <td><font size=\"-1\">&nbsp;";
    appendhtml(page, value);
    page += "</font></td>\n  </tr>\n";
}

void GenerateOneTableLine(std::string& page, const std::string& name, int size, uint32_t colour,
                          const std::string& link)
{
    page += "  <tr>\n    <td><div align=\"center\">";
    appendhtml(page, name);
    page += "</div></td>\n    <td><div align=\"center\">" + std::to_string(size) + "</div></td>\n";
    page += "    <td bgcolor=\"#" + BHColor2Html(colour) + "\">&nbsp;</td>\n";
    page += "    <td><div align=\"center\"><a href=\"" + htmltext(link) + "\">View</a></div></td>\n  </tr>\n";
}

void AddIndexPictures(std::string& page, const SiteData& data, const SiteOptions& options)
{
    if (!options.indexpictures)
        return;
    const int count = data.count();
    // Rounds up to whole rows of five: 12 clusters give 16 / 5 = 3 rows, whose last three cells
    // are filled with blanks below. No clusters give 4 / 5 = 0 rows and an empty table.
    const int rows = (count + 4) / 5;
    page += "<br>\n<table width=\"100%\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\" bgcolor=\"#330066\" "
            "bordercolor=\"#330066\">\n  <tr>\n    <td><div align=\"center\"><font color=\"#FFFFFF\" "
            "size=\"+1\"><strong>Clusters Preview</strong></font></div></td>\n  </tr>\n</table>\n";
    page += "<table width=\"100%\" border=\"2\" cellpadding=\"0\" cellspacing=\"0\" bordercolor=\"#330066\">\n";
    for (int row = 0; row < rows; ++row) {
        page += "  <tr>\n";
        for (int col = 0; col < 5; ++col) {
            const int k = 5 * row + col;
            if (k < count) {
                // With hasunclassified set, the last cluster is the unclassified one and gets
                // colour 255. The others go round the palette by fifteens, so cluster 16 has the
                // colour of cluster 1.
                const uint32_t c = data.hasunclassified && k == count - 1 ? 255u : bgipalette[k % 15];
                const std::string n = std::to_string(k);
                page += "    <td width=\"20%\" height=\"100\" bgcolor=\"#" + BHColor2Html(PastelizeColor(c, 232, 255)) +
                        "\"><div align=\"center\"><a href=\"cluster" + n + ".html\"><img src=\"GRPPictures/SmGrp" +
                        n + ".jpg\" width=\"75\" height=\"80\" border=\"0\"></a></div></td>\n";
            } else {
                page += "    <td width=\"20%\" height=\"90\" bgcolor=\"#ffffff\">&nbsp;</td>\n";
            }
        }
        page += "  </tr>\n";
    }
    page += "</table>\n";
}

// Leaves body and html open for writesite to close. The onLoad call fetches the pressed Help
// picture ahead, so that it is ready for the first rollover.
void GenerateIndex(std::string& page, const SiteData& data, const SiteOptions& options, const std::string& generated)
{
    GenerateHeader(page, "Kestrivale clustering results", false, 1, 255);
    page += "<body bgcolor=\"#FFFFFF\" background=\"Images/background.gif\" "
            "onLoad=\"MM_preloadImages('Images/ButHelpDown.gif')\">\n";
    bannertable(page, "Images/KS5.gif", true);
    page += "<br>\n";
    page += "<table width=\"500\" border=\"1\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\" "
            "bordercolor=\"#000000\">\n  <tr bgcolor=\"#666666\">\n"
            "    <th width=\"40%\"><div align=\"center\"><font color=\"#FFFFFF\"><strong>Cluster\n"
            "        Name</strong></font></div></th>\n"
            "    <th width=\"22%\"><div align=\"center\"><font color=\"#FFFFFF\"><strong>Cluster\n"
            "        Size</strong></font></div></th>\n"
            "    <th width=\"13%\"><div align=\"center\"><font color=\"#FFFFFF\"><strong>Color</strong></font></div></th>\n"
            "    <th width=\"25%\"><div align=\"center\"><font color=\"#FFFFFF\"><strong>View content</strong></font>"
            "</div></th>\n  </tr>\n";
    // Links go by position and not by name, so clusters with equal names still lead to their own
    // pages.
    for (int i = 0; i < data.count(); ++i) {
        const SiteCluster& c = data.clusters[size_t(i)];
        GenerateOneTableLine(page, c.name, int(c.cells.size()), c.colour, "cluster" + std::to_string(i) + ".html");
    }
    page += "</table>\n";
    if (options.view3d)
        linktable(page, "3D", "To view a 3D representation of the \nclusters click ", "index3D.html");
    if (options.notes)
        linktable(page, "Notes", "To view the project notes \nclick ", "notes.html");
    AddIndexPictures(page, data, options);
    page += "<br>\n<table width=\"400\" border=\"1\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\" "
            "bordercolor=\"#003399\">\n";
    AddOneInfoLine(page, "Clustering type", data.gaussian ? "Gaussian" : "Standard");
    AddOneInfoLine(page, "Distance measure", data.distance);
    AddOneInfoLine(page, "Log all measures first", data.logfirst ? "Yes" : "No");
    AddOneInfoLine(page, "Number of profiles", std::to_string(data.profiles));
    AddOneInfoLine(page, "Number of samples", std::to_string(data.samples));
    AddOneInfoLine(page, "Kestrivale Version", data.release);
    AddOneInfoLine(page, "KS Detailed Version", data.detail);
    AddOneInfoLine(page, "HTML generated", generated);
    page += "</table>\n";
}

void setrowparity(unsigned long value) { rowparity = value; }

// Writes one row of six cells. In and Out show three significant digits, 0.12345 becoming 0.123,
// or a blank when noin or noout is set.
void AddOneGeneLine(std::string& page, const TableCell& cell, unsigned long unclassifiednumber)
{
    ++rowparity;
    const char* id = rowparity & 1 ? "odd" : "eve";
    const std::string td = std::string("<td id=\"") + id + "\">";
    char number[64];
    page += "<tr>";
    page += td;
    if (cell.name)
        appendhtml(page, cell.name);
    else
        page += "&nbsp;";
    page += "</td>" + td;
    if (cell.description)
        appendhtml(page, cell.description);
    else
        page += "&nbsp;";
    page += "</td>";
    std::snprintf(number, sizeof number, "%.3g", double(cell.in));
    page += td + (cell.noin ? "&nbsp;" : number) + "</td>";
    std::snprintf(number, sizeof number, "%.3g", double(cell.out));
    page += td + (cell.noout ? "&nbsp;" : number) + "</td>";
    // An entry with Out but no In leaves Fit blank and still shows its closest cluster. A negative
    // fit or a missing Out blanks both cells and ends the row early, which also covers noin and
    // noout set together. Otherwise Fit is shown.
    if (cell.noin && !cell.noout) {
        page += td + "&nbsp;</td>";
    } else if (cell.fit < 0 || cell.noout) {
        page += td + "&nbsp;</td>" + td + "&nbsp;</td></tr>\n";
        return;
    } else {
        const double fit = double(cell.fit);
        // Picks the class by tenths and clamps both ends: 0.57 gives class 5 and the text 57.00 %,
        // while 1.0 would give 10 without the clamp, and there is no style p10.
        const int k = fit > 0.9 ? 9 : fit < 0.1 ? 0 : int(10 * fit);
        std::snprintf(number, sizeof number, "%.2f %%", 100 * fit);
        page += "<td id=\"p" + std::to_string(k) + "\">" + number + "</td>";
    }
    // Number 17 gives 17 % 15 = 2 and so style C2, unless it is the unclassified cluster's number,
    // which gets UN.
    if (cell.closestnumber == unclassifiednumber)
        page += "<td id=\"UN\">";
    else
        page += "<td id=\"C" + std::to_string(cell.closestnumber % 15) + "\">";
    if (cell.hasclosest)
        appendhtml(page, cell.closest);
    page += "</td></tr>\n";
}

// Builds its head without GenerateHeader, so it has to add the rollover script itself for the Back
// button.
std::string notespage(const std::string& notes)
{
    std::string page = "<HTML>\n<HEAD>\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=iso-8859-1\">\n"
                       "<TITLE>Project Notes</TITLE>\n";
    page += rolloverjs;
    page += "</HEAD>\n<BODY bgcolor=\"#FFFFFF\" background=\"Java%20Classes/KSJava3DViewer/background.gif\">\n";
    bannertable(page, "Java%20Classes/KSJava3DViewer/KS5.gif", false);
    page += "<br>\n";
    rolloverbutton(page, "Image3", "index.html", "Images/ButBackUp.gif", "Images/ButBackDown.gif", "Back to index");
    page += "<br>\n<br>\n";
    // The notes keep their markup: the user writes them for this page.
    // Non-ASCII goes out as references, true to the declared charset.
    for (size_t i = 0; i < notes.size();) {
        // nextcodepoint has to move i on, as the loop has no step of its own. Code point 233, for
        // one, goes out as a decimal reference to 233.
        const uint32_t cp = nextcodepoint(notes, i);
        if (cp == '\n')
            page += "<br>\n";
        else if (cp < 0x80)
            page += char(cp);
        else
            page += "&#" + std::to_string(cp) + ";";
    }
    page += "</body>\n</html>\n";
    return page;
}

namespace {

bool writepage(const std::string& path, const std::string& page)
{
    if (writefileatomically(path.c_str(), page.data(), page.size()))
        return true;
    message(0, "Can't open %s for writing.", path.c_str());
    return false;
}

} // namespace

// position must lie within data.clusters, as it isn't checked here. The page is closed and written
// here too, unlike the index.
bool GenerateGroup(const SiteData& data, const SiteOptions& options, int position, const std::string& site)
{
    const SiteCluster& c = data.clusters[size_t(position)];
    const std::string path = site + "cluster" + std::to_string(position) + ".html";
    std::string page;
    // An estimate to spare regrowth, 256 bytes a row and 8192 for the rest: 1000 cells reserve
    // 264192 bytes. A longer page still grows as needed.
    page.reserve(256 * c.cells.size() + 8192);
    GenerateHeader(page, c.name, true, 2, c.colour);
    const std::string colour = BHColor2Html(c.colour);
    page += "<body bgcolor=\"#FFFFFF\" background=\"Images/background.gif\" "
            "onLoad=\"MM_preloadImages('Images/ButBackDown.gif','Images/ButHelpDown.gif')\">\n";
    page += "<table width=\"100%\" border=\"3\" cellpadding=\"0\" cellspacing=\"0\" bordercolor=\"#" + colour +
            "\">\n  <tr>\n    <td width=\"30\" bgcolor=\"#" + colour + "\">&nbsp;</td>\n    <td>&nbsp;";
    appendhtml(page, c.name);
    page += "</td>\n    <td width=\"100\"><div align=\"center\"><strong>Size " + std::to_string(c.cells.size()) +
            "</strong></div></td>\n  </tr>\n</table>\n";
    page += "<br>\n<table width=\"220\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\n  <tr>\n    <td>";
    rolloverbutton(page, "Back", "index.html", "Images/ButBackUp.gif", "Images/ButBackDown.gif", "Back to index");
    page += "</td>\n    <td>";
    rolloverbutton(page, "Help", "Images/ClusterHelp.html", "Images/ButHelpUp.gif", "Images/ButHelpDown.gif",
                   "View Help");
    page += "</td>\n  </tr>\n</table>\n";
    if (options.pictures)
        page += "<div align=\"center\"><br>\n<img src=\"GRPPictures/Grp" + std::to_string(position) +
                ".jpg\" width=\"" + std::to_string(options.width) + "\" height=\"" +
                std::to_string(options.height) + "\" border=\"3\"><br>\n</div>\n";
    const char* font = IsColorDark(c.colour) ? "FFFFFF" : "000000";
    page += "<br>\n<table width=\"100%\" border=\"0\" cellspacing=\"1\" cellpadding=\"0\">\n  <tr bgcolor=\"#" +
            colour + "\">\n";
    // The heads stand in the order of the cells AddOneGeneLine writes and of sortcells' columns;
    // their widths add up to 100%.
    static const char* const heads[6][2] = {{"12%", "ID"},  {"51%", "Description"}, {"8%", "In"},
                                            {"8%", "Out"},  {"8%", "Fit"},         {"13%", "Closest"}};
    for (const auto& h : heads)
        page += std::string("    <td width=\"") + h[0] + "\"><div align=\"left\"><font color=\"#" + font +
                "\"><strong>&nbsp;" + h[1] + "</strong></font></div></td>\n";
    // The sort needs a copy, as data is const. Inverting walks that copy backwards, which also
    // turns round equal cells: X before Y after the sort comes out as Y, X.
    std::vector<TableCell> cells = c.cells;
    sortcells(cells, data.sortcolumn);
    if (data.inverted)
        for (auto it = cells.rbegin(); it != cells.rend(); ++it)
            AddOneGeneLine(page, *it, data.unclassifiednumber);
    else
        for (const TableCell& cell : cells)
            AddOneGeneLine(page, cell, data.unclassifiednumber);
    page += "</table>\n</body>\n</html>\n";
    return writepage(path, page);
}

// site is used as a bare prefix, so it must end with a separator. The result is false only when
// index.html can't be written; a failure in the notes or a cluster page is shown by writepage and
// the rest goes on.
bool writesite(const SiteData& data, const SiteOptions& options, const std::string& site,
               const SiteServices& services)
{
    std::string index;
    char when[64] = "";
    const time_t now = time(nullptr);
    // ctime returns a shared buffer, so its text is copied at once; if it returns null, the index
    // shows an empty time.
    if (const char* t = ctime(&now))
        std::snprintf(when, sizeof when, "%s", t);
    GenerateIndex(index, data, options, when);
    index += "</body>\n</html>\n";
    // Makes one set of pictures if its option is on. When the folder can't be made the user is
    // told and the set is skipped, but the pages are still written. With an empty make only the
    // folder is created.
    const auto pictures = [&](bool wanted, const std::function<void(int, const std::string&)>& make,
                              const char* name) {
        if (!wanted)
            return;
        const std::string folder = site + "GRPPictures/";
        if (bhmkdirfull(folder) != 0) {
            message(0, "Can't create %s", folder.c_str());
            return;
        }
        if (make)
            for (int i = 0; i < data.count(); ++i)
                make(i, folder + name + std::to_string(i) + ".jpg");
    };
    pictures(options.pictures, services.profilepicture, "Grp");
    pictures(options.indexpictures, services.thumbnail, "SmGrp");
    if ((options.pictures || options.indexpictures) && services.afterpictures)
        services.afterpictures();
    const std::string indexpath = site + "index.html";
    if (!writepage(indexpath, index))
        return false;
    if (options.notes)
        writepage(site + "notes.html", notespage(data.notes));
    for (int i = 0; i < data.count(); ++i)
        GenerateGroup(data, options, i, site);
    if (!services.open)
        return true;
    // With save off the index opens at once; with it on the user is asked first. Refusing still
    // returns true, as the site has been written.
    if (!options.save || yesno(0, "Display html files in your browser ?"))
        services.open(indexpath);
    return true;
}

} // namespace publish
