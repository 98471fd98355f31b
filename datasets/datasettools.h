// The dataset tools the project explorer starts on the data sets of its
// organism. Each runs its tool modally over the explorer; in a program
// without them (the defaults) the explorer's buttons say the tool is not
// available. After the tool returns, the explorer itself lists the folder
// again and summarises the selection as each button requires.
#pragma once

class ChipDB;

class DatasetTools {
public:
    virtual ~DatasetTools() = default;
    virtual bool available() { return false; }
    // The import wizard ("Import data", 750 x 544) on the selected file (null
    // when none) and the listed folder: 1 when it saved a data set.
    virtual int importdata(ChipDB& explorer, const char* file, const char* folder)
    {
        (void)explorer, (void)file, (void)folder;
        return 0;
    }
    // The dataset merger ("Dataset Merger", 500 x 300) on the listed folder
    // (explorer.listing): 1 when it saved a merged file.
    virtual int merge(ChipDB& explorer) { (void)explorer; return 0; }
    // The tools on the selected data set: its full path and its file name.
    // The dataset filter ("Dataset Filtering Window", 750 x 580).
    virtual int filter(ChipDB& explorer, const char* path, const char* name)
    {
        (void)explorer, (void)path, (void)name;
        return 0;
    }
    // The attribute editor ("Edit file attributes", 600 x 400).
    virtual int editattributes(ChipDB& explorer, const char* path, const char* name)
    {
        (void)explorer, (void)path, (void)name;
        return 0;
    }
    // The experiment remover ("Remove experiments", 500 x 400).
    virtual int exclude(ChipDB& explorer, const char* path, const char* name)
    {
        (void)explorer, (void)path, (void)name;
        return 0;
    }
};

// Never null; null puts the defaults back.
DatasetTools& datasettools();
void setdatasettools(DatasetTools* tools);
// Makes the tools above the explorer's: the program's.
void installdatasettools();
