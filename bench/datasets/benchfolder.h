// The generated folder the database benchmarks list: 10,000 files, a sixth
// each .csv .ksg .ksp .kst .ksc .txt, every project with a one-line notes
// section, every other file a small data set.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// Fills folder (ending with '/', made when missing); false when it cannot.
inline bool fillbenchfolder(const std::string& folder)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const char* exts[6] = {"csv", "ksg", "ksp", "kst", "ksc", "txt"};
    for (int i = 0; i < 10000; ++i) {
        const std::string ext = exts[i % 6];
        const std::string path = folder + "file" + std::to_string(i) + "." + ext;
        FILE* f = fopen(path.c_str(), "w");
        if (!f)
            return false;
        if (ext == "ksg" || ext == "ksp")
            fprintf(f, "<ProjectNotes>\n>Notes of project %d\n</ProjectNotes>\n<FileParam>\n</FileParam>\n", i);
        else
            fprintf(f, "ID,Description,a\ng%d,d,1\n", i);
        fclose(f);
    }
    return true;
}

// A fresh temporary folder (ending with '/'), or empty.
inline std::string benchtempfolder(const char* name)
{
    std::string dir = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    if (!mkdtemp(dir.data()))
        return {};
    return dir + "/";
}
