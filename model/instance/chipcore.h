// The part of the clustering instance that needs nothing of the engine's
// classes: its fields and defaults, the run parameters, the parameter file
// and the data readers. The clustering instance derives from it and
// supplies the object count.
#pragma once

#include "model/data/dataset.h"
#include "model/instance/displaymode.h"
#include "model/instance/params.h"

#include <cstdint>
#include <string>

class BHString;

class chipcore {
public:
    // Allocates the data set's tables, names and sizes the graph windows and
    // sets the display and run defaults.
    chipcore();
    // Releases the data set, its tables and the comparison file names.
    virtual ~chipcore();
    chipcore(const chipcore&) = delete;
    chipcore& operator=(const chipcore&) = delete;

    // --- what the instance supplies ---
    // The number of genes of the data set (the grouping instance's object count).
    virtual void setobjcount(uint32_t n) = 0;
    virtual uint32_t objcount() const = 0;

    // --- run parameters ---
    // Loads the parameter file and the defaults, then shows the editor unless
    // a statistics file is named; the editor's result (2 cancelled, 3 quit).
    virtual char loadsaveparams(char flag);
    // Kind of listed row `row`: 0 free text, 1 choice list, 2 yes/no; fills
    // choices (ended by null) and their help texts.
    // The texts handed out are the program's own and must not be written.
    virtual int ParamEntryType(int row, char** choices, char** helps);
    // Checks and applies the text typed for listed row `row`: null when
    // accepted, else the text to show (valid until the next call on this task).
    virtual const char* ParamEntryInput(int row, const char* text, char force);
    virtual const char* ParamFullCheck(char context);
    // Applies a value text without checks (capacities still hold).
    virtual void setparamvalue(unsigned number, const char* text);
    virtual void setdisttypeparams(unsigned t);
    // Writes the parameter file; 1 when written.
    char saveparamfile();
    virtual char saveparamfilecore(BHString& out);
    // Writes the parameters to the log.
    virtual void paramdescription();
    const char* runtitle() const { return runtitlebuf; }
    // Clusters a solution may hold: the pending count of a population being
    // rebuilt, else the clusters sought; and the fixed size, min(genes, 255).
    unsigned chipmaxnbrgroups() const { return pendingnbrgroups != -1 ? unsigned(pendingnbrgroups) : nbrofkmeans; }
    unsigned chipfixednbrgroups() const { return objcount() < 255 ? objcount() : 255; }

    // Checks and applies a value by parameter number (ParamEntryInput after
    // the row is found).
    virtual const char* paramentrybynumber(int number, const char* text, char force);
    // The parameter file in use: the "-f" name, else "bchipprm.txt" in the
    // configuration folder.
    std::string paramfilepath() const;

    // --- data reading ---
    // Reads comma-separated data into the loaded data set, or into a new
    // hand-over structure stored through ext; mode 0 a data file, 1 or 2 the
    // "<RawData>" section of a project. 1 when a data set was read.
    char readcsvdata(const char* path, brenchipdatatype** ext, char mode);
    // Reads a host-program classification into gspclassif; the records read.
    uint32_t readgspringclassif(const char* path);
    // Whether the first line of a file marks a feature file, and its reader.
    virtual bool isfeaturefile(const std::string& firstline);
    virtual char readbabeldata(const char* path, brenchipdatatype** ext);
    // Reads a host-program hand-over file (standard input without a path)
    // into the loaded data set; 1 when a data set was read (hostexport.h).
    char readgspdata(const char* path);
    // Restores the run parameters saved in a clustering project; 0 when
    // restored, 1 when some are missing, 2 when one is there but unusable.
    virtual int loadKSGParam(const char* path);

