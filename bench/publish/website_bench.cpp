// Publishes the web site of a k-means clustering without dialogs and prints
// the seconds of its parts:
//   website_bench DATA.csv OUTDIR [K]   (K 10 by default, fixed seed)
// Pictures 800 x 400 and thumbnails, the 3-D page "mydata" with gene IDs and
// annotations, notes "Bench notes".
#include "viewsbench.h"

#include "engine/population.h"
#include "model/distance/chipindi.h"
#include "model/instance/chipinstance.h"
#include "publish/page3d.h"
#include "publish/page3dscene.h"
#include "publish/website.h"
#include "publish/websitedata.h"
#include "publish/websitepublisher.h"
#include "views/clusterframe.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

// Loads the expression file into a headless host, clusters it, then makes the site in four
// consecutive stages: the 3-D page, the pictures, the tables and the HTML pages. The clock
// readings t0 to t4 bound those stages, so loading and clustering stay out of the figures. All
// stages read the same chipindi, the population's best copy, which has to exist before the first
// one starts.
int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: website_bench DATA.csv OUTDIR [K]\n");
        return 2;
    }
    const uint32_t k = argc > 3 ? uint32_t(std::atoi(argv[3])) : 10u;
    benchhost bench("website_bench");
    views::installclusterviews();
    ViewsHost host;
    host.SetLogStream(nullptr, false);
    host.SetReportStream(nullptr);
    macApp.set(&host);
    host.window->AllocateWH(1000, 800);
    const std::string exe = fs::path(argv[0]).parent_path().string() + "/";
    if (!readclustering({exe, "-p8", "-r4242", "-s"}, argv[1]))
        return 1;
    nbrofkmeans = k;
    currentpopulation->initpopulation();
    // Taken only after initpopulation(), and the cast is unchecked: bestcopy must really be a
    // chipindi.
    chipindi& x = *static_cast<chipindi*>(currentpopulation->bestcopy);
    selectgrdevice(0);
    // Same 1000 x 800 as the window allocated above; keep the two in step.
    views::resizeframeto(x, 1000, 800);
    grindishown = &x;
    for (uint32_t p = 0; p < x.nbrgroups; ++p)
        x.infoat(p).visible = 1;

    // The trailing slash matters, because file names are appended to this string directly.
    const std::string site = fs::absolute(argv[2]).string() + "/";
    fs::create_directories(site);
    publish::SiteOptions options;
    options.save = true;
    options.pictures = options.indexpictures = options.view3d = options.notes = true;
    options.width = 800, options.height = 400, options.quality = 2;

    const auto t0 = benchclock::now();
    publish::Page3DFields fields;
    fields.geneids = fields.annotations = true;
    const std::string viewer = std::string(KV_SOURCE_DIR) + "/app/PreviewHTML/Java Classes/KSJava3DViewer/";
    const std::string model = publish::page3dscene(x, fields);
    publish::savepage3d(site + "index3D.html", fields, publish::page3dview(x), model, true, viewer);
    const auto t1 = benchclock::now();

    publish::SiteServices services = publish::windowservices(x, options);
    // A phantom group with members adds one picture after the ordinary groups: with 10 groups, i
    // runs from 0 to 10 and the last file is Grp10.jpg.
    for (uint32_t i = 0; i < x.nbrgroups + (x.phantom().grpsize ? 1 : 0); ++i) {
        fs::create_directories(site + "GRPPictures");
        services.profilepicture(int(i), site + "GRPPictures/Grp" + std::to_string(i) + ".jpg");
        services.thumbnail(int(i), site + "GRPPictures/SmGrp" + std::to_string(i) + ".jpg");
    }
    const auto t2 = benchclock::now();

    publish::SiteData data = publish::websitedata(x, 0, false);
    data.notes = "Bench notes";
    const auto t3 = benchclock::now();
    options.pictures = options.indexpictures = false;  // made above
    // With both picture options off, empty services are passed, so t3 to t4 holds no picture work
    // counted before.
    publish::writesite(data, options, site, publish::SiteServices{});
    const auto t4 = benchclock::now();

    long long bytes = 0;
    int files = 0;
    // Walks the folder after t4, so counting is not timed; files already in OUTDIR are counted
    // too.
    for (const auto& e : fs::recursive_directory_iterator(site))
        if (e.is_regular_file())
            ++files, bytes += (long long)e.file_size();
    printf("%u genes x %u experiments, k = %u\n", x.nbrobj, nbrmeasures, k);
    printf("3-D page and model: %.3f s (%zu bytes of model)\n", seconds(t0, t1), model.size());
    printf("pictures: %.3f s\n", seconds(t1, t2));
    printf("In, Out and closest tables: %.3f s\n", seconds(t2, t3));
    printf("index and cluster pages: %.3f s\n", seconds(t3, t4));
    printf("site: %d files, %lld bytes, %.3f s\n", files, bytes, seconds(t0, t4));
    endviewsrun();
    // The local host is destroyed before bench, so macApp goes back to the bench's own host first.
    macApp.set(&bench.host);
    deleteapplication();
    return 0;
}
