/*
 * Turns script text into a list of timed commands and plays them into the devices. The parser uses
 * the script's end_us as its clock: waits, clicks and "at" lines move it forward, and each command
 * added is stamped with its current value, which leaves the list in time order. The runner walks
 * that list with one index and runs what has come due by the machine time it is given. It keeps
 * the pointer position and held buttons between commands, as move, down and up each change one
 * part of the mouse state. Parse faults throw HostScriptError, while faults met during the run are
 * reported and may stop it.
 */
#include "platform/hosts/script.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <stdexcept>

#include "platform/cli/command_line.h"
#include "platform/devices/device_feed.h"
#include "platform/devices/files.h"
#include "platform/devices/video.h"
#include "platform/formats/output_file.h"
#include "platform/hosts/capture.h"
#include "platform/hosts/host_common.h"
#include "platform/hosts/host_control.h"

namespace {

// A click holds the button this long, so loops that poll the buttons see it held.
constexpr std::uint64_t CLICK_HOLD_US = 50'000;

// The words are views into `line` and last no longer than its text. '\r' counts as a blank, so
// files with CRLF line ends parse the same. When no blank follows the last word, find_first_of
// gives npos and min turns it into the end of the line. A blank line gives no words.
std::vector<std::string_view> split_words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t start = line.find_first_not_of(" \t\r", at);
        if (start == std::string_view::npos) {
            break;
        }
        const std::size_t end = std::min(line.find_first_of(" \t\r", start), line.size());
        words.push_back(line.substr(start, end - start));
        at = end;
    }
    return words;
}

// Accepts plain decimal digits that fill the whole word. An empty word, a sign, trailing letters
// or a value above 4,294,967,295 gives nullopt.
std::optional<std::uint32_t> parse_number(std::string_view word) {
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc{} || end != word.data() + word.size()) {
        return std::nullopt;
    }
    return value;
}

// A number of hexadecimal digits, at most `digits` of them.
std::optional<std::uint64_t> parse_hex(std::string_view word, std::size_t digits) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, 16);
    if (word.size() > digits || error != std::errc{} || end != word.data() + word.size()) {
        return std::nullopt;
    }
    return value;
}

// "1234" or "1234.567": milliseconds with up to three decimals, as microseconds.
std::optional<std::uint64_t> parse_milliseconds(std::string_view word) {
    const std::size_t point = word.find('.');
    const auto whole = parse_number(word.substr(0, point));
    if (!whole) {
        return std::nullopt;
    }
    std::uint64_t us = std::uint64_t{*whole} * 1000;
    if (point != std::string_view::npos) {
        const std::string_view fraction = word.substr(point + 1);
        const auto digits = parse_number(fraction);
        if (fraction.empty() || fraction.size() > 3 || !digits) {
            return std::nullopt;
        }
        // The count of decimals decides their weight: "12.5" adds 5 x 100 to 12,000 us, "12.05"
        // adds 5 x 10, and "12.005" adds 5 x 1.
        us += *digits * (fraction.size() == 1 ? 100 : fraction.size() == 2 ? 10 : 1);
    }
    return us;
}

// Each name maps to one bit, so held buttons combine into the mask 0..7 that the mouse command
// takes directly.
std::optional<std::uint16_t> parse_button(std::string_view word) {
    if (word == "left") {
        return std::uint16_t{1};
    }
    if (word == "right") {
        return std::uint16_t{2};
    }
    if (word == "middle") {
        return std::uint16_t{4};
    }
    return std::nullopt;
}

// Parses one file's lines; each error names the file and the line.
class Parser {
public:
    explicit Parser(std::string_view name) { script_.name = name; }

