/*
 * Runs the converter with given argument lists and checks what the user would see: exact standard
 * output, exact error text, exit status and the files left behind. Most of the checks are rows of
 * one table, whose placeholder words are turned into paths inside a temporary folder made afresh
 * for each row. The tests after it cover what the table can't express, such as relative names read
 * from a working folder, links, unreadable files and folders in place of files. Arguments are
 * acted on in the order given, so the order inside a row is part of what it tests.
 */
#include "tests/support/harness.hpp"
#include "tests/support/wad_builder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

// The input in these tests holds one lump, which is copied, so the input count, numlumps and the
// closing input count are each 1. A different input wad needs different numbers here.
const std::string kConverted = "open input file and create output file\n1\nwrite lumps\n"
                               "numlumps 1\nwrite header\nclose files\n1\n";
// Compared as a whole, so a change to one space or line of the help text has to be made here as
// well.
const std::string kHelp = "mapquill version 0.3.5b\n"
                          "written by Tavrenko\n"
                          "contact: the mapquill issue tracker\n"
                          "\n"
                          "Usage: mapquill [switch] [value]...\n"
                          "====================================================\n"
                          "Switches: -h        displays this help dialogue\n"
                          "          -input  (-i)  binary wadfile to convert\n"
                          "          -output (-o)  converted udmf output file\n"
                          "          -cl       copy other non-map lumps\n"
                          "          -maps     specified maps to convert\n"
                          "          (previous two features will be added later)\n";
const std::string kMaps =
    "This not yet included feature will allow the user\nto convert selected maps.\n";
// Goes to standard output, not to standard error, and the run ends with status 1; the same holds
// for kInvalid.
const std::string kExists = "Output file already exists, choose another\n";
const std::string kInvalid = "Invalid input file, choose another\n";

struct CommandCase {
    std::vector<std::string> args; // IN, EXISTING, MISSING and out*.wad name files in the folder
    std::string out;               // exact standard output
    int status;
    std::vector<std::string> files_after; // besides in.wad and existing.wad
    std::string err = "";                 // exact standard error
};

