// Add-on descriptors and the registry of the add-ons folder.
#include "addons/addons.h"
#include "modelfixture.h"

#include <filesystem>

namespace {

// Tests how OneAddOn reads, writes, compares and judges a descriptor file, and how ExtAddOns lists
// a folder of them. The tests work inside the temporary configuration folder, where descriptor()
// wraps a body in the opening and closing tags and returns the path for the constructor to read.
// Reading happens in the constructors, so files must be in place before the object is made.
// Writing goes through SaveIt, which uses the path stored in the object.
class Descriptors : public ModelTest {
protected:
    std::string addonsfolder() const { return (dir / "config" / "AddOns").string() + "/"; }
    std::string descriptor(const std::string& name, const std::string& body)
    {
        return writefile("config/AddOns/" + name, "<KestrivaleAddOn>\n" + body + "</KestrivaleAddOn>\n");
    }
};

TEST_F(Descriptors, OnlyAnExecutable)
{
    OneAddOn a(descriptor("t.ksext", "Executable=/bin/true\n").c_str(), "t.ksext");
    EXPECT_TRUE(a.loaded);
    EXPECT_TRUE(a.valid);
    EXPECT_FALSE(a.Java);
    // Keys absent from the file leave their defaults: colour 255, flags off, and texts null rather
    // than empty.
    EXPECT_EQ(a.Color, 255);
    EXPECT_FALSE(a.hasinput);
    EXPECT_FALSE(a.hasoutput);
    EXPECT_STREQ(a.Executable, "/bin/true");
    EXPECT_EQ(a.Parameters, nullptr);
}

TEST_F(Descriptors, ValuesAsRead)
{
    // The word "true" does not switch the flag on, and neither does an empty value.
    const struct {
        const char* value;
        bool java;
    } flags[] = {{"yes", true}, {"Y", true}, {"Yes", true}, {"true", false}, {"", false}, {"No", false}};
    for (const auto& f : flags) {
        OneAddOn a(descriptor("j.ksext", std::string("Java=") + f.value + "\nExecutable=Main\n").c_str(), "j.ksext");
        EXPECT_EQ(bool(a.Java), f.java) << f.value;
    }
    // Numbers take their leading digits, so 12abc gives 12 and x gives 0. The carriage return
    // after hasinput=2 does no harm, and the 2 is kept as it is, not reduced to 1.
    OneAddOn numbers(descriptor("n.ksext", "Executable=x\nColor=12abc\nhasoutput=1\noutputtype=x\nhasinput=2\r\n"
                                           "inputtype=1\nCLInputStr=CLORF+CLNAME+\n")
                         .c_str(),
                     "n.ksext");
    EXPECT_EQ(numbers.Color, 12);
    EXPECT_EQ(numbers.outputtype, 0);
    EXPECT_EQ(numbers.hasinput, 2);
    EXPECT_EQ(numbers.inputtype, 1);
    EXPECT_STREQ(numbers.CLInputStr.getText(), "CLORF+CLNAME+");
    // Without its closing tag nothing is read.
    writefile("config/AddOns/open.ksext", "<KestrivaleAddOn>\nExecutable=/bin/true\n");
    // Loaded and valid are separate states: an unclosed file is loaded but not valid, while a
    // missing file is neither.
    OneAddOn open((addonsfolder() + "open.ksext").c_str(), "open.ksext");
    EXPECT_TRUE(open.loaded);
    EXPECT_FALSE(open.valid);
    EXPECT_EQ(open.Executable, nullptr);
    OneAddOn missing((addonsfolder() + "none.ksext").c_str(), "none.ksext");
    EXPECT_FALSE(missing.loaded);
    EXPECT_FALSE(missing.valid);
}

// Keys match at the start of a line only.
TEST_F(Descriptors, WholeKeysOnly)
{
    // The description holds "Executable=" in mid-line, and "JavaParameters=" ends in
    // "Parameters=". A plain substring search would take either for the shorter key.
    OneAddOn a(descriptor("k.ksext", "Description=runs Executable=/bin/evil for you\nJavaParameters=-v\nExecutable=/bin/true\n")
                   .c_str(),
               "k.ksext");
    EXPECT_STREQ(a.Executable, "/bin/true");
    EXPECT_EQ(a.Parameters, nullptr);
    EXPECT_STREQ(a.JavaParameters, "-v");
}

TEST_F(Descriptors, WrittenAndReadBack)
{
    OneAddOn a;
    OneAddOn::settext(a.path, (addonsfolder() + "new.ksext").c_str());
    // SaveIt does not make missing folders, and descriptor() has not been called here to put
    // anything in this one.
    std::filesystem::create_directories(addonsfolder());
    ASSERT_EQ(a.SaveIt(), 0);
    // Null texts and unset input or output fields write no line at all; only the three basic
    // settings are always expected.
    EXPECT_EQ(slurp(a.path), "<KestrivaleAddOn>\nJava=No\nColor=255\nForceUserDir=No\n</KestrivaleAddOn>\n");

    a.Java = 1;
    a.ForceUserDir = 1;
    // The file holds colours in decimal: 0x00FF00 is 255 * 256 = 65280.
    a.Color = 0x00FF00;
    // An empty text is written as a bare "Description=" and reads back as empty, whereas the null
    // Parameters gets no line and reads back as null.
    OneAddOn::settext(a.Description, "");
    OneAddOn::settext(a.Executable, "Main");
    OneAddOn::settext(a.JavaParameters, "-v");
    a.hasoutput = 1;
    a.outputtype = 3;
    a.hasinput = 1;
    a.inputtype = 1;
    a.CMInputStr.append("CMORF+");
    ASSERT_EQ(a.SaveIt(), 0);
    EXPECT_EQ(slurp(a.path), "<KestrivaleAddOn>\nJava=Yes\nColor=65280\nForceUserDir=Yes\nDescription=\nExecutable=Main\n"
                             "JavaParameters=-v\nhasoutput=1\noutputtype=3\nhasinput=1\ninputtype=1\nCMInputStr=CMORF+\n"
                             "</KestrivaleAddOn>\n");
    OneAddOn b(a.path, "new.ksext");
    EXPECT_TRUE(b == a);
    EXPECT_EQ(b.Parameters, nullptr);  // "JavaParameters" is no "Parameters"
    EXPECT_STREQ(b.Description, "");

    // A line break in a text would start a line of another key: the text ends there.
    OneAddOn::settext(a.Description, "tool\nExecutable=/bin/evil");
    ASSERT_EQ(a.SaveIt(), 0);
    OneAddOn c(a.path, "new.ksext");
    EXPECT_STREQ(c.Description, "tool");
    EXPECT_STREQ(c.Executable, "Main");

    OneAddOn::settext(a.path, (dir / "no" / "such" / "x.ksext").c_str());
    // The parent folder does not exist, so opening fails: the result is 1 and the user gets a
    // message naming the path.
    EXPECT_EQ(a.SaveIt(), 1);
    EXPECT_TRUE(asked("message", "Can't open " + (dir / "no" / "such" / "x.ksext").string() + " for writing."));
}

TEST_F(Descriptors, ComparedAndCopied)
{
    OneAddOn a;
    OneAddOn::settext(a.Executable, "/opt/x");
    OneAddOn b = a;
    OneAddOn::settext(b.filename, "other.ksext");
    OneAddOn::settext(b.path, "/elsewhere/other.ksext");
    b.valid = b.loaded = b.usable = 1;
    b.launchnumber = 7;
    // Equality looks at what the descriptor says. File name, path, the three state flags and the
    // launch number differ here and do not count.
    EXPECT_TRUE(a == b);
    OneAddOn::settext(b.Parameters, "");  // an empty text is no text
    EXPECT_TRUE(a == b);
    b.CLInputStr.append("CLORF+");
    EXPECT_FALSE(a == b);
    a = b;
    EXPECT_TRUE(a == b);
    // Assignment also copies the fields that equality ignores, so they are checked one by one.
    EXPECT_STREQ(a.filename, "other.ksext");
    EXPECT_EQ(a.launchnumber, 7);

    // Zero means equal, as with strcmp, and null counts as an empty text.
    EXPECT_EQ(cmpstrings(nullptr, ""), 0);
    EXPECT_EQ(cmpstrings("a", nullptr), 1);
    EXPECT_EQ(cmpstrings("a", "a"), 0);

    // The path must end in exactly ".app", in lower case, with something before it; a trailing
    // slash is enough to fail.
    const struct {
        const char* exe;
        bool bundle;
    } bundles[] = {{"/Applications/Viewer.app", true}, {"/Applications/Viewer.app/", false},
                   {"/Applications/Viewer.APP", false}, {".app", false}, {"x.app", true}};
    for (const auto& row : bundles) {
        OneAddOn::settext(a.Executable, row.exe);
        EXPECT_EQ(bool(a.AddOnIsMacApp()), row.bundle) << row.exe;
    }
}

TEST_F(Descriptors, UsableInAContext)
{
    // An add-on taking input fits only the matching context: input type 1 goes with CLASSMARKING,
    // type 0 with CLUSTERING, and neither runs without data. With no input, output type 4 still
    // rules out NODATA, while type 3 fits everywhere.
    const struct {
        uint8_t hasinput;
        int32_t inputtype;
        uint8_t hasoutput;
        int32_t outputtype;
        bool nodata, clustering, classmarking;
    } table[] = {
        {1, 1, 0, 0, false, false, true}, {1, 0, 0, 0, false, true, false}, {0, 0, 1, 4, false, true, true},
        {0, 0, 1, 3, true, true, true},   {0, 0, 0, 0, true, true, true},
    };
    for (const auto& row : table) {
        OneAddOn a;
        a.hasinput = row.hasinput, a.inputtype = row.inputtype, a.hasoutput = row.hasoutput, a.outputtype = row.outputtype;
        const std::pair<const char*, bool> contexts[] = {
            {"NODATA", row.nodata}, {"CLUSTERING", row.clustering}, {"CLASSMARKING", row.classmarking}};
        for (const auto& [context, usable] : contexts) {
            // The answer is left in a.usable. The object is reused for all three contexts, so each
            // call has to overwrite the previous answer.
            a.ComputeIsOk4Context(context);
            EXPECT_EQ(bool(a.usable), usable) << context << " input " << int(row.hasinput) << "/" << row.inputtype;
        }
    }
}

TEST_F(Descriptors, TheFolderIsMadeAndListed)
{
    {
        ExtAddOns registry;
        EXPECT_EQ(registry.folder, addonsfolder());
        EXPECT_TRUE(std::filesystem::is_directory(addonsfolder()));
        EXPECT_EQ(registry.count, 0);
    }
    // Written before a.ksext, so that the order checked below comes from sorting by name and not
    // from creation.
    descriptor("b.ksext", "Executable=/bin/true\n");
    descriptor("a.ksext", "Description=no program\n");
    // None of the next four entries may be listed: upper-case extension, extra suffix, leading
    // dot, and a directory with a fitting name.
    descriptor("tool.KSEXT", "Executable=/bin/true\n");
    descriptor("tool.ksext.bak", "Executable=/bin/true\n");
    descriptor(".hidden.ksext", "Executable=/bin/true\n");
    std::filesystem::create_directories(addonsfolder() + "d.ksext");
    ExtAddOns registry;
    ASSERT_EQ(registry.count, 2);
    EXPECT_STREQ(registry.addons[0]->filename, "a.ksext");
    EXPECT_FALSE(registry.addons[0]->valid);  // listed, not launchable
    EXPECT_STREQ(registry.addons[1]->filename, "b.ksext");
    EXPECT_TRUE(registry.addons[1]->valid);
    EXPECT_EQ(registry.addons[1]->path, addonsfolder() + "b.ksext");

    // The folder already ends in a slash, and the one after $KSEXTHOME is not doubled. With 1 as
    // second argument the space stays, with 0 it gets a backslash.
    EXPECT_EQ(registry.TransformPath("$KSEXTHOME/My Tool/run", 1), addonsfolder() + "My Tool/run");
    EXPECT_EQ(registry.TransformPath("$KSEXTHOME", 1), addonsfolder());
    EXPECT_EQ(registry.TransformPath("/opt/a b", 0), "/opt/a\\ b");
    EXPECT_EQ(registry.TransformPath(nullptr, 0), "");
}

TEST_F(Descriptors, AtMostTheFirst1024ByName)
{
    std::filesystem::create_directories(addonsfolder());
    for (int i = 0; i < 1030; ++i) {
        char name[32];
        // Names are made from t1029 down to t0000, so creation order is the reverse of the
        // expected one. Of 1030 files, t0000 to t1023 are kept and 1030 - 1024 = 6 are left out.
        snprintf(name, sizeof name, "t%04d.ksext", 1029 - i);
        std::ofstream(addonsfolder() + name) << "<KestrivaleAddOn>\nExecutable=/bin/true\n</KestrivaleAddOn>\n";
    }
    ExtAddOns registry;
    ASSERT_EQ(registry.count, 1024);
    EXPECT_STREQ(registry.addons[0]->filename, "t0000.ksext");
    EXPECT_STREQ(registry.addons[1023]->filename, "t1023.ksext");
    EXPECT_TRUE(logged("6 add-on descriptors left out")) << host.log;
}

} // namespace