    // Parses one line and throws at its first fault. words_ points into `text`, so whatever a
    // command keeps beyond this call has to be copied. The length is checked before the comment is
    // cut off, which means that a long comment counts too.
    void line(int number, std::string_view text) {
        line_ = number;
        if (text.size() > SCRIPT_MAX_LINE_BYTES) {
            fail("longer than a line may be (" + std::to_string(SCRIPT_MAX_LINE_BYTES) + " bytes)");
        }
        words_ = split_words(text.substr(0, text.find('#')));
        if (words_.empty()) {
            return;
        }
        const std::string_view verb = words_[0];
        if (verb == "wait") {
            arguments(1, 1, "MS");
            const auto ms = parse_number(words_[1]);
            if (!ms) {
                fail(cli_quoted(words_[1]) + " is not a number of milliseconds");
            }
            // Widened to 64 bits before the multiplication, since a 32-bit product would wrap
            // beyond about 4,294 seconds.
            wait_us(std::uint64_t{*ms} * 1000);
        } else if (verb == "move") {
            arguments(2, 2, "X Y");
            add_move();
        } else if (verb == "down" || verb == "up") {
            arguments(1, 1, "B");
            add(verb == "down" ? ScriptAction::down : ScriptAction::up).button = button(words_[1]);
        } else if (verb == "click") {
            arguments(2, 3, "X Y [B]");
            // words_ includes the verb, so 4 words mean that the optional button was given;
            // otherwise the left button, mask 1, is used.
            const std::uint16_t mask = words_.size() == 4 ? button(words_[3]) : 1;
            add_move();
            add(ScriptAction::down).button = mask;
            // Moves the clock on, so the commands after a click come 50 ms later: a click at
            // 1,000,000 us presses then, releases at 1,050,000 us, and the next command is stamped
            // with that time as well.
            wait_us(CLICK_HOLD_US);
            add(ScriptAction::up).button = mask;
        } else if (verb == "key") {
            arguments(1, 1, "NAME");
            const auto key = pc_key_from_name(words_[1]);
            if (!key) {
                fail("unknown key " + cli_quoted(words_[1]));
            }
            add(ScriptAction::key).key = *key;
        } else if (verb == "recording") {
            add_recording();
        } else if (verb == "at") {
            arguments(1, 1, "MS");
            const auto us = parse_milliseconds(words_[1]);
            if (!us) {
                fail(cli_quoted(words_[1]) + " is not a machine time in milliseconds (1234 or 1234.567)");
            }
            // "at" is absolute where "wait" is relative. The present time itself is allowed, and
            // this test keeps the unsigned subtraction below from wrapping. With the script at
            // 1,500,000 us, "at 2000.5" waits 500,500 us.
            if (*us < script_.end_us) {
                fail("at " + std::string(words_[1]) + " goes back in time: the script is at " +
                     std::to_string(script_.end_us / 1000) + " ms already");
            }
            wait_us(*us - script_.end_us);
        } else if (verb == "mouse") {
            arguments(3, 3, "B X Y");
            const auto buttons = parse_number(words_[1]);
            if (!buttons || *buttons > 7) {
                fail("B must be a driver button mask 0..7, not " + cli_quoted(words_[1]));
            }
            // X is in driver units, two per screen pixel, so its limit is twice that of move; Y is
            // in screen rows for both.
            const std::uint16_t x = coordinate(words_[2], VIDEO_WIDTH * 2, "X (driver units)");
            const std::uint16_t y = coordinate(words_[3], VIDEO_HEIGHT, "Y");
            ScriptCommand& mouse = add(ScriptAction::mouse);
            mouse.button = static_cast<std::uint16_t>(*buttons);
            mouse.x = x;
            mouse.y = y;
        } else if (verb == "press" || verb == "release") {
            arguments(1, 1, verb == "press" ? "CODE (4 hex digits)" : "MAKE (2 hex digits)");
            const auto code = parse_hex(words_[1], verb == "press" ? 4 : 2);
            if (!code) {
                fail(cli_quoted(words_[1]) + " is not a key " + (verb == "press" ? "code" : "make code") +
                     " in hexadecimal");
            }
            ScriptCommand& key = add(verb == "press" ? ScriptAction::press : ScriptAction::release);
            // The second value is the low byte of the number. The runner reads the code for a
            // press and the make for a release, so "release 1E" feeds 1E.
            key.key = {static_cast<KeyCode>(*code), static_cast<std::uint8_t>(*code)};
        } else if (verb == "frame") {
            arguments(1, 1, "CHECKSUM");
            const auto checksum = parse_hex(words_[1], 16);
            if (!checksum) {
                fail(cli_quoted(words_[1]) + " is not a frame checksum (16 hex digits)");
            }
            add(ScriptAction::frame).checksum = *checksum;
        } else if (verb == "quit") {
            if (words_.size() > 1) {
                fail("quit takes no arguments");
            }
            add(ScriptAction::quit);
        } else if (verb == "shot" || verb == "dump") {
            arguments(1, 1, "FILE");
            add(verb == "shot" ? ScriptAction::shot : ScriptAction::dump).file = std::string(words_[1]);
        } else {
            fail("unknown command " + cli_quoted(verb));
        }
    }

