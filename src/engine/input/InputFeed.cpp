/*
 * Turns a line-based text script into a list of input events stamped with frame numbers, then
 * replays that list into the static Input state one frame at a time. LoadFile checks and reads the
 * file and hands its text to LoadText, which splits each line into words, checks them and builds
 * the events. ApplyFrame walks the list with the cursor m_Next, which only moves forward until a
 * successful load sets it back to 0. This works because parsing refuses decreasing frame numbers,
 * so the list is sorted by frame. ApplyFrame does not begin a frame itself; Input::BeginFrame has
 * to come before it, since it clears the frame's down and up states.
 */
#include "engine/input/InputFeed.h"

#include "engine/core/Log.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine
{

namespace
{
// Splits a line into words; "double quoted" words may hold spaces ("Mouse X"); # starts a comment.
bool SplitWords(std::string_view line, std::vector<std::string>& words, std::string& error)
{
    words.clear();
    size_t i = 0;
    while (i < line.size())
    {
        char c = line[i];
        // Carriage return counts as a blank, so files with CRLF line ends parse the same as those
        // with LF.
        if (c == ' ' || c == '\t' || c == '\r')
        {
            ++i;
            continue;
        }
        if (c == '#')
            break;
        if (c == '"')
        {
            // There is no escape for a quote inside quotes: the next quote on the line ends the
            // word. An empty pair "" still yields a word, an empty one, which is why several
            // commands test w[1].empty() as well as the word count.
            size_t end = line.find('"', i + 1);
            if (end == std::string_view::npos)
            {
                error = "unterminated quote";
                return false;
            }
            words.emplace_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        // A quote opens a quoted word only at the start of a word; further in it is an ordinary
        // character. A # ends the word even without a blank before it, so `a#b` gives `a` and the
        // rest is a comment.
        size_t end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r' &&
               line[end] != '#')
            ++end;
        words.emplace_back(line.substr(i, end - i));
        i = end;
    }
    return true;
}

// Succeeds only if the whole word is a number: "12px" stops before the end and is refused.
// from_chars also accepts "inf" and "nan", so isfinite is needed to keep those out of positions
// and axis values. On false, `out` may already have been written, so callers must not use it.
bool ParseFloat(const std::string& word, float& out)
{
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

// Takes the whole word as a decimal integer; a value too large for int64_t comes back as an error
// in ec instead of wrapping. Callers check their own range on the 64-bit value before narrowing it
// to int.
bool ParseInt(const std::string& word, int64_t& out)
{
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// The match is case-sensitive, and `phase` is left alone when no name fits.
bool ParsePhase(const std::string& word, TouchPhase& phase)
{
    static const std::pair<const char*, TouchPhase> PHASES[] = {{"began", TouchPhase::Began},
                                                                {"moved", TouchPhase::Moved},
                                                                {"stationary", TouchPhase::Stationary},
                                                                {"ended", TouchPhase::Ended},
                                                                {"canceled", TouchPhase::Canceled}};
    for (const auto& [name, value] : PHASES)
        if (word == name)
        {
            phase = value;
            return true;
        }
    return false;
}
} // namespace

bool InputFeed::LoadFile(const std::string& path, std::string& error)
{
    // A folder opens as a stream of no readable size; say what it is.
    std::error_code ec;
    // The error_code overload reports trouble through ec instead of throwing; a path that doesn't
    // exist gives false here and fails at the open below.
    if (std::filesystem::is_directory(path, ec))
    {
        error = "the input feed is a folder, not a file: " + path;
        return false;
    }
    // Binary mode keeps the size measured below equal to the number of bytes read; with newline
    // translation the read could come up short and fail.
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        error = "cannot open the input feed: " + path;
        return false;
    }
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    // tellg gives -1 on failure, so the sign is tested before the cast to size_t, which would turn
    // it into a huge number. A file of exactly MAX_FILE_BYTES (16 * 1048576 = 16777216 bytes) is
    // still accepted.
    if (size < 0 || static_cast<size_t>(size) > MAX_FILE_BYTES)
    {
        error = "input feed too large: " + path;
        return false;
    }
    in.seekg(0);
    std::string text(static_cast<size_t>(size), '\0');
    in.read(text.data(), size);
    if (!in)
    {
        error = "cannot read the input feed: " + path;
        return false;
    }
    if (!LoadText(text, error))
    {
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool InputFeed::LoadText(std::string_view text, std::string& error)
{
    // Events gather in a local list, so a bad line anywhere leaves the loaded feed and its cursor
    // untouched.
    std::vector<Event> events;
    std::vector<std::string> w;
    // Events before the first `frame` line belong to frame 1.
    int64_t frame = 1;
    size_t lineNumber = 0;
    size_t pos = 0;
    // With <=, a last line without a newline is read too, and empty text makes one pass over an
    // empty line. For "a\n" (size 2), pos goes 0, 2, 3: the second pass sees an empty line and the
    // loop ends.
    while (pos <= text.size())
    {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        auto fail = [&](const std::string& why)
        {
            error = "line " + std::to_string(lineNumber) + ": " + why;
            return false;
        };
        std::string splitError;
        if (!SplitWords(line, w, splitError))
            return fail(splitError);
        if (w.empty())
            continue;
        const std::string& cmd = w[0];
        const size_t args = w.size() - 1;
        Event e;
        e.frame = frame;
        // Reads x and y from w[at] and w[at + 1] without a bounds check, so each caller tests the
        // argument count first and relies on short-circuit evaluation.
        auto position = [&](size_t at)
        {
            float x = 0, y = 0;
            if (!ParseFloat(w[at], x) || !ParseFloat(w[at + 1], y))
                return false;
            e.position = {x, y};
            e.hasPosition = true;
            return true;
        };
        if (cmd == "frame")
        {
            int64_t n = 0;
            if (args != 1 || !ParseInt(w[1], n) || n < 1)
                return fail("frame takes one frame number from 1 on");
            // Equal numbers pass, so a frame may be reopened right away, but going back is
            // refused; ApplyFrame and LastFrame depend on this order. A `frame` line adds no
            // event, so a trailing one doesn't extend LastFrame.
            if (n < frame)
                return fail("frame " + std::to_string(n) + " comes before frame " + std::to_string(frame));
            frame = n;
            continue;
        }
        else if (cmd == "move")
        {
            e.kind = Kind::Move;
            if (args != 2 || !position(1))
                return fail("move takes x y in pixels");
        }
        else if (cmd == "press" || cmd == "release")
        {
            e.kind = cmd == "press" ? Kind::Press : Kind::Release;
            int64_t b = 0;
            // Either no position or both coordinates: `press 0` and `press 0 100 200` pass, `press
            // 0 100` does not.
            if ((args != 1 && args != 3) || !ParseInt(w[1], b) || b < 0 || b >= Input::BUTTON_COUNT)
                return fail(cmd + " takes a button 0, 1 or 2 and optionally x y");
            e.button = int(b);
            if (args == 3 && !position(2))
                return fail(cmd + ": bad position");
        }
        else if (cmd == "wheel")
        {
            e.kind = Kind::Wheel;
            // The wheel's motion goes through the same helper, so hasPosition is set here too
            // although the value is a delta; ApplyFrame has to exclude this kind from moving the
            // pointer.
            if (args != 2 || !position(1))
                return fail("wheel takes dx dy");
        }
        else if (cmd == "key")
        {
            if (args != 2 || (w[2] != "down" && w[2] != "up") || w[1].empty())
                return fail("key takes a key name and down or up");
            e.kind = w[2] == "down" ? Kind::KeyDown : Kind::KeyUp;
            e.name = w[1];
        }
        else if (cmd == "axis")
        {
            if (args != 2 || w[1].empty())
                return fail("axis takes a name and a value (or off)");
            e.name = w[1];
            if (w[2] == "off")
                e.kind = Kind::ClearAxis;
            else
            {
                e.kind = Kind::Axis;
                if (!ParseFloat(w[2], e.value))
                    return fail("axis value is not a number: " + w[2]);
            }
        }
        else if (cmd == "touch")
        {
            int64_t id = 0;
            e.kind = Kind::Touch;
            // "pointer" at the end: the touch a desktop window makes from its primary button, which
            // the UI passes over (the button's own events carry the press); a recording writes it.
            e.fromPointer = args == 5 && w[5] == "pointer";
            // Five arguments are valid only when the last is "pointer". The finger id shares the
            // `button` field with button numbers and pad ids; `kind` tells which it is.
            if ((args != 4 && !e.fromPointer) || !ParseInt(w[1], id) || id < 0 || id > 1000 ||
                !ParsePhase(w[2], e.phase) || !position(3))
                return fail("touch takes a finger id, a phase (began, moved, stationary, ended, canceled), x "
                            "y and optionally pointer");
            e.button = int(id);
        }
        else if (cmd == "text")
        {
            // What a keyboard's input method typed: a word, or "a quoted text" with spaces.
            if (args != 1 || w[1].empty())
                return fail("text takes the typed text (in double quotes when it has spaces)");
            e.kind = Kind::Text;
            e.name = w[1];
        }
        else if (cmd == "compose")
        {
            int64_t caret = 0;
            // Unlike `text`, an empty string is allowed here: `compose "" 0` passes.
            if (args != 2 || !ParseInt(w[2], caret) || caret < 0)
                return fail("compose takes the text being composed and the caret in it");
            e.kind = Kind::Compose;
            e.name = w[1];
            e.value = static_cast<float>(caret);
        }
        else if (cmd == "pad")
        {
            int64_t id = 0;
            // The guard keeps a bare `pad` from reading w[1]; the id in w[2] is likewise parsed
            // only once args is at least 2.
            const std::string what = args >= 1 ? w[1] : std::string();
            if (args < 2 || !ParseInt(w[2], id) || id < 0 || id > 1000)
                return fail("pad takes connect, disconnect, button or axis and a pad id 0..1000");
            e.button = int(id);
            if (what == "connect" && args <= 3)
            {
                e.kind = Kind::PadConnect;
                // Without a name the pad gets one from its id: `pad connect 3` is named "pad 3".
                e.name = args == 3 ? w[3] : "pad " + std::to_string(id);
            }
            else if (what == "disconnect" && args == 2)
                e.kind = Kind::PadDisconnect;
            else if (what == "button" && args == 4 && Input::IsPadButton(w[3]) &&
                     (w[4] == "down" || w[4] == "up"))
            {
                e.kind = w[4] == "down" ? Kind::PadButtonDown : Kind::PadButtonUp;
                e.name = w[3];
            }
            else if (what == "axis" && args == 4 && Input::IsPadAxis(w[3]) && ParseFloat(w[4], e.value) &&
                     e.value >= -1.0f && e.value <= 1.0f)
            {
                e.kind = Kind::PadAxis;
                e.name = w[3];
            }
            else
                return fail(
                    "pad takes connect ID [NAME], disconnect ID, button ID NAME down|up or axis ID NAME "
                    "VALUE (-1..1); see docs/input-feed.md for the names");
        }
        else
            return fail("unknown command: " + cmd);
        events.push_back(std::move(e));
    }
    // Reached only when every line parsed. Resetting the cursor along with the list makes the new
    // feed play from its start.
    m_Events = std::move(events);
    m_Next = 0;
    return true;
}

void InputFeed::ApplyFrame(int64_t frame)
{
    // Events of frames that were never asked for are dropped, not applied late. With events at
    // frames 1, 3 and 3, a first call for frame 2 passes over the one at 1 and applies nothing; a
    // call for 3 then applies both. Asking again for the same or an earlier frame does nothing.
    while (m_Next < m_Events.size() && m_Events[m_Next].frame < frame)
        ++m_Next;
    for (; m_Next < m_Events.size() && m_Events[m_Next].frame == frame; ++m_Next)
    {
        const Event& e = m_Events[m_Next];
        // The pointer moves before the button changes, so `press 0 100 200` presses at that place.
        // A wheel's position is a delta and a touch hands its own to SetTouch, so neither moves
        // the pointer here.
        if (e.hasPosition && e.kind != Kind::Wheel && e.kind != Kind::Touch)
            Input::MovePointer(e.position);
        switch (e.kind)
        {
        // Nothing left to do: the pointer was already moved above.
        case Kind::Move:
            break;
        case Kind::Press:
            Input::PressButton(e.button);
            break;
        case Kind::Release:
            Input::ReleaseButton(e.button);
            break;
        case Kind::Wheel:
            Input::Scroll(e.position);
            break;
        case Kind::KeyDown:
            Input::PressKey(e.name);
            break;
        case Kind::KeyUp:
            Input::ReleaseKey(e.name);
            break;
        case Kind::Axis:
            Input::SetAxis(e.name, e.value);
            break;
        case Kind::ClearAxis:
            Input::ClearAxis(e.name);
            break;
        case Kind::Touch:
            Input::SetTouch(e.button, e.phase, e.position, e.fromPointer);
            break;
        case Kind::Text:
            Input::TypeText(e.name);
            break;
        case Kind::Compose:
            Input::SetComposition(e.name, static_cast<int>(e.value));
            break;
        case Kind::PadConnect:
            Input::ConnectPad(e.button, e.name);
            break;
        case Kind::PadDisconnect:
            Input::DisconnectPad(e.button);
            break;
        case Kind::PadButtonDown:
        case Kind::PadButtonUp:
            Input::SetPadButton(e.button, e.name, e.kind == Kind::PadButtonDown);
            break;
        case Kind::PadAxis:
            Input::SetPadAxis(e.button, e.name, e.value);
            break;
        }
    }
}

} // namespace engine