// Rows that differ only in order show when an option takes effect. With "-o out.wad -o out.wad"
// the second -o finds the file the first one made, so the run refuses it, and no out.wad remains.
// With "-o out.wad -o out2.wad" the first file is gone at the end and just out2.wad is left. A
// missing input ends the run even if a good -i follows. "-game hexen -maps" still prints the -maps
// text, because a wrong game is reported after the arguments are read, and -maps ends the run
// before that.
const std::vector<CommandCase> kCases = {
    {{}, "type 'mapquill -h' for help", 0, {}},
    {{"-h"}, kHelp, 0, {}},
    {{"-h", "-i", "IN", "-o", "out.wad"}, kConverted, 0, {"out.wad"}},
    {{"-i", "IN", "-o", "out.wad", "-cl", "junk", "-H"}, kConverted, 0, {"out.wad"}},
    {{"-input", "IN", "-output", "out.wad"}, kConverted, 0, {"out.wad"}},
    {{"-engine", "-i", "IN", "-o", "out.wad", "-engine"}, kConverted, 0, {"out.wad"}},
    {{"-o", "out.wad", "-i", "IN"}, kConverted, 0, {"out.wad"}},
    {{"-i", "MISSING", "-i", "IN", "-o", "out.wad"}, kInvalid, 1, {}},
    {{"-i", "IN", "-i", "IN", "-o", "out.wad"}, kConverted, 0, {"out.wad"}},
    {{"-i", "IN", "-o", "EXISTING"}, kExists, 1, {}},
    {{"-i", "IN", "-o", "IN"}, kExists, 1, {}},
    {{"-o", "out.wad", "-i", "out.wad"}, kInvalid, 1, {}},
    {{"-i", "IN", "-o", "out.wad", "-maps"}, kMaps, 0, {}},
    {{"-o", "out.wad", "-i", "MISSING"}, kInvalid, 1, {}},
    {{"-o", "out.wad", "-o", "out2.wad", "-i", "IN"}, kConverted, 0, {"out2.wad"}},
    {{"-o", "out.wad", "-o", "out.wad", "-i", "IN"}, kExists, 1, {}},
    {{"-o", "out.wad", "-o", "EXISTING"}, kExists, 1, {}},
    {{"-o", "out.wad", "-o", "./out.wad", "-i", "IN"}, kExists, 1, {}},
    {{"-o", "out.wad", "-o", "LINKED/out.wad", "-i", "IN"}, kExists, 1, {}},
    {{"-i", "IN"}, "", 1, {}, "No output file (-o) given; type 'mapquill -h' for help\n"},
    {{"-o", "out.wad"}, "", 1, {}, "No input file (-i) given; type 'mapquill -h' for help\n"},
    {{"-cl"},
     "",
     1,
     {},
     "No input file (-i) and no output file (-o) given; type 'mapquill -h' for help\n"},
    {{"-i", "IN", "-o"}, "", 1, {}, "No output file (-o) given; type 'mapquill -h' for help\n"},
    {{"-translate", "doom", "-i", "IN", "-o", "out.wad"}, kConverted, 0, {"out.wad"}},
    {{"-i", "IN", "-o", "out.wad", "-translate", "heretic", "-engine"}, kConverted, 0, {"out.wad"}},
    {{"-i", "IN", "-o", "out.wad", "-translate"},
     "",
     1,
     {},
     "-translate needs a game: doom, heretic or strife\n"},
    {{"-i", "IN", "-o", "out.wad", "-translate", "hexen"},
     "",
     1,
     {},
     "Unknown game 'hexen' for -translate; the games are doom, heretic and strife\n"},
    {{"-translate", "-maps"},
     "",
     1,
     {},
     "Unknown game '-maps' for -translate; the games are doom, heretic and strife\n"},
    {{"-translate", "strife", "-game", "strife", "-i", "IN", "-o", "out.wad"},
     kConverted,
     0,
     {"out.wad"}},
    {{"-i", "IN", "-o", "out.wad", "-engine", "-game", "heretic"}, kConverted, 0, {"out.wad"}},
    // Without an engine target the game changes nothing, and says so.
    {{"-game", "strife", "-i", "IN", "-o", "out.wad"},
     kConverted,
     0,
     {"out.wad"},
     "mapquill: note: -game changes nothing without -engine or -translate\n"},
    // The game is settled once every argument is read.
    {{"-i", "IN", "-game", "strife", "-o", "out.wad", "-translate", "doom"},
     "",
     1,
     {},
     "-game strife and -translate doom name different games\n"},
    {{"-i", "IN", "-o", "out.wad", "-engine", "-game"},
     "",
     1,
     {},
     "-game needs a game: doom, heretic or strife\n"},
    {{"-game", "hexen", "-i", "IN", "-o", "out.wad", "-engine"},
     "",
     1,
     {},
     "Unknown game 'hexen' for -game; the games are doom, heretic and strife\n"},
    {{"-game", "hexen", "-maps"}, kMaps, 0, {}},
};

TEST(CommandLine, TableOfCases) {
    for (const CommandCase& c : kCases) {
        // A new folder for each row, so that an out.wad from one row can't make the next fail as
        // already existing.
        TempDir dir;
        write_file(dir.file("in.wad"), build_wad({{"PLAYPAL", "abc"}}));
        write_file(dir.file("existing.wad"), "keep me");
        // The link points at the folder that holds it, so linked/out.wad and out.wad are one file
        // under two paths. A check that compared path strings would miss that.
        std::filesystem::create_directory_symlink(".", dir.file("linked"));
        std::vector<std::string> args;
        std::string shown;
        for (const std::string& arg : c.args) {
            shown += arg + " ";
            // The LINKED/ test has to come before the .wad test, since "LINKED/out.wad" passes
            // both; substr(7) cuts off the seven characters of "LINKED/". Words that match
            // nothing, such as "-o" or "doom", go through unchanged.
            if (arg == "IN")
                args.push_back(dir.file("in.wad"));
            else if (arg == "EXISTING")
                args.push_back(dir.file("existing.wad"));
            else if (arg == "MISSING")
                args.push_back(dir.file("missing.wad"));
            else if (arg.starts_with("LINKED/"))
                args.push_back(dir.file("linked/" + arg.substr(7)));
            else if (arg.ends_with(".wad"))
                args.push_back(dir.file(arg));
            else
                args.push_back(arg);
        }
        // Shows the row as written in the table, without the temporary paths, so a failure can be
        // matched to its row.
        SCOPED_TRACE(shown);
        RunResult result = run_in_process(args);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.status, c.status);
        // The three entries made above are in the folder whatever the run does, so a row lists
        // just what the run adds. Any leftover partial output makes the comparison fail.
        std::vector<std::string> expected = c.files_after;
        expected.push_back("existing.wad");
        expected.push_back("in.wad");
        expected.push_back("linked");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(dir.entries(), expected);
        // The name alone would still be there if a refused run had emptied the file, so its
        // content is compared too.
        EXPECT_EQ(read_file(dir.file("existing.wad")), "keep me");
    }
}

