/*
 * Reads the arguments once, left to right, opening the input and creating the output as soon as
 * their switches are met. The game is settled only after the loop, so -game and -translate may
 * come in either order. A returned number is the exit status of a run that ends here; an empty
 * result means both files are open and the choice is filled in. Once an argument has been read,
 * every early ending abandons the run, so files taken by earlier switches are given up.
 */
#include "driver/command_line.hpp"

#include <cstring>

namespace {

constexpr const char* kHelpText = "mapquill version " MAPQUILL_VERSION "\n"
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

// The match is exact, case included. The position in kGameRules becomes the Game value, so the
// table must keep the order of the enumerators.
std::optional<Game> game_named(const std::string& name) {
    for (std::size_t i = 0; i < kGameCount; ++i)
        if (name == kGameRules[i].name)
            return static_cast<Game>(i);
    return std::nullopt;
}

// Both wordings are written by hand: a game added to kGameRules has to be added to each.
constexpr const char* kGameList = "doom, heretic and strife";
constexpr const char* kGameChoice = "doom, heretic or strife";

int end_run(RunFiles& files, Console& console, const std::string& message, int status) {
    say(console, message);
    abandon_run(files);
    return status;
}

// Our own failures, unlike the messages the command line has always printed, go to standard
// error.
int fail_run(RunFiles& files, Console& console, const std::string& message) {
    report_failure(console, message);
    abandon_run(files);
    return 1;
}

} // namespace

// Also reached before either file is open, as when -h is the sole argument, so both calls must
// accept a file that was never opened.
void abandon_run(RunFiles& files) {
    close_input(files.input);
    discard_output(files.output);
}

std::optional<int> parse_command_line(const std::vector<std::string>& args, RunFiles& files,
                                      Console& console) {
    if (args.empty()) {
        say(console, "type 'mapquill -h' for help");
        return 0;
    }
    std::optional<Game> given_game, translate_game;
    // Held until the loop ends, so an ending met during the loop is reported instead. A later
    // valid -game does not clear it.
    std::string game_error;
    // An argument that matches no branch is passed over in silence, which lets values go by: in
    // "-i a.wad -o b.wad", a.wad and b.wad get turns of their own and match nothing.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A value is examined in its own turn as well, so "-o -maps" creates "-maps" and then
        // acts on it; that is how the tool has always read its command line.
        const bool has_value = i + 1 < args.size();
        if (arg == "-input" || arg == "-i") {
            if (!has_value)
                continue;
            if (!open_input(files.input, args[i + 1]))
                return end_run(files, console, "Invalid input file, choose another\n", 1);
        } else if (arg == "-output" || arg == "-o") {
            if (!has_value)
                continue;
            // The first output is not at its path yet, but naming it again is naming it twice.
            if (same_destination(files.output.pending, args[i + 1]))
                return end_run(files, console, kExists, 1);
            discard_output(files.output); // a first output given up for this one
            int error = create_output(files.output, args[i + 1]);
            if (error == EEXIST)
                return end_run(files, console, kExists, 1);
            if (error != 0)
                return fail_run(files, console,
                                "Cannot create output file " + args[i + 1] + ": " +
                                    std::strerror(error) + ", choose another\n");
        } else if (arg == "-h") {
            // Beside any other argument, -h is ignored and the run goes on.
            if (args.size() == 1)
                return end_run(files, console, kHelpText, 0);
        } else if (arg == "-maps") {
            return end_run(files, console,
                           "This not yet included feature will allow the user\n"
                           "to convert selected maps.\n",
                           0);
        } else if (arg == "-engine") {
            // Raises only the default, so "-translate doom -engine" stays Translated, as does the
            // reverse order.
            if (files.choice.target == Target::Default)
                files.choice.target = Target::Engine;
        } else if (arg == "-translate") {
            const std::optional<Game> game = has_value ? game_named(args[i + 1]) : std::nullopt;
            // An absent value and an unknown name both leave game empty; has_value picks the
            // message.
            if (!game)
                return fail_run(
                    files, console,
                    has_value ? "Unknown game '" + args[i + 1] +
                                    "' for -translate; the games are " + kGameList + "\n"
                              : std::string("-translate needs a game: ") + kGameChoice + "\n");
            files.choice.target = Target::Translated; // it includes all that -engine does
            translate_game = *game;
        } else if (arg == "-game") {
            if (!has_value) {
                game_error = std::string("-game needs a game: ") + kGameChoice + "\n";
            } else if (const std::optional<Game> game = game_named(args[i + 1])) {
                given_game = *game;
            } else {
                game_error = "Unknown game '" + args[i + 1] + "' for -game; the games are " +
                             kGameList + "\n";
            }
        }
    }
    // The game, once every argument is read: -translate's, which -game may only repeat.
    if (!game_error.empty())
        return fail_run(files, console, game_error);
    // "-translate heretic -game heretic" passes; "-translate heretic -game doom" ends the run.
    if (given_game && translate_game && *given_game != *translate_game)
        return fail_run(files, console,
                        "-game " + std::string(game_rules(*given_game).name) + " and -translate " +
                            std::string(game_rules(*translate_game).name) +
                            " name different games\n");
    if (files.choice.target != Target::Default) {
        files.choice.game = translate_game ? *translate_game : given_game.value_or(Game::Doom);
        // Records -game alone, not -translate. For -engine, write_converted_wad gives its Strife
        // hint only while this is false.
        files.choice.game_given = given_game.has_value();
    } else if (given_game) {
        // Only a note: the run continues and choice.game is left as it was.
        report_failure(console, "mapquill: note: -game changes nothing without -engine or "
                                "-translate\n");
    }
    // Checked last, so a bad switch is reported before a missing file. With "-o b.wad" alone, the
    // output has already been created, and fail_run discards it.
    const bool no_input = !is_open(files.input);
    const bool no_output = !is_open(files.output);
    if (no_input || no_output) {
        const char* missing = no_input && no_output ? "No input file (-i) and no output file (-o)"
                              : no_input            ? "No input file (-i)"
                                                    : "No output file (-o)";
        return fail_run(files, console,
                        std::string(missing) + " given; type 'mapquill -h' for help\n");
    }
    return std::nullopt;
}