    // Hands the script over by move, so this is the parser's last call.
    Script take() { return std::move(script_); }

private:
    // Builds messages of the form "name:12: what". Since it does not return, callers can use an
    // optional's value right after the check that calls it.
    [[noreturn]] void fail(const std::string& what) const {
        throw HostScriptError{script_.name + ":" + std::to_string(line_) + ": " + what};
    }

    // Machine time goes on by `us`; a script that would run longer than a script may is refused at this line.
    void wait_us(std::uint64_t us) {
        script_.end_us += us;
        if (script_.end_us > SCRIPT_MAX_US) {
            fail("the waits add up to more than " + std::to_string(SCRIPT_MAX_US / 3'600'000'000U) +
                 " hours, the longest a script may run");
        }
    }

    // Checks the count of arguments against the command's form, "X Y [B]" for a click.
    void arguments(std::size_t least, std::size_t most, std::string_view form) const {
        const std::size_t given = words_.size() - 1;
        if (given < least) {
            fail(std::string(words_[0]) + " needs " + std::string(form));
        }
        if (given > most) {
            fail("too many arguments: " + std::string(words_[0]) + " " + std::string(form));
        }
    }

    // `limit` is one past the largest value: a limit of 200 accepts 0..199. The callers' limits
    // fit 16 bits, which the cast relies on.
    std::uint16_t coordinate(std::string_view word, std::uint32_t limit, const char* axis) const {
        const auto value = parse_number(word);
        if (!value || *value >= limit) {
            fail(std::string(axis) + " must be a screen pixel 0.." + std::to_string(limit - 1) + ", not " +
                 cli_quoted(word));
        }
        return static_cast<std::uint16_t>(*value);
    }

    // "recording VERSION start SECONDS [mute]", before any other command: a recording replays only on the
    // version that made it, from the time of day it started at.
    void add_recording() {
        arguments(3, 4, "VERSION start SECONDS [mute]");
        // Three tests, because a leading wait moves the clock without adding a command, and an
        // earlier recording line adds no command either.
        if (!script_.commands.empty() || script_.end_us != 0 || script_.recording) {
            fail("recording must be the first command");
        }
        if (words_[1] != cli_version()) {
            fail("recorded by zeplo " + cli_quoted(words_[1]) + "; this is zeplo " + std::string(cli_version()) +
                 ", which would not replay it the same");
        }
        const auto start = parse_number(words_[3]);
        if (words_[2] != "start" || !start || *start >= 86'400) {
            fail("recording needs start SECONDS, the time of day 0..86399");
        }
        // Four words are the form without mute; a fifth has to be "mute", so the count alone sets
        // the flag below.
        if (words_.size() == 5 && words_[4] != "mute") {
            fail("unknown recording option " + cli_quoted(words_[4]) + " (mute)");
        }
        // Stored on the script itself rather than in the command list, so the runner has no step
        // for it.
        script_.recording = RecordingHeader{std::string(words_[1]), *start, words_.size() == 5};
        script_.recording_line = line_;
    }

    std::uint16_t button(std::string_view word) const {
        const auto mask = parse_button(word);
        if (!mask) {
            fail("unknown button " + cli_quoted(word) + " (left, right or middle)");
        }
        return *mask;
    }

    // Stamps the command with the present time and line and leaves the rest zero or empty for the
    // caller to fill in. The reference lasts until the next add, which may move the vector's
    // storage.
    ScriptCommand& add(ScriptAction action) {
        script_.commands.push_back(ScriptCommand{action, script_.end_us, line_, 0, 0, 0, {}, {}});
        return script_.commands.back();
    }

    void add_move() {
        // Both coordinates are checked before the command is added. Words 1 and 2 are X and Y in
        // move and click alike, which is why both use this.
        const std::uint16_t x = coordinate(words_[1], VIDEO_WIDTH, "X");
        const std::uint16_t y = coordinate(words_[2], VIDEO_HEIGHT, "Y");
        ScriptCommand& move = add(ScriptAction::move);
        move.x = x;
        move.y = y;
    }

    Script script_;
    int line_ = 0;
    std::vector<std::string_view> words_;
};

}  // namespace

// Lines are numbered from 1, blank ones included, so messages match an editor's count. Each round
// continues one past the line end, and min lets a last line without '\n' end at the text's end.
// Empty text, or text ending in '\n', yields one more empty line, which adds nothing.
Script script_parse(std::string_view name, std::string_view text) {
    Parser parser(name);
    int number = 1;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        parser.line(number++, text.substr(at, end - at));
        at = end + 1;
    }
    return parser.take();
}