    // --- fields ---
    unsigned char namedclustersok = 0;  // the user agreed to optimise named clusters
    paramdefstr* paramdefs;
    char runtitlebuf[256];
    const char* const* grptypenames;
    // View switches of the cluster window.
    unsigned char biggraphmode = 0, showpoints = 0, showhulls = 0, showclustersize = 0, showpca = 0;
    unsigned char showunass = 1;
    unsigned char heatrowheight = 0;    // pixels of one gene row of the heat map
    unsigned char profilepanelmode = 0;
    int32_t profilepaneltop = 0;
    unsigned char showlines = 0, showcenters = 0, showvariances = 0, showvalactivities = 0;
    unsigned char randomdata = 0;       // the data set is random test data
    unsigned char beingdestroyed = 0;
    std::string ksppath;        // class-marking project being worked on, empty when none
    std::string ksgpath;        // clustering project being worked on, empty when none
    std::string datafilename;   // last comma-separated file read: name
    std::string datafolder;     //   and folder
    // The Closest Clusters pane.
    unsigned char modeclo = 0;
    int32_t index1clo = 0;   // positions in the cluster order and the closest list
    int32_t index2clo = 0;
    uint32_t nofshownclo = 0;
    int32_t selobjclo = 0;
    // The 3-D popup menu and the colour-strip drag, kept for the views.
    unsigned char popup3dmode = 0;
    int32_t popup3dgroup = 0, popup3dgene = 0;
    unsigned char stripdragmode = 0, stripdragged = 0;
    // Linear maps of a data value or a principal-axis coordinate to the 2-D view.
    float datascalex = 0, pcascalex = 0, dataoffsetx = 0, pcaoffsetx = 0;
    int16_t selectx = 0, selecty = 0, selectz = 0;
    DisplayMode mode2d = DISPLAYHEAT;
    unsigned char colorbyvalue = 0;
    float dscreen = 0, teta1 = 0, teta2 = 0, teta3 = 0, deltax = 0, deltay = 0, perspec = 0;
    unsigned char dragmode = 0;
    unsigned char firstdisplay = 0;
    unsigned char resetclosest = 0;   // the closest-clusters viewer starts over
    unsigned char simplepoints = 0, stripmovevisible = 0;
    // The rotation pane's pressed button (0 none, 1 to 4) and the step of its animation.
    unsigned char rotbutton = 0, rotstep = 0;
    int32_t hithull = -1;  // cluster of the hull hit by the last 3-D press, -1 none
    int32_t* genescreenpos = nullptr;
    int32_t selectedgene = -1;
    float maxvalue = 0, locmaxvalue = 0, chomaxvalue = 0;
    unsigned char listisup = 0, drawallgenes = 0;
    float heatmaxvalue = 0;
    uint32_t instanceseed = 0;  // seed of the random test data
    uint32_t runseed = 0;       // seed of the run, taken at each preparation
    float datamax = 0, datamin = 0, pcamax = 0, pcamin = 0;
    // Kept by the views while the 3-D graph is dragged.
    int32_t rotatex = 0, rotatey = 0;
    float rotatestart[6] = {0, 0, 0, 0, 0, 0};
    uint32_t rejecttotal = 0;   // genes rejected by the last read
    bool readfailureshown = false;  // the last failed read told the user why in a message
    uint32_t nbrinit = 0, nbrmutate = 0, nbrcross = 0;
    int32_t pendingnbrgroups = -1;  // clusters of a population being rebuilt, -1 none
    unsigned char nbrvariants = 0, variantflag1 = 0, variantflag2 = 0;

    // Parts of the loading shared by the instance kinds: the file's values
    // and the defaults; then the editor (unless a statistics file is named),
    // with its title and whether a quit request asks first.
    void loadparamvalues();
    char editparams(const char* title, char flag, bool askbeforequit);
};

// Heat-map colours (0x00BBGGRR): the red-green ramp, its dimmed form for
// hidden clusters, and the colour of a missing value.
extern uint32_t genexpcolor[15];
extern uint32_t genexpcolordown[15];
extern uint32_t NAcolor;
// Size of one gene in the graphs.
extern int32_t GENEGRWID, GENEGRHEI;
extern unsigned char dataweighted;
// The next initialisation takes its clusters from the gene names or descriptions.
extern unsigned char loadname2id;
extern int32_t group2draw, group2draw2;
extern unsigned char drawhulledges, translucent3D;
// The host program's column order: the experiment of each column, -1 none.
extern long gspcolxlat[MAXMEASURES];
extern unsigned char gspcolxlatok;
extern int32_t classif2return;
// The ten classification files of the comparison (257 bytes each), or null.
constexpr int NBRCLCOMPFILES = 10;
constexpr int CLCOMPFNAMELEN = 257;
extern char** clcompfnames;

// Variants of the Gaussian-mixture instance, which its operations call.
void ks2setdisttypeparams(chipcore& inst, unsigned t);
const char* ks2paramfullcheck(chipcore& inst, char context);
void ks2paramdescription();
char ks2loadsaveparams(chipcore& inst, char flag);
// Per measure, range = maximum - minimum.
void ks2setminmaxvals(const float* minima, const float* maxima, float* ranges, char flag);