// An option's value is examined again as an argument of its own.
TEST(CommandLine, ValueThatIsAnOptionActsAsOne) {
    TempDir dir;
    write_file(dir.file("in.wad"), build_wad({{"PLAYPAL", "abc"}}));
    // Here the names are relative, so the program runs with the temporary folder as its working
    // folder. First -o takes "-maps" as its value, then "-maps" is read as a switch and ends the
    // run, leaving no file of that name.
    RunResult maps = run_binary({"-o", "-maps"}, {dir.path});
    EXPECT_EQ(maps.out, kMaps);
    EXPECT_EQ(maps.status, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("-maps")));

    // "-h" becomes the output name and is then read as a switch, but among other arguments it
    // doesn't print the help, so the conversion goes ahead.
    RunResult help = run_binary({"-i", "in.wad", "-o", "-h"}, {dir.path});
    EXPECT_EQ(help.out, kConverted);
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(std::filesystem::exists(dir.file("-h")));
}

TEST(CommandLine, RefusesAnythingAlreadyAtTheOutputPath) {
    TempDir dir;
    write_file(dir.file("in.wad"), build_wad({{"PLAYPAL", "abc"}}));
    std::filesystem::create_directory(dir.file("folder"));
    // A check that follows links would find nothing at this path, and creating the output would
    // then make the file "nowhere" through the link.
    std::filesystem::create_symlink(dir.file("nowhere"), dir.file("dangling"));
    // With all permissions removed, an ordinary user can't open this file, so trying to open it
    // would not show that the path is taken.
    write_file(dir.file("secret"), "private");
    ::chmod(dir.file("secret").c_str(), 0);
    for (const char* name : {"folder", "dangling", "secret"}) {
        SCOPED_TRACE(name);
        RunResult result = run_in_process({"-i", dir.file("in.wad"), "-o", dir.file(name)});
        EXPECT_EQ(result.out, kExists);
        EXPECT_EQ(result.status, 1);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("nowhere")));
    ::chmod(dir.file("secret").c_str(), 0600);
    // The mode is restored first, because the file could not be read back otherwise.
    EXPECT_EQ(read_file(dir.file("secret")), "private");
}

TEST(CommandLine, OutputThatCannotBeCreatedFailsAtOnce) {
    TempDir dir;
    write_file(dir.file("in.wad"), build_wad({{"PLAYPAL", "abc"}}));
    // The -o comes first and its folder doesn't exist, so the run must stop before it looks at
    // "whatever"; otherwise kInvalid would appear on standard output.
    RunResult result = run_in_process({"-o", dir.file("no/such/folder.wad"), "-i", "whatever"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "Cannot create output file " + dir.file("no/such/folder.wad") +
                              ": No such file or directory, choose another\n");
}

TEST(CommandLine, InputMustBeARegularFile) {
    TempDir dir;
    // On POSIX systems a folder can be opened for reading, so a successful open doesn't prove that
    // the input is a file.
    RunResult result = run_in_process({"-i", dir.path, "-o", dir.file("out.wad")});
    EXPECT_EQ(result.out, kInvalid);
    EXPECT_EQ(result.status, 1);
    // The bad -i is met before -o, and no out.wad may be left.
    EXPECT_TRUE(dir.entries().empty());
}

} // namespace