// The quoted file name becomes the script's name and so starts each parse message. A file over the
// size limit is refused as a whole, not parsed up to the limit. The bytes outlive the parsing, as
// the parser's views need.
Script script_load(const std::filesystem::path& file) {
    const std::string name = cli_quoted(file.string());
    const FileRead read = pc_files_read(file, SCRIPT_MAX_BYTES, FileExtent::whole);
    if (!read.ok()) {
        throw HostScriptError{name + ": " + read.fault};
    }
    if (read.longer) {
        throw HostScriptError{name + ": longer than a script may be (" + std::to_string(SCRIPT_MAX_BYTES >> 20) +
                              " MiB)"};
    }
    return script_parse(name, std::string_view(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size()));
}

// Runs everything due, in order, and tells whether anything ran. A late call catches up: with a
// press at 1,000,000 us and its release at 1,050,000 us, a call at 1,060,000 us runs both. Once
// stopped_ is set, later commands stay unrun even when due.
bool ScriptRunner::run_due(std::uint64_t now_us) {
    bool ran = false;
    while (!stopped_ && next_ < script_.commands.size() && script_.commands[next_].at_us <= now_us) {
        run(script_.commands[next_++]);
        ran = true;
    }
    return ran;
}

// The cases that break have changed the kept mouse state and share the feed at the end; those that
// return have done their own work.
void ScriptRunner::run(const ScriptCommand& command) {
    switch (command.action) {
    case ScriptAction::move:
        // Two driver units per screen pixel across.
        x_ = static_cast<std::uint16_t>(command.x * 2);
        y_ = command.y;
        break;
    // Other buttons stay as they are: right (2) pressed while left (1) is held gives 3, and
    // releasing left then leaves 2.
    case ScriptAction::down: buttons_ = static_cast<std::uint16_t>(buttons_ | command.button); break;
    case ScriptAction::up: buttons_ = static_cast<std::uint16_t>(buttons_ & ~command.button); break;
    // Press and release are fed in the same call, so no machine time passes between them.
    case ScriptAction::key:
        host_feed_key(command.key.code);
        host_feed_release(command.key.make);
        return;
    // A recorded mouse line carries the complete state in driver units, so it goes out unscaled
    // and the kept position and buttons do not change.
    case ScriptAction::mouse: host_feed_mouse(command.button, command.x, command.y); return;
    case ScriptAction::press: host_feed_key(command.key.code); return;
    case ScriptAction::release: host_feed_release(command.key.make); return;
    case ScriptAction::frame:
        // A replay that drifts is a fault: it stops at the first checksum that differs, and says where.
        if (pc_frame_checksum() != command.checksum) {
            // Shown as seconds with three decimals. Adding 1000 and dropping the first digit keeps
            // the zeros: 2,005,000 us gives 2 and "1005", hence "2.005".
            const std::uint64_t at = command.at_us;
            pc_output_report(script_.name + ":" + std::to_string(command.line) +
                             ": the screen differs from the recording at machine time " +
                             std::to_string(at / 1'000'000) + "." + std::to_string(at / 1000 % 1000 + 1000).substr(1) +
                             " s");
            stopped_ = true;
        }
        return;
    // Commands after a quit are not run, whatever their time.
    case ScriptAction::quit: stopped_ = true; return;
    case ScriptAction::shot:
    case ScriptAction::dump:
        // A capture that cannot be written says so; the run goes on and ends with status 1.
        if (const auto failed =
                command.action == ScriptAction::shot ? pc_capture_png(command.file) : pc_capture_dump(command.file)) {
            pc_output_report(script_.name + ":" + std::to_string(command.line) + ": " + *failed);
        }
        return;
    }
    host_feed_mouse(buttons_, x_, y_);
}

// Takes over a position without feeding it to the devices, so a following down or up acts there.
// The values are stored as given, while move doubles its X, so X must be in driver units.
void ScriptRunner::pointer_moved(std::uint16_t x, std::uint16_t y) {
    x_ = x;
    y_ = y;
}

// After the last command this is the script's end, which lets a closing wait run its full length.
std::uint64_t ScriptRunner::next_due_us() const {
    return next_ < script_.commands.size() ? script_.commands[next_].at_us : script_.end_us;
}

// Needs both the last command run and the end reached: after a final "wait 1000" it stays false
// for that second. A stop by quit or by a differing checksum is not considered here.
bool ScriptRunner::finished(std::uint64_t now_us) const {
    return next_ == script_.commands.size() && now_us >= script_.end_us;
}
