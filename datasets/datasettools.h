// The dataset tools the project explorer starts on the data sets of its
// organism: one entry per tool, filled at start-up by the program
// (shell/engineapps.cpp) once the tool exists. Each entry runs its tool
// modally over the explorer; while an entry is null the explorer's button
// says the tool is not available yet. After the tool returns, the explorer
// itself lists the folder again and summarises the selection as each
// button requires.
#pragma once

class ChipDB;

struct DatasetTools {
    // The import wizard ("Import data", 750 x 544) on the selected file (null
    // when none) and the listed folder: 1 when it saved a data set.
    int (*importdata)(ChipDB& explorer, const char* file, const char* folder) = nullptr;
    // The dataset merger ("Dataset Merger", 500 x 300) on the listed folder
    // (explorer.listing): 1 when it saved a merged file.
    int (*merge)(ChipDB& explorer) = nullptr;
    // The tools on the selected data set: its full path and its file name.
    // The dataset filter ("Dataset Filtering Window", 750 x 580).
    int (*filter)(ChipDB& explorer, const char* path, const char* name) = nullptr;
    // The attribute editor ("Edit file attributes", 600 x 400).
    int (*editattributes)(ChipDB& explorer, const char* path, const char* name) = nullptr;
    // The experiment remover ("Remove experiments", 500 x 400).
    int (*exclude)(ChipDB& explorer, const char* path, const char* name) = nullptr;
};

// The program's one set of entries.
DatasetTools& datasettools();
